#include "character/items/PrimedThrowableController.h"

#include "battle/RequestSender.h"
#include "character/items/StandardStates.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "net/lobby/NetworkManager.h"

namespace kestrel::character {

void PrimedThrowableController::SetupStates() {
  prepareState_ = CreateStateFromColumn<ItemPrepareState>(kPrepareColumn);
  holdState_ = CreateStateFromColumn<ItemHoldState>(kHoldColumn);
  throwState_ = CreateStateFromColumn<ItemThrowState>(kThrowColumn);
  SetStateSlotC(CreateStateFromColumn<SimpleActionState>(kReadyColumn));
  ItemActionController::SetupStates();
}

bool PrimedThrowableController::IsPrepareWanted() const { return GetStateFlag(1) == 1 && GetStateFlag(2) == 0; }

void PrimedThrowableController::SetupTransitions() {
  ActionState* ready = GetStateSlotC();
  const auto flag = [this](int i) { return [this, i] { return GetStateFlag(i) == 1; }; };
  if (ready) {
    AddTransitionWhen(*ready, prepareState_, TransitionTrigger::Updated, [this] { return IsPrepareWanted(); });
    AddTransitionWhen(*ready, holdState_, TransitionTrigger::Updated, flag(2));
  }
  Forward(*throwState_, returnState_, TransitionTrigger::Done);
  Forward(*returnState_, GetDefaultState(), TransitionTrigger::Done);
  AddTransitionWhen(*holdState_, throwState_, TransitionTrigger::Updated, flag(0));
  // A release during the preparation throws at once.
  AddTransitionWhen(*prepareState_, throwState_, TransitionTrigger::Updated, flag(0));
  Forward(*prepareState_, holdState_, TransitionTrigger::Done);
  if (ActionState* primary = GetPrimaryState()) {
    if (ready) Forward(*primary, ready, TransitionTrigger::Done);
    AddTransitionWhen(*primary, throwState_, TransitionTrigger::Updated, flag(0));
  }
}

void PrimedThrowableController::WithdrawPrimed() {
  if (auto* sender = dynamic_cast<battle::RequestSender*>(net::NetworkManager::GetInstance().GetSender()))
    sender->SendMessage185(primedId_.value);
  primedId_ = {};
}

void PrimedThrowableController::ResetFlags() {
  ItemActionController::ResetFlags();
  if (primedId_ != ecs::PackedId{}) WithdrawPrimed();
}

void PrimedThrowableController::OnDeactivated() {
  ItemActionController::OnDeactivated();
  if (primedId_ != ecs::PackedId{}) WithdrawPrimed();
}

void PrimedThrowableController::OnPrimedObjectGone(ecs::PackedId id) {
  if (primedId_ == ecs::PackedId{} || id != primedId_) return;
  primedId_ = {};
  if (ActionState* stowed = GetDefaultState()) stowed->RequestEnter();
  if (owner_) owner_->SwitchToSlotEquipment(1, {});
}

}  // namespace kestrel::character
