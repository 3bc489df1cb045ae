// Airborne, climbing onto and vaulting over obstacles, and the three states
// of a traversal anchor (getting on, climbing, getting off).

#include <cmath>

#include "battle/RequestSender.h"
#include "character/core/Character.h"
#include "character/core/CharacterCommander.h"
#include "character/core/Equipment.h"
#include "character/core/EquipmentController.h"
#include "character/movement/MovementStates.h"
#include "config/tables/motion_tables.gen.h"
#include "net/lobby/NetworkManager.h"
#include "settings/BattleSettings.h"
#include "battle/util/LevelActivity.h"

namespace kestrel::character {

namespace {
// Each state here takes its input in Enter, makes its entry changes in EntryWork and hands over to
// the next state from a timer, a path callback or a per-frame check. Callbacks that can arrive
// late test IsCurrent first, so a state that has already been left does not push the character on.
// Position and rotation are blended through the commander over durations from the settings or from
// the item switch. An anchor is climbed in three steps: getting on ends in the climb, the climb
// ends in getting off at one end, and that ends standing.
const settings::BattleSettings::MovementGroup& Values() {
  return settings::BattleSettings::GetInstance().CharacterCore.Movement;
}
battle::RequestSender* Sender() {
  // Null when the current sender is of another type; callers then skip their message and carry on.
  return dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender());
}
const ITraversalAnchor* CurrentAnchor(const LocalCharacterAgent& agent) {
  const Character* c = agent.GetCharacterRef();
  return c ? c->GetTraversalAnchor() : nullptr;
}
void BlendAim(CharacterCommander& commander, float d, const engine::Quaternion& q) {
  commander.BlendAimRotationToB(d, q.x, q.y, q.z, q.w);
}
}  // namespace

void DownableState::OnDowned() { agent_.GetMovement()->downed.Enter(); }

// ---- airborne ----

void AirborneState::EntryWork() {
  // Must be read before SetMotion overwrites it: OnLanded chooses the landing posture from the
  // motion held before the fall.
  previousMotion_ = Motion();
  SetMotion(motion::kAirborne);
  agent_.QueueStateReport(6);
  agent_.SyncOverlapRecovery(true);
}

void AirborneState::OnAgentTick() {
  // The move may itself report the landing and enter another state; the IsCurrent test below then
  // keeps OnLanded from running twice.
  agent_.UpdateMovement();
  // The ground moves report no landing while the held item keeps overlap recovery off; a body the
  // controller has put on the ground has landed all the same.
  if (IsCurrent() && agent_.IsGrounded()) OnLanded();
}

void AirborneState::OnLanded() {
  MovementStates& s = *agent_.GetMovement();
  const int32_t m = previousMotion_;
  if (motion::IsProneGroup(m)) {
    // An item that forbids lying down makes a formerly prone character stand, without testing for
    // space.
    if (!agent_.HeldItemAllowsProne()) {
      s.stand.Enter(true);
    } else if (agent_.IsProneSpaceFree()) {
      s.standToProne.Enter(4);
    } else if (agent_.IsProneAheadSpaceFree()) {
      s.standToProne.Enter(5);
    } else {
      // No room to lie down either way: staying airborne would leave the character stuck
      // until downed, so it lands crouched.
      s.crouch.Enter(true);
    }
  } else if (m == 1 || m == 2 || m == 7 || m == 8 || m == 23 || m == 31) {
    s.stand.Enter(true);
  } else if (motion::IsCrouchGroup(m)) {
    s.crouch.Enter(true);
  }
}

void AirborneState::OnUpdate() {
  MovementState::OnUpdate();
  agent_.UpdateLook();
}

// ---- obstacles ----

void ObstacleClimbState::Enter(const ObstacleInfo& info) {
  // With Now() at 10 and a duration of 1.5, end_ is 11.5, and the first update later than that
  // stands the character up. Time alone ends the climb, so it also ends without a commander to
  // blend the position.
  end_ = Now() + Values().ObstacleClimbDuration;
  target_ = info.point0;
  Change();
}

void ObstacleClimbState::EntryWork() {
  SetMotion(motion::kClimb);
  agent_.QueueClimbReport(target_);
  agent_.SyncOverlapRecovery(true);
  // OnExit stamps this again, so after the climb it holds the time of leaving, not of entry.
  agent_.SetLastObstacleTime(Now());
  if (CharacterCommander* commander = agent_.GetCommander())
    commander->BlendPositionToB(target_, Values().ObstacleClimbBlendDuration);
}

void ObstacleClimbState::OnUpdate() {
  MovementState::OnUpdate();
  if (Now() > end_)
    agent_.GetMovement()->stand.Enter(true);
  else
    agent_.UpdateLookLimited();
}

void ObstacleClimbState::OnExit() {
  MovementState::OnExit();
  agent_.ResetLookLimits();
  agent_.SetLastObstacleTime(Now());
}

void ObstacleVaultState::Enter(const ObstacleInfo& info) {
  info_ = info;
  Change();
}

void ObstacleVaultState::EntryWork() {
  ++battle::LevelActivity::Current().vaults;
  SetMotion(motion::kVault);
  agent_.QueueVaultReport(info_.point0, info_.point1, info_.point2);
  // OnUpdate has no time limit for the vault, so this callback is what brings the character back
  // to standing. The check covers a path that finishes after another state has taken over.
  agent_.BeginVaultPath(info_.point0, info_.point1, info_.point2, [this] {
    if (IsCurrent()) agent_.GetMovement()->stand.Enter(true);
  });
  agent_.SyncOverlapRecovery(true);
  agent_.SetLastObstacleTime(Now());
}

void ObstacleVaultState::OnUpdate() {
  MovementState::OnUpdate();
  agent_.UpdateLookLimited();
}

void ObstacleVaultState::OnExit() {
  MovementState::OnExit();
  agent_.ResetLookLimits();
  agent_.SetLastObstacleTime(Now());
}

// ---- traversal anchors ----

void AnchorClimbEnterState::Enter(const void* collider) {
  const ITraversalAnchor* anchor = CurrentAnchor(agent_);
  // Without an anchor this is false, which counts as getting on from the bottom. EntryWork and
  // OnSwitched both branch on it, so it is set before Change.
  fromTop_ = anchor && anchor->IsEntryFromTop(collider);
  Change();
}

void AnchorClimbEnterState::EntryWork() {
  ++battle::LevelActivity::Current().anchorClimbs;
  BattleTimer::Renew(timer_);
  const ITraversalAnchor* anchor = CurrentAnchor(agent_);
  CharacterCommander* commander = agent_.GetCommander();
  EquipmentController* builtIn = agent_.GetBuiltInItemController(5);
  // The returned d is the length of the blends below, which run alongside the item switch.
  const float d = agent_.BeginTimedSwitch(timer_, builtIn ? builtIn->GetStateSlotC() : nullptr, [this] {
    if (IsCurrent()) OnSwitched();
  });
  // The switch has already begun, so OnSwitched still follows; just the blends and the message are
  // left out.
  if (!anchor || !commander) return;
  const engine::Quaternion rotation = anchor->GetAnchorRotation();
  if (fromTop_) {
    // At the top the character first turns its back to the anchor's direction: an anchor yaw of 90
    // gives 270. OnSwitched turns it back to 90 while moving it from the exit point to the raised
    // point.
    const engine::Quaternion away = rotation * engine::Quaternion::Euler(0, 180, 0);
    commander->BlendPositionToB(anchor->GetExitPoint(), d);
    commander->BlendRotationToB(away, d);
    commander->BlendLookRotationToB(away, d);
  } else {
    commander->BlendPositionToB(anchor->GetBasePoint(), d);
    commander->BlendRotationToB(rotation, d);
    commander->BlendLookRotationTo(rotation, d);
    BlendAim(*commander, d, rotation);
  }
  if (battle::RequestSender* sender = Sender())
    sender->SendMessage115(static_cast<uint32_t>(anchor->GetId()), fromTop_);
}

void AnchorClimbEnterState::OnSwitched() {
  BattleTimer::Stop(timer_);
  MovementStates& s = *agent_.GetMovement();
  // From the bottom the character was already blended to the base point and the anchor's rotation,
  // so only the motion and its timer remain.
  if (!fromTop_) {
    SetMotion(37);
    agent_.GetPresenter().StartTimer(Values().AnchorEnterBottomDuration).OnComplete([this, &s] {
      if (IsCurrent()) s.anchorClimb.Enter();
    });
    return;
  }
  agent_.Equip(5);
  SetMotion(38);
  const float d = Values().AnchorEnterTopDuration;
  // Started before the null check below, so the climb state is reached even when nothing can be
  // blended.
  agent_.GetPresenter().StartTimer(d).OnComplete([this, &s] {
    if (IsCurrent()) s.anchorClimb.Enter();
  });
  const ITraversalAnchor* anchor = CurrentAnchor(agent_);
  CharacterCommander* commander = agent_.GetCommander();
  if (!anchor || !commander) return;
  const engine::Quaternion rotation = anchor->GetAnchorRotation();
  commander->BlendPositionToB(anchor->GetRaisedPoint(), d);
  commander->BlendRotationToB(rotation, d);
  commander->BlendLookRotationTo(rotation, d);
  BlendAim(*commander, d, rotation);
}

void AnchorClimbEnterState::OnUpdate() {
  MovementState::OnUpdate();
  // The item switch runs on timer_, which advances here, so the state must keep being updated for
  // OnSwitched to come.
  if (timer_) timer_->Update();
}

void AnchorClimbEnterState::OnExit() {
  MovementState::OnExit();
  BattleTimer::Stop(timer_);
}

float AnchorClimbState::GetMoveSpeed() const { return ProfileMaxSpeed(motion::kAnchor); }

void AnchorClimbState::EntryWork() {
  SetMotion(motion::kAnchor);
  const auto& v = Values();
  // With a yaw range such as -60 to 60, overlap recovery waits for the look limit timer. With 0
  // and 0 neither test holds, and it is synced at once.
  if (v.AnchorYawMin < 0 || v.AnchorYawMax > 0) {
    agent_.GetPresenter()
        .StartTimer(v.AnchorLookLimitDuration)
        .BindProgress(v.AnchorYawMin, v.AnchorYawMax)
        .OnComplete([this] {
          if (IsCurrent()) agent_.SyncOverlapRecovery(true);
        });
  } else {
    agent_.SyncOverlapRecovery(true);
  }
  agent_.QueueStateReport(21);
}

void AnchorClimbState::OnUpdate() {
  MovementState::OnUpdate();
  const ITraversalAnchor* anchor = CurrentAnchor(agent_);
  // 0 means the top was reached and 1 the bottom. A missing anchor gives 4, which matches neither,
  // so the dereference below never sees null.
  const int32_t r = anchor ? agent_.MoveOnAnchor(*anchor) : 4;
  if (r == 0 || r == 1)
    agent_.GetMovement()->anchorClimbExit.Enter(*anchor, r == 0);
  else
    agent_.UpdateLookAnchor();
}

// The anchor is used only during this call; the callback does not capture it.
void AnchorClimbExitState::Enter(const ITraversalAnchor& anchor, bool atTop) {
  SetMotion(atTop ? 40 : 39);
  const engine::Vector3 point = atTop ? anchor.GetExitPoint() : anchor.GetBasePoint();
  const Character* c = agent_.GetCharacterRef();
  // Only the yaw is kept, so angles of (20, 90, 5) become (0, 90, 0) and the character ends
  // upright. Without a character the yaw is 0.
  const float yaw = c ? c->GetRotation().eulerAngles().y : 0;
  const engine::Quaternion rotation = engine::Quaternion::Euler(0, yaw, 0);
  // The timer and the blends share d, so the character reaches the point as standing begins.
  const float d = atTop ? Values().AnchorExitTopDuration : Values().AnchorExitBottomDuration;
  agent_.GetPresenter().StartTimer(d).OnComplete([this] {
    // If another state took over meanwhile, the item reset and the switch to slot 0 are skipped
    // too.
    if (!IsCurrent()) return;
    // Reset before the switch, since afterwards the held controller may be another item's.
    if (EquipmentController* held = agent_.GetHeldController()) held->EnterInitialState();
    agent_.SwitchToSlotEquipment(0, {});
    agent_.GetMovement()->stand.Enter(true);
  });
  if (CharacterCommander* commander = agent_.GetCommander()) {
    commander->BlendPositionToB(point, d);
    commander->BlendRotationToB(rotation, d);
    commander->BlendLookRotationTo(rotation, d);
    BlendAim(*commander, d, rotation);
  }
  if (battle::RequestSender* sender = Sender()) sender->SendMessage117(static_cast<uint32_t>(anchor.GetId()), atTop);
  Change();
}

void AnchorClimbExitState::EntryWork() { agent_.SyncOverlapRecovery(false); }

void AnchorClimbExitState::OnUpdate() {
  MovementState::OnUpdate();
  agent_.UpdateLookAnchor();
}

void AnchorClimbExitState::OnExit() {
  MovementState::OnExit();
  // The anchor look update runs until the character is off, so the limits are lifted here.
  agent_.ResetLookLimits();
}

}  // namespace kestrel::character
