#include "character/operations/AgentOperation.h"

#include "character/core/Character.h"
#include "character/core/CharacterValues.h"
#include "character/core/ConfirmedOnRelease.h"
#include "character/core/EquipmentController.h"
#include "character/core/ItemClasses.h"
#include "character/core/UseBindings.h"
#include "character/items/QuickUseItemController.h"
#include "character/local_agent/AgentListeners.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "core/Log.h"

namespace kestrel::character {

namespace {
constexpr int32_t kDefaultBindingType = 0, kTimedBindingType = 1, kDirectBindingType = 2;

// A controller that says its use is confirmed by the release takes the timed binding; every other the default.
bool ConfirmsOnRelease(const EquipmentController& controller) {
  return dynamic_cast<const IConfirmedOnRelease*>(&controller) != nullptr;
}
// A quick-use item's press is its quick use (input 12 while it stays stowed): the direct binding hands it over.
bool IsQuickUse(const EquipmentController& controller) {
  return dynamic_cast<const QuickUseItemController*>(&controller) != nullptr;
}
int32_t PanelBindingTypeOf(const EquipmentController& controller) {
  if (IsQuickUse(controller)) return kDirectBindingType;
  return ConfirmsOnRelease(controller) ? kTimedBindingType : kDefaultBindingType;
}
}  // namespace

TimeWindow AgentOperation::GetShownEffectWindow() const { return {}; }
TimeWindow AgentOperation::GetShownCooldownWindow() const { return {}; }

ItemSlotOperation::ItemSlotOperation(LocalCharacterAgent& agent, const OperationSlotDescription& description,
                                     bool loadoutButton)
    : AgentOperation(agent) {
  Equipment* item = description.item;
  if (!item) {
    Log::ErrorFormat("ItemSlotOperation: the description of slot {0} has no item", description.slot);
    return;
  }
  loadoutButton_ = loadoutButton;
  operationNumber_ = description.operationNumber;
  operationValue_ = description.operationValue;
  slot_ = description.slot;
  const Character* c = agent.GetCharacterRef();
  if (c && item == c->GetLoadoutEquipment1()) {
    loadoutSlot_ = 1;
  } else if (c && item == c->GetLoadoutEquipment2()) {
    loadoutSlot_ = 2;
  } else {
    controller_ = agent.CreateController(*item);
    Bind();
    return;
  }
  GetController();
}

EquipmentController* ItemSlotOperation::GetController() const {
  if (controller_ || loadoutSlot_ == 0) return controller_;
  // The agent makes its slot controllers at its first frame in the started battle, which may come after
  // the panel's buttons.
  controller_ = loadoutSlot_ == 1 ? agent_.GetPrimarySlotController() : agent_.GetAlternateSlotController();
  Bind();
  return controller_;
}

void ItemSlotOperation::Bind() const {
  if (!controller_) return;
  // A loadout item's press reaches the item only through the controller's use binding: a panel slot gets the
  // binding of the controller's kind (a press switches to the item and starts its use; one confirmed on the
  // release takes the timed one), a slot past the panel the switch-use one. A binding the controller already has
  // is kept; any other button gives one to a controller confirmed on the release (without it the button could
  // never finish the use); the other item buttons spend a use without one. The kind comes from the constructor:
  // a dynamic cast there would still see the base class.
  // A quick-use item's button gives it the direct binding: the press is its quick use.
  if (!controller_->GetStateSlotB() &&
      (loadoutButton_ || ConfirmsOnRelease(*controller_) || IsQuickUse(*controller_)))
    controller_->InitBinding(slot_, PanelBindingTypeOf(*controller_));
  controller_->BindOperation(operationNumber_, operationValue_);
  // A controller that shows its own buttons in its panel slot (the thrown charge's trigger) shows them in this
  // button's: its entry's index counts the character's other entries too.
  if (auto* indexed = dynamic_cast<IChannelIndexed*>(controller_); indexed && slot_ >= 0 &&
      slot_ <= LocalCharacterAgent::kLastPanelSlot)
    indexed->SetChannelIndex(slot_);
}

int32_t ItemSlotOperation::GetOperationId() const {
  EquipmentController* controller = GetController();
  const ItemUseBinding* binding = controller ? controller->GetStateSlotB() : nullptr;
  return binding ? binding->GetOperationId() : AgentOperation::GetOperationId();
}

int32_t ItemSlotOperation::GetShownCount() const {
  EquipmentController* controller = GetController();
  return controller ? controller->GetItem().GetUseCount() : 0;
}

void ItemSlotOperation::Press() {
  EquipmentController* controller = GetController();
  if (ItemUseBinding* binding = controller ? controller->GetStateSlotB() : nullptr) binding->Trigger();
}

bool ItemSlotOperation::TakesHold() const {
  EquipmentController* controller = GetController();
  const ItemUseBinding* binding = controller ? controller->GetStateSlotB() : nullptr;
  return dynamic_cast<const TimedUseBinding*>(binding) != nullptr;
}

void ItemSlotOperation::LetGo() {
  EquipmentController* controller = GetController();
  if (ItemUseBinding* binding = controller ? controller->GetStateSlotB() : nullptr) binding->Confirm();
}

void ItemSlotOperation::OnTriggerEnter(const std::any& collider) {
  if (EquipmentController* controller = GetController()) controller->OnTriggerEnter(collider);
}

void ItemSlotOperation::OnTriggerExit(const std::any& collider) {
  if (EquipmentController* controller = GetController()) controller->OnTriggerExit(collider);
}

namespace {
ItemSlotOperation::ContactTally contactTally;
}  // namespace

const ItemSlotOperation::ContactTally& ItemSlotOperation::GetContactTally() { return contactTally; }

void ItemSlotOperation::OnContactEnter(const std::any& collider) {
  EquipmentController* controller = GetController();
  if (!controller) return;
  ++contactTally.entered;
  controller->OnContactEnter(collider);
}

void ItemSlotOperation::OnContactExit(const std::any& collider) {
  EquipmentController* controller = GetController();
  if (!controller) return;
  ++contactTally.left;
  controller->OnContactExit(collider);
}

void ItemSlotOperation::SendUse(int32_t value) {
  if (EquipmentController* controller = GetController()) ToolController(agent_, controller->GetItem()).SendUse(value);
}

void ItemContactSlotOperation::Press() {
  if (!GetController()) return;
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

bool ItemWindowSlotOperation::IsShownUsable() const {
  EquipmentController* controller = GetController();
  return controller && controller->CheckMotionStateAllowed();
}
engine::Vector2* ItemWindowSlotOperation::GetEffectWindowRef() const {
  EquipmentController* controller = GetController();
  return controller ? &controller->GetWindowARef() : nullptr;
}
engine::Vector2* ItemWindowSlotOperation::GetCooldownWindowRef() const {
  EquipmentController* controller = GetController();
  return controller ? &controller->GetWindowBRef() : nullptr;
}
TimeWindow ItemWindowSlotOperation::GetShownEffectWindow() const { return WindowOf(GetEffectWindowRef()); }
TimeWindow ItemWindowSlotOperation::GetShownCooldownWindow() const { return WindowOf(GetCooldownWindowRef()); }

}  // namespace kestrel::character
