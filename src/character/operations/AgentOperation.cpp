#include "character/operations/AgentOperation.h"

#include "character/core/Character.h"
#include "character/core/EquipmentController.h"
#include "character/core/ItemClasses.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "core/Log.h"

namespace kestrel::character {

ItemSlotOperation::ItemSlotOperation(LocalCharacterAgent& agent, const OperationSlotDescription& description)
    : AgentOperation(agent) {
  Equipment* item = description.item;
  if (!item) {
    Log::ErrorFormat("ItemSlotOperation: the description of slot {0} has no item", description.slot);
    return;
  }
  const Character* c = agent.GetCharacterRef();
  if (c && item == c->GetLoadoutEquipment1()) {
    controller_ = agent.GetPrimarySlotController();
  } else if (c && item == c->GetLoadoutEquipment2()) {
    controller_ = agent.GetAlternateSlotController();
  } else {
    controller_ = agent.CreateController(*item);
  }
  if (controller_) controller_->BindOperation(description.operationNumber, description.operationValue);
}

}  // namespace kestrel::character
