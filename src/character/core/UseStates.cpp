/*
 * Runs the local character's item uses as states: entering one plays an action, reports it to the
 * server and, for the timed kinds, starts a BattleTimer that the state's own OnUpdate advances.
 * When the timer completes, families A and B trigger Done on their handlers, while the reporting
 * use goes on to its second phase and then to the controller's default state. Families A and B
 * reach their agent and item data by casting the controller to the use interfaces, so a controller
 * without one skips the steps that need it. Exit and destruction both stop a use timer, because
 * its callbacks point back at the state.
 */
#include "character/core/UseStates.h"

#include <typeinfo>

#include "battle/RequestSender.h"
#include "battle/commands/CommandCenter.h"
#include "character/CharacterTimers.h"
#include "character/core/BattleTimer.h"
#include "character/core/Character.h"
#include "character/core/Equipment.h"
#include "character/core/EquipmentController.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "config/tables/loadout_tables.gen.h"
#include "core/Log.h"
#include "net/lobby/NetworkManager.h"

namespace kestrel::character {

namespace {

/// The controller seen through one of the use interfaces; another controller is logged and gives none.
template <class I>
I* ControllerAs(const ActionState& state) {
  EquipmentController* c = state.GetController();
  // A state without a controller is passed over silently; just a controller of the wrong kind is
  // logged.
  if (!c) return nullptr;
  if (auto* typed = dynamic_cast<I*>(c)) return typed;
  Log::ErrorFormat("{0}: the controller is a {1}, not a {2}", typeid(state).name(), typeid(*c).name(),
                   typeid(I).name());
  return nullptr;
}

battle::RequestSender* Sender() {
  auto* sender = dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender());
  if (!sender) Log::Error("UseStates: no battle request sender");
  return sender;
}

/// Plays the use action on the character and reports it to the server.
template <class Source>
void PlayAndReport(const ActionState& state, uint8_t actionId) {
  auto* owner = ControllerAs<IUseOwner>(state);
  // Both casts run before either result is tested, so a controller with neither interface logs two
  // errors for one use.
  auto* source = ControllerAs<Source>(state);
  LocalCharacterAgent* agent = owner ? owner->GetAgent() : nullptr;
  if (!source || !agent || !agent->GetCharacterRef()) return;
  // Read once, so the character's own play and the server's report carry the same two numbers.
  const battle::FloatPair times = source->GetUseTimes();
  battle::CommandCenter::PlayAction(agent->GetCharacterRef(), actionId, times);
  if (battle::RequestSender* sender = Sender()) sender->SendActionStateVec(actionId, {times.First, times.Second});
}

LocalCharacterAgent* AgentOf(const ActionState& state) {
  auto* owner = ControllerAs<IUseOwner>(state);
  return owner ? owner->GetAgent() : nullptr;
}

/// Starts the use timer and, for a progress item, the progress display.
template <class Source, class State>
void StartUse(State& state, BattleTimer*& timer, float duration) {
  // The timer runs with or without a progress display, since its completion is what ends the use.
  // The callback holds the state by reference, so the state must stop the timer before it dies, as
  // the destructors do.
  BattleTimer::Start(timer, std::nullopt, duration)->OnComplete([&state] { state.OnUseTimerEnd(); });
  auto* source = ControllerAs<Source>(state);
  Equipment* progress = source ? source->GetProgressItem() : nullptr;
  if (!progress) return;
  if (LocalCharacterAgent* agent = AgentOf(state)) agent->BeginActionProgress(progress);
  if (timer) timer->OnProgress([&state](float p) { state.SetProgress(p); });
}

}  // namespace

// ---- the timed state ----

void TimedItemState::OnEnter(ActionState* previous) {
  ActionState::OnEnter(previous);
  // One local goes by reference through BeforeTimer and StartPresenterTimer, so a hook can change
  // the length: a duration of 2 that BeforeTimer halves reaches the presenter as 1.
  float d = GetDuration();
  BeforeTimer(d);
  StartPresenterTimer(d);
  AfterTimer();
}

BattleClockTimer* TimedItemState::StartPresenterTimer(float& duration) {
  LocalCharacterAgent* agent = Owner();
  return agent ? &agent->GetPresenter().StartTimer(duration) : nullptr;
}

// ---- family A ----

UseStateA::~UseStateA() { BattleTimer::Stop(timer_); }

void UseStateA::OnEnter(ActionState* previous) {
  ActionState::OnEnter(previous);
  if (auto* owner = ControllerAs<IUseOwner>(*this); owner && owner->GetItem())
    battle::CommandCenter::SetActive(owner->GetItem(), true);
  PlayUse();
  StartUse<IUseSourceA>(*this, timer_, GetDuration());
}

void UseStateA::OnExit() {
  ActionState::OnExit();
  // A completed use and one left early both come through here, so the progress display is closed
  // either way.
  if (LocalCharacterAgent* agent = AgentOf(*this)) agent->EndActionProgress();
  BattleTimer::Stop(timer_);
}

void UseStateA::OnUpdate() {
  ActionState::OnUpdate();
  if (timer_) timer_->Update();
}

void UseStateA::PlayUse() { PlayAndReport<IUseSourceA>(*this, kActionId); }
void UseStateA::OnUseTimerEnd() { GetHandlers().Trigger(TransitionTrigger::Done); }

void UseStateA::SetProgress(float value) {
  if (LocalCharacterAgent* agent = AgentOf(*this)) agent->SetActionProgress(value);
}

bool UseStateA::IsTimerRunning() const { return timer_ && timer_->IsRunning(); }

// ---- family B ----

UseStateB::~UseStateB() { BattleTimer::Stop(timer_); }

void UseStateB::OnEnter(ActionState* previous) {
  ActionState::OnEnter(previous);
  // A completed earlier use leaves this true. Without the reset, leaving a re-entered state early
  // would skip OnCancel.
  confirmed_ = false;
  PlayUse();
  StartUse<IUseSourceB>(*this, timer_, GetDuration());
}

void UseStateB::OnExit() {
  ActionState::OnExit();
  BattleTimer::Stop(timer_);
  if (LocalCharacterAgent* agent = AgentOf(*this)) agent->EndActionProgress();
  // The flag alone tells a finished use from a broken one here, since both stop the timer and
  // close the display in the same way.
  if (!confirmed_) OnCancel();
}

void UseStateB::OnUpdate() {
  ActionState::OnUpdate();
  if (timer_) timer_->Update();
}

void UseStateB::PlayUse() { PlayAndReport<IUseSourceB>(*this, kActionId); }

void UseStateB::OnUseTimerEnd() {
  // Set before the trigger: Done can leave the state at once, and OnExit would then still read
  // false and cancel a completed use.
  confirmed_ = true;
  GetHandlers().Trigger(TransitionTrigger::Done);
}

void UseStateB::SetProgress(float value) {
  if (LocalCharacterAgent* agent = AgentOf(*this)) agent->SetActionProgress(value);
}

// ---- confirm states ----

ecs::PackedId ConfirmSendState::currentTarget_{};

void ConfirmSendState::OnEnter(ActionState* previous) {
  ActionState::OnEnter(previous);
  // The transition may already have happened when the next lines run. They read just the agent,
  // the static target and the sender, nothing that this entry set up.
  GetHandlers().Trigger(TransitionTrigger::Done);
  if (LocalCharacterAgent* agent = Owner()) agent->SwitchToSlotEquipment(1, {});
  net::NetArgLists data;
  // The target is static, so every instance sends the id stored last, read here after the slot
  // switch.
  data.IntArgs.emplace().Add(net::NetU64(currentTarget_.ToUInt64()));
  if (battle::RequestSender* sender = Sender()) sender->SendMessage463(2, data);
}

void ConfirmStateA::OnEnter(ActionState* previous) {
  ActionState::OnEnter(previous);
  if (LocalCharacterAgent* agent = Owner()) agent->SwitchToSlotEquipment(1, {});
  GetHandlers().Trigger(TransitionTrigger::Done);
}

void ConfirmStateB::OnEnter(ActionState* previous) {
  ActionState::OnEnter(previous);
  // The hook runs ahead of Done, so its work is finished before another state can take over.
  BeforeDone();
  GetHandlers().Trigger(TransitionTrigger::Done);
  if (LocalCharacterAgent* agent = Owner()) agent->SwitchToSlotEquipment(1, {});
}

// ---- the reporting use ----

ReportingUseState::~ReportingUseState() { BattleTimer::Stop(timer_); }

void ReportingUseState::SendItemState(int phase, int status) const {
  EquipmentController* c = GetController();
  if (!c) return;
  if (battle::RequestSender* sender = Sender()) sender->SendItemState(c->GetEquipment().GetSlotId(), phase, status);
}

void ReportingUseState::OnEnter(ActionState* previous) {
  (void)previous;
  EquipmentController* c = GetController();
  const Equipment* item = c ? &c->GetEquipment() : nullptr;
  // Tested before anything is played or sent: without both rows no phase length can be worked out,
  // and the server hears nothing of this use.
  if (!item || !item->GetConfig() || !item->GetConfigE()) {
    Log::Error("ReportingUseState: the item has no main row or fifth row; the use does not start");
    return;
  }
  const float scale = item->GetConfigE()->GetColumn3();
  // The action gets the unscaled sum and the scale apart, while the timers get scaled parts. With
  // columns 13 and 14 at 1.5 and 0.5 and a scale of 2, the pair is (2, 2) and the phases last 3
  // and 1.
  const battle::FloatPair times{item->GetConfig()->GetColumn13() + item->GetConfig()->GetColumn14(), scale};
  if (LocalCharacterAgent* agent = c->GetOwner(); agent && agent->GetCharacterRef())
    battle::CommandCenter::PlayAction(agent->GetCharacterRef(), kActionId, times);
  if (battle::RequestSender* sender = Sender()) sender->SendActionStateVec(kActionId, {times.First, times.Second});
  SendItemState(1, 1);
  BattleTimer::Start(timer_, std::nullopt, item->GetConfig()->GetColumn13() * scale)
      ->OnComplete([this] { StartSecondPhase(); })
      ->OnCancel([this] { ReportReleased(); });
}

void ReportingUseState::StartSecondPhase() {
  SendItemState(1, 4);
  SendItemState(2, 1);
  EquipmentController* c = GetController();
  const Equipment* item = c ? &c->GetEquipment() : nullptr;
  if (!item || !item->GetConfig() || !item->GetConfigE()) {
    Log::Error("ReportingUseState: the item has no main row or fifth row; the second phase does not run");
    return;
  }
  const float d = item->GetConfig()->GetColumn14() * item->GetConfigE()->GetColumn3();
  // The second phase takes over the timer field with its own callbacks, so a stop from here on
  // reports (2, 2) and no longer (1, 2).
  BattleTimer::Start(timer_, std::nullopt, d)
      ->OnComplete([this] { ReportDone(); })
      ->OnCancel([this] { ReportCancelled(); });
}

void ReportingUseState::ReportDone() {
  // Sent before the default state is entered, so the server has the end of the phase before any
  // report that the next state or the slot switch makes.
  SendItemState(2, 4);
  EquipmentController* c = GetController();
  if (!c) return;
  if (ActionState* d = c->GetDefaultState()) d->Enter();
  if (LocalCharacterAgent* agent = c->GetOwner()) agent->SwitchToSlotEquipment(1, {});
}

void ReportingUseState::OnUpdate() {
  ActionState::OnUpdate();
  if (timer_) timer_->Update();
}

void ReportingUseState::OnExit() {
  // Stopped ahead of the base exit, so the cancel report, which needs the controller, goes out
  // before the base does its own leaving work.
  BattleTimer::Stop(timer_);
  ActionState::OnExit();
}

void ReportingUseState::ReportCancelled() { SendItemState(2, 2); }
void ReportingUseState::ReportReleased() { SendItemState(1, 2); }

void ReportingUseState::HandleInput(int32_t code, const std::any&) {
  if (code != 12) return;
  EquipmentController* c = GetController();
  if (ActionState* extra = c ? c->GetExtraStateA() : nullptr) extra->Enter();
}

}  // namespace kestrel::character
