#include "character/items/ToolItems.h"

#include <cmath>
#include <typeinfo>

#include "character/core/ItemClasses.h"
#include "character/core/ItemView.h"
#include "config/ConfigTables.h"
#include "config/tables/item_use_tables.gen.h"
#include "config/tables/setup_tables.gen.h"
#include "core/Log.h"
#include "platform/SoundIds.h"

namespace kestrel::character {
namespace {

template <class Table>
const auto* RowOf(const std::shared_ptr<Table>& table, int32_t equipmentId) {
  return table ? table->GetRow(equipmentId) : nullptr;
}

}  // namespace

Row84Item::Row84Item(int32_t itemConfigId, Character* owner)
    : Equipment(itemConfigId, owner), row84_(RowOf(config::ConfigTables::GetConfigTable84(), GetEquipmentId())) {}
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
    throw std::bad_cast();
  }
}

void ValueToolItem::SetValue(int32_t value) {
  value_ = value;
  ShowValue(*this, value, skipOtherViews_);
}

void FloatValueToolItem::SetValue(float value) {
  if (std::fabs(value_ - value) < kTolerance) return;
  value_ = value;
  if (auto* shows = GetLinkedAs<IFloatValueView>()) shows->SetValue(value);
}

void SwitchToolItem::ApplySwitch(int32_t type, ISwitchTarget* target) {
  if (!target) return;
  if (type == 1) target->SwitchA();
  if (type == 2 || type == 3) target->SwitchB();
}

uint32_t SoundToolItem::GetSoundId() const { return platform::SoundEventIds::Get(0); }

void RegisterPlainKind(const char* stem, ItemMaker make) {
  ItemClasses::RegisterPlain(stem);
  ItemClass c = *ItemClasses::Find(stem);
  c.MakeItem = make;
  ItemClasses::Register(std::move(c));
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
}

}  // namespace kestrel::character
