#pragma once
// Helpers around the scene objects: a component that moves its object along
// a fixed ballistic path through position commands, the reporter that turns
// a sticking object's reports into requests, and the entity system that
// applies a pending state request of the local player to a kind-35 object.
// Main thread only.

#include <cstdint>
#include <functional>

#include "battle/commands/Properties.h"
#include "ecs/EntityId.h"
#include "ecs/EntitySystem.h"
#include "engine/Behaviour.h"
#include "engine/Transform.h"
#include "world/scene_objects/ThrownObjects.h"

namespace kestrel::world {

/// A ballistic launch: horizontal and vertical speed, the two ends and the flight time.
struct BallisticLaunch {
  float speed = 0;
  float verticalSpeed = 0;
  engine::Vector3 start;
  engine::Vector3 end;
  float duration = 0;
};

class BallisticMover final : public engine::Behaviour, public battle::IProperty<battle::prop::SetPosition> {
 public:
  float gravity = 10.0f;

  void Launch(const BallisticLaunch& launch);
  void Update() override;
  /// Stopped on the end.
  void Finish();
  bool IsActive() const { return active_; }
  float GetVerticalSpeed() const { return launch_.verticalSpeed; }
  engine::Vector3 Get(battle::prop::SetPosition) const override;
  void Set(battle::prop::SetPosition, const engine::Vector3& position) override;
  void Awake() override { cachedTransform_ = transform(); }
  std::unique_ptr<engine::Component> Clone() const override;

 private:
  bool active_ = false;
  engine::Vector3 direction_;
  float elapsed_ = 0;
  BallisticLaunch launch_;
  engine::Ref<engine::Transform> cachedTransform_;
};

/// A sticking object's reports as requests: the stick with the ids around it.
class StickReporter final : public IStickReporter {
 public:
  void ReportPose(ecs::PackedId id, uint32_t value, engine::Vector3 position, engine::Vector3 euler) override;
  /// Not sent: its message is a server notice in the protocol.
  void ForwardEvent(ecs::PackedId id, engine::Vector3 a, engine::Vector3 b, engine::Vector3 c) override;
  void ReportStick(ecs::PackedId id, const std::vector<uint64_t>& ids, engine::Vector3 position,
                   engine::Vector3 euler) override;
};

/// A state a player asks for a kind-35 object.
struct OwnerStateRequest {
  ecs::PackedId target;
};
/// The player who asked.
struct RequestingPlayer {
  uint8_t Value = 0;
};

class OwnerStateRequestSystem final : public ecs::EntitySystem<> {
 public:
  static constexpr int kReadyHudState = 3;
  /// The battle HUD's state; without a source the HUD counts as ready.
  static void SetHudStateSource(std::function<int()> source);
  static const ecs::ComponentBitSet& RequestMask();
  const ecs::ComponentBitSet& GetAllOfMask() const override { return RequestMask(); }
  /// Another player's request is dropped unsent; the local player's sets the object's state and is sent.
  void Execute(ecs::EntityId entity) override;
};

}  // namespace kestrel::world
