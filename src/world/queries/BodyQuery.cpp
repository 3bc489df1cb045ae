/*
 * Answers whether a body capsule fits somewhere or hits something on its way, and which battle
 * objects a box touches. The stance checks turn a feet position, radius and length into two sphere
 * centres, then pass through the thinning test to the plain overlap test with the caller's mask.
 * The moving and overlapping body checks take their layers from the settings instead.
 */
#include "world/queries/BodyQuery.h"

#include <algorithm>
#include <span>

#include "battle/ObjectOwner.h"
#include "core/PooledArray.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "settings/BattleSettings.h"

namespace kestrel::world {

using engine::Physics;
using engine::Vector3;
using QTI = engine::QueryTriggerInteraction;
using ColliderRef = engine::Ref<engine::Collider>;

namespace {
const settings::BattleSettings& Settings() { return settings::BattleSettings::GetInstance(); }
// The stance room is the room of the capsule the local agent gives the character in that stance.
const settings::BattleSettings::MovementGroup& Stances() { return Settings().CharacterCore.Movement; }
}  // namespace

void BodyQuery::CollectObjectsInBox(std::vector<battle::IBattleObject*>& set, int32_t layerMask,
                                    const std::function<bool(battle::IBattleObject*)>& filter, int capacity,
                                    Vector3 center, Vector3 halfExtent, engine::Quaternion rotation) {
  set.clear();
  // The set is already cleared, so a capacity below 1 yields an empty set.
  if (capacity < 1) return;
  PooledArray<ColliderRef> buffer = PooledArray<ColliderRef>::Create(capacity);
  const std::span<ColliderRef> results(buffer.AsArray().data(), static_cast<size_t>(capacity));
  const int n = Physics::OverlapBoxNonAlloc(center, halfExtent, results, rotation, layerMask, QTI::UseGlobal);
  for (int i = 0; i < n; ++i) {
    battle::IBattleObject* object = battle::ObjectOwner::FromCollider(results[static_cast<size_t>(i)]);
    if (!object || (filter && !filter(object))) continue;
    // An object with several colliders turns up once per collider. The filter runs before this
    // test, so it may be asked about the same object more than once.
    if (std::find(set.begin(), set.end(), object) != set.end()) continue;
    set.push_back(object);
  }
}

bool BodyQuery::CapsuleCastBody(Vector3 position, Vector3 target, float height, float radius) {
  // The position is at the feet. With height 1.8 and radius 0.3 the centres lie at 0.3 and 1.5;
  // only the cast radius is scaled, to 0.24, so the swept capsule reaches from 0.06 to 1.74.
  const Vector3 p0 = position + Vector3(0, radius, 0);
  const Vector3 p1 = position + Vector3(0, height - radius, 0);
  const Vector3 move = target - position;
  return Physics::CapsuleCast(p0, p1, radius * kBodyRadiusFactor, move.normalized(), move.magnitude(),
                              Settings().LayerMasks.BodyCastLayers, QTI::UseGlobal);
}

bool BodyQuery::IsBodyOverlapping(Vector3 position, float height, float radius) {
  return Physics::CheckCapsule(position + Vector3(0, radius, 0), position + Vector3(0, height - radius, 0),
                               radius * kBodyRadiusFactor, Settings().LayerMasks.BodyCastLayers, QTI::UseGlobal);
}

bool BodyQuery::IsCapsuleFree(int32_t layerMask, Vector3 p0, Vector3 p1, float radius) {
  return IsCapsuleEmpty(layerMask, p0, p1, radius - kStanceShrink);
}

bool BodyQuery::IsCapsuleEmpty(int32_t layerMask, Vector3 p0, Vector3 p1, float radius) {
  // One slot is enough, since the answer only depends on whether there is a first hit.
  ColliderRef result[1];
  return Physics::OverlapCapsuleNonAlloc(p0, p1, radius, result, layerMask, QTI::Ignore) < 1;
}

bool BodyQuery::HasUprightRoom(Vector3 position, int32_t layerMask, float r, float height) {
  const Vector3 p0 = position + Vector3::up() * r;
  // Adding the shrink here makes up for the thinner radius at the top. With r 0.4 and height 1.8
  // the centres are at 0.4 and 1.55, and the radius of 0.25 gives a capsule from 0.15 up to
  // exactly 1.8. The max keeps the upper centre from dropping below the lower one.
  const Vector3 p1 = position + Vector3::up() * (std::max(0.0f, height - 2 * r + kStanceShrink) + r);
  return IsCapsuleFree(layerMask, p0, p1, r);
}

bool BodyQuery::HasStandingRoom(Vector3 position, int32_t layerMask, float radius) {
  return HasUprightRoom(position, layerMask, radius, Stances().StandingHeight);
}

bool BodyQuery::HasCrouchingRoom(Vector3 position, int32_t layerMask, float radius) {
  return HasUprightRoom(position, layerMask, radius, Stances().CrouchingHeight);
}

bool BodyQuery::HasProneRoom(const engine::Transform& t, int32_t layerMask, float r, float direction) {
  const Vector3 p0 = t.position() + Vector3::up() * r;
  // The direction is 1 or -1 along the transform's forward axis. A body length of 1.8 with r 0.4
  // puts the centres 1.0 apart; a body shorter than its width becomes a sphere.
  const Vector3 p1 = p0 + t.forward() * (direction * std::max(0.0f, Stances().ProneBodyLength - 2 * r));
  const bool free = IsCapsuleFree(layerMask, p0, p1, r);
  ProneRoomCounts& counts = ProneCounts();
  ++counts.checks;
  if (!free) ++counts.blocked;
  return free;
}

bool BodyQuery::HasProneRoomAhead(const engine::Transform& t, int32_t layerMask, float radius) {
  return HasProneRoom(t, layerMask, radius, 1.0f);
}

bool BodyQuery::HasProneRoomBehind(const engine::Transform& t, int32_t layerMask, float radius) {
  return HasProneRoom(t, layerMask, radius, -1.0f);
}

}  // namespace kestrel::world
