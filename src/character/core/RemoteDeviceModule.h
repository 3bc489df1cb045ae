#pragma once
// The remote module of device items: items that deploy a working object of
// their own. When another player places the device, sends it to a target,
// stops it or sets off one of its effects, the module poses the device and
// its body, tells the device's controller and times the deployment on the
// agent's shared item timer. The device items and their deployed objects
// implement the interfaces below. Main thread only.

#include <cstdint>

#include "battle/commands/Properties.h"
#include "character/core/RemoteModules.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"
#include "world/queries/PoseRecord.h"

namespace kestrel::character {

using world::PoseRecord;

/// Something a device is sent to: a pose and an id.
class IRemoteDeviceTarget {
 public:
  virtual ~IRemoteDeviceTarget() = default;
  virtual engine::Vector3 GetTargetPosition() const = 0;
  virtual engine::Quaternion GetTargetRotation() const = 0;
  virtual ecs::PackedId GetTargetId() const = 0;
};

/// The deployed body of a device, as commands move and show it.
class IDeviceBody : public battle::IProperty<battle::prop::SetActive>,
                    public battle::IProperty<battle::prop::SetPosition>,
                    public battle::IProperty<battle::prop::SetRotation> {};

/// What drives a device's deployed object.
class IDeviceController {
 public:
  virtual ~IDeviceController() = default;
  virtual void BeginDeploy(const PoseRecord& pose) = 0;
  virtual void EndDeploy(const PoseRecord& pose) = 0;
  virtual void ApplyPrimary(float amount) = 0;
  virtual void ReachTarget(IRemoteDeviceTarget* target) = 0;
  virtual void ApplyTertiary() = 0;
  virtual void MoveTo(IRemoteDeviceTarget* target, float duration) = 0;
  virtual void Stop() = 0;
  virtual int32_t GetState() const = 0;
  virtual void ApplySecondary(float amount) = 0;
};

struct DeviceSettings {
  float DeployDelay = 0;
  float ActiveTime = 0;
  float PrimaryReduction = 0;
};

struct DeviceSecondarySettings {
  float Amount = 0;
  float Reduction = 0;
};

/// A device item.
class IDeviceItem {
 public:
  virtual ~IDeviceItem() = default;
  virtual void SetPose(const engine::Vector3& position, const engine::Quaternion& rotation) = 0;
  virtual void Reset() = 0;
  virtual IDeviceController* GetController() = 0;
  virtual const DeviceSettings* GetSettings() const = 0;
  virtual const DeviceSecondarySettings* GetSecondarySettings() const = 0;
  /// None while the device has no body.
  virtual IDeviceBody* GetBody() = 0;
  virtual bool IsPrimaryEnabled() const = 0;
};

class RemoteDeviceModule : public RemoteEquipmentModule {
 public:
  /// Poses the device at the origin and resets it.
  RemoteDeviceModule(RemoteCharacterAgent& owner, Equipment& item);

  /// The item as a device; null (logged) for another class.
  IDeviceItem* GetDevice() const;
  /// Deploys the device at the pose: after the deploy delay the deployment
  /// ends, and the active time + 0.1 s later body and item are hidden.
  virtual void OnPlaced(const PoseRecord& pose);
  /// 701 (primary, when enabled), 702 (secondary), 703 (tertiary); other codes nothing.
  void OnEvent(int32_t code) override;
  /// Sends the device to an object (its body placed there and shown).
  virtual void UseOnObject(IRemoteDeviceTarget* object);
  /// Sends the device to a target; the agent does not call it without one.
  virtual void UseOnTarget(IRemoteDeviceTarget* target);
  /// Stops the device and hides the item.
  void Stop();
  /// The controller's state; 0 without a controller.
  int32_t GetState() const;

 protected:
  /// OnPlaced's steps; the second form keeps the pose times and does not reset the device.
  void Deploy(const PoseRecord& pose, bool full);

 private:
  IDeviceController* Controller() const;
};

/// The device form whose placement keeps the agent's pose times and the device's state.
class RemoteDeviceModuleB final : public RemoteDeviceModule {
 public:
  using RemoteDeviceModule::RemoteDeviceModule;
  void OnPlaced(const PoseRecord& pose) override { Deploy(pose, false); }
};

}  // namespace kestrel::character
