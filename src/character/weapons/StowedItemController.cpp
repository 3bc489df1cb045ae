/*
 * Tracks whether an item is away from the character's hands, and runs uses that take time. The
 * character's two equipment events lead to Refresh, whose answer passes through SetStowed to the
 * server and the carry mode. For a timed use, Begin fixes the end time and enters the state; its
 * updates turn engine time into progress until it completes or an input ends it, and the hands
 * return to the slot item.
 */
#include "character/weapons/StowedItemController.h"

#include "battle/RequestSender.h"
#include "battle/commands/CommandCenter.h"
#include "character/core/Character.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "config/ConfigTables.h"
#include "character/core/Equipment.h"
#include "config/tables/item_use_tables.gen.h"
#include "engine/Time.h"
#include "net/lobby/NetworkManager.h"

namespace kestrel::character {

namespace {
battle::RequestSender* Sender() {
  return dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender());
}
using Handler = battle::ContextEvent<>::HandlerType;
constexpr int32_t kAbortEvent = 23, kReleasedEvent = 11, kUseEvent = 5;

// Gives 0 when the table or the row is missing, which TimedUseState treats as a use that completes
// in its first update.
float UseDuration(const Equipment& item) {
  auto table = config::ConfigTables::GetConfigTable49();
  const config::ConfigRow49* row = table ? table->GetRow(item.GetEquipmentId()) : nullptr;
  return row ? row->GetUseDuration() : 0.0f;
}
}  // namespace

// ---- stowed item ----

StowedItemController::StowedItemController(LocalCharacterAgent& owner, Equipment& item)
    : HeldItemController(owner, item) {
  if (Character* c = owner.GetCharacterRef()) {
    c->SelectedEquipmentChanged.Add(Handler::Bind<&StowedItemController::OnCharacterChanged>(*this));
    c->ActiveEquipmentChanged.Add(Handler::Bind<&StowedItemController::OnCharacterChanged>(*this));
    subscribed_ = true;
  }
  // The events tell only of later changes, so the present situation is read here. The flag starts
  // false: an item not in hand is reported to the server at once, one in hand changes nothing.
  Refresh();
}

StowedItemController::~StowedItemController() { Unsubscribe(); }

void StowedItemController::Release() {
  // Unsubscribing reaches the character through the owner, so it comes before the base class lets
  // go.
  Unsubscribe();
  HeldItemController::Release();
}

void StowedItemController::Unsubscribe() {
  // Release and the destructor both come here; the flag makes the second call do nothing.
  if (!subscribed_) return;
  subscribed_ = false;
  if (Character* c = owner_ ? owner_->GetCharacterRef() : nullptr) {
    c->SelectedEquipmentChanged.Remove(Handler::Bind<&StowedItemController::OnCharacterChanged>(*this));
    c->ActiveEquipmentChanged.Remove(Handler::Bind<&StowedItemController::OnCharacterChanged>(*this));
  }
}

void StowedItemController::SetStowed(bool stowed) {
  if (stowed == stowed_) return;
  stowed_ = stowed;
  if (battle::RequestSender* sender = Sender()) sender->SendMessage531(item_.GetSlotId(), stowed);
  // The flag is already stored, because ApplyCarryMode reads it.
  OnRefresh();
}

void StowedItemController::Refresh() {
  const Character* c = owner_ ? owner_->GetCharacterRef() : nullptr;
  if (!c) return;
  // Either role is enough to count as in hand: a selected item is not stowed even while another
  // one is active.
  SetStowed(c->GetSelectedEquipment() != &item_ && c->GetActiveEquipment() != &item_);
}

void StowedItemController::ApplyCarryMode() {
  if (owner_) owner_->SetCarryMode(stowed_ ? 3 : 2);
}

EquipmentController* StowedItemController::HandleUse(int32_t event) {
  EquipmentController* active = owner_ ? owner_->GetActiveEquipmentController() : nullptr;
  if (event == kUseEvent && active == this) {
    // The owner needs no further test: without one, active would be null and could not equal this.
    // The held controller that plays the state may belong to another item.
    if (EquipmentController* held = owner_->GetHeldController()) held->PlayStateC(UseDuration(item_));
  }
  return active;
}

// ---- timed use ----

float TimedUseState::GetDuration() const { return UseDuration(GetController()->GetItem()); }

const Equipment* TimedUseState::GetProgressSource() const { return &GetController()->GetItem(); }

void TimedUseState::Begin() {
  // Both times are set before Enter because OnEnter hands the duration to the action and OnUpdate
  // divides by it. At time 10 with duration 4 the use ends at 14.
  duration_ = GetDuration();
  endTime_ = engine::Time::time() + duration_;
  Enter();
}

void TimedUseState::OnEnter(ActionState* previous) {
  ActionState::OnEnter(previous);
  LocalCharacterAgent* agent = Owner();
  Equipment& item = GetController()->GetItem();
  if (agent) agent->StartSwitchSequence(agent->GetActivePair(&item), 0, {});
  if (Character* c = agent ? agent->GetCharacterRef() : nullptr)
    battle::CommandCenter::PlayActionWith(c, kUseAction, duration_, 1);
  if (agent) agent->BeginActionProgress(GetProgressSource());
  OnStart();
}

// With duration 4 and end time 14, time 11 gives 1 - 3/4 = 0.25.
void TimedUseState::OnUpdate() {
  ActionState::OnUpdate();
  // A use without duration is done in its first update.
  const float progress = duration_ > 0 ? 1 - (endTime_ - engine::Time::time()) / duration_ : 1.0f;
  LocalCharacterAgent* agent = Owner();
  if (agent) agent->SetActionProgress(progress);
  // Progress of exactly 1 does not complete the use yet. A use without duration stays at 1, hence
  // the second test.
  if (progress > 1 || duration_ <= 0) {
    OnCompleted(progress);
    // Completed uses leave by the same way as aborted ones, after the hook has run.
    Abort();
  }
}

void TimedUseState::Abort() {
  GetController()->QueryAuxiliary();
  if (LocalCharacterAgent* agent = Owner()) agent->SwitchToSlotEquipment(1, {});
}

void TimedUseState::HandleInput(int32_t code, const std::any& argument) {
  if (code == kAbortEvent) {
    Abort();
  } else if (code == kReleasedEvent) {
    OnEvent(argument);
    Abort();
  }
}

void TimedUseState::OnExit() {
  // Ending the display here also covers an exit that did not come from Abort.
  if (LocalCharacterAgent* agent = Owner()) agent->EndActionProgress();
}

}  // namespace kestrel::character
