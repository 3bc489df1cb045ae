/*
 * Holds the state of colliders and answers geometric questions about a single one of them. The
 * link to the physics scene is `record_`: enabling asks the player's physics world to add the
 * collider, while disabling or destroying asks for its removal. Setters store their value first
 * and then, if a record exists, tell the world what changed, so they also work on a collider
 * outside the scene. Geometric queries go the other way: they let the world prepare, fetch the
 * current shape and pose, and hand these to Bullet.
 */
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <cmath>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/PhysicsWorld.h"

namespace kestrel::engine {

using detail::PhysicsWorld;

// The copy starts with a null `record_`, so it is outside the scene until its own OnEnable. An own
// material is cloned, so tinkering with one collider's instance leaves the other's alone; a shared
// one stays the same object for both.
Collider::Collider(const Collider& other)
    : Component(other),
      enabled_(other.enabled_),
      isTrigger_(other.isTrigger_),
      contactOffset_(other.contactOffset_),
      material_(other.ownMaterial_ && other.material_ ? std::make_shared<PhysicMaterial>(*other.material_)
                                                      : other.material_),
      ownMaterial_(other.ownMaterial_) {}

Collider::~Collider() {
  if (record_) record_->world->RemoveCollider(this);
}

void Collider::OnEnable() {
  if (GameObject* go = gameObject().get()) go->player()->physicsWorld().AddCollider(this);
}

void Collider::OnDisable() {
  if (record_) record_->world->RemoveCollider(this);
}

void Collider::SetEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  RefreshEnabledState();
}

void Collider::SetIsTrigger(bool on) {
  if (on == isTrigger_) return;
  isTrigger_ = on;
  if (record_) record_->world->TriggerChanged(record_);
}

void Collider::SetContactOffset(float offset) {
  // Written as a negated comparison so that NaN, for which every comparison is false, is refused
  // too.
  if (!(offset > 0) || !std::isfinite(offset)) {
    Debug::LogError("Collider.contactOffset must be a positive number; kept " + std::to_string(contactOffset_), this);
    return;
  }
  contactOffset_ = offset;
}

void Collider::SetSharedMaterial(std::shared_ptr<PhysicMaterial> material) {
  material_ = std::move(material);
  // Ends ownership, so the next material() call copies the newly assigned material instead of
  // handing it out directly.
  ownMaterial_ = false;
}

// After the first call the collider is detached from the shared material: later edits to that one
// no longer reach it, and sharedMaterial() returns the copy as well.
std::shared_ptr<PhysicMaterial> Collider::material() {
  if (!ownMaterial_) {
    auto copy = material_ ? std::make_shared<PhysicMaterial>(*material_) : std::make_shared<PhysicMaterial>();
    copy->name = (material_ ? material_->name : std::string("Default")) + " (Instance)";
    material_ = std::move(copy);
    ownMaterial_ = true;
  }
  return material_;
}

void Collider::MarkShapeChanged() {
  if (record_) record_->world->ShapeChanged(record_);
}

Ref<Rigidbody> Collider::attachedRigidbody() const {
  // A character controller reports no body, even with a Rigidbody on its object or above it.
  if (dynamic_cast<const CharacterController*>(this)) return nullptr;
  for (Transform* t = transform().get(); t; t = t->parent().get()) {
    if (Ref<Rigidbody> rb = t->gameObject()->GetComponent<Rigidbody>()) return rb;
  }
  return nullptr;
}

Bounds Collider::bounds() const {
  if (!record_) return {};
  PhysicsWorld& w = *record_->world;
  w.PrepareForQuery();
  const btCollisionShape* shape = nullptr;
  const btCollisionObject* object = nullptr;
  btTransform pose;
  // `record_` is tested again because PrepareForQuery has run since the first test.
  if (!record_ || !w.ShapeOf(record_, shape, pose, object)) return {};
  btVector3 mn, mx;
  shape->getAabb(pose, mn, mx);
  Bounds b;
  b.SetMinMax(detail::FromBt(mn), detail::FromBt(mx));
  return b;
}

Vector3 Collider::ClosestPoint(Vector3 position) const {
  if (!record_) return position;
  PhysicsWorld& w = *record_->world;
  w.PrepareForQuery();
  const btCollisionShape* shape = nullptr;
  const btCollisionObject* object = nullptr;
  btTransform pose;
  if (!record_ || !w.ShapeOf(record_, shape, pose, object)) return position;
  // Must come before the static_cast to btConvexShape below, which is only valid for convex
  // shapes.
  if (!shape->isConvex()) {
    Debug::LogError("Collider.ClosestPoint needs a box, sphere, capsule or convex mesh collider ('" + name() + "').",
                    this);
    return position;
  }
  // A sphere of radius zero stands in for the point, turning the question into a distance between
  // two convex shapes.
  btSphereShape point(0);
  btVoronoiSimplexSolver simplex;
  btGjkEpaPenetrationDepthSolver epa;
  // The collider goes second because the collector's `m_pointInWorld` lies on the second shape.
  btGjkPairDetector gjk(&point, static_cast<const btConvexShape*>(shape), &simplex, &epa);
  btGjkPairDetector::ClosestPointInput in;
  in.m_transformA.setIdentity();
  in.m_transformA.setOrigin(detail::ToBt(position));
  in.m_transformB = pose;
  btPointCollector out;
  gjk.getClosestPoints(in, out, nullptr);
  // Inside, or on the surface: GJK leaves a rounding-sized gap there, and the point itself is the answer.
  if (!out.m_hasResult || out.m_distance <= 1e-6f) return position;
  return detail::FromBt(out.m_pointInWorld);
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
  if (!record_ || !(maxDistance > 0)) return false;
  PhysicsWorld& w = *record_->world;
  w.PrepareForQuery();
  const btCollisionShape* shape = nullptr;
  const btCollisionObject* object = nullptr;
  btTransform pose;
  if (!record_ || !w.ShapeOf(record_, shape, pose, object)) return false;
  btVector3 mn, mx;
  shape->getAabb(pose, mn, mx);
  btVector3 from = detail::ToBt(ray.origin), dir = detail::ToBt(ray.direction);
  // Far enough to leave the collider's box.
  float reach = (from - (mn + mx) * 0.5f).length() + (mx - mn).length() + 1.0f;
  // Keeps the end point finite when maxDistance is infinite. For a 2 x 2 x 2 box at the origin and
  // a ray from (10, 0, 0), reach is 10 + 3.46 + 1, about 14.46.
  float length = std::min(maxDistance, reach);
  btVector3 to = from + dir * length;
  std::vector<detail::RawHit> hits;
  w.RayAgainst(record_, from, to, hits);
  if (hits.empty()) return false;
  // The hit is converted with the clipped length, the one the ray was cast with, not maxDistance.
  hit = w.ToHit(hits.front(), length);
  return true;
}

// Shapes.

void BoxCollider::SetCenter(Vector3 c) {
  center_ = c;
  MarkShapeChanged();
}
void BoxCollider::SetSize(Vector3 s) {
  size_ = {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
  MarkShapeChanged();
}
void SphereCollider::SetCenter(Vector3 c) {
  center_ = c;
  MarkShapeChanged();
}
void SphereCollider::SetRadius(float r) {
  radius_ = std::fabs(r);
  MarkShapeChanged();
}
void CapsuleCollider::SetCenter(Vector3 c) {
  center_ = c;
  MarkShapeChanged();
}
void CapsuleCollider::SetRadius(float r) {
  radius_ = std::fabs(r);
  MarkShapeChanged();
}
void CapsuleCollider::SetHeight(float h) {
  height_ = std::fabs(h);
  MarkShapeChanged();
}
void CapsuleCollider::SetDirection(int axis) {
  if (axis < 0 || axis > 2) {
    Debug::LogError("CapsuleCollider.direction must be 0 (x), 1 (y) or 2 (z); got " + std::to_string(axis), this);
    return;
  }
  direction_ = axis;
  MarkShapeChanged();
}
void MeshCollider::SetSharedMesh(Ref<Mesh> mesh) {
  // No test for an unchanged mesh here: assigning the same one again still requests the rebuild
  // that picks up edited data.
  mesh_ = std::move(mesh);
  MarkShapeChanged();
}
void MeshCollider::SetConvex(bool on) {
  convex_ = on;
  MarkShapeChanged();
}

}  // namespace kestrel::engine
