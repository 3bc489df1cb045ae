/*
 * Looks for what a flying body is about to touch by overlapping a capsule ahead of it on each
 * engine update, then sends the ids it found to the server and switches off physics contact with
 * those colliders. Activate clears the count and enables the object, FaceDirection aims the
 * capsule, and Probe does the work. IgnoreOnce fills the list that RestoreCollisions later walks,
 * so Deactivate can undo the ignored pairs.
 */
#include "character/remote_device/DeviceFlightHelper.h"

#include <array>

#include "battle/ObjectOwner.h"
#include "battle/RequestSender.h"
#include "core/PackedIdUtil.h"
#include "ecs/PackedIdSource.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/physics/Physics.h"
#include "net/lobby/NetworkManager.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {

ecs::PackedId ColliderIdLookup::GetObjectId(const engine::Ref<engine::Collider>& collider) {
  if (const battle::IBattleObject* object = battle::ObjectOwner::FromCollider(collider)) return object->GetId();
  // A scene prop that is no battle object (a breakable one) answers its id from the collider's object.
  return ecs::PackedIdLookup::FromComponent(collider).value_or(ecs::PackedId());
}

std::unique_ptr<engine::Component> DeviceFlightHelper::Clone() const {
  auto copy = std::make_unique<DeviceFlightHelper>();
  copy->bodyCollider = bodyCollider;
  copy->radius = radius;
  copy->reach = reach;
  return copy;
}

// Starts inactive, so probing waits for Activate.
void DeviceFlightHelper::Awake() { Deactivate(); }

void DeviceFlightHelper::Activate() {
  reported_ = 0;
  transform()->SetLocalRotation(engine::Quaternion::identity());
  gameObject()->SetActive(true);
}

void DeviceFlightHelper::Deactivate() {
  gameObject()->SetActive(false);
  RestoreCollisions();
  reported_ = 0;
}

void DeviceFlightHelper::FaceDirection(engine::Vector3 direction) {
  // A near-zero vector gives no direction to look along, so the last rotation stays.
  if (direction.sqrMagnitude() < 1e-10f) return;
  transform()->SetRotation(engine::Quaternion::LookRotation(direction));
}

void DeviceFlightHelper::IgnoreOnce(const engine::Ref<engine::Collider>& collider) {
  // A collider touched again returns here, so the list holds each one once.
  if (!ignoredSet_.insert(collider.get()).second) return;
  ignored_.push_back(collider);
  if (bodyCollider) engine::Physics::IgnoreCollision(bodyCollider, collider, true);
}

void DeviceFlightHelper::Probe() {
  const engine::Vector3 p = transform()->position();
  // With the default sizes the segment is 0.13 long and the radius 0.065, so the capsule reaches
  // 0.195 ahead of the position.
  const engine::Vector3 e = p + transform()->rotation() * engine::Vector3(0, 0, reach);
  std::array<engine::Ref<engine::Collider>, kCapacity> hits;
  const settings::BattleSettings& s = settings::BattleSettings::GetInstance();
  const int count = engine::Physics::OverlapCapsuleNonAlloc(p, e, radius, hits, s.RemoteDeviceSettings.TouchLayers,
                                                            engine::QueryTriggerInteraction::Ignore);
  std::vector<uint64_t> ids;
  for (int i = 0; i < count; ++i) {
    const engine::Ref<engine::Collider>& collider = hits[static_cast<size_t>(i)];
    // The device's own collider can lie inside the capsule and must not be handled as a touch.
    if (!collider || collider.get() == bodyCollider.get()) continue;
    const ecs::PackedId id = ColliderIdLookup::GetObjectId(collider);
    if (id == ecs::PackedId()) {
      if (collider->gameObject()->GetComponent<DeviceTouchBlocker>()) IgnoreOnce(collider);
      continue;
    }
    const uint32_t kind = PackedIdUtil::GetKind(id.value);
    if (kind != kPropKind && kind != kObjectKind) continue;
    if (kind == kPropKind || reported_ <= s.RemoteDeviceSettings.TouchReportLimit) {
      ids.push_back(id.value);
      ++reported_;
    }
    IgnoreOnce(collider);
  }
  if (ids.empty()) return;
  // Without a sender of this type nothing is sent, but the touched colliders stay ignored.
  if (auto* sender = dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender()))
    sender->SendMessage71(kReportKind, p, ids);
}

void DeviceFlightHelper::RestoreCollisions() {
  for (const engine::Ref<engine::Collider>& collider : ignored_)
    if (collider && collider->gameObject() && bodyCollider) engine::Physics::IgnoreCollision(bodyCollider, collider, false);
  ignored_.clear();
  ignoredSet_.clear();
}

}  // namespace kestrel::character
