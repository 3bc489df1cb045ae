/*
 * Plays a trigger item's action in two timed phases and reports to whoever asked for it through
 * three callbacks. A caller gets the controller from FindOrMakeTriggerController and sends input
 * 12; the stowed state passes the callbacks to the fire state's Start, while a fire state already
 * entered takes them itself. One timer serves both phases and moves on in the fire state's
 * OnUpdate. When the second phase ends, the default state is entered again and the end callback
 * runs last.
 */
#include "character/items/TriggerItemController.h"

#include "battle/BattleManager.h"
#include "battle/commands/CommandCenter.h"
#include "character/core/BattleTimer.h"
#include "character/core/Character.h"
#include "character/core/Equipment.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "config/tables/loadout_tables.gen.h"
#include "core/Log.h"

#include <typeinfo>

namespace kestrel::character {

namespace {
constexpr int kFireColumn = 9;
}  // namespace

TriggerItemController::TriggerItemController(LocalCharacterAgent& owner, Equipment& item)
    : EquipmentController(owner, item) {
  // Stored as the default state, which is how SecondPhaseDone finds its way back to it; the fire
  // state gets a pointer of its own because the stowed state starts it directly.
  SetDefaultState(AddState<TriggerItemStowedState>(nullptr));
  fireState_ = CreateStateFromColumn<TriggerItemFireState>(kFireColumn);
}

float TriggerItemController::GetFactor() const {
  // Without row E the factor is 1, so the phases keep their plain lengths.
  const config::EquipmentRowE* row = item_.GetConfigE();
  return row ? row->GetColumn3() : 1.0f;
}

// Returns the bare column, so whoever starts a timer must multiply by GetFactor: a column 13 of
// 0.4 with a factor of 1.5 makes a timer of 0.6. Without a row the phase has no length.
float TriggerItemController::GetFirstPhase() const {
  const config::EquipmentRow* row = item_.GetConfig();
  return row ? row->GetColumn13() : 0.0f;
}

float TriggerItemController::GetSecondPhase() const {
  const config::EquipmentRow* row = item_.GetConfig();
  return row ? row->GetColumn14() : 0.0f;
}

// ---- stowed ----

void TriggerItemStowedState::OnEnter(ActionState* previous) {
  TimedActionState::OnEnter(previous);
  if (EquipmentController* controller = GetController()) battle::CommandCenter::SetActive(&controller->GetItem(), false);
}

void TriggerItemStowedState::HandleInput(int32_t code, const std::any& argument) {
  if (code != TriggerItemController::kTriggerInput) return;
  // The pointer form of any_cast gives null for an empty or differently typed argument instead of
  // throwing.
  const auto* callbacks = std::any_cast<TriggerCallbacks>(&argument);
  if (!callbacks) {
    Log::Error("TriggerItemStowedState: input 12 needs the trigger callbacks; ignored");
    return;
  }
  auto* controller = dynamic_cast<TriggerItemController*>(GetController());
  if (controller && controller->GetFireState()) controller->GetFireState()->Start(*callbacks);
}

// ---- fire ----

TriggerItemController& TriggerItemFireState::Trigger() const {
  // The phase lengths come from this controller, so a missing one or one of another class throws
  // here and the callers need no null check.
  auto* controller = dynamic_cast<TriggerItemController*>(GetController());
  if (!controller) throw std::bad_cast();
  return *controller;
}

void TriggerItemFireState::Start(TriggerCallbacks callbacks) {
  // Stored before Enter, because OnEnter calls the start callback from this member.
  callbacks_ = std::move(callbacks);
  TriggerItemController& t = Trigger();
  // The first phase runs from here, not from the entry.
  BattleTimer::Start(timer_, std::nullopt, t.GetFirstPhase() * t.GetFactor())->OnComplete([this] { FirstPhaseDone(); });
  Enter();
}

void TriggerItemFireState::HandleInput(int32_t code, const std::any& argument) {
  // A timer already set means the phases are under way; a second input is dropped, so it can
  // neither restart them nor swap the callbacks halfway.
  if (code != TriggerItemController::kTriggerInput || timer_) return;
  const auto* callbacks = std::any_cast<TriggerCallbacks>(&argument);
  if (!callbacks) {
    Log::Error("TriggerItemFireState: input 12 needs the trigger callbacks; ignored");
    return;
  }
  callbacks_ = *callbacks;
  TriggerItemController& t = Trigger();
  BattleTimer::Start(timer_, std::nullopt, t.GetFirstPhase() * t.GetFactor())->OnComplete([this] { FirstPhaseDone(); });
  // Called by hand because the state is already entered and OnEnter, which does this on the way
  // from Start, does not run again.
  if (callbacks_.Start) callbacks_.Start();
}

void TriggerItemFireState::OnEnter(ActionState* previous) {
  ActionState::OnEnter(previous);
  TriggerItemController& t = Trigger();
  LocalCharacterAgent* agent = Owner();
  // The action takes the unscaled sum with the factor beside it, whereas the timers multiply it
  // in. Phases of 0.4 and 0.6 with a factor of 1.5 give the action 1.0 and 1.5, and the timers 0.6
  // and 0.9.
  if (Character* c = agent ? agent->GetCharacterRef() : nullptr)
    battle::CommandCenter::PlayActionWith(c, TriggerItemController::kTriggerAction, t.GetFirstPhase() + t.GetSecondPhase(),
                                          t.GetFactor());
  if (callbacks_.Start) callbacks_.Start();
  battle::BattleManager* manager = battle::BattleManager::GetInstance();
  if (manager && agent) manager->PostEventAt(TriggerItemController::kTriggerSound, agent->GetPosition());
}

void TriggerItemFireState::FirstPhaseDone() {
  if (callbacks_.Middle) callbacks_.Middle();
  TriggerItemController& t = Trigger();
  BattleTimer::Start(timer_, std::nullopt, t.GetSecondPhase() * t.GetFactor())->OnComplete([this] { SecondPhaseDone(); });
}

void TriggerItemFireState::SecondPhaseDone() {
  BattleTimer::Stop(timer_);
  // Moved to a local so that it outlives both the clearing of the callbacks and the change of
  // state.
  std::function<void()> end = std::move(callbacks_.End);
  callbacks_ = {};
  // The default state first, so an end callback that enters another state wins.
  if (ActionState* stowed = Trigger().GetDefaultState()) stowed->Enter();
  if (end) end();
}

void TriggerItemFireState::OnUpdate() {
  ActionState::OnUpdate();
  if (timer_) timer_->Update();
}

void TriggerItemFireState::OnExit() {
  ActionState::OnExit();
  // The timer's completion calls back into this state, so stopping it here is what keeps a later
  // phase from running after the hands have moved on.
  BattleTimer::Stop(timer_);
}

TriggerItemController* FindOrMakeTriggerController(LocalCharacterAgent* agent, Equipment& item, const char* who) {
  Equipment* triggerItem = item.GetLinkedItem();
  if (!agent || !triggerItem) {
    Log::ErrorFormat("{0}: item {1} has no trigger item", who, item.GetEquipmentId());
    return nullptr;
  }
  for (const auto& [slot, controller] : agent->GetEquipmentControllers()) {
    if (slot != triggerItem->GetSlotId()) continue;
    auto* trigger = dynamic_cast<TriggerItemController*>(controller);
    if (!trigger) throw std::bad_cast();
    return trigger;
  }
  // The agent takes ownership and the caller gets a plain pointer. Setup and PrepareStates follow
  // the adoption, in this order.
  EquipmentController* made = agent->AdoptController(std::make_unique<TriggerItemController>(*agent, *triggerItem));
  made->Setup();
  made->PrepareStates();
  return static_cast<TriggerItemController*>(made);
}

}  // namespace kestrel::character
