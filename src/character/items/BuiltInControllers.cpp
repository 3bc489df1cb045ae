/*
 * Both set-ups run the base set-up first, then build their states from config columns and make the
 * stowed state the default; that state has no column, so it is added with null.
 */
#include "character/items/BuiltInControllers.h"

namespace kestrel::character {

void BodyOverrideController::SetupStates() {
  EquipmentController::SetupStates();
  SetPrimaryState(CreateStateFromColumn<EquipState>(kEquipColumn));
  SetDrawState(CreateStateFromColumn<DrawState>(kDrawColumn));
  SetStateSlotC(CreateStateFromColumn<SimpleActionState>(kReadyColumn));
  SetDefaultState(AddState<ItemStowedState>(nullptr));
}

void BuiltInItemController::SetupStates() {
  EquipmentController::SetupStates();
  SetStateSlotC(CreateStateFromColumn<BuiltInItemReadyState>(kReadyColumn));
  SetDefaultState(AddState<ItemStowedState>(nullptr));
}

}  // namespace kestrel::character
