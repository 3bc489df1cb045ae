/*
 * Starts an item's use by drawing it: Press sets the controller's flag and begins the switch, and
 * OnSwitchReady, handed over as its callback, starts the sequence for the item's swap pair.
 */
#include "character/operations/SwitchUseOperation.h"

#include "character/core/Equipment.h"
#include "character/core/EquipmentController.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/operations/TimedOperation.h"

namespace kestrel::character {

SwitchUseOperation::SwitchUseOperation(EquipmentController& controller)
    : UseBindingB(controller), value_(static_cast<int16_t>(TimedOperation::ValueOf(GetOperationId()))) {}

bool SwitchUseOperation::Press() {
  if (!IsReady()) return false;
  EquipmentController& controller = GetController();
  controller.SetStateFlag(0, 1);
  const ItemPair pair = Agent().GetSwapPair(&Item());
  // The callback captures `this`, so the operation must outlive a pending switch.
  Agent().BeginSwitch([this] { OnSwitchReady(); }, controller.GetPrimaryState(), pair.Second, 1);
  return true;
}

void SwitchUseOperation::OnSwitchReady() { Agent().StartSwitchSequence(Agent().GetSwapPair(&Item()), 1, {}); }

}  // namespace kestrel::character
