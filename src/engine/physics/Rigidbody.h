#pragma once
// A rigid body: the colliders on its object and below it (up to another
// body) move together under simulation. A kinematic body is moved only by its
// transform; its colliders still push simulated bodies and count as a body
// for trigger messages. Mesh colliders that are not convex cannot belong to a
// simulated body (an error is logged and they stay out of it).
//
// Drag slows the body by `drag × step` of its speed per step. A simulated body
// goes to sleep once its kinetic energy per unit mass stays under
// `sleepThreshold` for a while; `Sleep` forces it, a new velocity or a contact
// with a moving body wakes it.
//
// Values set while the body is not in the scene (inactive object) are kept
// and apply when it enters.

#include "engine/Component.h"
#include "engine/physics/Physics.h"

namespace kestrel::engine {

namespace detail {
struct BodyRecord;
class PhysicsWorld;
}  // namespace detail

enum class RigidbodyConstraints : int {
  None = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}

enum class CollisionDetectionMode { Discrete = 0, Continuous = 1, ContinuousDynamic = 2, ContinuousSpeculative = 3 };
enum class ForceMode { Force = 0, Impulse = 1, VelocityChange = 2, Acceleration = 5 };

class Rigidbody final : public Component {
 public:
  Rigidbody() = default;
  Rigidbody(const Rigidbody& other);
  ~Rigidbody() override;

  float mass() const { return mass_; }
  /// Below 1e-7 is raised to it.
  void SetMass(float m);
  float drag() const { return drag_; }
  void SetDrag(float d);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float d);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool on);
  bool isKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool on);
  bool detectCollisions() const { return detectCollisions_; }
  /// Off: the body's colliders collide with nothing and raise no messages
  /// (queries still see them).
  void SetDetectCollisions(bool on);
  CollisionDetectionMode collisionDetectionMode() const { return detectionMode_; }
  void SetCollisionDetectionMode(CollisionDetectionMode mode);
  RigidbodyConstraints constraints() const { return constraints_; }
  void SetConstraints(RigidbodyConstraints c);
  float sleepThreshold() const { return sleepThreshold_; }
  void SetSleepThreshold(float t);

  /// The body's pose; setting it moves the body and its transform at once.
  Vector3 position() const;
  void SetPosition(Vector3 p);
  Quaternion rotation() const;
  void SetRotation(Quaternion q);
  /// Kinematic bodies read zero and ignore new velocities.
  Vector3 velocity() const;
  void SetVelocity(Vector3 v);
  Vector3 angularVelocity() const;
  void SetAngularVelocity(Vector3 v);
  /// The centre of mass in the body's own space (set; the origin by default)
  /// and in the world (through the body's pose).
  Vector3 centerOfMass() const { return centerOfMass_; }
  void SetCenterOfMass(Vector3 local) { centerOfMass_ = local; }
  Vector3 worldCenterOfMass() const { return position() + rotation() * centerOfMass_; }
  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  /// Moves a kinematic body (any body, in fact) to the pose.
  void MovePosition(Vector3 p) { SetPosition(p); }
  void MoveRotation(Quaternion q) { SetRotation(q); }

  bool IsSleeping() const;
  void Sleep();
  void WakeUp();

  std::unique_ptr<Component> Clone() const override { return std::unique_ptr<Component>(new Rigidbody(*this)); }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class detail::PhysicsWorld;
  /// Pushes the settings to the simulated body.
  void Apply();

  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  bool detectCollisions_ = true;
  CollisionDetectionMode detectionMode_ = CollisionDetectionMode::Discrete;
  RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
  float sleepThreshold_ = 0.005f;
  // Kept while the body is outside the scene.
  Vector3 velocity_;
  Vector3 angularVelocity_;
  Vector3 centerOfMass_;
  bool sleeping_ = false;
  detail::BodyRecord* record_ = nullptr;
};

}  // namespace kestrel::engine
