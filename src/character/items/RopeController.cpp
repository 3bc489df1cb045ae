/*
 * Takes a rope from stowed through equipping to the throw and the hold. While stowed, a watch
 * searches the agent's rope triggers on each update, offers the use binding and, under the
 * auto-rope rules, triggers it itself. Equipping ends with a fresh search that begins the throw or
 * enters the no-target state; ready and no-target then give way to each other as targets come and
 * go. The throw plays its action on a timer, hands the rope entry to the movement code and enters
 * the hold, which returns to stowed when asked to give up the hands.
 */
#include "character/items/RopeController.h"

#include "battle/commands/CommandCenter.h"
#include "battle/ports/Texts.h"
#include "battle/session/InputState.h"
#include "battle/systems/BattleHints.h"
#include "character/CharacterTimers.h"
#include "character/core/BattleTimer.h"
#include "character/core/Character.h"
#include "character/core/CharacterCommander.h"
#include "character/core/Equipment.h"
#include "character/core/RemoteRopeModule.h"
#include "character/core/UseBindings.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/movement/MovementStates.h"
#include "config/tables/loadout_tables.gen.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "engine/Time.h"
#include "engine/physics/Physics.h"
#include "settings/BattleSettings.h"
#include "battle/util/LevelActivity.h"

namespace kestrel::character {

namespace {
using battle::CommandCenter;
constexpr int32_t kThrowColumn = 8, kHoldColumn = 7;
constexpr int32_t kProgressText = 13010;
constexpr float kAimBlendTime = 0.1f;
/// The camera eases onto the rope pose over this.
constexpr float kPoseBlendTime = 0.2f;
constexpr int32_t kWindowKind = 3;

const settings::BattleSettings& Settings() { return settings::BattleSettings::GetInstance(); }
battle::BattleHints& Hints() { return battle::BattleHints::GetInstance(); }

RopeController& RopeOf(const ActionState& state) {
  auto* rope = dynamic_cast<RopeController*>(state.GetController());
  if (!rope) throw std::bad_cast();  // a rope state belongs to its controller: a programming error
  return *rope;
}

/// The throw by kind: action code, its two floats and the total time of the kind's throw.
struct ThrowPlay {
  uint8_t code = 0;
  float a = 0, b = 0, duration = 0;
};
// On an unknown kind the output is left untouched and false returned, so callers must test the
// result first. Kind 3 gives action 9 with 0.5 and 0.6, lasting the indoor throw's total.
bool ThrowPlayOf(int32_t kind, ThrowPlay& out) {
  const auto& rope = Settings().RopeSettings;
  switch (kind) {
    case 1: out = {7, 1.0f, 1.0f, rope.GroundThrow.Total}; return true;
    case 2: out = {8, 1.0f, 1.0f, rope.RoofThrow.Total}; return true;
    case 3: out = {9, 0.5f, 0.6f, rope.IndoorThrow.Total}; return true;
    case 4: out = {43, 1.0f, 0.6f, rope.RailingThrow.Total}; return true;
    default: return false;
  }
}

void ShowRopeHint(const ActionState& state, bool available) {
  const config::EquipmentRowC* row = state.GetController()->GetItem().GetConfigC();
  Hints().ShowHint(available, row ? row->GetColumn2() : 0, row ? row->GetColumn3() : 0);
}

bool ReadyRopeView(const Equipment& item) {
  IRopeItemView* view = item.GetLinkedAs<IRopeItemView>();
  return view && view->ReadyRope();
}
}  // namespace

// ---- the controller ----

std::function<bool()>& RopeController::AutoRopeOption() {
  // One option for all rope controllers, made on first use, so it can be set before any controller
  // exists.
  static std::function<bool()> option;
  return option;
}

void RopeController::SetAutoRopeOption(std::function<bool()> option) { AutoRopeOption() = std::move(option); }

// An option that was never set counts as off; the test also matters because calling an empty
// std::function throws.
bool RopeController::IsAutoRopeOn() { return AutoRopeOption() && AutoRopeOption()(); }

RopeController::Tally& RopeController::GetTally() {
  static Tally tally;
  return tally;
}

void RopeController::SetupStates() {
  EquipmentController::SetupStates();
  throw_ = CreateStateFromColumn<RopeThrowState>(kThrowColumn);
  stowed_ = AddState<RopeStowedState>(nullptr);
  hold_ = CreateStateFromColumn<RopeHoldState>(kHoldColumn);
  equip_ = CreateStateFromColumn<RopeEquipState>(kEquipColumn);
  SetDrawState(CreateStateFromColumn<DrawState>(kDrawColumn));
  // The no-target and ready states are built from the same column and differ only in their type.
  // The no-target one takes slot C.
  noTarget_ = CreateStateFromColumn<RopeNoTargetState>(kReadyColumn);
  ready_ = CreateStateFromColumn<RopeReadyState>(kReadyColumn);
  SetPrimaryState(equip_);
  SetStateSlotC(noTarget_);
  SetDefaultState(stowed_);
  // The stowed rope offers its use on the action button at a rope point, wherever its own button sits: the
  // use trigger is there from the start (a panel button keeps it).
  if (!GetStateSlotB()) InitBinding(0, 0);
}

// In hand the second operation is offered; stowed, the mode operation while the item can be used,
// otherwise the use operation.
int32_t RopeController::SelectOperationId() {
  if (owner_ && owner_->GetHeldController() == this) return GetSecondOperationId();
  return CanUseNow() ? GetModeOperationId() : GetUseOperationId();
}

IRopeItem* RopeController::GetRopeItem() const {
  auto* rope = dynamic_cast<IRopeItem*>(&GetItem());
  if (!rope) Log::ErrorFormat("RopeController: item {0} is not a rope", GetItem().GetEquipmentId());
  return rope;
}

// The triggers are tried in list order and the first that yields a target wins, which need not be
// the nearest. On failure the trigger is null and the result empty. With setHint the pending hint
// is cleared or set to the unusable text; without it the hint is left alone.
bool RopeController::FindRopeTarget(IRopeTrigger*& trigger, RopeTargetResult& result, bool setHint) {
  trigger = nullptr;
  result = {};
  IRopeTargetFinder* finder = owner_->GetMovementWorld().ropeFinder;
  const Character* c = owner_->GetCharacterRef();
  if (finder && c) {
    for (IRopeTrigger* t : owner_->GetRopeTriggers()) {
      // The list may still hold destroyed triggers, so they are skipped before their group is
      // read.
      if (!t || t->IsDestroyed()) continue;
      RopeClimbingInput input;
      input.position = owner_->GetPosition();
      input.direction = c->GetAimDirection();
      input.triggerGroup = t->GetGroupId();
      input.trigger = t;
      if (finder->Find(input, result)) {
        trigger = t;
        if (setHint) Hints().SetPendingHint(0);
        return true;
      }
      // A failed search may have written part of the result; it is emptied so that nothing carries
      // over to the next trigger or the caller.
      result = {};
    }
  }
  if (setHint) Hints().SetPendingHint(Settings().HintTextIds.RopeUnusable);
  return false;
}

// Each condition can only refuse, and the physics ray comes last, so it is cast only when
// everything else already allows the throw.
bool RopeController::CanAutoThrow(const RopeTargetResult& result) const {
  const auto& block = Settings().AutoRopeSettings;
  if (!block.Enabled) return false;
  if (!IsAutoRopeOn()) return false;
  const float now = engine::Time::time();
  // Two separate waits must both be over: the agent's own time and the delay that WatchStowed sets
  // on this controller.
  if (now < owner_->GetAutoRopeTime() || now < autoRopeNotBefore_) return false;
  if (owner_->GetMotionState() != 2 || result.kind == kWindowKind) return false;
  if (owner_->GetRopeLock()) return false;
  const Character* c = owner_->GetCharacterRef();
  if (!c) return false;
  const engine::Vector3 f = c->GetRotation() * engine::Vector3::forward();
  // For kind 1 the normal points against the facing wanted, so it is turned round. With a normal
  // of (0, 0, 1) and a character facing (0, 0, -1), kind 1 gives a dot product of 1 and the other
  // kinds -1.
  const engine::Vector3 n = result.kind == 1 ? -result.normal : result.normal;
  if (engine::Vector3::Dot(f, n) < block.MinFacingDot) return false;
  // The ray must hit something on the auto-rope layers within the probe length; open space ahead
  // means no automatic throw.
  return engine::Physics::Raycast(owner_->GetViewPointRef(), f, block.ProbeLength, Settings().LayerMasks.AutoRopeLayers);
}

bool RopeController::WatchStowed(bool wasShown) {
  IRopeTrigger* trigger = nullptr;
  RopeTargetResult result;
  // Only a watch: the pending hint belongs to whatever item the player is trying to use.
  const bool shown = CanUseNow() && owner_->ActiveStateAllowsUse() && FindRopeTarget(trigger, result, false);
  bool running = false;
  if (shown) {
    running = owner_->GetMotionState() == 2;
    // The delay counts from the first update with both a target and motion state 2, and losing
    // either restarts it. With a delay of 0.5, a start at 10.0 allows a throw from 10.5; a target
    // lost at 10.3 and found again at 10.4 moves that to 10.9. It is set before CanAutoThrow reads
    // it below.
    if (running && !wasRunning_) autoRopeNotBefore_ = engine::Time::time() + Settings().AutoRopeSettings.Delay;
    if (running) ++GetTally().shownRunning;
    if (CanAutoThrow(result)) {
      if (ItemUseBinding* button = GetStateSlotB()) {
        ++GetTally().autoThrows;
        button->Trigger();
      }
    }
  }
  // Listeners hear only changes, while the channel request below is renewed on each update.
  if (shown != wasShown) EventMessenger::Broadcast<bool>(EventIds::kRopeTargetShown, shown);
  wasRunning_ = running;
  if (ItemUseBinding* button = GetStateSlotB()) owner_->SetChannelRequest(button, shown);
  return shown;
}

// On true the throw state has already been entered through Begin, so the caller must not enter
// another state after it.
bool RopeController::ThrowAtTarget() {
  IRopeTrigger* trigger = nullptr;
  RopeTargetResult result;
  if (!FindRopeTarget(trigger, result)) return false;
  throw_->Begin(result, trigger->GetSegments(), trigger);
  return true;
}

// ---- stowed ----

RopeController& RopeStowedState::Rope() const { return RopeOf(*this); }

void RopeStowedState::OnEnter(ActionState* previous) {
  TimedActionState::OnEnter(previous);
  if (LocalCharacterAgent* agent = Owner()) agent->SetAimBlend(false, 0, kAimBlendTime);
  Hints().HideHint();
}

void RopeStowedState::OnUpdate() {
  ActionState::OnUpdate();
  // The last answer is fed back in, which lets the watch tell a change from a repeat.
  shown_ = Rope().WatchStowed(shown_);
}

void RopeStowedState::OnExit() {
  // Sent whether or not a target was shown, so listeners never keep a stale one; clearing the flag
  // makes the next stay start from hidden.
  EventMessenger::Broadcast<bool>(EventIds::kRopeTargetShown, false);
  shown_ = false;
  if (ItemUseBinding* button = GetController()->GetStateSlotB()) Owner()->SetChannelRequest(button, false);
  TimedActionState::OnExit();
}

// ---- equip, ready, no target ----

void RopeEquipState::OnEnter(ActionState* previous) {
  EquipState::OnEnter(previous);
  LocalCharacterAgent* agent = Owner();
  if (!agent) return;
  CommandCenter::SetActive(&GetController()->GetItem(), true);
  agent->SignalMoveStatePrimary(true);
  agent->SetAimBlend(true, 0, kAimBlendTime);
  ReadyRopeView(GetController()->GetItem());
}

void RopeEquipState::OnEquipped() {
  RopeController& rope = RopeOf(*this);
  // The search is made again here because the target seen while stowed may be gone by the time the
  // rope is in hand.
  if (!rope.ThrowAtTarget()) rope.GetNoTargetState()->Enter();
}

void RopeReadyState::Prepare() { ReadyRopeView(GetController()->GetItem()); }

void RopeReadyState::OnUpdate() {
  SimpleActionState::OnUpdate();
  RopeController& rope = RopeOf(*this);
  ShowRopeHint(*this, true);
  IRopeTrigger* trigger = nullptr;
  RopeTargetResult result;
  const bool found = rope.FindRopeTarget(trigger, result);
  if (!found) rope.GetNoTargetState()->Enter();
  battle::InputState& input = battle::InputState::GetInstance();
  if (!input.RopeRequest) return;
  // Confirmed before the throw begins, as entering the throw hides the hint. A request without a
  // target is confirmed too, but throws nothing.
  Hints().ConfirmHint();
  if (found) rope.GetThrowState()->Begin(result, trigger->GetSegments(), trigger);
}

void RopeNoTargetState::OnEnter(ActionState* previous) {
  SimpleActionState::OnEnter(previous);
  ++RopeController::GetTally().noTarget;
  // The rope does not wait in hand for a target: the slot 1 item is asked for on entry, and the
  // search below matters only while this state is still current.
  if (LocalCharacterAgent* agent = Owner()) agent->SwitchToSlotEquipmentThen(1, {});
}

void RopeNoTargetState::OnUpdate() {
  SimpleActionState::OnUpdate();
  RopeController& rope = RopeOf(*this);
  ShowRopeHint(*this, false);
  IRopeTrigger* trigger = nullptr;
  RopeTargetResult result;
  // A target alone is not enough; the aim blend started on equipping must have reached 1 before
  // the rope counts as ready.
  if (rope.FindRopeTarget(trigger, result) && Owner()->GetAimBlend() >= 1) rope.GetReadyState()->Enter();
  if (battle::InputState::GetInstance().RopeRequest) Hints().ConfirmHint();
}

// ---- throw ----

void RopeThrowState::Begin(const RopeTargetResult& result, const void* segments, IRopeTrigger* trigger) {
  // All fields are stored before Enter, since OnEnter reads the result and the trigger. Start
  // time, position and vertical speed are kept for a cancel, so the state must be entered through
  // here.
  result_ = result;
  segments_ = segments;
  trigger_ = trigger;
  LocalCharacterAgent* agent = Owner();
  const Character* c = agent ? agent->GetCharacterRef() : nullptr;
  startVerticalVelocity_ = c ? c->GetVelocity().y : 0;
  startTime_ = CharacterCommander::GetNow();
  startPosition_ = agent ? agent->GetPosition() : engine::Vector3{};
  Enter();
}

void RopeThrowState::OnEnter(ActionState* previous) {
  ++battle::LevelActivity::Current().ropeThrows;
  ActionState::OnEnter(previous);
  LocalCharacterAgent* agent = Owner();
  Character* c = agent ? agent->GetCharacterRef() : nullptr;
  if (!c) return;
  RopeController& rope = RopeOf(*this);
  ThrowPlay play;
  if (!ThrowPlayOf(result_.kind, play)) {
    // A kind the finder should never give: no throw, the rope back in its place.
    Log::ErrorFormat("RopeThrowState: rope kind {0} is outside 1 to 4; nothing is thrown", result_.kind);
    rope.GetStowedState()->Enter();
    return;
  }
  // Kinds 1 to 4 map to indices 0 to 3; the check above is what keeps the index in range.
  ++battle::LevelActivity::Current().ropeThrowsOfKind[result_.kind - 1];
  Hints().HideHint();
  IRopeTargetFinder* finder = agent->GetMovementWorld().ropeFinder;
  const engine::Vector3 throwPoint =
      finder ? finder->GetThrowPoint(result_.pointA, result_.pointB, result_.pointC) : result_.pointB;
  const int32_t group = trigger_ ? trigger_->GetGroupId() : 0;
  CommandCenter::SetValueC(c, result_.rotation);
  CommandCenter::SetValueD(c, result_.height);
  CommandCenter::SetValueA(c, static_cast<uint32_t>(group));
  if (trigger_) trigger_->NotifyUsed();
  agent->QueueRopeReport(result_.attachPoint, throwPoint, result_.height, result_.rotation.eulerAngles().y,
                         result_.kind, group);
  agent->BeginActionProgress(&rope.GetItem());
  agent->SetProgressText(battle::Texts::Get(kProgressText));
  if (c->GetMotionState() != 1) agent->SignalMoveStatePrimary(true);
  CommandCenter::PlayActionWith(c, play.code, play.a, play.b);
  agent->BeginRopeThrow(RopeThrow{result_.kind, result_.attachPoint, result_.rotation});
  // The callbacks use this state and its agent. The timer is advanced only in OnUpdate and stopped
  // in OnExit, which ties them to the state's stay.
  BattleTimer* timer = BattleTimer::Start(timer_, std::nullopt, play.duration);
  timer->OnProgress([agent](float t) { agent->SetActionProgress(t); });
  timer->OnComplete([this, agent] {
    BattleTimer::Stop(timer_);
    // The movement code gets the rope entry before the hold state is entered; without movement
    // states the hold is entered all the same.
    if (MovementStates* movement = agent->GetMovement()) movement->ropeEntry.EnterWith(result_);
    agent->StartPoseBlend(kPoseBlendTime);
    RopeOf(*this).GetHoldState()->Enter();
  });
}

void RopeThrowState::OnUpdate() {
  ActionState::OnUpdate();
  if (timer_) timer_->Update();
}

// Input 11 cancels the throw; other codes are ignored.
void RopeThrowState::HandleInput(int32_t code, const std::any& argument) {
  (void)argument;
  if (code != 11) return;
  LocalCharacterAgent* agent = Owner();
  if (!agent) return;
  agent->GetPresenter().CancelAll();
  // Entering the stowed state first runs OnExit, which ends the progress and stops the timer, so
  // the throw cannot complete during the steps below.
  RopeOf(*this).GetStowedState()->Enter();
  agent->QueueStateReport(1);
  // The agent is given the time since the start and the starting position and vertical speed, not
  // the present ones: a throw begun at 20 and cancelled at 22 passes 2.
  agent->CancelRopeThrow(CharacterCommander::GetNow() - startTime_, startPosition_,
                         engine::Vector3{0, startVerticalVelocity_, 0});
  agent->SwitchToSlotEquipment(1, {});
}

// Completion and cancel both leave through here, so the progress display is ended in this one
// place.
void RopeThrowState::OnExit() {
  ActionState::OnExit();
  if (LocalCharacterAgent* agent = Owner()) agent->EndActionProgress();
  BattleTimer::Stop(timer_);
}

// ---- hold ----

void RopeHoldState::StartStateB(const std::any& target, std::function<void()> callback, int64_t value) {
  (void)value;
  // The target may carry a function to run before the rope is stowed. The pointer form of any_cast
  // gives null for any other content instead of throwing, and an empty function is skipped.
  const auto* progress = std::any_cast<std::function<void()>>(&target);
  if (progress && *progress) (*progress)();
  RopeOf(*this).GetStowedState()->Enter();
  // Called after the stowed state is entered, so the callback no longer finds the rope in its hold
  // state.
  if (callback) callback();
}

void RopeHoldState::StartStateA() { RopeOf(*this).GetStowedState()->Enter(); }

// A switch is neither refused nor delayed: the rope is stowed at once whatever the mode, then the
// callback carries on with the switch.
void RopeHoldState::HandleSwitchRequest(std::function<void()> callback, bool paired, int32_t mode) {
  (void)paired, (void)mode;
  RopeOf(*this).GetStowedState()->Enter();
  if (callback) callback();
}

}  // namespace kestrel::character
