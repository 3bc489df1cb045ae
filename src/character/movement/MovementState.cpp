/*
 * Holds the behaviour the movement states share and builds the set they live in. A state asks for
 * itself through Change; the machine in that set runs its hooks, which here only stop or advance
 * the one timer the machine keeps. Speed, stance checks and the shown motion go through the agent.
 * Server state codes come in through the two EnterFromCode overloads, which check the range first,
 * then pick a state by code or, given an anchor snapshot, place the character and start the anchor
 * climb.
 */
#include "character/movement/MovementState.h"

#include "battle/commands/CommandCenter.h"
#include "character/core/Character.h"
#include "character/core/CharacterCommander.h"
#include "character/movement/DownedTally.h"
#include "character/movement/MovementStates.h"
#include "config/tables/LoadoutRules.h"
#include "config/tables/motion_tables.gen.h"
#include "core/Log.h"
#include "engine/Time.h"
#include "engine/physics/CharacterController.h"
#include "settings/BattleSettings.h"
#include "settings/RowOverrideCache.h"
#include "world/queries/BodyQuery.h"

namespace kestrel::character {

namespace {
const settings::BattleSettings::MovementGroup& Values() {
  return settings::BattleSettings::GetInstance().CharacterCore.Movement;
}
}  // namespace

float MovementState::ProfileMaxSpeed(int32_t motionState) const {
  static const config::MotionSpeedRow kNoProfile{};
  const Character* c = agent_.GetCharacterRef();
  const config::MotionSpeedRow* row = c ? c->GetMotionSpeedRow() : nullptr;
  const settings::RowOverrideCache& cache = settings::RowOverrideCache::GetInstance();
  // Copied from the cache on each call, so a changed override counts from the next speed query.
  const config::SpeedOverrides overrides{cache.WalkSpeedOverride, cache.RunSpeedOverride, cache.SprintSpeedOverride};
  return config::MaxSpeed(row ? *row : kNoProfile, motionState, agent_.IsWalking(), agent_.IsAiming(), overrides);
}

namespace motion {
// The motions of getting up from prone count as the stance they lead to: 23 and 31 are standing
// here, 22 and 32 crouch below.
bool IsStandingGroup(int32_t id) { return id == 1 || id == 2 || id == 23 || id == 26 || id == 31; }
bool IsCrouchGroup(int32_t id) { return id == 3 || id == 22 || id == 32; }
bool IsProneGroup(int32_t id) { return id == 4 || id == 5 || id == 24 || id == 25 || (id >= 33 && id <= 36); }
}  // namespace motion

// The timer is shared, so an override that skips this call would leave its timer running into the
// next state.
void MovementState::OnExit() { BattleTimer::Stop(Machine().timer); }

void MovementState::OnUpdate() {
  if (BattleTimer* t = Machine().timer) t->Update();
}

// Uses the player's checks, so a busy character can be refused here while RequestStance, which
// looks at space alone, still accepts.
bool MovementState::CanChangeStance(int32_t stance) const {
  if (stance == 1) {
    if (agent_.IsStandUpFree()) return true;
    agent_.ShowStandBlockedTip();
    return false;
  }
  if (stance == 3) return agent_.IsCrouchFree();
  Log::ErrorFormat("MovementState: no stance change to stance {0}", stance);
  return false;
}

void MovementState::RequestStance(int32_t stance) const {
  // The item asks from its own busy state (a hand-over), so only the space decides: the busy veto of
  // the player's stance checks would refuse every such request and leave the hand-over waiting.
  if (stance == 3) {
    if (agent_.IsCrouchSpaceFree())
      agent_.SignalMoveStateSecondary(true);
    else
      Log::Error("MovementState: no room to crouch");
  } else if (stance == 1) {
    if (agent_.IsStandSpaceFree())
      agent_.SignalMoveStatePrimary(true);
    else
      Log::Error("MovementState: no room to stand up");
  }
}

void MovementState::Change() {
  if (MovementStates* states = agent_.GetMovement()) states->machine.ChangeState(this);
}

// Unlike Change and IsCurrent, this needs the agent's movement set to exist already.
MovementStateMachine& MovementState::Machine() const { return agent_.GetMovement()->machine; }

bool MovementState::IsCurrent() const {
  const MovementStates* states = agent_.GetMovement();
  // Comparing addresses is enough because each state has a single instance.
  return states && states->machine.GetCurrent() == this;
}

void MovementState::SetMotion(int32_t id) const {
  if (Character* c = agent_.GetCharacter()) battle::CommandCenter::SetMotionState(c, id);
}

float MovementState::Now() { return engine::Time::time(); }

// Each state keeps a reference to the agent, so the agent must outlive the set. The machine is
// declared first and is therefore destroyed last, after the states.
MovementStates::MovementStates(LocalCharacterAgent& agent)
    : stand(agent),
      crouch(agent),
      prone(agent),
      sprint(agent),
      standToProne(agent),
      crouchToProne(agent),
      proneToStand(agent),
      proneToCrouch(agent),
      mountedGun(agent),
      airborne(agent),
      obstacleClimb(agent),
      obstacleVault(agent),
      ropeEntry(agent),
      rappelLand(agent),
      rappelClimbOut(agent),
      rappelWindowEntry(agent),
      rappel(agent),
      anchorClimb(agent),
      anchorClimbEnter(agent),
      anchorClimbExit(agent),
      ropeThrowCancel(agent),
      downed(agent),
      downed48(agent),
      knockDown(agent),
      downed47(agent),
      windowDetector(agent) {}

MovementStates::~MovementStates() = default;

namespace {
// The code comes from the server's snapshots: an unknown one is logged and changes nothing.
bool IsStateCode(int32_t code) {
  if (code >= 0 && code < 30) return true;
  Log::ErrorFormat("MovementStates: state code {0} is outside 0 to 29; the state stays", code);
  return false;
}
}  // namespace

void MovementStates::EnterFromCode(int32_t code, const AnchorSnapshot& snapshot) {
  if (!IsStateCode(code)) return;
  LocalCharacterAgent& agent = stand.GetAgent();
  agent.Equip(5);
  engine::Vector3 position = snapshot.position;
  engine::Quaternion aim = engine::Quaternion::Euler(snapshot.euler);
  // Code 21 uses the snapshot's own pose and needs no anchor here. For other codes only secondEnd
  // counts, and the pose comes from the current anchor.
  if (code != 21) {
    const Character* c = agent.GetCharacterRef();
    const ITraversalAnchor* anchor = c ? c->GetTraversalAnchor() : nullptr;
    if (!anchor) {
      Log::ErrorFormat("MovementStates: an anchor snapshot of code {0} without a current anchor; the state stays",
                       code);
      return;
    }
    aim = anchor->GetAnchorRotation();
    position = snapshot.secondEnd ? anchor->GetRaisedPoint() : anchor->GetBasePoint();
  }
  // The pose is handed over before the climb is entered, so the entry work runs after it. Without
  // a commander the climb still starts, with no pose set.
  if (CharacterCommander* commander = agent.GetCommander()) {
    commander->SetAimRotation(aim.x, aim.y, aim.z, aim.w);
    commander->SetPositionTarget(position);
  }
  anchorClimb.Enter();
}

void MovementStates::EnterFromCode(int32_t code) {
  if (!IsStateCode(code)) return;
  LocalCharacterAgent& agent = stand.GetAgent();
  // The server's state gets a knocked-down or downed character up again.
  const MovementState* was = agent.GetCurrentMovementState();
  // Taken before the switch, because an Enter below can replace the current state.
  const bool wasDown = was == &knockDown || was == &downed || was == &downed47 || was == &downed48;
  // Codes 22 to 28 are themselves knock-down or downed states: from downed, code 0 adds one to the
  // tally and code 26 does not.
  if (wasDown && (code < 22 || code > 28)) ++GetDownedTally().upAgain;
  switch (code) {
    case 0:
    case 1: {
      // Standing, unless the body has no room to stand at its position (whatever the hands are doing):
      // then the stand's step down, the crouch.
      const engine::Ref<engine::CharacterController> controller = agent.GetController();
      // The configured radius stands in when the agent has no controller.
      const float radius = controller ? controller->radius() : Values().ColliderRadius;
      if (world::BodyQuery::HasStandingRoom(agent.GetPosition(), Values().CharacterLayers, radius))
        stand.Enter(true);
      else
        crouch.Enter(true);
      return;
    }
    case 2: sprint.Enter(); return;
    case 3: crouch.Enter(true); return;
    case 4: prone.Enter(4); return;
    case 5: prone.Enter(5); return;
    case 6: airborne.Enter(); return;
    // EnterWithType takes an index into [1, 2, 2, 1], so index 1 gives type 1 (upright) and index
    // 2 type 2 (inverted).
    case 7:
    case 9: rappel.EnterWithType(1); return;
    case 8:
    case 10: rappel.EnterWithType(2); return;
    case 11: standToProne.Enter(4); return;
    case 13: standToProne.Enter(5); return;
    case 12: crouchToProne.Enter(4); return;
    case 14: crouchToProne.Enter(5); return;
    // Codes 15 to 18 are the same codes these two states report for their prone kinds.
    case 15: proneToStand.Enter(4); return;
    case 16: proneToStand.Enter(5); return;
    case 17: proneToCrouch.Enter(4); return;
    case 18: proneToCrouch.Enter(5); return;
    case 19:
    // Goes straight to the prone kind, 5 for code 19 and 4 for code 20, with no timed change.
    case 20: prone.Enter(code == 19 ? 5 : 4); return;
    case 21: anchorClimb.Enter(); return;
    case 26: downed.Enter(); return;
    case 27: downed47.Enter(); return;
    case 28: downed48.Enter(); return;
    case 29: mountedGun.Enter(); return;
    // Only 22 to 25 get here, given the range check and the cases above, so the variant is 0 to 3:
    // code 24 gives variant 2, motion 44. A new code needs its own case, or it would be taken for
    // a knock-down.
    default: knockDown.Enter(static_cast<uint8_t>(code - 22)); return;
  }
}

}  // namespace kestrel::character
