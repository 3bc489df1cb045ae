/*
 * Keeps a body's settings and forwards them to its Bullet body whenever the physics world holds
 * one. Enabling registers the component with the player's world, and disabling or destroying it
 * takes it out again. Motion state has two homes: the Bullet body while it exists, otherwise the
 * component's own fields, so accessors test the record and its rigid body first. That second test
 * matters because a kinematic body can have a record but no Bullet body. Setters store their value
 * before calling Apply or notifying the world, since both work from the stored state.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/physics/detail/PhysicsWorld.h"

namespace kestrel::engine {

using detail::FromBt;
using detail::ToBt;

namespace {
// Turns freeze flags into per-axis multipliers, 0 for frozen and 1 for free: flags 4 with masks 2,
// 4, 8 give (1, 0, 1).
btVector3 Factor(int flags, int x, int y, int z) {
  return {(flags & x) ? 0.0f : 1.0f, (flags & y) ? 0.0f : 1.0f, (flags & z) ? 0.0f : 1.0f};
}
}  // namespace

// Copies settings only. Velocities, the sleep flag and the record keep their defaults, so a clone
// starts at rest and unregistered until its own OnEnable.
Rigidbody::Rigidbody(const Rigidbody& other)
    : Component(other),
      mass_(other.mass_),
      drag_(other.drag_),
      angularDrag_(other.angularDrag_),
      useGravity_(other.useGravity_),
      isKinematic_(other.isKinematic_),
      detectCollisions_(other.detectCollisions_),
      detectionMode_(other.detectionMode_),
      constraints_(other.constraints_),
      sleepThreshold_(other.sleepThreshold_),
      centerOfMass_(other.centerOfMass_) {}

Rigidbody::~Rigidbody() {
  // The record holds a raw pointer back to this component, so it must not outlive it.
  if (record_) record_->world->RemoveBody(this);
}

void Rigidbody::OnEnable() {
  if (GameObject* go = gameObject().get()) go->player()->physicsWorld().AddBody(this);
}

void Rigidbody::OnDisable() {
  if (record_) record_->world->RemoveBody(this);
}

void Rigidbody::Apply() {
  if (!record_ || !record_->rigid) return;
  btRigidBody* rigid = record_->rigid.get();
  int c = static_cast<int>(constraints_);
  btVector3 linear = Factor(c, 2, 4, 8), angular = Factor(c, 16, 32, 64);
  // The factors stay on the Bullet body, where SetOnBody reads them to mask later velocities.
  rigid->setLinearFactor(linear);
  rigid->setAngularFactor(angular);
  // Frozen axes hold still whatever velocity they had.
  rigid->setLinearVelocity(rigid->getLinearVelocity() * linear);
  rigid->setAngularVelocity(rigid->getAngularVelocity() * angular);
  // Kinetic energy per unit mass v²/2 under the threshold: v under sqrt(2 × threshold).
  float v = std::sqrt(2.0f * std::max(0.0f, sleepThreshold_));
  // With the default threshold 0.005, v is sqrt(0.01) = 0.1, used for both linear and angular
  // speed.
  rigid->setSleepingThresholds(v, v);
  if (detectionMode_ != CollisionDetectionMode::Discrete && record_->compound) {
    btVector3 center;
    btScalar radius = 0;
    record_->compound->getBoundingSphere(center, radius);
    // Every mode but Discrete gets the same treatment. A bounding radius of 1 makes Bullet sweep a
    // sphere of radius 0.8 once a step moves the body more than 0.5.
    rigid->setCcdMotionThreshold(radius * 0.5f);
    rigid->setCcdSweptSphereRadius(radius * 0.8f);
  } else {
    // Zero turns Bullet's continuous detection off, which also undoes an earlier continuous mode.
    rigid->setCcdMotionThreshold(0);
  }
}

void Rigidbody::SetMass(float m) {
  // Infinity and NaN become 1, while zero and negatives become 1e-7, so AddForce can divide by the
  // mass.
  mass_ = std::max(std::isfinite(m) ? m : 1.0f, 1e-7f);
  if (record_) record_->world->BodyChanged(record_);
}
void Rigidbody::SetDrag(float d) { drag_ = std::max(0.0f, d); }
void Rigidbody::SetAngularDrag(float d) { angularDrag_ = std::max(0.0f, d); }
void Rigidbody::SetUseGravity(bool on) {
  useGravity_ = on;
  // Bullet does not move a sleeping body, so it would ignore the change until something else woke
  // it.
  WakeUp();
}
void Rigidbody::SetIsKinematic(bool on) {
  if (on == isKinematic_) return;
  if (record_ && record_->rigid) {
    velocity_ = FromBt(record_->rigid->getLinearVelocity());
    angularVelocity_ = FromBt(record_->rigid->getAngularVelocity());
  }
  isKinematic_ = on;
  if (on) {
    velocity_ = {};
    angularVelocity_ = {};
  }
  sleeping_ = false;
  if (record_) record_->world->BodyChanged(record_);
}
void Rigidbody::SetDetectCollisions(bool on) {
  detectCollisions_ = on;
  // Only marks the structure dirty; the world settles it before the next query or step.
  if (record_) record_->world->StructureChanged();
}
void Rigidbody::SetCollisionDetectionMode(CollisionDetectionMode mode) {
  detectionMode_ = mode;
  Apply();
}
void Rigidbody::SetConstraints(RigidbodyConstraints c) {
  constraints_ = c;
  Apply();
}
void Rigidbody::SetSleepThreshold(float t) {
  sleepThreshold_ = std::max(0.0f, t);
  Apply();
}

Vector3 Rigidbody::position() const {
  if (record_ && record_->rigid) return FromBt(record_->rigid->getWorldTransform().getOrigin());
  return transform()->position();
}

Quaternion Rigidbody::rotation() const {
  if (record_ && record_->rigid) return FromBt(record_->rigid->getWorldTransform().getRotation());
  return transform()->rotation();
}

namespace {
// Copies the transform's pose to the Bullet body, so callers must set the transform first.
void Teleport(detail::BodyRecord* r) {
  if (!r || !r->inWorld) return;
  btTransform pose(ToBt(r->transform->rotation()), ToBt(r->transform->position()));
  r->rigid->setWorldTransform(pose);
  r->rigid->setInterpolationWorldTransform(pose);
  r->rigid->activate(true);
  // Recording the version marks this pose as already taken over, as pose syncing compares
  // versions.
  r->poseVersion = r->transform->poseVersion();
  // Refreshes the broadphase bounds now, so the body can be found at its new place before the next
  // step.
  r->world->dynamics().updateSingleAabb(r->rigid.get());
}
}  // namespace

void Rigidbody::SetPosition(Vector3 p) {
  transform()->SetPosition(p);
  Teleport(record_);
}

void Rigidbody::SetRotation(Quaternion q) {
  transform()->SetRotation(q);
  Teleport(record_);
}

Vector3 Rigidbody::velocity() const {
  if (isKinematic_) return {};
  if (record_ && record_->rigid) return FromBt(record_->rigid->getLinearVelocity());
  return velocity_;
}

namespace {
/// Sets a simulated body's linear or angular velocity (frozen axes stay still) and wakes it.
bool SetOnBody(detail::BodyRecord* r, Vector3 v, bool angular) {
  // False tells the caller to keep the value in its own field instead.
  if (!r || !r->rigid) return false;
  btRigidBody* rigid = r->rigid.get();
  if (angular) {
    rigid->setAngularVelocity(ToBt(v) * rigid->getAngularFactor());
  } else {
    rigid->setLinearVelocity(ToBt(v) * rigid->getLinearFactor());
  }
  rigid->activate(true);
  return true;
}
}  // namespace

void Rigidbody::SetVelocity(Vector3 v) {
  if (isKinematic_ || SetOnBody(record_, v, false)) return;
  velocity_ = v;
  sleeping_ = false;
}

Vector3 Rigidbody::angularVelocity() const {
  if (isKinematic_) return {};
  if (record_ && record_->rigid) return FromBt(record_->rigid->getAngularVelocity());
  return angularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vector3 v) {
  if (isKinematic_ || SetOnBody(record_, v, true)) return;
  angularVelocity_ = v;
  sleeping_ = false;
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
  if (isKinematic_) return;
  // Without a Bullet body only the instant modes count, through the stored velocity: impulse 10 on
  // mass 2 adds 5. Force and Acceleration need a step to act over and are dropped.
  if (!record_ || !record_->rigid) {
    if (mode == ForceMode::Impulse) SetVelocity(velocity_ + force / mass_);
    if (mode == ForceMode::VelocityChange) SetVelocity(velocity_ + force);
    return;
  }
  btRigidBody* rigid = record_->rigid.get();
  switch (mode) {
    case ForceMode::Force: rigid->applyCentralForce(ToBt(force)); break;
    // Bullet divides forces by mass, so multiplying first cancels it: acceleration 3 on mass 2 is
    // passed as force 6.
    case ForceMode::Acceleration: rigid->applyCentralForce(ToBt(force * mass_)); break;
    case ForceMode::Impulse: rigid->applyCentralImpulse(ToBt(force)); break;
    case ForceMode::VelocityChange: rigid->applyCentralImpulse(ToBt(force * mass_)); break;
  }
  rigid->activate(true);
}

bool Rigidbody::IsSleeping() const {
  if (isKinematic_) return false;
  if (record_ && record_->rigid) return record_->rigid->getActivationState() == ISLAND_SLEEPING;
  return sleeping_;
}

void Rigidbody::Sleep() {
  if (isKinematic_) return;
  if (record_ && record_->rigid) {
    btRigidBody* rigid = record_->rigid.get();
    // Cleared so that the body does not resume its old motion when woken.
    rigid->setLinearVelocity(btVector3(0, 0, 0));
    rigid->setAngularVelocity(btVector3(0, 0, 0));
    rigid->setActivationState(ISLAND_SLEEPING);
    return;
  }
  velocity_ = {};
  angularVelocity_ = {};
  sleeping_ = true;
}

void Rigidbody::WakeUp() {
  if (record_ && record_->rigid) {
    record_->rigid->activate(true);
    return;
  }
  sleeping_ = false;
}

}  // namespace kestrel::engine
