/*
 * Casts one ray along the aim and sorts what it hits into a relation and a target kind. Classify
 * does the work: it tries the character layer, then the held-object layer, and ends with a cleared
 * hit point when nothing counts. IsAimTargetRelevant runs the same ray and filters the result by
 * kind. The item id substitution at the end shares no state with the ray.
 */
#include "character/input/AimTargetQuery.h"

#include "battle/ObjectOwner.h"
#include "battle/buffs/BuffSet.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "battle/util/HitProbe.h"
#include "character/core/Character.h"
#include "config/ConfigTables.h"
#include "config/tables/loadout_tables.gen.h"
#include "config/tables/WeaponPartRules.h"
#include "core/GameObjectUtil.h"
#include "core/Log.h"
#include "engine/physics/Physics.h"
#include "settings/BattleSettings.h"
#include "settings/GameLayers.h"

namespace kestrel::character {

namespace {
// The spawn info's team wins; the character's own team serves only when there is no spawn info.
int TeamOf(const Character& c) {
  const battle::CharacterSpawnInfo* spawn = c.GetSpawnInfo();
  return spawn ? spawn->GetTeamId() : c.GetTeamId();
}

bool HasExcludedTag(const engine::Collider& collider) {
  for (const char* tag : AimTargetQuery::kExcludedTags)
    if (collider.CompareTag(tag)) return true;
  return false;
}

/// The collider's object or a parent holds the character's own hit test; none accepts every point.
bool AcceptsHitPoint(const engine::Collider& collider, engine::Vector3 point) {
  auto view = collider.GetComponentInParent<battle::HitTargetView>();
  return !view || view->HitTest(point);
}
}  // namespace

int AimTargetQuery::Classify(int teamId, int& targetKind, Character*& target, engine::Vector3& hitPoint,
                             const battle::IBattleObject* querying, engine::Vector3 origin,
                             engine::Vector3 direction, float maxDistance) {
  // The outputs are reset first, so each early return leaves kind 0 and a null target whatever the
  // caller passed in.
  targetKind = 0;
  target = nullptr;
  hitPoint = {};
  engine::RaycastHit hit;
  const int mask = settings::BattleSettings::GetInstance().LayerMasks.AimRayLayers;
  // The negated comparison also refuses a NaN distance, which a plain test for zero or less would
  // let through.
  if (!(maxDistance > 0) ||
      !engine::Physics::Raycast(origin, direction, hit, maxDistance, mask, engine::QueryTriggerInteraction::Ignore))
    return 0;
  hitPoint = hit.point;
  if (querying) {
    const battle::BuffSet* buffs = const_cast<battle::IBattleObject*>(querying)->GetBuffSet();
    if (buffs && buffs->HasBlockingEffect()) return 0;
  }
  const engine::Collider* collider = hit.collider.get();
  const engine::Ref<engine::GameObject> object = collider ? collider->gameObject() : engine::Ref<engine::GameObject>();
  if (GameObjectUtil::HasLayer(object, settings::GameLayers::Get(kCharacterLayerEntry))) {
    auto* c = dynamic_cast<Character*>(battle::ObjectOwner::FromCollider(hit.collider));
    if (!c) {
      Log::ErrorFormat("AimTargetQuery: collider '{0}' on the character layer has no character above it; ignored",
                       object->name());
      hitPoint = {};
      return 0;
    }
    if (c == querying) {
      hitPoint = {};
      return 0;
    }
    // A refusal by tag or hit test does not end the search: the same object may still count as a
    // marked object below, with a null target.
    if (!HasExcludedTag(*collider) && AcceptsHitPoint(*collider, hit.point)) {
      targetKind = 1;
      target = c;
      return TeamOf(*c) == teamId ? 2 : 1;
    }
    if (auto marked = object->GetComponent<AimMarkedObject>()) {
      targetKind = 2;
      return marked->ownerTeam == teamId ? 2 : 1;
    }
  } else if (GameObjectUtil::HasLayer(object, settings::GameLayers::Get(kHeldObjectLayerEntry))) {
    const engine::Ref<engine::Transform> parent = collider->transform()->parent();
    auto held = parent ? parent->GetComponent<AimHeldObject>() : engine::Ref<AimHeldObject>();
    if (held && !held->disabled) {
      targetKind = 3;
      // The relation follows from the asking team alone: team 2 gets 2, other teams get 1.
      return teamId == 2 ? 2 : 1;
    }
  }
  hitPoint = {};
  return 0;
}

int AimTargetQuery::IsAimTargetRelevant(int teamId, Character*& target, engine::Vector3& hitPoint,
                                        const battle::IBattleObject* querying, engine::Vector3 origin,
                                        engine::Vector3 direction, float maxDistance) {
  int kind = 0;
  const int relation = Classify(teamId, kind, target, hitPoint, querying, origin, direction, maxDistance);
  // For a held object the relation drops to 0 while hitPoint keeps the ray's point, so a non-zero
  // point does not prove a target.
  return kind == 1 || kind == 2 ? relation : 0;
}

void ItemGroupSubstitution::Apply(const config::ItemRow* row, std::vector<int32_t>* ids) {
  // Leaves before the table is fetched when there is nothing to replace or nothing to replace it
  // with.
  if (!row || !ids || ids->empty() || row->GetAttachmentVariants().empty()) return;
  auto groups = config::ConfigTables::GetConfigTable35();
  *ids = config::ApplyOwnVariants(*row, std::move(*ids), groups.get());
}

}  // namespace kestrel::character
