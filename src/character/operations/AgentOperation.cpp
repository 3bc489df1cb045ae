#include "character/operations/AgentOperation.h"

#include "character/core/Character.h"
#include "character/core/CharacterValues.h"
#include "character/core/EquipmentController.h"
#include "character/core/ItemClasses.h"
#include "character/core/UseBindings.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "core/Log.h"

namespace kestrel::character {

TimeWindow AgentOperation::GetShownEffectWindow() const { return {}; }
TimeWindow AgentOperation::GetShownCooldownWindow() const { return {}; }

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

int32_t ItemSlotOperation::GetOperationId() const {
  const ItemUseBinding* binding = controller_ ? controller_->GetStateSlotB() : nullptr;
  return binding ? binding->GetOperationId() : AgentOperation::GetOperationId();
}

int32_t ItemSlotOperation::GetShownCount() const { return controller_ ? controller_->GetItem().GetUseCount() : 0; }

void ItemSlotOperation::Press() {
  if (ItemUseBinding* binding = controller_ ? controller_->GetStateSlotB() : nullptr) binding->Trigger();
}

void ItemSlotOperation::OnTriggerEnter(const std::any& collider) {
  if (controller_) controller_->OnTriggerEnter(collider);
}

void ItemSlotOperation::OnTriggerExit(const std::any& collider) {
  if (controller_) controller_->OnTriggerExit(collider);
}

void ItemSlotOperation::OnContactEnter(const std::any& collider) {
  if (controller_) controller_->OnContactEnter(collider);
}

void ItemSlotOperation::OnContactExit(const std::any& collider) {
  if (controller_) controller_->OnContactExit(collider);
}

void ItemSlotOperation::SendUse(int32_t value) {
  if (controller_) ToolController(agent_, controller_->GetItem()).SendUse(value);
}

void ItemContactSlotOperation::Press() {
  if (!controller_) return;
  if (controller_->GetStateSlotB()) {
    ItemSlotOperation::Press();
    return;
  }
  const int32_t count = controller_->GetItemCount();
  if (count == 0 || counts::IsUnlimited(count)) return;
  SendUse(counts::Subtract(count, 1));
}

namespace {
TimeWindow WindowOf(const engine::Vector2* v) { return v ? TimeWindow{v->x, v->y} : TimeWindow{}; }
}  // namespace

bool ItemWindowSlotOperation::IsShownUsable() const { return controller_ && controller_->CheckMotionStateAllowed(); }
engine::Vector2* ItemWindowSlotOperation::GetEffectWindowRef() const {
  return controller_ ? &controller_->GetWindowARef() : nullptr;
}
engine::Vector2* ItemWindowSlotOperation::GetCooldownWindowRef() const {
  return controller_ ? &controller_->GetWindowBRef() : nullptr;
}
TimeWindow ItemWindowSlotOperation::GetShownEffectWindow() const { return WindowOf(GetEffectWindowRef()); }
TimeWindow ItemWindowSlotOperation::GetShownCooldownWindow() const { return WindowOf(GetCooldownWindowRef()); }

}  // namespace kestrel::character
