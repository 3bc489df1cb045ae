/*
 * Runs the timed steps by which an item is equipped, drawn, switched and put away. The pattern is
 * shared: an EnterWith-style method stores the arguments, OnEnter plays an action and starts a
 * battle timer, OnUpdate ticks it, and its completion moves on to the next state. Completion
 * callbacks travel through the controller's EnteredCallback, except in HolsterState, which runs
 * its own. Leaving a state stops its timer and drops what was stored, so an interrupted step does
 * not complete.
 */
#include "character/items/StandardStates.h"

#include <cmath>

#include "battle/RequestSender.h"
#include "battle/commands/CommandCenter.h"
#include "battle/systems/BattleHints.h"
#include "character/core/BattleTimer.h"
#include "character/core/Character.h"
#include "character/core/CharacterCommander.h"
#include "character/core/Equipment.h"
#include "character/core/EquipmentController.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/movement/MovementState.h"
#include "core/Log.h"
#include "net/lobby/NetworkManager.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {

namespace {
using battle::CommandCenter;

// The same constants serve the local action and the report to the server, which keeps the two in
// agreement.
constexpr uint8_t kEquipAction = 3, kQuickEquipAction = 51, kDrawAction = 4, kQuickDrawAction = 52;
constexpr uint8_t kSwitchAction = 53, kHolsterAction = 54, kTimedAction = 55;

// Null when there is no sender or it is of another class; callers then skip the report while the
// local action still plays.
battle::RequestSender* Sender() {
  return dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender());
}

void SendAction(uint8_t code, engine::Vector2 pair) {
  if (battle::RequestSender* sender = Sender()) sender->SendActionStateVec(code, pair);
}

battle::BattleHints& Hints() { return battle::BattleHints::GetInstance(); }

/// The primary state as an EquipState; another class (or none) is logged.
EquipState* PrimaryEquipState(const ActionState& from) {
  EquipmentController* controller = from.GetController();
  ActionState* primary = controller ? controller->GetPrimaryState() : nullptr;
  auto* equip = dynamic_cast<EquipState*>(primary);
  if (!equip) Log::Error("StandardStates: the controller's primary state is not an equip state");
  return equip;
}

/// Ticks the timer when one runs.
void Tick(BattleTimer* timer) {
  if (timer) timer->Update();
}
}  // namespace

// ---- stowed ----

void TimedActionState::OnEnter(ActionState* previous) {
  ActionState::OnEnter(previous);
  LocalCharacterAgent* agent = Owner();
  // Without an owner the item's active flag is left alone too.
  if (!agent) return;
  if (CharacterCommander* commander = agent->GetCommander())
    commander->FadeWeightOut(settings::BattleSettings::GetInstance().WeightFadeSettings.FadeOutTime);
  CommandCenter::SetActive(&GetController()->GetItem(), false);
  agent->SetAimBlend(false, 0, 0);
}

void TimedActionState::EnterPrimaryWith(std::function<void()> callback, bool quick, bool send) {
  // If the primary state is no equip state, the callback is dropped without being run.
  if (EquipState* equip = PrimaryEquipState(*this)) equip->EnterWith(std::move(callback), quick, send);
}

// ---- a timed gesture ----

void PlayTimedActionState::EnterWithDuration(float duration) {
  // Stored before entering because OnEnter reads it for both the action and the timer.
  duration_ = duration;
  Enter();
}

void PlayTimedActionState::OnEnter(ActionState* previous) {
  ActionState::OnEnter(previous);
  // Played on the character only; this state sends no report itself.
  if (Character* c = Owner() ? Owner()->GetCharacterRef() : nullptr)
    CommandCenter::PlayActionWith(c, kTimedAction, duration_, 1.0f);
  BattleTimer::Start(timer_, std::nullopt, duration_)->OnComplete([this] {
    BattleTimer::Stop(timer_);
    GetController()->EnterReadyState();
  });
}

void PlayTimedActionState::OnUpdate() {
  ActionState::OnUpdate();
  Tick(timer_);
}

void PlayTimedActionState::OnExit() {
  // Stopping here keeps the gesture from forcing the ready state after something else has taken
  // over.
  BattleTimer::Stop(timer_);
  ActionState::OnExit();
}

// ---- equip ----

void EquipState::EnterWith(std::function<void()> callback, bool quick, bool send) {
  callback_ = std::move(callback);
  quick_ = quick;
  send_ = send;
  Enter();
}

void EquipState::OnEnter(ActionState* previous) {
  ActionState::OnEnter(previous);
  LocalCharacterAgent* agent = Owner();
  if (!agent) return;
  const LocalCharacterAgent::SwitchTarget target = agent->GetSwitchTarget();
  // The target was copied beforehand, so the previous item is still at hand for the draw times
  // below.
  agent->ApplySwitchTarget(target);
  const battle::FloatPair times = GetController()->GetItem().GetDrawTimes(target.Previous, quick_);
  const engine::Vector2 pair{times.First, times.Second};
  // The length is the product of the pair: {0.8, 0.5} runs for 0.4. The action and the report get
  // both values unmultiplied.
  BattleTimer::Start(timer_, std::nullopt, pair.x * pair.y)->OnComplete([this] { HandOver(); });
  const uint8_t code = quick_ ? kQuickEquipAction : kEquipAction;
  if (Character* c = agent->GetCharacterRef()) CommandCenter::PlayAction(c, code, times);
  if (send_) SendAction(code, pair);
  agent->SignalMoveStateIfIdle();
}

void EquipState::HandOver() {
  BattleTimer::Stop(timer_);
  // The callback must move to the controller before OnEquipped, whose Done may leave this state,
  // and OnExit clears whatever is still held here.
  GetController()->EnteredCallback() = std::move(callback_);
  // A moved-from function has an unspecified value, so it is emptied explicitly.
  callback_ = nullptr;
  OnEquipped();
}

void EquipState::OnEquipped() { GetHandlers().Trigger(TransitionTrigger::Done); }

void EquipState::OnUpdate() {
  ActionState::OnUpdate();
  Tick(timer_);
}

void EquipState::OnExit() {
  BattleTimer::Stop(timer_);
  // An equip cut short loses its callback; only HandOver passes it on.
  callback_ = nullptr;
  ActionState::OnExit();
}

// ---- idle, item ready ----

void SimpleActionState::OnEnter(ActionState* previous) {
  ActionState::OnEnter(previous);
  // If a pending switch goes ahead, the steps below are skipped, as clearing the action could wipe
  // out the one the switch started.
  if (GetController()->TryContinuePendingSwitch()) return;
  if (Character* c = Owner() ? Owner()->GetCharacterRef() : nullptr) CommandCenter::ClearAction(c);
  if (ReportsIdleAction()) SendAction(0, {0, 0});
}

void SimpleActionState::OnUpdate() {
  ActionState::OnUpdate();
  GetController()->TryContinuePendingSwitch();
}

// ---- switch ----

void SwitchItemState::OnEnter(ActionState* previous) {
  ActionState::OnEnter(previous);
  LocalCharacterAgent* agent = Owner();
  if (!agent) return;
  std::optional<LocalCharacterAgent::ControllerPair> pending = agent->GetPendingSwitch();
  Character* c = agent->GetCharacterRef();
  callback_ = pending ? pending->Callback : nullptr;
  if (c && pending && pending->First) CommandCenter::SetItemId(c, pending->First->GetItem().GetSlotId());
  // Read after the item id is set, from whichever item the character then reports in use. With
  // none the time is 0.
  const Equipment* inUse = c ? c->GetActiveEquipment() : nullptr;
  const float t = inUse ? inUse->GetActionTime53() : 0.0f;
  if (c) CommandCenter::PlayActionWith(c, kSwitchAction, t, 1.0f);
  if (battle::RequestSender* sender = Sender()) sender->SendActionState(kSwitchAction, t, 1.0f);
  BattleTimer::Start(timer_, start_, t)->OnComplete([this] {
    BattleTimer::Stop(timer_);
    GetController()->EnteredCallback() = std::move(callback_);
    callback_ = nullptr;
    // Callback and target are both taken out of the members before the next state is entered,
    // since OnExit clears them.
    if (ActionState* target = target_)
      target->Enter();
    else
      GetController()->EnterReadyState();
  });
  // The callback now belongs to this switch: it must not run twice.
  if (pending && pending->Callback) {
    // The pending switch is a local copy, so emptying its callback takes effect only once it is
    // written back.
    pending->Callback = nullptr;
    agent->SetPendingSwitch(pending);
  }
}

void SwitchItemState::OnUpdate() {
  ActionState::OnUpdate();
  Tick(timer_);
}

void SwitchItemState::EnterTowards(ActionState* target, std::optional<float> start) {
  target_ = target;
  start_ = start;
  Enter();
}

void SwitchItemState::OnExit() {
  BattleTimer::Stop(timer_);
  callback_ = nullptr;
  // Target and start belong to one entry; cleared here, a later plain entry starts now and ends in
  // the ready state.
  target_ = nullptr;
  start_.reset();
  ActionState::OnExit();
}

// ---- put away ----

void HolsterState::EnterWith(std::function<void()> callback, std::function<void()> progress,
                             std::optional<float> start) {
  // Quick is the default. The animated way needs a current state whose rule 19 holds and an item
  // in use whose controller is switch-ready. This is settled before Enter, while the state being
  // left is still the current one.
  quick_ = true;
  EquipmentController* controller = GetController();
  ActionState* current = controller ? controller->GetStateMachine().GetCurrent() : nullptr;
  LocalCharacterAgent* agent = Owner();
  EquipmentController* inUse = agent ? agent->GetActiveEquipmentController() : nullptr;
  if (current && current->GetRule19() && inUse) quick_ = !inUse->IsSwitchReady();
  callback_ = std::move(callback);
  progress_ = std::move(progress);
  start_ = start;
  Enter();
}

void HolsterState::OnEnter(ActionState* previous) {
  ActionState::OnEnter(previous);
  LocalCharacterAgent* agent = Owner();
  if (!agent) return;
  Character* c = agent->GetCharacterRef();
  const Equipment* inUse = c ? c->GetActiveEquipment() : nullptr;
  // With no item in use the time is 0, so the timer has no length in either mode.
  const float a = inUse ? inUse->GetActionTime54() : 0.0f;
  if (quick_) {
    if (c) CommandCenter::SetItemId(c, 0);
  } else {
    if (c) CommandCenter::PlayActionWith(c, kHolsterAction, a, 1.0f);
    if (battle::RequestSender* sender = Sender()) sender->SendActionState(kHolsterAction, a, 1.0f);
  }
  agent->FadeWeightOutAt(start_, a * 0.5f);
  // With a time of 0.6 the animated way lasts 0.6 and the quick way 0.3, the same half that is
  // passed to the weight fade.
  BattleTimer* timer = BattleTimer::Start(timer_, start_, quick_ ? a * 0.5f : a);
  timer->OnComplete([this] {
    BattleTimer::Stop(timer_);
    // Moved to a local first: if the callback itself leaves this state, OnExit clears the member
    // without destroying the function that is running.
    std::function<void()> done = std::move(callback_);
    callback_ = nullptr;
    if (done) done();
    GetController()->EnterReadyState();
  });
  // Hooked up only when given, because calling an empty function throws.
  if (progress_) timer->OnProgress([this](float) { progress_(); });
}

void HolsterState::OnUpdate() {
  ActionState::OnUpdate();
  Tick(timer_);
}

void HolsterState::OnExit() {
  BattleTimer::Stop(timer_);
  start_.reset();
  callback_ = nullptr;
  progress_ = nullptr;
  ActionState::OnExit();
}

// ---- hand over (draw) ----

void DrawState::EnterWith(Args args) {
  // The arguments stay for the whole draw, because both timers and the progress hook read them
  // later; OnExit resets them.
  args_ = std::move(args);
  Enter();
}

void DrawState::EnterPrimaryWith(std::function<void()> callback, bool quick, bool send) {
  if (EquipState* equip = PrimaryEquipState(*this)) equip->EnterWith(std::move(callback), quick, send);
}

void DrawState::OnEnter(ActionState* previous) {
  ActionState::OnEnter(previous);
  LocalCharacterAgent* agent = Owner();
  if (!agent) return;
  // x and y give the draw's length as a product and z the wait before it. Without a target all
  // three stay 0, so Play runs at once with a timer of no length.
  engine::Vector3 timing{};
  if (args_.target) timing = GetController()->GetSwitchTiming(*args_.target, args_.quick ? 1.0f : 0.0f);
  pair_ = {timing.x, timing.y};
  agent->SetAimBlend(false, 0, pair_.x * pair_.y);
  Hints().HideHint();
  if (args_.onEntry) args_.onEntry();
  const float delay = timing.z;
  if (delay > 0) {
    // The target can be dereferenced here: a delay above 0 arises only from the timing read for a
    // target.
    if (MovementState* movement = agent->GetCurrentMovementState())
      movement->RequestStance(EquipmentController::RequiredStance(*args_.target));
    BattleTimer::Start(timer_, args_.start, delay)->OnCompleteWithTime([this](float end, float) {
      // The end reported by the waiting timer becomes the start of the draw timer, so the second
      // phase carries on from the first.
      args_.start = end;
      Play();
    });
  } else {
    Play();
  }
  agent->SignalMoveStateIfIdle();
}

void DrawState::Play() {
  const float d = pair_.x * pair_.y;
  // A draw of practically no length plays and reports no action, yet still goes through the timer
  // below, so the hand-over has a single path.
  if (std::fabs(d) > 1e-6f) {
    const uint8_t code = args_.quick ? kQuickDrawAction : kDrawAction;
    if (Character* c = Owner() ? Owner()->GetCharacterRef() : nullptr)
      CommandCenter::PlayAction(c, code, battle::FloatPair{pair_.x, pair_.y});
    if (args_.send) SendAction(code, pair_);
  }
  BattleTimer* timer = BattleTimer::Start(timer_, args_.start, d);
  timer->OnComplete([this] {
    BattleTimer::Stop(timer_);
    EquipmentController* controller = GetController();
    // Handed over before the idle state is entered, because OnExit resets all arguments, this
    // callback included.
    controller->EnteredCallback() = std::move(args_.callback);
    args_.callback = nullptr;
    controller->EnterIdleState();
  });
  if (args_.progress) timer->OnProgress([this](float) { args_.progress(); });
}

void DrawState::HandleInput(int32_t code, const std::any& argument) {
  (void)argument;
  // Other inputs end here and are not passed to the base.
  if (code != 11) return;
  LocalCharacterAgent* agent = Owner();
  Character* c = agent ? agent->GetCharacterRef() : nullptr;
  if (c) agent->StartSwitchSequence(ItemPair{c->GetSelectedEquipment(), c->GetActiveEquipment()}, 1, {});
}

void DrawState::OnUpdate() {
  ActionState::OnUpdate();
  Tick(timer_);
}

void DrawState::OnExit() {
  BattleTimer::Stop(timer_);
  // Resetting the whole set also drops the callback of an interrupted draw and the target pointer.
  args_ = Args{};
  ActionState::OnExit();
}

// ---- combined permissions ----

bool RuleOverrideState::GetRule2() const {
  // An item that is not ready gives no, even if the other state would allow it. For a ready item
  // the other state's answer replaces this state's own.
  if (!GetController()->GetItem().IsReadyForUse()) return false;
  return override_ ? override_->GetRule2() : ActionState::GetRule2();
}

}  // namespace kestrel::character
