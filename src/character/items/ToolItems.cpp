/*
 * Implements the tool items and registers a maker for each under its stem. The row items look up
 * their config row once, at construction, by equipment id; the value items store a value and pass
 * it to the linked view; the carried item creates a world object and later places it in the
 * battle. RegisterToolItemKinds is what connects these classes to ItemClasses.
 */
#include "character/items/ToolItems.h"

#include <cmath>
#include <typeinfo>

#include "battle/BattleContext.h"
#include "battle/context/SceneObjectFactory.h"
#include "battle/session/ActiveBattle.h"
#include "character/core/Character.h"
#include "character/core/ItemClasses.h"
#include "character/core/ItemView.h"
#include "config/ConfigTables.h"
#include "config/tables/item_use_tables.gen.h"
#include "config/tables/loadout_tables.gen.h"
#include "config/tables/setup_tables.gen.h"
#include "core/Log.h"
#include "platform/SoundIds.h"

namespace kestrel::character {
namespace {

template <class Table>
const auto* RowOf(const std::shared_ptr<Table>& table, int32_t equipmentId) {
  // A missing table is treated like a missing row. The result is a plain pointer, so an item that
  // stores it relies on the table staying loaded.
  return table ? table->GetRow(equipmentId) : nullptr;
}

}  // namespace

// The Equipment base is built first, which is what lets GetEquipmentId supply the key for the row
// lookup.
Row84Item::Row84Item(int32_t itemConfigId, Character* owner)
    : Equipment(itemConfigId, owner), row84_(RowOf(config::ConfigTables::GetConfigTable84(), GetEquipmentId())) {}
// This and the two getters below give 0 when the item has no row.
float Row84Item::GetValue1() const { return row84_ ? row84_->GetFirstActionDuration() : 0.0f; }
float Row84Item::GetValue2() const { return row84_ ? row84_->GetFirstActionStepTime() : 0.0f; }
float Row84Item::GetValue3() const { return row84_ ? row84_->GetSecondActionDuration() : 0.0f; }

Row49Item::Row49Item(int32_t itemConfigId, Character* owner)
    : Equipment(itemConfigId, owner), row49_(RowOf(config::ConfigTables::GetConfigTable49(), GetEquipmentId())) {}

Row60Item::Row60Item(int32_t itemConfigId, Character* owner)
    : Equipment(itemConfigId, owner), row60_(RowOf(config::ConfigTables::GetConfigTable60(), GetEquipmentId())) {}

ValueToolItem::ValueToolItem(int32_t itemConfigId, Character* owner, bool skipOtherViews)
    : Row84Item(itemConfigId, owner), skipOtherViews_(skipOtherViews) {}

void ShowValue(const Equipment& item, int32_t value, bool skipOtherViews) {
  if (auto* shows = item.GetLinkedAs<IValueView>()) {
    shows->SetValue(value);
  } else if (item.GetLinkedAs<engine::Object>() && !skipOtherViews) {
    // A linked object that cannot show the value is an error unless skipOtherViews is set; with
    // nothing linked at all the value is passed over quietly.
    throw std::bad_cast();
  }
}

void ValueToolItem::SetValue(int32_t value) {
  // Stored before it is shown, so the new value remains even if ShowValue throws.
  value_ = value;
  ShowValue(*this, value, skipOtherViews_);
}

void FloatValueToolItem::SetValue(float value) {
  // Measured against the last accepted value, so small steps add up: with steps of 0.4 of the
  // tolerance, the first two are dropped and the third, 1.2 tolerances away, goes through.
  if (std::fabs(value_ - value) < kTolerance) return;
  value_ = value;
  if (auto* shows = GetLinkedAs<IFloatValueView>()) shows->SetValue(value);
}

void SwitchToolItem::ApplySwitch(int32_t type, ISwitchTarget* target) {
  if (!target) return;
  // Type 1 selects A, types 2 and 3 both select B, and any other type, such as 0, does nothing.
  if (type == 1) target->SwitchA();
  if (type == 2 || type == 3) target->SwitchB();
}

uint32_t SoundToolItem::GetSoundId() const { return platform::SoundEventIds::Get(0); }

void RegisterPlainKind(const char* stem, ItemMaker make) {
  ItemClasses::RegisterPlain(stem);
  // Find's result is dereferenced directly, which depends on RegisterPlain having entered the stem
  // just before. The entry is copied, given its maker and registered again.
  ItemClass c = *ItemClasses::Find(stem);
  c.MakeItem = make;
  ItemClasses::Register(std::move(c));
}

ISpawnedItemObject* CarriedToolItem::CreateObject() {
  constexpr int kCarriedKind = 16;
  const config::EquipmentRowB* row = GetConfigB();
  const Character* owner = GetOwner();
  // A missing config row gives physics object id 0, and a missing owner gives team 0.
  battle::IWorldObject* made = battle::SceneObjectFactory::CreateUnplaced(
      kCarriedKind, row ? row->GetPhysicsObjectId() : 0, owner ? owner->GetObjectTeam() : 0);
  auto* object = dynamic_cast<ISpawnedItemObject*>(made);
  // Only an object of the wrong type is logged; when nothing was made, null is returned without a
  // message.
  if (made && !object) Log::ErrorFormat("CarriedToolItem: item {0} made an object it cannot carry", GetEquipmentId());
  return object;
}

void CarriedToolItem::OnSpawned(ISpawnedItemObject* object, int32_t, const std::any&, const std::any&,
                                const engine::Vector3& position, const engine::Vector3& angles) {
  // The world objects own what the item made.
  auto* placed = dynamic_cast<battle::IWorldObject*>(object);
  if (!placed) return;
  // Position and rotation are set before the object joins the battle's world objects, so it is
  // already placed when it is added.
  placed->Init(position, engine::Quaternion::Euler(angles));
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) context->AddWorldObject(placed);
}

void CarriedToolItem::Release(battle::IItemObject* object, int32_t) {
  // Only detaches the object from its owner; it is not destroyed here.
  if (Character* owner = GetOwner()) owner->DetachCarried(object);
}

void RegisterToolItemKinds() {
  RegisterPlainKind("Row84", &MakeItemOfKind<Row84Item>);
  RegisterPlainKind("Row49", &MakeItemOfKind<Row49Item>);
  RegisterPlainKind("Row60", &MakeItemOfKind<Row60Item>);
  RegisterPlainKind("ValueTool", &MakeItemOfKind<ValueToolItem>);
  RegisterPlainKind("FloatValueTool", &MakeItemOfKind<FloatValueToolItem>);
  RegisterPlainKind("SwitchTool", &MakeItemOfKind<SwitchToolItem>);
  RegisterPlainKind("SoundTool", &MakeItemOfKind<SoundToolItem>);
  RegisterPlainKind("PlainValueTool", &MakeItemOfKind<PlainValueToolItem>);
  RegisterPlainKind("WeaponValueTool", &MakeItemOfKind<WeaponValueToolItem>);
  RegisterPlainKind("CarriedTool", &MakeItemOfKind<CarriedToolItem>);
}

}  // namespace kestrel::character
