// The local agent's reading of the input record: the lean buttons as mode
// requests, the automatic move lock, the mode flag and the quiet-walk latch,
// the lean and loadout keys, the lean applied, and the reports flushed at the
// end of the frame.

#include <utility>

#include "battle/RequestSender.h"
#include "battle/session/InputState.h"
#include "character/core/ActionState.h"
#include "character/core/Equipment.h"
#include "character/core/EquipmentController.h"
#include "character/local_agent/LocalAgentShared.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/local_agent/ScreenButtonInputs.h"
#include "character/movement/MovementReports.h"
#include "character/movement/MovementState.h"
#include "character/movement/MovementWorld.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "net/lobby/NetworkManager.h"

namespace kestrel::character {

namespace {
using local_agent_detail::HeldStateOf;
using local_agent_detail::Values;
// A function-local static holds one source for the whole program, built on first use. It stays
// empty until SetLeanToggleModeSource fills it.
std::function<bool()>& LeanToggleSource() {
  static std::function<bool()> source;
  return source;
}
bool& EditorKeyboardEnabled() {
  static bool on = false;
  return on;
}
constexpr int kClimbTargetEvent = 60;
int& QuickActionCount() {
  static int count = 0;
  return count;
}
// The screen's reload and action buttons set flags of their own, which nothing else reads: they are the
// held item's inputs 4 and 7 (the button sets the action flag only while the held item can start one).
void PassScreenButtons(battle::InputState& in) {
  // The flag is merged with OR, so a request already set elsewhere, such as by the R key in
  // ReadEditorKeyboard, survives when the button is not pressed.
  in.Requests[4] = in.Requests[4] || in.ReloadRequest;
  if (!in.ActionRequest) return;
  // Counted only when input 7 was not yet requested, so a press that finds the request already
  // set, for instance by the V key, leaves the count alone.
  if (!in.Requests[7]) ++QuickActionCount();
  in.Requests[7] = true;
}
constexpr float kEditorLookScale = 2;
}  // namespace

void LocalCharacterAgent::SetEditorKeyboardEnabled(bool on) { EditorKeyboardEnabled() = on; }
bool LocalCharacterAgent::IsEditorKeyboardEnabled() { return EditorKeyboardEnabled(); }

void LocalCharacterAgent::SetLeanToggleModeSource(std::function<bool()> source) {
  LeanToggleSource() = std::move(source);
}

// The source is tested before it is called because calling an empty std::function throws. With no
// source set, toggle mode reads as off.
bool LocalCharacterAgent::IsLeanToggleMode() { return LeanToggleSource() && LeanToggleSource()(); }

// With no action state to ask, leaning is allowed. Unlike the crouch and slot-switch checks below,
// a busy held item does not refuse here.
bool LocalCharacterAgent::HeldAllowsLean() const {
  const ActionState* s = HeldStateOf(held_);
  return !s || s->GetRule3();
}

// A busy item refuses before its state's rule is consulted, and an item without a state allows the
// crouch.
bool LocalCharacterAgent::HeldAllowsCrouch() const {
  if (IsHeldItemBusy()) return false;
  const ActionState* s = HeldStateOf(held_);
  return !s || s->GetRule9();
}

bool LocalCharacterAgent::HeldAllowsSlotSwitch() const {
  if (IsHeldItemBusy()) return false;
  const ActionState* s = HeldStateOf(held_);
  return !s || s->GetRule17();
}

void LocalCharacterAgent::ReadMoveInput() {
  ReadLeanAsModeRequests();
  ReadMoveLock();
}

// In toggle mode either lean side also asks for the mode on, and LeanNone asks for it off; a side
// wins if both are set. The lean flags stay set, so ReadLeanKeys still reads them.
// ClearModeToggleOnRequest acts on the requests.
void LocalCharacterAgent::ReadLeanAsModeRequests() {
  if (!IsLeanToggleMode() || !HeldAllowsLean()) return;
  battle::InputState& in = battle::InputState::GetInstance();
  if (in.LeanLeft || in.LeanRight)
    in.ModeOnRequest = true;
  else if (in.LeanNone)
    in.ModeOffRequest = true;
}

// A lock of 0 leaves the player's movement untouched. 1 forces forward movement at mode 3 or 2,
// and 2 forces it at mode 4, both by overwriting Move and MoveMode in the shared record.
void LocalCharacterAgent::ReadMoveLock() {
  battle::InputState& in = battle::InputState::GetInstance();
  const Character* c = GetCharacterRef();
  // A body override cancels the lock rather than suspending it, so movement does not resume by
  // itself when the override ends.
  if (c && c->GetBodyOverride()) {
    in.AutoMoveLock = 0;
    return;
  }
  // Level 2 holds only in motion state 2 with the mode toggle on. The drop is written back, so
  // regaining those conditions does not restore it. For example, a lock of 2 in motion state 1
  // becomes 1 and gives MoveMode 3 or 2 in this same call.
  if (in.AutoMoveLock == 2 && !(GetMotionState() == 2 && modeToggle_)) in.AutoMoveLock = 1;
  if (in.AutoMoveLock == 2) {
    in.Move = {0, 1};
    in.MoveMode = 4;
  } else if (in.AutoMoveLock == 1) {
    in.Move = {0, 1};
    in.MoveMode = EvaluateCanSprint() ? 3 : 2;
  }
}

int QuickActionPresses() { return QuickActionCount(); }

// First folds the button flags into the mode requests, then copies those to the held item's
// inputs, then applies them to the agent. The order matters: a later fold would miss the item's
// inputs 5 and 6.
void LocalCharacterAgent::ClearModeToggleOnRequest() {
  battle::InputState& in = battle::InputState::GetInstance();
  PassScreenButtons(in);
  // The aim button's requests are the mode requests: on raises the aim, off lowers it.
  if (in.AimOnRequest) in.ModeOnRequest = true;
  if (in.AimOffRequest) in.ModeOffRequest = true;
  // The mode requests are the held item's inputs 5 and 6 (a weapon raises and lowers its aim on them).
  in.Requests[5] = in.Requests[5] || in.ModeOnRequest;
  in.Requests[6] = in.Requests[6] || in.ModeOffRequest;
  // Off is tested first, so when both requests arrive together the aim is lowered.
  if (in.ModeOffRequest) {
    modeToggle_ = false;
    SetAiming(false);
  } else if (in.ModeOnRequest) {
    SetModeToggle(true);
    SetAiming(true);
  }
}

// Switching on clears the quiet-walk latch, which would otherwise keep WantsAim false. Switching
// off leaves the latch as it was.
void LocalCharacterAgent::SetModeToggle(bool on) {
  modeToggle_ = on;
  if (on) quietWalkLatch_ = false;
}

// The latch changes only on entering or leaving mode 4, not while staying in it. Going 2 to 4 sets
// it; if SetModeToggle(true) then clears it, further calls with 4 keep it clear, and only leaving
// and re-entering mode 4 sets it again.
void LocalCharacterAgent::SetLastMoveMode(int32_t mode) {
  if (mode == 4 && lastMoveMode_ != 4) quietWalkLatch_ = true;
  if (mode != 4 && lastMoveMode_ == 4) quietWalkLatch_ = false;
  lastMoveMode_ = mode;
}

// Input phase 2 wants the aim whatever the toggle says. Otherwise the toggle must be on, and phase
// 3 or the quiet-walk latch still suppresses it.
bool LocalCharacterAgent::WantsAim() const {
  if (inputPhase_ == 2) return true;
  if (modeToggle_) return inputPhase_ != 3 && !quietWalkLatch_;
  return false;
}

// The states are 1 for none, 2 for left and 3 for right. With no flag set the last state is kept,
// so a lean lasts until LeanNone arrives or ApplyLeanState resets it.
void LocalCharacterAgent::ReadLeanKeys() {
  const battle::InputState& in = battle::InputState::GetInstance();
  if (in.LeanLeft)
    leanState_ = 2;
  else if (in.LeanRight)
    leanState_ = 3;
  else if (in.LeanNone)
    leanState_ = 1;
}

void LocalCharacterAgent::ReadSlotKeys() {
  const battle::InputState& in = battle::InputState::GetInstance();
  Character* c = GetCharacterRef();
  if (!c) return;
  const auto select = [&](int32_t bodyMode, Equipment* item) {
    // With allowSlotToggle_ set, asking for the slot already in use does nothing; without it the
    // request goes on to SwitchTo.
    if (allowSlotToggle_ && c->GetBodyMode() == bodyMode) return;
    if (item && HeldAllowsSlotSwitch()) SwitchTo(item, 1);
  };
  if (in.PrimarySlotRequest)
    select(1, c->GetLoadoutEquipment1());
  else if (in.AlternateSlotRequest)
    select(2, c->GetLoadoutEquipment2());
}

// A held state can forbid the search through rule 2. Otherwise it waits until more than
// ObstacleUseCooldown has passed since lastObstacleTime_.
bool LocalCharacterAgent::CanSearchClimbTarget() const {
  const ActionState* s = HeldStateOf(held_);
  if (s && !s->GetRule2()) return false;
  return engine::Time::time() - lastObstacleTime_ > Values().ObstacleUseCooldown;
}

// Both outputs are cleared first and filled only on success, so every false return leaves a null
// target. A finder that reports success without an object counts as a failure.
bool LocalCharacterAgent::FindClimbTarget(IObstacle*& target, ObstacleInfo& result) {
  target = nullptr;
  result = {};
  if (!CanSearchClimbTarget() || !world_.obstacles) return false;
  IObstacle* found = nullptr;
  ObstacleInfo info;
  if (!world_.obstacles->FindObstacle(*this, found, info) || !found) return false;
  target = found;
  result = info;
  return true;
}

// Listeners hear only changes, not every frame's result. The member must be stored before
// UpdateClimbGate, which reads it and would otherwise skip the delay for a newly found target.
void LocalCharacterAgent::SetClimbTargetAvailable(bool available) {
  if (climbTargetAvailable_ == available) return;
  EventMessenger::Broadcast<bool>(EventIds::At(kClimbTargetEvent), available);
  climbTargetAvailable_ = available;
  if (available) UpdateClimbGate();
}

// The delay starts only in motion state 2. With a delay of, say, 0.5, a target found at time 10
// cannot be used by running until after 10.5.
void LocalCharacterAgent::UpdateClimbGate() {
  if (GetMotionState() == 2 && climbTargetAvailable_)
    climbGateUntil_ = engine::Time::time() + Values().ClimbGateDelay;
}

void LocalCharacterAgent::ReadClimbInput() {
  const battle::InputState& in = battle::InputState::GetInstance();
  IObstacle* target = nullptr;
  ObstacleInfo result;
  SetClimbTargetAvailable(FindClimbTarget(target, result));
  // The controls offer their jump button for the opening ahead.
  controlFlags_.canVault = climbTargetAvailable_;
  MovementState* state = GetCurrentMovementState();
  if (!climbTargetAvailable_ || !target || !state) return;
  // Releasing jump uses the target at once, without the time gates that hold back the running use
  // below.
  if (in.JumpRelease) {
    state->UseObstacle(target, result);
    return;
  }
  const float now = engine::Time::time();
  const bool running = in.MoveMode == 3 || in.MoveMode == 4;
  // Running into a target uses it only if it needs no button or allows running use, and only once
  // both time limits have passed.
  if ((!target->RequiresButton() || target->AllowsRunningUse()) && now > inState2UntilB_ && now > climbGateUntil_ &&
      running)
    state->UseObstacle(target, result);
}

// Keys are mostly merged with OR, so requests already in the record survive. Movement is the
// exception: it replaces what was there.
void LocalCharacterAgent::ReadEditorKeyboard() {
  using engine::Input;
  namespace key = engine::KeyCode;
  battle::InputState& in = battle::InputState::GetInstance();
  // Q and E each toggle their side against leanState_. With the state at 2, Q sets LeanNone and
  // ReadLeanKeys returns to 1; with the state at 3, Q sets LeanLeft and swaps sides directly.
  if (Input::GetKeyDown(key::Q)) {
    in.LeanLeft = in.LeanLeft || leanState_ != 2;
    in.LeanNone = in.LeanNone || leanState_ == 2;
  } else if (Input::GetKeyDown(key::E)) {
    in.LeanRight = in.LeanRight || leanState_ != 3;
    in.LeanNone = in.LeanNone || leanState_ == 3;
  }
  const engine::Vector2 axes{Input::GetAxisRaw("Horizontal"), Input::GetAxisRaw("Vertical")};
  if (axes.x != 0 || axes.y != 0) {
    in.Move = axes.normalized();
    in.AutoMoveLock = 0;
    // Forward means within 45 degrees of straight ahead. Up and right together give about (0.71,
    // 0.71), which still counts; right alone gives (1, 0), which does not, so it falls back to
    // mode 2.
    const bool forward = in.Move.y >= std::abs(in.Move.x);
    if (Input::GetKey(key::CapsLock))
      in.MoveMode = forward ? 4 : 2;
    else if (Input::GetKey(key::LeftShift) && forward)
      in.MoveMode = 3;
    else
      in.MoveMode = 2;
  }
  // The mouse is read only while the cursor is locked, so a free cursor neither turns the view nor
  // fires. Mouse look also gives way to a LookDelta already in the record.
  if (Input::cursorLocked()) {
    if (in.LookDelta.x == 0 && in.LookDelta.y == 0)
      in.LookDelta = engine::Vector2{Input::GetAxisRaw("Mouse X"), Input::GetAxisRaw("Mouse Y")} * kEditorLookScale;
    const engine::Vector2 wheel = Input::mouseScrollDelta();
    // Scrolling either way flips the mode, because the request chosen is the opposite of the
    // current toggle.
    if (wheel.x != 0 || wheel.y != 0) (modeToggle_ ? in.ModeOffRequest : in.ModeOnRequest) = true;
    // Mouse0 the second fire control, Mouse1 the third, Mouse2 the first.
    if (Input::GetMouseButton(0)) in.Requests[3] = true;
    if (Input::GetMouseButton(1)) in.Requests[2] = true;
    if (Input::GetMouseButton(2)) in.Requests[1] = true;
  }
  const int32_t m = GetMotionState();
  const bool c = Input::GetKeyDown(key::C);
  const bool z = Input::GetKeyDown(key::Z);
  // C and Z depend on the posture: from prone they crouch and stand, from states 1, 2 and 23 they
  // crouch and go prone, and from crouch they stand and go prone. In other states they make no
  // posture request, though C still sets FlipRequest below.
  if (motion::IsProneGroup(m)) {
    in.CrouchRequest |= c;
    in.StandRequest |= z;
  } else if (m == 1 || m == 2 || m == 23) {
    in.CrouchRequest |= c;
    in.ProneRequest |= z;
  } else if (motion::IsCrouchGroup(m)) {
    in.StandRequest |= c;
    in.ProneRequest |= z;
  }
  in.FlipRequest |= c;
  in.JumpPress |= Input::GetKeyDown(key::Space);
  in.JumpRelease |= Input::GetKeyUp(key::Space);
  in.InteractRequest |= Input::GetKeyUp(key::B);
  const bool f = Input::GetKeyDown(key::F);
  const bool t = Input::GetKeyDown(key::T);
  const bool keypad = Input::GetKey(key::Keypad1);
  in.Requests[11] = in.Requests[11] || Input::GetKeyUp(key::T) || Input::GetKeyUp(key::F) || keypad;
  in.Requests[4] = in.Requests[4] || Input::GetKeyDown(key::R);
  in.Requests[7] = in.Requests[7] || Input::GetKeyDown(key::V);
  in.HintActionPressed |= f;
  in.HintAction2Pressed |= t;
  in.SpareActionPressed |= f;
  in.StateUsePressed |= f;
  in.ItemSwitchPressed |= f;
  in.ItemActionPressed |= Input::GetKeyDown(key::Y);
  in.SlotActionPressed |= Input::GetKeyDown(key::Alpha1);
  in.DeviceActionPressed |= keypad;
  in.NextViewRequested |= Input::GetKeyDown(key::Period);
  in.LeaveViewRequested |= Input::GetKeyUp(key::Period);
  in.PreviousViewRequested |= Input::GetKeyDown(key::Comma);
  in.TeamActionBReleased |= Input::GetKeyUp(key::Comma);
  // Slash swaps between the two slots: body mode 1 asks for the alternate one, and anything else,
  // including no character, asks for the primary.
  if (Input::GetKeyDown(key::Slash)) {
    const Character* ch = GetCharacterRef();
    (ch && ch->GetBodyMode() == 1 ? in.AlternateSlotRequest : in.PrimarySlotRequest) = true;
  }
}

// A lean the held item forbids is dropped from leanState_ as well, so it does not return when the
// item allows leaning again. Comparing with the side already requested means ApplyLean runs only
// on a change.
void LocalCharacterAgent::ApplyLeanState() {
  int32_t desired = 1;
  if (leanState_ != 1) {
    if (HeldAllowsLean())
      desired = leanState_;
    else
      leanState_ = 1;
  }
  const Character* c = GetCharacterRef();
  if (c && desired != c->GetRequestedLeanSide()) ApplyLean(desired);
}

void LocalCharacterAgent::ApplyLean(int32_t lean) {
  Character* c = GetCharacterRef();
  if (!c) return;
  c->SetRequestedLeanSide(lean);
  // If the sender is absent or of another type, the lean still applies locally and no message goes
  // out.
  if (auto* sender = dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender()))
    sender->SendMessage27(static_cast<uint8_t>(c->GetRequestedLeanSide()));
}

void LocalCharacterAgent::FlushPendingReport() {
  reports_->SendPending(*this);
  SendPoseReport();
}

// Several states share one kind: 18, 20, 21, 29 and 30 all report 7. A state not listed, such as
// 2, reports 1.
int32_t LocalCharacterAgent::MotionReportKind(int32_t m) {
  switch (m) {
    case 1: case 3: case 4: case 5:
      return m;
    case 18: return 7;
    case 19: return 8;
    case 27: return 9;
    case 28: return 10;
    case 20: case 21: case 29: case 30:
      return 7;
    default:
      return 1;
  }
}

}  // namespace kestrel::character
