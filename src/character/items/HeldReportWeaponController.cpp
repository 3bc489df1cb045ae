/*
 * Tracks whether this item is the character's selected one and passes each change on as a server
 * message and a new carry mode for the agent. The constructor subscribes to the selection event,
 * and Release and the destructor both unsubscribe through one helper. The ready state switches the
 * hands to this item and then forwards its input.
 */
#include "character/items/HeldReportWeaponController.h"

#include "battle/RequestSender.h"
#include "character/core/Character.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "net/lobby/NetworkManager.h"

namespace kestrel::character {

namespace {
battle::RequestSender* Sender() {
  return dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender());
}
using Handler = battle::ContextEvent<>::HandlerType;
}  // namespace

HeldReportWeaponController::HeldReportWeaponController(LocalCharacterAgent& owner, Equipment& item)
    : StowedItemController(owner, item) {
  if (Character* c = owner.GetCharacterRef()) {
    c->SelectedEquipmentChanged.Add(Handler::Bind<&HeldReportWeaponController::OnHeldItemChanged>(*this));
    subscribed_ = true;
  }
  // Called once by hand because the event reports changes only; an item selected before this point
  // would otherwise go unnoticed.
  OnHeldItemChanged();
}

HeldReportWeaponController::~HeldReportWeaponController() { Unsubscribe(); }

void HeldReportWeaponController::Release() {
  Unsubscribe();
  StowedItemController::Release();
}

void HeldReportWeaponController::Unsubscribe() {
  // Release and the destructor can both get here; the flag lets only the first remove the handler.
  if (!subscribed_) return;
  subscribed_ = false;
  if (Character* c = owner_ ? owner_->GetCharacterRef() : nullptr)
    c->SelectedEquipmentChanged.Remove(Handler::Bind<&HeldReportWeaponController::OnHeldItemChanged>(*this));
}

void HeldReportWeaponController::SetupStates() {
  // A slot that is already filled is kept, and the base runs last, after these are in place.
  if (!GetStateSlotC()) SetStateSlotC(CreateStateFromColumn<HeldReportWeaponReadyState>(kReadyColumn));
  if (!GetDefaultState()) SetDefaultState(CreateStateFromConfig<ItemStowedState>(0));
  if (!GetPrimaryState()) SetPrimaryState(CreateStateFromColumn<EquipState>(kEquipColumn));
  if (!GetDrawState()) SetDrawState(CreateStateFromColumn<DrawState>(kDrawColumn));
  StowedItemController::SetupStates();
}

void HeldReportWeaponController::OnHeldItemChanged() {
  const Character* c = owner_ ? owner_->GetCharacterRef() : nullptr;
  const bool held = c && c->GetSelectedEquipment() == &item_;
  if (held == held_) return;
  held_ = held;
  if (battle::RequestSender* sender = Sender()) sender->SendMessage520(held);
  OnRefresh();
}

int32_t HeldReportWeaponController::GetStatusValue() const {
  // Being stowed wins over held_.
  if (IsStowed()) return 3;
  return held_ ? 1 : 2;
}

void HeldReportWeaponController::OnRefresh() {
  if (owner_) owner_->SetCarryMode(GetStatusValue());
}

void HeldReportWeaponReadyState::HandleInput(int32_t code, const std::any& argument) {
  (void)argument;
  if (code != kHandOnInput) return;
  LocalCharacterAgent* agent = Owner();
  if (!agent) return;
  agent->SwitchTo(&GetController()->GetItem(), 1, [agent] {
    if (!agent->HeldItemCanStartAction()) return;
    // Looked up inside the callback, so the input goes to whatever is in hand by then.
    if (EquipmentController* inHand = agent->GetHeldController()) inHand->HandleInputPhase(kHandOnInput);
  });
}

}  // namespace kestrel::character
