#pragma once
// What a collision message carries: the other collider and the contact points,
// seen from the receiving side (normals point from the other collider toward
// the receiver's).

#include <vector>

#include "engine/Object.h"
#include "engine/Vector.h"

namespace kestrel::engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct ContactPoint {
  Vector3 point;
  Vector3 normal;
  Ref<Collider> thisCollider;
  Ref<Collider> otherCollider;
  /// Negative while the shapes overlap.
  float separation = 0;
};

struct Collision {
  /// The other collider, its body and object.
  Ref<Collider> collider;
  Ref<Rigidbody> rigidbody;
  Ref<GameObject> gameObject;
  Ref<Transform> transform;
  /// Velocity of the other side relative to the receiver's.
  Vector3 relativeVelocity;
  std::vector<ContactPoint> contacts;

  int contactCount() const { return static_cast<int>(contacts.size()); }
  /// Index out of range raises std::out_of_range.
  const ContactPoint& GetContact(int index) const { return contacts.at(static_cast<size_t>(index)); }
};

}  // namespace kestrel::engine
