/*
 * Moves a body between rest and simulation and swaps the colliders it meets the world with.
 * StartSimulation arms the flight sphere and OnCollisionEnter hands contact over to ownColliders;
 * the sphere's enabled flag records which set is live. In the grounded variant falling_ and
 * fallTimeLeft_ accompany the simulation: StartFall sets them, and Update runs the time down, ends
 * the fall and afterwards probes for ground.
 */
#include "world/scene_objects/PhysicsObjectBody.h"

#include "battle/audio/BattleAudio.h"
#include "core/TransformUtil.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "settings/BattleSettings.h"
#include "world/RigidbodyUtil.h"
#include "battle/util/LevelActivity.h"

namespace kestrel::world {

engine::Ref<engine::Rigidbody> PhysicsObjectBody::GetBody() const { return GetComponent<engine::Rigidbody>(); }

engine::Bounds PhysicsObjectBody::GetWorldBounds() const {
  engine::Ref<engine::Transform> t = transform();
  const engine::Vector3 scale = t->lossyScale();
  const engine::Vector3 size = localBounds.size();
  return engine::Bounds(t->TransformPoint(localBounds.center),
                        engine::Vector3(size.x * scale.x, size.y * scale.y, size.z * scale.z));
}

void PhysicsObjectBody::StartSimulation() {
  engine::Ref<engine::Rigidbody> body = GetBody();
  if (body) body->SetSleepThreshold(kSleepThreshold);
  RigidbodyUtil::SetPhysical(body, true);
  GetFlightCollider()->SetContactOffset(kFlightContactOffset);
  UseFlightCollider(true);
}

void PhysicsObjectBody::StopSimulation() { RigidbodyUtil::SetPhysical(GetBody(), false); }

engine::Ref<engine::SphereCollider> PhysicsObjectBody::GetFlightCollider() {
  if (flightCollider_) return flightCollider_;
  engine::Ref<engine::GameObject> child = engine::GameObject::Create(kFlightColliderName);
  child->transform()->SetParent(transform(), false);
  TransformUtil::ResetLocal(child->transform());
  child->SetLayer(gameObject()->layer());
  flightCollider_ = child->AddComponent<engine::SphereCollider>();
  // Made off: the first UseFlightCollider(true) must also switch the own colliders off.
  flightCollider_->SetEnabled(false);
  flightCollider_->SetRadius(kFlightRadius);
  flightCollider_->SetSharedMaterial(flightMaterial);
  return flightCollider_;
}

void PhysicsObjectBody::UseFlightCollider(bool on) {
  engine::Ref<engine::SphereCollider> flight = GetFlightCollider();
  if (flight->enabled() == on) return;
  flight->SetEnabled(on);
  for (const auto& c : ownColliders) {
    if (c) c->SetEnabled(!on);
  }
}

void PhysicsObjectBody::OnCollisionEnter(const engine::Collision& collision) {
  (void)collision;
  // Done ahead of the tests below, so that even a slow or uncounted contact lands the body on its
  // own colliders.
  UseFlightCollider(false);
  const int frame = engine::Time::frameCount();
  // With a counted contact in frame 10, frames 11 to 14 are skipped and 15 counts again. A contact
  // below the speed limit leaves lastBounceFrame_ alone, so it does not hold back the next one.
  if (frame - lastBounceFrame_ <= kBounceFrameGap) return;
  engine::Ref<engine::Rigidbody> body = GetBody();
  if (!body) return;
  const engine::Vector3 v = body->velocity();
  if (v.sqrMagnitude() < bounceMinSqrSpeed) return;
  lastBounceFrame_ = frame;
  ++battle::LevelActivity::Current().bodyBounces;
  body->SetVelocity(v * bounceSpeedScale);
}

void PhysicsObjectBody::OnEnable() { battle::BattleAudio::RegisterEmitter(gameObject(), false); }

void PhysicsObjectBody::OnDisable() { battle::BattleAudio::UnregisterEmitter(gameObject()); }

std::unique_ptr<engine::Component> PhysicsObjectBody::Clone() const {
  auto copy = std::unique_ptr<PhysicsObjectBody>(new PhysicsObjectBody(*this));
  // The copied reference still names the source's sphere; left in place, the copy would switch
  // that one on and off.
  copy->ForgetFlightCollider();
  return copy;
}

void PhysicsObjectBody::RemapReferences(const engine::CloneMap& map) {
  for (auto& c : ownColliders) c = map.Remap(c);
  for (auto& p : extraParts) p = map.Remap(p);
}

// ---- GroundedPhysicsBody

void GroundedPhysicsBody::StartFall() {
  // A fall under way keeps its remaining time; a second call does not extend it.
  if (falling_) return;
  falling_ = true;
  fallTimeLeft_ = fallTime;
  StartSimulation();
}

void GroundedPhysicsBody::StopFall() {
  falling_ = false;
  fallTimeLeft_ = 0;
  RigidbodyUtil::SetPhysical(GetBody(), false);
}

void GroundedPhysicsBody::OnEnable() {
  PhysicsObjectBody::OnEnable();
  if (simulateOnEnable) {
    StartFall();
  } else {
    StopFall();
  }
}

void GroundedPhysicsBody::Start() {
  if (simulateOnEnable && !falling_) StartFall();
}

void GroundedPhysicsBody::Update() {
  // A fallTime of 1 at 0.25 s a frame ends on the fourth Update. With a fallTime of zero or less
  // this branch is not entered, and falling_ stays set until StopFall is called.
  if (fallTimeLeft_ > 0) {
    fallTimeLeft_ -= engine::Time::deltaTime();
    if (fallTimeLeft_ <= 0) StopFall();
    return;
  }
  ProbeGround();
}

void GroundedPhysicsBody::ProbeGround() {
  if (engine::Time::frameCount() % kProbeFrames != 0) return;
  const int mask = settings::BattleSettings::GetInstance().PhysicsQuerySettings.GroundLayers;
  // The start is raised by 0.02 so that the ray of a body resting right on a surface begins above
  // it; it then reaches 1.98 below the body's position.
  const bool ground = engine::Physics::Raycast(transform()->position() + kProbeOffset, engine::Vector3::down(),
                                               kProbeLength, mask, engine::QueryTriggerInteraction::Ignore);
  if (ground || falling_) return;
  StartFall();
}

std::unique_ptr<engine::Component> GroundedPhysicsBody::Clone() const {
  auto copy = std::unique_ptr<GroundedPhysicsBody>(new GroundedPhysicsBody(*this));
  copy->ForgetFlightCollider();
  // A copy of a falling body must begin at rest: with falling_ still set, StartFall would return
  // before simulating the copy.
  copy->falling_ = false;
  copy->fallTimeLeft_ = 0;
  return copy;
}

}  // namespace kestrel::world
