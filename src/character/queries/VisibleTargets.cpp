/*
 * Tests world points against the camera's view and the sight layers. Collecting enemy bones also
 * asks the battle's sight volumes, which IsAnyPointVisible does not. CheckVariantSightings builds
 * on IsAnyPointVisible and keeps the one piece of shared state, the next check time, so it can be
 * called every frame. Aim assist relies on TeamOf and IsSightBlocked, and the rescue search on
 * TeamOf, so a change to either reaches beyond this class.
 */
#include "character/queries/VisibleTargets.h"

#include <limits>
#include <stdexcept>
#include <string>

#include "battle/BattleContext.h"
#include "battle/RequestSender.h"
#include "battle/SceneSwitches.h"
#include "battle/VariantMarker.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "battle/util/ScreenSpace.h"
#include "battle/volumes/TriggerZoneSet.h"
#include "character/core/Character.h"
#include "engine/Time.h"
#include "engine/physics/Physics.h"
#include "net/lobby/NetworkManager.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {

namespace {

int32_t SightLayers() { return settings::BattleSettings::GetInstance().LayerMasks.Masks[VisibleTargets::kSightMask]; }

bool InRect(const engine::Rect& r, float x, float y) {
  // The upper edges are excluded: in a rectangle from 0 to 1, x = 0 is inside and x = 1 is
  // outside.
  return x >= r.xMin() && x < r.xMax() && y >= r.yMin() && y < r.yMax();
}

}  // namespace

int32_t VisibleTargets::TeamOf(const Character& c) {
  const battle::CharacterSpawnInfo* spawn = c.GetSpawnInfo();
  return spawn ? spawn->GetTeamId() : c.GetTeamId();
}

engine::Ref<engine::Transform> TargetBone::GetTransform() const {
  if (!owner) throw std::out_of_range("target bone without its character");
  const std::vector<BoneRef> bones = owner->GetViewBones();
  if (index < 0 || static_cast<size_t>(index) >= bones.size())
    throw std::out_of_range("target bone " + std::to_string(index) + " outside the character's " +
                            std::to_string(bones.size()) + " bones");
  return bones[static_cast<size_t>(index)];
}

// Raises whatever GetTransform raises. The position is read at the call, so a stored TargetBone
// follows its character.
engine::Vector3 TargetBone::GetPosition() const { return GetTransform()->position(); }

bool VisibleTargets::IsSightBlocked(const battle::IBattleCharacter* viewer, engine::Vector3 from, engine::Vector3 to) {
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  if (!viewer || !context) return false;
  battle::TriggerZoneSet& zones = context->GetTriggerRegistry();
  if (const auto* own = dynamic_cast<const battle::IZoneBlocker*>(viewer)) return zones.IsBlocked(own, from, to);
  return zones.AnyZoneHit(from, to);
}

void VisibleTargets::CollectVisibleEnemyBones(std::vector<TargetBone>& result, const engine::Ref<engine::Camera>& camera,
                                              int32_t localTeam, const battle::IBattleCharacter* viewer) {
  CollectVisibleEnemyBones(result, camera, localTeam, viewer, nullptr, engine::Rect(0, 0, 1, 1));
}

void VisibleTargets::CollectVisibleEnemyBones(std::vector<TargetBone>& result, const engine::Ref<engine::Camera>& camera,
                                              int32_t localTeam, const battle::IBattleCharacter* viewer,
                                              const Filter& filter, engine::Rect viewport) {
  // Cleared before the early return, so without a battle or camera the caller gets an empty list
  // and not the previous result.
  result.clear();
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  if (!context || !camera) return;
  const engine::Vector3 eye = camera->transform()->position();
  const int32_t layers = SightLayers();
  for (const auto& [id, agent] : context->GetPlayers()) {
    auto* c = dynamic_cast<Character*>(agent ? agent->GetCharacter() : nullptr);
    if (!c || c->IsBlocked() || TeamOf(*c) == localTeam) continue;
    const std::vector<BoneRef> bones = c->GetViewBones();
    for (size_t i = 0; i < bones.size(); ++i) {
      const TargetBone bone{c, static_cast<int32_t>(i)};
      // Runs before the null check and the physics, so a bone the filter turns down costs no ray
      // and may be missing without raising.
      if (filter && !filter(bone)) continue;
      // Raised in mid-walk, this leaves the bones collected so far in the result.
      if (!bones[i]) throw std::invalid_argument("a character's target bone is missing");
      const engine::Vector3 p = bones[i]->position();
      engine::Vector3 v;
      // IsInView has to come first: it fills v, which the rectangle test reads.
      if (!battle::ScreenSpace::IsInView(camera, p, v) || !InRect(viewport, v.x, v.y)) continue;
      if (engine::Physics::Linecast(eye, p, layers, engine::QueryTriggerInteraction::Ignore)) continue;
      if (IsSightBlocked(viewer, eye, p)) continue;
      result.push_back(bone);
      // One visible bone settles this character; going on would list it twice and cost more rays.
      break;
    }
  }
}

bool VisibleTargets::IsAnyPointVisible(const engine::Ref<engine::Camera>& camera,
                                       const engine::Ref<engine::Transform>& target,
                                       const std::vector<engine::Ref<engine::Transform>>& points) {
  if (!camera) return false;
  const engine::Vector3 eye = camera->transform()->position();
  const int32_t layers = SightLayers();
  for (const engine::Ref<engine::Transform>& point : points) {
    // Points are checked as they are reached, so a null one after a visible point goes unnoticed.
    if (!point) throw std::invalid_argument("a sight point is missing or destroyed");
    const engine::Vector3 p = point->position();
    if (!battle::ScreenSpace::IsInView(camera, p)) continue;
    engine::RaycastHit hit;
    if (!engine::Physics::Linecast(eye, p, hit, layers, engine::QueryTriggerInteraction::Ignore)) return true;
    engine::Ref<engine::Transform> t = hit.transform();
    // A hit on the target or one of its children counts as seen, since a point may lie on or
    // inside the target's own collider.
    if (t && target && (t == target || t->IsChildOf(target))) return true;
  }
  return false;
}

void VisibleTargets::CheckVariantSightings(const engine::Ref<engine::Camera>& camera, int mode) {
  const float now = engine::Time::time();
  // With an interval of 0.5, a check at 12.0 sets 12.5 and a call at 12.3 returns here. A reset to
  // 0 lets the next call through.
  if (now < nextCheck_) return;
  nextCheck_ = now + settings::BattleSettings::GetInstance().AimAssistSwitches.CheckInterval;
  if (mode != 1) {
    nextCheck_ = std::numeric_limits<float>::max();
    return;
  }
  battle::VariantSwitcher* switcher = battle::VariantSwitcher::GetInstance();
  bool pending = false;
  // The conditional yields a temporary copy of the list that lives as long as the loop, so a
  // change to Entries meanwhile does not disturb the walk.
  for (const battle::VariantEntry& entry : switcher ? switcher->Entries : std::vector<battle::VariantEntry>{}) {
    engine::Ref<battle::VariantMarker> marker = entry.Object ? entry.Object->GetComponent<battle::VariantMarker>() : nullptr;
    if (!marker || marker->IsSettled()) continue;
    // Set before the sight test, so an unsettled variant that is out of view keeps the checks
    // running.
    pending = true;
    if (!IsAnyPointVisible(camera, marker->transform(), marker->GetSightPoints())) continue;
    // Sending does not settle the marker here: while it stays unsettled and in sight, each later
    // check sends its id again.
    if (auto* sender = dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender()))
      sender->SendMessage111(entry.Id);
  }
  // Also reached when there is no switcher yet, so one that loads later is only checked after
  // ResetVariantSightings.
  if (!pending) nextCheck_ = std::numeric_limits<float>::max();
}

}  // namespace kestrel::character
