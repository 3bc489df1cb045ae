/*
 * Two entity systems work in sequence: the binder turns authored child names into transforms, and
 * the check tests lines of sight from the battle camera to them. A check goes through the time
 * limit, the local character, the team mask and the points, and ends at the first step that fails.
 * The time of the last check lives in the entity's state component, so each entity keeps its own
 * pace. The two counters are shared by all entities.
 */
#include "battle/features/SpotCheck.h"

#include <memory>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "battle/util/ScreenSpace.h"
#include "core/Log.h"
#include "ecs/EntityWorldHost.h"
#include "ecs/SystemTypes.h"
#include "ecs/instances/GameComponents.h"
#include "engine/physics/Physics.h"
#include "settings/BattleSettings.h"

namespace kestrel::settings {

namespace {
// The sight line's layers (mask 3 of the layer masks).
constexpr size_t kSightMask = 3;
int g_checksRun = 0;
int g_marksSet = 0;
}  // namespace

int SpotCheckSystem::ChecksRun() { return g_checksRun; }
int SpotCheckSystem::MarksSet() { return g_marksSet; }

const ecs::ComponentBitSet& SpotWatchPointsBinder::GetAllOfMask() const {
  return ecs::ComponentTypeRegistry::GetMask<SpotWatchPoints, ecs::SpotWatchPointsResolveRequest, engine::Transform>();
}

void SpotWatchPointsBinder::Execute(ecs::EntityId entity) {
  engine::Transform* t = ecs::EntityWorldHost::TryGetComponent<engine::Transform>(entity);
  SpotWatchPoints* points = ecs::EntityWorldHost::TryGetComponent<SpotWatchPoints>(entity);
  // Returning here leaves the resolve request on the entity, so it still matches the mask and can
  // be bound in a later run.
  if (!engine::IsAlive(t) || !points) return;
  const engine::Ref<engine::Transform> root(t);
  points->Root = root;
  // Emptied first, so that binding an entity a second time does not double its points.
  points->Points.clear();
  for (const std::string& name : points->PointNames) {
    if (engine::Ref<engine::Transform> point = root->Find(name)) {
      points->Points.push_back(point);
    } else {
      Log::ErrorFormat("SpotWatchPoints of {0}: no child \"{1}\"", t->gameObject()->name(), name);
    }
  }
  // This tests the authored names, not the points found: if names are given and none matches a
  // child, the list stays empty and the entity is not visible.
  if (points->PointNames.empty()) points->Points.push_back(root);
  ecs::EntityWorldHost::RemoveComponent<ecs::SpotWatchPointsResolveRequest>(entity);
}

void RegisterSpotCheckSystems() {
  ecs::EntitySystemTypes::Register<SpotCheckSystem>();
  // Without this order a new entity could be checked with an empty point list and would then wait
  // a second for its next check.
  ecs::EntitySystemTypes::Register<SpotWatchPointsBinder>().Before<SpotCheckSystem>();
}

const ecs::ComponentBitSet& SpotCheckSystem::GetMatcher() {
  return ecs::ComponentTypeRegistry::GetMask<SpotWatchPoints, ecs::SpotCheckState>();
}

const ecs::ComponentBitSet& SpotCheckSystem::GetTriggerMatcher() { return ecs::ComponentTypeRegistry::GetMask<SpotMark>(); }

// Mask 5 has bits 0 and 2, so teams 0 and 2 pass and team 1 does not; team 34 wraps to bit 2 and
// passes as well.
bool SpotCheckSystem::MaskHasTeam(int32_t mask, int32_t team) {
  // A team id past the mask's width wraps instead of shifting the bit out.
  return (static_cast<uint32_t>(mask) >> (static_cast<uint32_t>(team) & 31u) & 1u) != 0;
}

bool SpotCheckSystem::IsAnyPointVisible(const engine::Ref<engine::Camera>& camera, const SpotWatchPoints& points,
                                        int32_t layers) {
  if (!camera) return false;
  const engine::Vector3 eye = camera->transform()->position();
  for (const engine::Ref<engine::Transform>& point : points.Points) {
    if (!point) continue;
    const engine::Vector3 p = point->position();
    // The view test comes before the ray, so a point outside the view costs no physics query.
    if (!battle::ScreenSpace::IsInView(camera, p)) continue;
    const engine::Vector3 d = p - eye;
    const float distance = d.magnitude();
    // A point at the eye has no direction, and d / distance would divide by zero; it counts as
    // visible.
    if (distance <= 0) return true;
    bool blocked = false;
    // All hits are needed, not just the nearest: the entity's own collider may come first with a
    // wall behind it. The ray ends at the point, so objects beyond it do not block, and the order
    // of the hits does not matter.
    for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(eye, d / distance, distance, layers,
                                                                           engine::QueryTriggerInteraction::Ignore)) {
      engine::Ref<engine::Transform> t = hit.transform();
      // Hits on the root or below it are passed over; without a root, any hit blocks.
      if (t && points.Root && (t == points.Root || t->IsChildOf(points.Root))) continue;
      blocked = true;
      break;
    }
    if (!blocked) return true;
  }
  return false;
}

void SpotCheckSystem::Execute(ecs::EntityId entity) {
  bool exists = false;
  ecs::SpotCheckState& state = ecs::EntityWorldHost::TryGetComponentValue<ecs::SpotCheckState>(entity, exists);
  if (!exists) return;
  const float now = battle::ActiveBattle::Now();
  // With a last check at 12.0, a call at 12.9 returns and one at 13.0 goes on.
  if (now < state.lastCheckTime + 1) return;
  // Stored before the other tests, so a check that ends early, for example without a local
  // character, also uses up its second.
  state.lastCheckTime = now;
  ++g_checksRun;
  battle::IBattleAgent* local = battle::BattleSession::GetLocalAgent();
  battle::IBattleCharacter* character = local ? local->GetCharacter() : nullptr;
  if (!character) return;
  if (!MaskHasTeam(state.teamMask, character->GetTeamId())) {
    // The one place in this system that takes a mark away; a failed sight test further down leaves
    // an earlier mark as it is.
    ecs::EntityWorldHost::TryRemoveComponent<SpotMark>(entity);
    return;
  }
  const SpotWatchPoints* points = ecs::EntityWorldHost::TryGetComponent<SpotWatchPoints>(entity);
  battle::BattleManager* manager = battle::BattleManager::GetInstance();
  if (!points || !manager) return;
  const int32_t layers = BattleSettings::GetInstance().LayerMasks.Masks[kSightMask];
  if (!IsAnyPointVisible(manager->viewCamera, *points, layers)) return;
  auto mark = std::make_shared<SpotMark>();
  mark->CharacterId = character->GetCharacterId();
  ecs::EntityWorldHost::SetComponent(entity, mark);
  // Counts each successful check, so an entity that stays in sight adds to it again with every
  // check.
  ++g_marksSet;
}

}  // namespace kestrel::settings
