/*
 * Decides which entities the local player may interact with and hands the result to
 * OperationTargetArbiter. The steps share one flag per entity, InteractionAvailable: the reset
 * raises it, the owner, sight, path, occlusion, reach and held-item checks can only clear it, and
 * the submit step reads what is left. Each check skips an entity whose flag is already down, so
 * the order set in RegisterInteractionSystems decides how much work is done. The checks measure
 * from the battle camera or the local character, and an entity that needs one that is absent does
 * not qualify.
 */
#include "battle/features/OperationTargetArbiter.h"

#include <algorithm>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "character/core/Character.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "core/PackedIdUtil.h"
#include "core/Log.h"
#include "ecs/EntityWorldHost.h"
#include "ecs/SystemTypes.h"
#include "ecs/instances/GameComponents.h"
#include "engine/Camera.h"
#include "engine/physics/Physics.h"
#include "settings/BattleSettings.h"
#include "world/queries/PhysicsQuery.h"

namespace kestrel::settings {

// ---- the pipeline ----

namespace {
battle::IBattleCharacter* LocalCharacter() {
  battle::IBattleAgent* agent = battle::BattleSession::GetLocalAgent();
  return agent ? agent->GetCharacter() : nullptr;
}
}  // namespace

const ecs::ComponentBitSet& InteractionFlagResetSystem::GetAllOfMask() const {
  return ecs::ComponentTypeRegistry::GetMask<ecs::InteractionAvailable>();
}

void InteractionFlagResetSystem::Execute(ecs::EntityId entity) {
  // Every pass has to start from true, because the later checks never raise the flag; without this
  // an object refused once would stay refused.
  ecs::EntityWorldHost::GetComponentValue<ecs::InteractionAvailable>(entity).value = true;
}

// Kind 0 admits the owner, 1 the owner's team, 2 the other teams and 3 everyone. With local id 5
// on team 1 and an object of owner 7 on team 1, kinds 0 and 2 refuse, 1 and 3 admit. No value
// means an unknown kind, which the caller logs.
std::optional<bool> InteractionOwnerFilterSystem::Passes(int32_t kind, int32_t localId, int32_t localTeam,
                                                         int32_t owner, int32_t team) {
  switch (kind) {
    case 0:
      return localId == owner;
    case 1:
      return localTeam == team;
    case 2:
      return localTeam != team;
    case 3:
      return true;
    default:
      return std::nullopt;
  }
}

const ecs::ComponentBitSet& InteractionOwnerFilterSystem::GetAllOfMask() const {
  // An entity takes part in a check only if it has the components in the mask. One without an
  // InteractionRule is not filtered by owner and keeps its flag; the checks below opt in the same
  // way.
  return ecs::ComponentTypeRegistry::GetMask<ecs::InteractionAvailable, ecs::InteractionRule, ecs::OwnerInfo>();
}

void InteractionOwnerFilterSystem::Execute(ecs::EntityId entity) {
  ecs::InteractionAvailable& flag = ecs::EntityWorldHost::GetComponentValue<ecs::InteractionAvailable>(entity);
  if (!flag.value) return;
  const int32_t kind = ecs::EntityWorldHost::GetComponentValue<ecs::InteractionRule>(entity).mode;
  const ecs::OwnerInfo& owner = ecs::EntityWorldHost::GetComponentValue<ecs::OwnerInfo>(entity);
  battle::IBattleCharacter* local = LocalCharacter();
  // Without a local character the id and the team are compared as 0; kind 3 passes regardless.
  const std::optional<bool> pass = Passes(kind, local ? local->GetCharacterId() : 0, local ? local->GetTeamId() : 0,
                                          owner.ownerSlot, owner.teamId);
  if (!pass) {
    // Asked every frame: one line per kind, then the object just does not qualify.
    static std::vector<int32_t> logged;
    // The list is static and shared by all entities, so a bad kind is reported once for the whole
    // run, not once per object.
    if (std::find(logged.begin(), logged.end(), kind) == logged.end()) {
      logged.push_back(kind);
      Log::ErrorFormat("interaction owner filter: kind {0} is none of 0 to 3; the object does not qualify", kind);
    }
  }
  flag.value = pass.value_or(false);
}

const ecs::ComponentBitSet& InteractionSubmitSystem::GetAllOfMask() const {
  return ecs::ComponentTypeRegistry::GetMask<ecs::InteractionAvailable, ecs::InteractionPromptId, ecs::IdPosition>();
}

void InteractionSubmitSystem::Execute(ecs::EntityId entity) {
  const bool qualifies = ecs::EntityWorldHost::GetComponentValue<ecs::InteractionAvailable>(entity).value;
  const int32_t operationId = ecs::EntityWorldHost::GetComponentValue<ecs::InteractionPromptId>(entity).value;
  OperationTargetArbiter& arbiter = OperationTargetArbiter::GetInstance();
  if (!qualifies) {
    bool exists = false;
    const ecs::InteractionAllowed& enabled =
        ecs::EntityWorldHost::TryGetComponentValue<ecs::InteractionAllowed>(entity, exists);
    // A refused entity still reports its operation, with no target, if it has an
    // InteractionAllowed that is set. The exists test must come first, as the reference means
    // nothing when the component is absent.
    if (exists && enabled.value) arbiter.Submit(OperationCandidate{std::nullopt, 0, 0, operationId});
    return;
  }
  battle::BattleManager* manager = battle::BattleManager::GetInstance();
  engine::Camera* camera = manager ? manager->viewCamera.get() : nullptr;
  // Without a view camera there is no ray to measure with, so a qualifying entity submits nothing
  // this time.
  if (!camera) return;
  const ecs::IdPosition& point = ecs::EntityWorldHost::GetComponentValue<ecs::IdPosition>(entity);
  const engine::Ref<engine::Transform> eye = camera->transform();
  // FromRay rates the point against the camera's position and view direction; the target and
  // operation id are not among its arguments and must be filled in before the submit.
  OperationCandidate c = OperationCandidate::FromRay(eye->position(), eye->forward(), point.worldPosition);
  c.target = point.id;
  c.operationId = operationId;
  arbiter.Submit(c);
}

namespace {
/// The battle camera's transform; none without one.
engine::Transform* Eye() {
  battle::BattleManager* manager = battle::BattleManager::GetInstance();
  engine::Camera* camera = manager ? manager->viewCamera.get() : nullptr;
  return camera ? camera->transform().get() : nullptr;
}
// Running totals for the whole process, shared by the check steps: Count adds and does not start
// over each frame.
InteractionCheckTally tally;
void Count(int& ran, int& passed, bool pass) {
  ++ran;
  if (pass) ++passed;
}
/// The flag of an entity still in the running (null when a step cleared it already).
ecs::InteractionAvailable* Running(ecs::EntityId entity) {
  // The pointer leads to the entity's own component, so a check that writes through it changes
  // what the following steps see.
  ecs::InteractionAvailable& flag = ecs::EntityWorldHost::GetComponentValue<ecs::InteractionAvailable>(entity);
  return flag.value ? &flag : nullptr;
}
}  // namespace

const InteractionCheckTally& GetInteractionCheckTally() { return tally; }

const ecs::ComponentBitSet& InteractionSightSystem::GetAllOfMask() const {
  return ecs::ComponentTypeRegistry::GetMask<ecs::InteractionAvailable, LineOfSightPoint>();
}

void InteractionSightSystem::Execute(ecs::EntityId entity) {
  ecs::InteractionAvailable* flag = Running(entity);
  engine::Transform* eye = Eye();
  if (!flag) return;
  const engine::Vector3 point = ecs::EntityWorldHost::GetComponentValue<LineOfSightPoint>(entity).point;
  // The eye is tested first, so a missing camera clears the flag and no query is made.
  flag->value = eye && world::PhysicsQuery::HasLineOfSight(eye->position(), point);
  // Counts just the entities that reached this check, so the numbers give its own pass rate and
  // leave out those refused earlier.
  Count(tally.sight, tally.sightClear, flag->value);
}

const ecs::ComponentBitSet& InteractionPathSystem::GetAllOfMask() const {
  return ecs::ComponentTypeRegistry::GetMask<ecs::InteractionAvailable, PathCheckPoint>();
}

void InteractionPathSystem::Execute(ecs::EntityId entity) {
  ecs::InteractionAvailable* flag = Running(entity);
  if (!flag) return;
  battle::IBattleCharacter* local = LocalCharacter();
  // Refused without a query, and so left out of the tally.
  if (!local) {
    flag->value = false;
    return;
  }
  const auto* body = dynamic_cast<const character::Character*>(local);
  // This is the vertical part of the velocity, handed to the movement query; a local character of
  // another class counts as 0.
  const float height = body ? body->GetVelocity().y : 0.0f;
  flag->value = world::PhysicsQuery::CanMoveTo(local->GetPosition(),
                                               ecs::EntityWorldHost::GetComponentValue<PathCheckPoint>(entity).point,
                                               height, BattleSettings::GetInstance().PhysicsQuerySettings.RadiusScale);
  Count(tally.path, tally.pathClear, flag->value);
}

const ecs::ComponentBitSet& InteractionHeldItemSystem::GetAllOfMask() const {
  return ecs::ComponentTypeRegistry::GetMask<ecs::InteractionAvailable, HeldItemCheck, ecs::IdPosition>();
}

void InteractionHeldItemSystem::Execute(ecs::EntityId entity) {
  ecs::InteractionAvailable* flag = Running(entity);
  if (!flag) return;
  // The cast gives null both for no agent and for an agent of another class; either way nothing
  // can be said about a held item, so the object is refused.
  const auto* agent = dynamic_cast<const character::LocalCharacterAgent*>(battle::BattleSession::GetLocalAgent());
  if (!agent) {
    flag->value = false;
    return;
  }
  const uint16_t item = static_cast<uint16_t>(
      PackedIdUtil::GetSlot(ecs::EntityWorldHost::GetComponentValue<ecs::IdPosition>(entity).id.value));
  // Passes when the item in hand is not this very object and can be used. The slot is narrowed to
  // 16 bits above for the comparison with the held slot.
  flag->value = agent->GetHeldItemSlot() != item && agent->HeldItemCanUse();
  Count(tally.heldItem, tally.heldItemPass, flag->value);
}

// Tests a square beam from the eye towards the target, ending pullBack short of it, so that
// colliders in that last stretch do not count. With the eye at the origin, target (0, 0, 10),
// pullBack 1 and width 0.5, the beam ends at z 9: centre (0, 0, 4.5), half extents (0.25, 0.25,
// 4.5).
bool InteractionOcclusionSystem::IsFree(const engine::Vector3& eye, const OcclusionBox& box) {
  const engine::Vector3 dir = box.target - eye;
  const engine::Vector3 pulled = box.target - dir.normalized() * box.pullBack;
  const engine::Vector3 centre = (eye + pulled) * 0.5f;
  const engine::Vector3 half{box.width / 2, box.width / 2, engine::Vector3::Distance(pulled, eye) / 2};
  // LookRotation turns the box's z axis along the view line, which is why the length sits in the z
  // extent above.
  return !engine::Physics::CheckBox(centre, half, engine::Quaternion::LookRotation(dir), box.layerMask);
}

const ecs::ComponentBitSet& InteractionOcclusionSystem::GetAllOfMask() const {
  return ecs::ComponentTypeRegistry::GetMask<ecs::InteractionAvailable, OcclusionBox>();
}

void InteractionOcclusionSystem::Execute(ecs::EntityId entity) {
  ecs::InteractionAvailable* flag = Running(entity);
  engine::Transform* eye = Eye();
  if (!flag) return;
  flag->value = eye && IsFree(eye->position(), ecs::EntityWorldHost::GetComponentValue<OcclusionBox>(entity));
  Count(tally.occlusion, tally.occlusionFree, flag->value);
}

const ecs::ComponentBitSet& InteractionReachSystem::GetAllOfMask() const {
  return ecs::ComponentTypeRegistry::GetMask<ecs::InteractionAvailable, ReachTarget>();
}

void InteractionReachSystem::Execute(ecs::EntityId entity) {
  ecs::InteractionAvailable* flag = Running(entity);
  engine::Transform* eye = Eye();
  if (!flag) return;
  const ReachTarget* reach = ecs::EntityWorldHost::TryGetComponent<ReachTarget>(entity);
  // The component can outlast the transform it names; a target that is gone clears the flag.
  engine::Transform* target = reach ? reach->target.get() : nullptr;
  flag->value = eye && target &&
                world::PhysicsQuery::IsTargetInReach(eye->position(), eye->forward(), *target, reach->localBounds,
                                                     std::nullopt, reach->maxDistanceSq, reach->maxLineDistanceSq,
                                                     reach->edgeLimit);
}

// Has no effect once the system types are fixed, so it must run before that. The After links form
// a single chain from reset to submit: an object refused by sight costs no path, occlusion or
// reach query, and a new check has to be linked in between the reset and the submit.
void RegisterInteractionSystems() {
  if (ecs::EntitySystemTypes::Fixed()) return;
  ecs::EntitySystemTypes::Register<InteractionFlagResetSystem>();
  ecs::EntitySystemTypes::Register<InteractionFlagPassA>().After<InteractionFlagResetSystem>();
  ecs::EntitySystemTypes::Register<InteractionFlagPassB>().After<InteractionFlagPassA>();
  ecs::EntitySystemTypes::Register<InteractionFlagPassC>().After<InteractionFlagPassB>();
  ecs::EntitySystemTypes::Register<InteractionOwnerFilterSystem>()
      .After<InteractionFlagResetSystem>()
      .After<InteractionFlagPassC>();
  ecs::EntitySystemTypes::Register<InteractionSightSystem>().After<InteractionOwnerFilterSystem>();
  ecs::EntitySystemTypes::Register<InteractionPathSystem>().After<InteractionSightSystem>();
  ecs::EntitySystemTypes::Register<InteractionOcclusionSystem>().After<InteractionPathSystem>();
  ecs::EntitySystemTypes::Register<InteractionReachSystem>().After<InteractionOcclusionSystem>();
  ecs::EntitySystemTypes::Register<InteractionHeldItemSystem>().After<InteractionReachSystem>();
  // The held-item check ends the chain, so waiting for it gives the submit step the final flag;
  // submitting earlier could offer an object that a later check refuses.
  ecs::EntitySystemTypes::Register<InteractionSubmitSystem>()
      .After<InteractionFlagResetSystem>()
      .After<InteractionFlagPassC>()
      .After<InteractionOwnerFilterSystem>()
      .After<InteractionReachSystem>()
      .After<InteractionHeldItemSystem>();
}

}  // namespace kestrel::settings
