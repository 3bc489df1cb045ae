/*
 * Walks the battle's players and returns the first who passes every test, without comparing
 * distances. The settings and the local player's eye, position and team are read once before the
 * loop. A candidate then faces the state tests, a sight line, standing room, aim reach and the
 * path test, and failing one moves on to the next player. Nothing is kept between calls.
 */
#include "character/queries/RescueTargetFinder.h"

#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "character/core/ActionState.h"
#include "character/core/Character.h"
#include "character/core/CharacterAgent.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/queries/VisibleTargets.h"
#include "engine/physics/Physics.h"
#include "settings/BattleSettings.h"
#include "world/queries/BodyQuery.h"
#include "world/queries/PhysicsQuery.h"

namespace kestrel::character {

namespace {

/// The stand-space mask among the battle settings' layer masks (by index).
constexpr size_t kStandSpaceMask = 9;

}  // namespace

Character* RescueTargetFinder::Find(const LocalCharacterAgent& self) {
  if (!self.HeldItemCanInteract()) return nullptr;
  const Character* me = self.GetCharacterRef();
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  if (!me || !context) return nullptr;
  const settings::BattleSettings& settings = settings::BattleSettings::GetInstance();
  const auto& rescue = settings.DyingRescueSettings;
  // The target box in the downed character's space: centred on its origin.
  const engine::Bounds bounds(engine::Vector3(), rescue.DyingBounds);
  const float radius = settings.ControllerRadius;
  const int32_t sight = settings.LayerMasks.Masks[VisibleTargets::kSightMask];
  const int32_t standSpace = settings.LayerMasks.Masks[kStandSpaceMask];
  const int32_t myTeam = VisibleTargets::TeamOf(*me);
  const engine::Vector3 eye = me->GetViewPoint();
  const engine::Vector3 selfPosition = self.GetPosition();
  for (const auto& [id, player] : context->GetPlayers()) {
    // The cast gives null for an empty slot and for an agent of another kind, so both are skipped
    // below.
    auto* agent = dynamic_cast<CharacterAgent*>(player);
    Character* c = agent ? agent->GetCharacterRef() : nullptr;
    if (!c || agent == &self || agent->IsBlocked() || !c->GetBodyOverride()) continue;
    if (c->GetMotionState() == kUnhelpableMotionState || VisibleTargets::TeamOf(*c) != myTeam || c->GetActionId() != 0)
      continue;
    const engine::Vector3 p = agent->GetPosition();
    // The box centre is zero here, so the rotation adds nothing and the probe is the character's
    // position.
    const engine::Vector3 probe = p + c->GetRotation() * bounds.center;
    if (engine::Physics::Linecast(eye, probe, sight, engine::QueryTriggerInteraction::Ignore)) continue;
    if (!world::BodyQuery::HasStandingRoom(p, standSpace, radius)) continue;
    if (!world::PhysicsQuery::IsTargetInReach(eye, self.GetAimDirection(), *agent->transform(), bounds, std::nullopt,
                                              rescue.RescueDistanceSq, rescue.RescueSightDistanceSq,
                                              rescue.EdgeOffsetThreshold))
      continue;
    const engine::Vector3 d = p - selfPosition;
    // With the player at 0, the teammate at 5 and a radius of 0.4, the path ends at 4.2. Closer
    // than two radii the end falls behind the player: a teammate at 0.5 gives -0.3.
    const engine::Vector3 approach = selfPosition + d - d.normalized() * (2 * radius);
    if (!world::PhysicsQuery::CanMoveTo(selfPosition, approach, kPathHeight, kPathRadiusScale)) continue;
    return c;
  }
  return nullptr;
}

}  // namespace kestrel::character
