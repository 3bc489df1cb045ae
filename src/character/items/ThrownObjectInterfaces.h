#pragma once
// What the controllers of thrown devices and charges ask of the objects they
// leave in the world (the scene objects implement them), the requests those
// controllers send, and a timed operation offered on the agent's action
// channel under an order key. Main thread only.

#include <cstdint>

#include "character/OrderKey.h"
#include "character/RequestChannelSet.h"
#include "character/operations/TimedOperation.h"
#include "ecs/PackedId.h"
#include "engine/Object.h"
#include "engine/Vector.h"

namespace kestrel::engine {
class Transform;
}

namespace kestrel::character {

/// An object its owner may pick up again: the transform the reach test measures.
class IRetrievable {
 public:
  virtual ~IRetrievable() = default;
  virtual engine::Ref<engine::Transform> GetRetrieveTransform() const = 0;
};

/// Told when its owner starts taking it back.
class IRetrieveHandler {
 public:
  virtual ~IRetrieveHandler() = default;
  virtual void OnRetrieved() = 0;
};

/// A charge set off from afar.
class IRemoteTriggered {
 public:
  virtual ~IRemoteTriggered() = default;
  virtual void TriggerRemotely() = 0;
};

/// The requests of a thrown device: the retrieve (366), the action report (193) and the spawn report
/// (200, the launch report of thrown objects).
class DeviceRequests {
 public:
  virtual ~DeviceRequests() = default;
  virtual void Retrieve(ecs::PackedId id);
  virtual void ReportAction(uint32_t code, float a, float b);
  virtual void ReportSpawn(ecs::PackedId id, const engine::Vector3& position, const engine::Vector3& euler,
                           const engine::Vector3& direction);
};

/// A thrown charge's requests: the device's and the trigger report (31).
class ChargeRequests : public DeviceRequests {
 public:
  virtual void ReportTrigger(uint32_t value);
};

/// The plain thrown charge's requests.
using ThrownChargeRequests = ChargeRequests;

/// A timed operation on the agent's action channel: its row's 16-bit value is the key's major part, the
/// controller (or the agent's look test) sets the minor part.
class OfferedOperation final : public ILookTargetRequester {
 public:
  OfferedOperation(int32_t id, TimedOperation::Action action);
  TimedOperation& GetOperation() { return operation_; }
  const TimedOperation& GetOperation() const { return operation_; }
  OrderKey GetOrderKey() const override { return key_; }
  int16_t GetMajor() const { return key_.Major; }
  void SetMinor(int32_t minor) { key_.Minor = minor; }
  void SetPriorityMinor(int32_t minor) override { SetMinor(minor); }

 private:
  TimedOperation operation_;
  OrderKey key_;
};

}  // namespace kestrel::character
