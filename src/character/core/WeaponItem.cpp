#include "character/core/WeaponItem.h"

#include "battle/commands/CommandCenter.h"
#include "character/core/Character.h"
#include "character/core/CharacterValues.h"
#include "config/ConfigTables.h"
#include "config/tables/loadout_tables.gen.h"
#include "config/tables/weapon_part_tables.gen.h"
#include "config/tables/weapon_tables.gen.h"
#include "core/Log.h"

namespace kestrel::character {

WeaponItem::WeaponItem(int32_t itemConfigId, Character* owner) : Equipment(itemConfigId, owner) {
  FindWeaponRow(GetEquipmentId());
}

WeaponItem::WeaponItem(int32_t itemConfigId, Character* owner, int32_t weaponId) : Equipment(itemConfigId, owner) {
  FindWeaponRow(weaponId);
}

void WeaponItem::FindWeaponRow(int32_t weaponId) {
  auto weapons = config::ConfigTables::GetWeaponTable();
  weaponRow_ = weapons ? weapons->GetRow(weaponId) : nullptr;
  if (!weaponRow_) {
    Log::ErrorFormat("WeaponItem: no WeaponTable row {0} for equipment {1}", weaponId, GetEquipmentId());
  }
}

namespace {
const config::ConfigRow95* LinkedRowOf(int32_t itemConfigId) {
  auto links = config::ConfigTables::GetConfigTable95();
  const auto equipment = config::EquipmentIdOf(itemConfigId);
  return links && equipment ? links->GetRow(*equipment) : nullptr;
}
}  // namespace

LinkedWeaponItem::LinkedWeaponItem(int32_t itemConfigId, Character* owner)
    : WeaponItem(itemConfigId, owner, LinkedRowOf(itemConfigId) ? LinkedRowOf(itemConfigId)->GetWeaponId() : 0),
      linkedRow_(LinkedRowOf(itemConfigId)) {
  if (!linkedRow_) Log::ErrorFormat("LinkedWeaponItem: no ConfigTable95 row for equipment {0}", GetEquipmentId());
}

float LinkedWeaponItem::GetLinkedRowColumn6() const { return linkedRow_ ? linkedRow_->GetEnterDuration() : 0.0f; }
float LinkedWeaponItem::GetLinkedRowColumn7() const { return linkedRow_ ? linkedRow_->GetExitDuration() : 0.0f; }

float WeaponItem::GetBaseAimInDuration() const { return GetConfig() ? GetConfig()->GetColumn19() : 0.0f; }
float WeaponItem::GetBaseAimOutDuration() const { return GetConfig() ? GetConfig()->GetColumn20() : 0.0f; }

namespace {
const config::EquipmentRow* InUseRow(const Equipment& item) {
  Character* owner = item.GetOwner();
  Equipment* inUse = owner ? owner->GetActiveEquipment() : nullptr;
  return inUse ? inUse->GetConfig() : nullptr;
}
}  // namespace

float WeaponItem::GetAimInDuration() const {
  const config::EquipmentRow* row = InUseRow(*this);
  return GetBaseAimInDuration() * (row ? row->GetAimInFactor() : 1.0f);
}

float WeaponItem::GetAimOutDuration() const {
  const config::EquipmentRow* row = InUseRow(*this);
  return GetBaseAimOutDuration() * (row ? row->GetAimOutFactor() : 1.0f);
}

void WeaponItem::Submit(int32_t loaded, int32_t spare, bool flag) {
  battle::CommandCenter::SetAmmoCounts(this, battle::AmmoRecord{loaded, spare, flag});
}

void WeaponItem::ReloadFull() {
  const int32_t capacity = weaponRow_ ? weaponRow_->GetColumn19() : 0;
  int32_t need = counts::IntMinusCount(capacity, loaded_);
  if (counts::Greater(need, spare_)) need = spare_;
  Submit(counts::AddCounts(loaded_, need), counts::SubtractCounts(spare_, need), ammoFlag_);
}

void WeaponItem::LoadOneRound() { Submit(counts::Add(loaded_, 1), counts::Subtract(spare_, 1), ammoFlag_); }
void WeaponItem::UseSpareRound() { Submit(loaded_, counts::Subtract(spare_, 1), true); }
void WeaponItem::UseLoadedRound() { Submit(counts::Subtract(loaded_, 1), spare_, true); }

}  // namespace kestrel::character
