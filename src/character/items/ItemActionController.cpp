#include "character/items/ItemActionController.h"

#include "character/items/StandardStates.h"

namespace kestrel::character {

void ItemActionController::SetupStates() {
  HeldItemController::SetupStates();
  if (!GetDefaultState()) SetDefaultState(AddState<ItemStowedState>(nullptr));
  if (!GetPrimaryState()) SetPrimaryState(CreateStateFromColumn<EquipState>(kEquipColumn));
  if (!GetDrawState()) SetDrawState(CreateStateFromColumn<DrawState>(kDrawColumn));
  if (!holdState_) holdState_ = CreateStateFromColumn<ItemHoldState>(kHoldColumn);
  if (!throwState_) throwState_ = CreateStateFromColumn<ItemThrowState>(kThrowColumn);
  if (!returnState_) returnState_ = CreateStateFromColumn<ItemReturnState>(kReturnColumn);
  if (!prepareState_) prepareState_ = CreateStateFromColumn<ItemPrepareState>(kPrepareColumn);
}

void ItemPrepareState::OnEnter(ActionState* previous) {
  ActionState::OnEnter(previous);
  if (auto* controller = dynamic_cast<ItemActionController*>(GetController())) controller->RequestPrepare();
}

}  // namespace kestrel::character
