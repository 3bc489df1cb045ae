#pragma once
// The rigid body a thrown scene object flies on. A launched body flies on a
// small sphere and lands on the prefab's own colliders from its first contact
// on; a counted contact (one per five frames, fast enough) scales the
// velocity. The grounded variant watches the ground every third frame while
// it rests and falls again, for a set time at a time, when nothing is under
// it. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Geometry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace kestrel::world {

class PhysicsObjectBody : public engine::Behaviour {
 public:
  static constexpr float kFlightRadius = 0.07f;
  static constexpr float kSleepThreshold = 0.1f;
  static constexpr float kFlightContactOffset = 0.02f;
  /// A contact counts when more than this many frames passed since the last counted one.
  static constexpr int kBounceFrameGap = 4;
  static constexpr const char* kFlightColliderName = "FlightCollider";

  float bounceSpeedScale = 1.0f;
  engine::Bounds localBounds;
  /// Kept from a surface along its normal when a sticking object is placed on it.
  float surfaceOffset = 0;
  float bounceMinSqrSpeed = 1.0f;
  std::vector<engine::Ref<engine::Collider>> ownColliders;
  std::vector<engine::Ref<engine::GameObject>> extraParts;
  std::shared_ptr<engine::PhysicMaterial> flightMaterial;

  engine::Ref<engine::Rigidbody> GetBody() const;
  const std::vector<engine::Ref<engine::Collider>>& GetOwnColliders() const { return ownColliders; }
  const std::vector<engine::Ref<engine::GameObject>>& GetExtraParts() const { return extraParts; }
  const engine::Bounds& GetLocalBounds() const { return localBounds; }
  /// The local bounds' centre in the world, their size scaled by the lossy scale.
  engine::Bounds GetWorldBounds() const;
  int GetLastBounceFrame() const { return lastBounceFrame_; }

  /// Simulated (sleep threshold 0.1, continuous), flying on the sphere.
  void StartSimulation();
  /// No longer simulated.
  virtual void StopSimulation();
  /// The sphere on and the own colliders off, or the reverse; nothing when the sphere already is so.
  void UseFlightCollider(bool on);
  /// Made on first use: a child sphere of radius 0.07 on this object's layer, off until used.
  engine::Ref<engine::SphereCollider> GetFlightCollider();

  void OnCollisionEnter(const engine::Collision& collision) override;
  std::unique_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::CloneMap& map) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  /// A copy makes its own sphere.
  void ForgetFlightCollider() { flightCollider_ = {}; }

 private:
  int lastBounceFrame_ = 0;
  engine::Ref<engine::SphereCollider> flightCollider_;
};

class GroundedPhysicsBody : public PhysicsObjectBody {
 public:
  static constexpr float kProbeLength = 2.0f;
  static constexpr int kProbeFrames = 3;
  static inline const engine::Vector3 kProbeOffset{0, 0.02f, 0};

  /// On enable: start a fall (true) or freeze (false).
  bool simulateOnEnable = false;
  float fallTime = 1.0f;

  void StartFall();
  void StopFall();
  void StopSimulation() override { StopFall(); }
  bool IsFalling() const { return falling_; }
  float GetFallTimeLeft() const { return fallTimeLeft_; }
  /// On frames divisible by three: a fall starts when no ground is under the body.
  void ProbeGround();

  void Update() override;
  void Start() override;
  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  void OnEnable() override;

 private:
  bool falling_ = false;
  float fallTimeLeft_ = 0;
};

}  // namespace kestrel::world
