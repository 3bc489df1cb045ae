#pragma once
// On a thrown device's body while it flies: it faces the flight direction
// and probes a short capsule ahead. Breakable props it touches (kind 6) are
// always reported, objects of kind 4 up to the battle's report limit; the body stops
// colliding with what it touched, and collides again once the helper is
// deactivated (the first grounded move). Main thread only.

#include <unordered_set>
#include <vector>

#include "ecs/PackedId.h"
#include "engine/Behaviour.h"
#include "engine/physics/Collider.h"

namespace kestrel::character {

/// The id of what a collider belongs to: the battle object its nearest owner names (battle::ObjectOwner),
/// else the id source on the collider's object (a breakable prop's kind-6 id).
class ColliderIdLookup {
 public:
  /// The zero id for a collider of no battle object.
  static ecs::PackedId GetObjectId(const engine::Ref<engine::Collider>& collider);
};

/// A collider that belongs to no scene object but still blocks the flying device (ignored once touched).
class DeviceTouchBlocker final : public engine::Behaviour {
 public:
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<DeviceTouchBlocker>(*this); }
};

class DeviceFlightHelper final : public engine::Behaviour {
 public:
  static constexpr int kCapacity = 16;
  static constexpr int kPropKind = 6;
  static constexpr int kObjectKind = 4;
  /// The touch report is the request of kind, optional position and ids (71), with this kind.
  static constexpr int kReportKind = 100;

  engine::Ref<engine::Collider> bodyCollider;
  float radius = 0.065f;
  float reach = 0.13f;

  void Activate();
  void Deactivate();
  void FaceDirection(engine::Vector3 direction);
  /// The probe of one frame; what it touched is reported at once.
  void Probe();
  void RestoreCollisions();
  int GetReportCount() const { return reported_; }
  size_t IgnoredCount() const { return ignored_.size(); }

  std::unique_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::CloneMap& map) override { bodyCollider = map.Remap(bodyCollider); }

 protected:
  void Awake() override;
  void Update() override { Probe(); }

 private:
  void IgnoreOnce(const engine::Ref<engine::Collider>& collider);

  std::vector<engine::Ref<engine::Collider>> ignored_;
  std::unordered_set<const engine::Collider*> ignoredSet_;
  int reported_ = 0;
};

}  // namespace kestrel::character
