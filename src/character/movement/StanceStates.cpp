// Standing, crouching, sprinting, prone, the four timed changes between them
// and the mounted-gun posture.

#include "battle/commands/CommandCenter.h"
#include "character/core/ActionState.h"
#include "character/core/Character.h"
#include "character/movement/DownedTally.h"
#include "character/movement/MovementStates.h"
#include "config/tables/motion_tables.gen.h"
#include "core/Log.h"
#include "engine/Time.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {

namespace {
const settings::BattleSettings::MovementGroup& Values() {
  return settings::BattleSettings::GetInstance().CharacterCore.Movement;
}
MovementStates& States(LocalCharacterAgent& agent) { return *agent.GetMovement(); }
}  // namespace

// ---- standing ----

void StandState::Enter(bool report) {
  report_ = report;
  Change();
}

void StandState::EntryWork() {
  SetMotion(motion::kStand);
  // The caller chooses whether entering is reported: report_ suppresses only report 1, while the
  // motion is set either way.
  if (report_) agent_.QueueStateReport(1);
  agent_.SyncOverlapRecovery(true);
}

float StandState::GetMoveSpeed() const { return ProfileMaxSpeed(motion::kStand); }

void StandState::RequestCrouch(bool report) { States(agent_).crouch.Enter(report); }
void StandState::RequestProne(uint8_t proneKind) { States(agent_).standToProne.Enter(proneKind); }
void StandState::OnSprintInput() {
  if (agent_.EvaluateCanSprint()) States(agent_).sprint.Enter();
}
void StandState::RequestMountedGun() { States(agent_).mountedGun.Enter(); }
void StandState::UseObstacle(IObstacle* obstacle, const ObstacleInfo& info) { agent_.BeginObstacleUse(obstacle, info); }
void StandState::OnLeftGround() { States(agent_).airborne.Enter(); }
// The number passed to knockDown depends on the posture being left: 0 from standing or sprinting,
// 1 from crouching, 2 from prone.
void StandState::OnDowned() { States(agent_).knockDown.Enter(0); }

void StandState::OnExit() {
  MovementState::OnExit();
  // CheckAnchorUse runs from this state's OnUpdate, so the anchor offer is withdrawn on leaving;
  // nothing in the other stances here would clear it.
  agent_.SetAnchorAvailable(false);
}

void StandState::OnUpdate() {
  MovementState::OnUpdate();
  agent_.UpdateMovement();
  agent_.CheckAnchorUse();
  agent_.UpdateLook();
}

// ---- crouching ----

void CrouchState::Enter(bool report) {
  report_ = report;
  Change();
}

void CrouchState::EntryWork() {
  SetMotion(motion::kCrouch);
  if (report_) agent_.QueueStateReport(3);
  agent_.SyncOverlapRecovery(true);
}

float CrouchState::GetMoveSpeed() const { return ProfileMaxSpeed(motion::kCrouch); }

void CrouchState::RequestStand(bool report) { States(agent_).stand.Enter(report); }
void CrouchState::RequestProne(uint8_t proneKind) { States(agent_).crouchToProne.Enter(proneKind); }
void CrouchState::OnSprintInput() {
  // Sprint input while crouched only stands the character up, and only with free room overhead.
  // The sprint itself has to come from StandState::OnSprintInput afterwards.
  if (agent_.IsStandUpFree()) RequestStand(true);
}
void CrouchState::UseObstacle(IObstacle* obstacle, const ObstacleInfo& info) {
  agent_.BeginObstacleUse(obstacle, info);
}
void CrouchState::OnLeftGround() { States(agent_).airborne.Enter(); }
void CrouchState::OnDowned() { States(agent_).knockDown.Enter(1); }

bool CrouchState::AcceptsItemState(const ActionState& itemState) const { return itemState.GetRule3(); }

// Stance 3 is crouching itself and needs no wait; stance 1 waits for the character to stand up.
// Any other value is logged and treated as no delay.
float CrouchState::GetStanceChangeDelay(uint8_t requiredStance) const {
  if (requiredStance == 3) return 0;
  if (requiredStance == 1) return Values().StandUpItemDelay;
  Log::ErrorFormat("CrouchState: no stance change delay for stance {0}", static_cast<int>(requiredStance));
  return 0;
}

void CrouchState::OnUpdate() {
  MovementState::OnUpdate();
  agent_.UpdateMovement();
  agent_.UpdateLook();
}

// ---- sprinting ----

void SprintState::EntryWork() {
  // The stowed rope may throw by itself only after running this long.
  agent_.SetAutoRopeTime(engine::Time::time() + settings::BattleSettings::GetInstance().AutoRopeSettings.Delay);
  SetMotion(motion::kSprint);
  agent_.QueueStateReport(2);
  agent_.SyncOverlapRecovery(true);
}

float SprintState::GetMoveSpeed() const { return ProfileMaxSpeed(motion::kSprint); }

void SprintState::RequestStand(bool report) { States(agent_).stand.Enter(report); }
void SprintState::RequestCrouch(bool report) { States(agent_).crouch.Enter(report); }
void SprintState::RequestProne(uint8_t proneKind) { States(agent_).standToProne.Enter(proneKind); }
void SprintState::UseObstacle(IObstacle* obstacle, const ObstacleInfo& info) {
  agent_.BeginObstacleUse(obstacle, info);
}
void SprintState::OnLeftGround() { States(agent_).airborne.Enter(); }
void SprintState::OnDowned() { States(agent_).knockDown.Enter(0); }

void SprintState::OnUpdate() {
  MovementState::OnUpdate();
  agent_.UpdateMovement();
  // The sprint condition is tested on every update, not just at the start, so the sprint drops to
  // a reported stand as soon as it fails.
  if (!agent_.EvaluateCanSprint()) RequestStand(true);
  agent_.UpdateLook();
}

// ---- prone ----

void ProneState::Enter(uint8_t proneKind) {
  // The kind doubles as motion number and report number, so anything but 4 or 5 is refused before
  // it can be used, and the current state stays.
  if (proneKind != 4 && proneKind != 5) return;
  SetMotion(proneKind);
  agent_.QueueStateReport(proneKind);
  Change();
}

void ProneState::EntryWork() { agent_.SyncOverlapRecovery(true); }

// Both prone kinds, and the switches between them, share the speed of kind 4.
float ProneState::GetMoveSpeed() const { return ProfileMaxSpeed(motion::kProne4); }

// A switch in progress already counts as the kind it leads to, so getting up halfway from 4 to 5
// uses the motion for 5. For other motions the result is 0, and the stand and crouch requests then
// do nothing.
uint8_t ProneState::CurrentKind() const {
  const int32_t m = Motion();
  if (m == 4 || m == motion::kProne5To4) return 4;
  if (m == 5 || m == motion::kProne4To5) return 5;
  return 0;
}

void ProneState::RequestStand(bool report) {
  (void)report;
  if (uint8_t kind = CurrentKind()) States(agent_).proneToStand.Enter(kind);
}

void ProneState::RequestCrouch(bool report) {
  (void)report;
  if (uint8_t kind = CurrentKind()) States(agent_).proneToCrouch.Enter(kind);
}

void ProneState::OnSprintInput() {
  if (agent_.IsStandUpFree()) RequestStand(true);
}
void ProneState::OnLeftGround() { States(agent_).airborne.Enter(); }
void ProneState::OnDowned() { States(agent_).knockDown.Enter(2); }

// Kind 4 is held only while the item and the space around allow it; otherwise the character
// changes to kind 5, and back once there is room. Room is not checked during a switch: if it
// returns halfway from 4 to 5, the switch still completes and a later update starts the way back.
void ProneState::UpdateVariant() {
  if (agent_.IsHeldItemBusy()) return;
  const int32_t m = Motion();
  const auto room = [&] { return agent_.HeldItemAllowsProne() && agent_.IsProneSpaceFree(); };
  if (m == 4) {
    if (room()) return;
    SetMotion(motion::kProne4To5);
    agent_.QueueStateReport(19);
    // With a duration of 0.5 and a start at 10.0, the switch ends on the first update later than
    // 10.5, and only then is the steady kind set and reported.
    switchEnd_ = Now() + Values().ProneSwitchDuration;
  } else if (m == 5) {
    if (!room()) return;
    SetMotion(motion::kProne5To4);
    agent_.QueueStateReport(20);
    switchEnd_ = Now() + Values().ProneSwitchDuration;
  } else if (m == motion::kProne4To5 && Now() > switchEnd_) {
    SetMotion(5);
    agent_.QueueStateReport(5);
  } else if (m == motion::kProne5To4 && Now() > switchEnd_) {
    SetMotion(4);
    agent_.QueueStateReport(4);
  }
}

void ProneState::OnUpdate() {
  MovementState::OnUpdate();
  agent_.UpdateMovement();
  UpdateVariant();
  agent_.UpdateLook();
}

// ---- stand or crouch to prone ----

void ToProneState::Enter(uint8_t proneKind) {
  end_ = Now() + Duration();
  proneKind_ = proneKind;
  Change();
}

void ToProneState::RequestStand(bool report) {
  (void)report;
  // Turning back on the way down plays the whole prone-to-stand change with its own duration,
  // however little of the descent has passed.
  States(agent_).proneToStand.Enter(proneKind_);
}
void ToProneState::RequestCrouch(bool report) {
  (void)report;
  States(agent_).proneToCrouch.Enter(proneKind_);
}
void ToProneState::OnSprintInput() {
  if (agent_.IsStandUpFree()) RequestStand(true);
}
void ToProneState::OnLeftGround() { States(agent_).airborne.Enter(); }
void ToProneState::OnDowned() {
  ++GetDownedTally().onWayDown;
  // Already counts as prone for the knock-down, even if the descent has only just begun.
  States(agent_).knockDown.Enter(2);
}

void ToProneState::OnUpdate() {
  MovementState::OnUpdate();
  agent_.UpdateMovement();
  // The look is not updated on the update that hands over to prone.
  if (Now() > end_)
    States(agent_).prone.Enter(proneKind_);
  else
    agent_.UpdateLook();
}

float StandToProneState::Duration() const { return Values().StandToProneDuration; }
void StandToProneState::EntryWork() {
  SetMotion(proneKind_ == 5 ? 33 : 25);
  agent_.QueueStateReport(proneKind_ == 5 ? 13 : 11);
  agent_.SyncOverlapRecovery(true);
}

float CrouchToProneState::Duration() const { return Values().CrouchToProneDuration; }
void CrouchToProneState::EntryWork() {
  SetMotion(proneKind_ == 5 ? 34 : 24);
  agent_.QueueStateReport(proneKind_ == 5 ? 14 : 12);
  agent_.SyncOverlapRecovery(true);
}

// ---- prone to stand or crouch ----

void FromProneState::Enter(uint8_t proneKind) {
  const Codes codes = GetCodes();
  SetMotion(proneKind == 4 ? codes.motion4 : codes.motion5);
  agent_.QueueStateReport(proneKind == 4 ? codes.report4 : codes.report5);
  end_ = Now() + Duration();
  Change();
}

void FromProneState::EntryWork() { agent_.SyncOverlapRecovery(true); }
void FromProneState::OnLeftGround() { States(agent_).airborne.Enter(); }

void FromProneState::OnUpdate() {
  MovementState::OnUpdate();
  agent_.UpdateMovement();
  // Taken once before Finish(), which moves to another state. LooksOnFinish() then decides whether
  // the look is still updated on that last update.
  const bool finished = Now() > end_;
  if (finished) Finish();
  if (!finished || LooksOnFinish()) agent_.UpdateLook();
}

float ProneToStandState::Duration() const { return Values().ProneToStandDuration; }
void ProneToStandState::Finish() { States(agent_).stand.Enter(true); }
void ProneToStandState::RequestCrouch(bool report) {
  (void)report;
  // The caller's report flag is ignored and the crouch is always reported, as it interrupts a
  // change that was itself reported.
  States(agent_).crouch.Enter(true);
}
void ProneToStandState::RequestProne(uint8_t proneKind) { States(agent_).standToProne.Enter(proneKind); }
void ProneToStandState::OnDowned() {
  ++GetDownedTally().onWayUp;
  // Knocked down as if already in the posture being reached: 0 on the way to standing here, 1 on
  // the way to crouching in ProneToCrouchState.
  States(agent_).knockDown.Enter(0);
}

float ProneToCrouchState::Duration() const { return Values().ProneToCrouchDuration; }
void ProneToCrouchState::Finish() { States(agent_).crouch.Enter(true); }
void ProneToCrouchState::RequestStand(bool report) { States(agent_).stand.Enter(report); }
void ProneToCrouchState::RequestProne(uint8_t proneKind) { States(agent_).crouchToProne.Enter(proneKind); }
void ProneToCrouchState::OnSprintInput() {
  if (agent_.IsStandUpFree()) RequestStand(true);
}
void ProneToCrouchState::OnDowned() {
  ++GetDownedTally().onWayUp;
  States(agent_).knockDown.Enter(1);
}

// ---- mounted gun ----

void MountedGunState::EntryWork() {
  SetMotion(motion::kMountedGun);
  agent_.QueueStateReport(29);
  agent_.SyncOverlapRecovery(true);
}
void MountedGunState::RequestStand(bool report) { States(agent_).stand.Enter(report); }
// Goes straight to downed, without the knock-down the other stances pass through.
void MountedGunState::OnDowned() { States(agent_).downed.Enter(); }
void MountedGunState::OnUpdate() {
  MovementState::OnUpdate();
  // There is no UpdateMovement call here, so this state turns the view within its limits but does
  // not drive walking.
  agent_.UpdateLookClamped();
}

}  // namespace kestrel::character
