/*
 * Runs the per-frame logic of a viewed device: a two-state scan, the hints, and the requests to
 * leave it or move to another. HandleControlInput passes presses and releases to the current scan
 * state, while UpdateControl advances that state. Scans are timed on the engine clock, losses and
 * disabling effects on the session clock, so times from the two must not be mixed. EnterControl
 * resets the scan and the loss flag, which both forced-exit rules share.
 */
#include "character/remote_device/DeviceController.h"

#include <any>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/RequestSender.h"
#include "battle/audio/BattleAudio.h"
#include "battle/ports/Hints.h"
#include "battle/ports/Views.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "battle/session/InputState.h"
#include "character/remote_device/ControlLock.h"
#include "character/remote_device/ScanTargets.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "net/lobby/NetworkManager.h"
#include "settings/ToolAssets.h"

namespace kestrel::character {

namespace {

// Null when there is no sender or it is of another type, so callers test the result before
// sending.
battle::RequestSender* Sender() {
  return dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender());
}

// Reads as 0 while no session exists.
float SessionNow() {
  battle::BattleSession* session = battle::ActiveBattle::GetSession();
  return session ? session->GetNow() : 0.0f;
}

// The team a device scan never reports.
constexpr int32_t kScanExcludedTeam = 1;

// The player's own battle controls, which the control entry hides.
constexpr int kPlayerControlsView = 12;

}  // namespace

// Without a local agent only the device's own state decides.
bool ControlLock::IsLocked(const IRemoteDevice& device) {
  if (device.IsDisabled()) return true;
  battle::IBattleAgent* local = battle::BattleSession::GetLocalAgent();
  return local && local->HasDisablingEffect();
}

// ---- scan states ----

void DeviceControlState::SwitchTo() { owner_->GetStateMachine().ChangeState(this); }

void DeviceIdleState::OnScanPressed() { GetOwner().GetScanState().SwitchTo(); }

// Each entry restarts the timing from zero, so a scan that was released early is not resumed.
void DeviceScanState::OnEnter(DeviceControlState*) {
  const settings::ScoutDroneSettings* tool = GetOwner().GetItem().GetToolSettings();
  // With no settings the duration is 0, and the scan completes on the first update whose clock is
  // past the start.
  duration_ = tool ? tool->ScanDuration : 0.0f;
  start_ = engine::Time::time();
  end_ = start_ + duration_;
  battle::BattleAudio::PlayOnDefault(kScanSound);
}

// Started at 10 with a duration of 2, the scan shows progress 0.5 at 11 and 1.0 at 12, and
// completes on the first update after 12.
void DeviceScanState::OnUpdate() {
  DeviceController& owner = GetOwner();
  IRemoteDevice& item = owner.GetItem();
  const float now = engine::Time::time();
  if (now > end_) {
    const std::vector<battle::RequestSender::CharacterEntry> entries = CollectScanTargets(kScanExcludedTeam);
    // The result is sent even when the list is empty; the local event below needs at least one
    // entry.
    if (battle::RequestSender* sender = Sender()) sender->SendMessage88(item.GetId().value, item.GetPosition(), entries);
    if (!entries.empty()) EventMessenger::Broadcast(EventIds::kValues[DeviceController::kScanFoundEvent]);
    owner.GetIdleState().SwitchTo();
    return;
  }
  // The test avoids dividing by a zero duration.
  owner.SetScanProgress(duration_ > 0 ? (now - start_) / duration_ : 1.0f);
  if (item.IsDisabled()) OnScanReleased();
}

// Going idle before the end time drops the scan without a report.
void DeviceScanState::OnScanReleased() { GetOwner().GetIdleState().SwitchTo(); }

// ---- the controller ----

DeviceController::DeviceController(IRemoteDevice& item) : item_(&item) { idleState_.SwitchTo(); }

// The states are members of the controller, so comparing addresses is enough to tell which one is
// current.
bool DeviceController::IsScanning() const { return !item_->IsDisabled() && GetState() == &scanState_; }

void DeviceController::MarkLossTime() { lossTime_ = SessionNow(); }

void DeviceController::EnterControl() {
  EventMessenger::Broadcast(EventIds::kValues[kEnterEvent]);
  // Rearms the forced exit, which fires at most once per entry.
  lossHandled_ = false;
  idleState_.SwitchTo();
  battle::Views::Open(kControlView, 0, std::any());
  for (int view : kHiddenViews) battle::Views::Hide(view);
}

void DeviceController::ExitControl() {
  battle::Views::Hide(kControlView);
  SetDisabledHint(false);
  // The entry hid the player's controls; only the agent's activation opened them again, so a player
  // who left the device for the own character could no longer act until the next death or round.
  if (battle::BattleSession::IsLocalAgentFocused()) battle::Views::Open(kPlayerControlsView, 0, std::any());
}

void DeviceController::SetDisabledHint(bool show) {
  // UpdateControl calls this every frame; the flag limits Show and Hide to actual changes.
  if (show && !disabledHintShown_) {
    battle::Hints::Show(kDisabledHint);
    disabledHintShown_ = true;
  } else if (!show && disabledHintShown_) {
    battle::Hints::Hide(kDisabledHint);
    disabledHintShown_ = false;
  }
}

void DeviceController::UpdateControl() {
  if (!item_->IsInteractable()) return;
  ApplyBodyPose();
  ApplyAim();
  battle::IBattleAgent* local = battle::BattleSession::GetLocalAgent();
  // A destroyed device returns here, so its scan no longer advances and only the loss rule runs.
  if (item_->IsDestroyed()) {
    HandleLoss();
    return;
  }
  if (!local) return;
  const settings::ScoutDroneSettings* tool = item_->GetToolSettings();
  // The disabled leave counts from when the effect began (a time), not from its strength.
  if (!lossHandled_ && tool && local->HasDisablingEffect() &&
      SessionNow() - local->GetDisablingEffectStart() > tool->DisabledLeaveDelay) {
    // Set first so that the hint and both messages go out once, not on every frame the effect
    // lasts. This also keeps HandleLoss from acting later in the same visit.
    lossHandled_ = true;
    battle::Hints::Show(kForcedOutHint);
    if (battle::RequestSender* sender = Sender()) {
      sender->SendMessage142(item_->GetId().value, local->GetHeldItemSlot(), kBlockedActionKind);
      sender->SendMessage97();
    }
  }
  SetDisabledHint(item_->IsDisabled());
  stateMachine_.Update();
}

void DeviceController::HandleLoss() {
  const settings::ScoutDroneSettings* tool = item_->GetToolSettings();
  const float delay = tool ? tool->LossLeaveDelay : 0.0f;
  // The delay must be exceeded: lost at 30 with a delay of 2, nothing happens at 32.0, but the
  // rule acts at 32.1.
  if (lossHandled_ || !(delay < SessionNow() - lossTime_)) return;
  lossHandled_ = true;
  battle::IBattleAgent* local = battle::BattleSession::GetLocalAgent();
  if (!local) return;
  battle::IBattleCharacter* character = local->GetCharacter();
  battle::RequestSender* sender = Sender();
  if ((character && character->IsBlocked()) || !battle::BattleSession::IsCameraAccessAllowed()) {
    battle::BattleContext* context = battle::ActiveBattle::GetContext();
    const ecs::PackedId next = context ? context->SelectItem(item_->GetId(), 1) : ecs::PackedId();
    // An empty id or the lost device's own id means there is no other device to move to.
    if (next != ecs::PackedId() && next != item_->GetId()) {
      if (sender) sender->SendMessage86(next.value);
      return;
    }
    if (!battle::BattleSession::IsCameraAccessAllowed()) return;
  }
  SendLeaveRequest();
}

void DeviceController::HandleControlInput() {
  battle::InputState& input = battle::InputState::GetInstance();
  if (!item_->IsDestroyed()) {
    // The lock stops only new presses; a release below still gets through, so a running scan can
    // be ended.
    if (input.CameraActionRequested && !ControlLock::IsLocked(*item_)) {
      if (DeviceControlState* state = GetState()) state->OnScanPressed();
    }
    if (input.CameraSecondRequested) {
      // The state is fetched again because the press above may have changed it; a press and
      // release in one frame therefore end in idle.
      if (DeviceControlState* state = GetState()) state->OnScanReleased();
    }
  }
  // Leaving and cycling also work on a destroyed device. Leave wins over next, and next over
  // previous.
  if (input.LeaveViewRequested) {
    SendLeaveRequest();
    return;
  }
  if (input.NextViewRequested) {
    SwitchDevice(1);
  } else if (input.PreviousViewRequested) {
    SwitchDevice(-1);
  }
}

void DeviceController::SwitchDevice(int step) {
  battle::IBattleAgent* local = battle::BattleSession::GetLocalAgent();
  // A disabling effect blocks cycling, but not the leave request.
  if (local && local->HasDisablingEffect()) return;
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  const ecs::PackedId next = context ? context->SelectItem(item_->GetId(), step) : ecs::PackedId();
  // Sent even with the empty id: the server answers it.
  if (battle::RequestSender* sender = Sender()) sender->SendMessage86(next.value);
}

void DeviceController::SendLeaveRequest() {
  if (battle::RequestSender* sender = Sender()) sender->SendMessage97();
}

void DeviceController::UpdateEditorKeys() {
  battle::InputState& input = battle::InputState::GetInstance();
  if (engine::Input::GetKey(engine::KeyCode::LeftAlt) && engine::Input::GetKeyDown(engine::KeyCode::Q))
    input.LeaveViewRequested = true;
  // Or-ing keeps a request that is already set when the key is not pressed.
  input.CameraActionRequested |= engine::Input::GetKeyDown(engine::KeyCode::X);
  input.CameraSecondRequested |= engine::Input::GetKeyUp(engine::KeyCode::X);
}

}  // namespace kestrel::character
