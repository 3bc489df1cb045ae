#include "character/core/WeaponItem.h"

#include "battle/commands/CommandCenter.h"
#include "character/core/Character.h"
#include "character/core/CharacterValues.h"
#include "config/ConfigTables.h"
#include "config/tables/loadout_tables.gen.h"
#include "config/tables/weapon_part_tables.gen.h"
#include "config/tables/weapon_tables.gen.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "config/tables/battle_tables.gen.h"
#include "config/tables/WeaponPartRules.h"
#include "config/tables/presentation_tables.gen.h"
#include "config/tables/item_tables.gen.h"
#include "core/Log.h"
#include "settings/BattleSettings.h"
#include "settings/RowOverrideCache.h"

namespace kestrel::character {

WeaponItem::WeaponItem(int32_t itemConfigId, Character* owner) : AttachableItem(itemConfigId, owner) {
  FindWeaponRow(GetEquipmentId());
}

WeaponItem::WeaponItem(int32_t itemConfigId, Character* owner, int32_t weaponId)
    : AttachableItem(itemConfigId, owner) {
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

WeaponItem::~WeaponItem() { StopListening(); }

void WeaponItem::StopListening() {
  // A cache dropped at the battle's teardown took the subscription with it.
  if (overrideToken_ != 0 && settings::RowOverrideCache::HasInstance()) {
    settings::RowOverrideCache::GetInstance().RemoveOnOverridesChanged(overrideToken_);
  }
  overrideToken_ = 0;
}

void WeaponItem::StartAmmo(const config::WeaponRow& row) {
  const battle::BattleSession* session = battle::ActiveBattle::GetSession();
  const config::BattleModeRow* mode = session ? session->GetBattleModeRow() : nullptr;
  int32_t spare = counts::kUnlimited;
  if (mode && mode->GetColumn17() == 0) spare = std::max(0, row.GetTotalRounds() - row.GetColumn19());
  const int32_t loaded = row.GetColumn19();
  bool chambered = false;
  if (row.GetChamberRound() > 0) {
    spare = counts::Subtract(spare, 1);
    chambered = true;
  }
  Submit(loaded, spare, chambered);
}

void WeaponItem::SetWeaponRow(const config::WeaponRow* row) {
  if (!row) {
    Log::ErrorFormat("WeaponItem: no weapon row given to equipment {0}; its ammunition is unchanged", GetEquipmentId());
    return;
  }
  weaponRow_ = row;
  SetPartMask(row->GetModeFlags());
  StartAmmo(*row);
  // Subscribed exactly once, however often a row is taken; an override may change the part slots.
  StopListening();
  overrideToken_ = settings::RowOverrideCache::GetInstance().AddOnOverridesChanged([this] {
    if (weaponRow_) SetPartMask(weaponRow_->GetModeFlags());
  });
}

void WeaponItem::ResetAmmo() {
  if (weaponRow_) StartAmmo(*weaponRow_);
}

void WeaponItem::SetPartMask(int32_t mask) {
  partSlots_.clear();
  for (int32_t bit : {1, 2, 4, 8, 16}) {
    if (mask & bit) partSlots_.push_back(bit);
  }
  partCursor_ = 0;
}

void WeaponItem::ConsumeRound() {
  int32_t loaded = loaded_;
  bool chambered = ammoFlag_;
  if (HasColumn22()) {
    chambered = HasColumn23() && loaded != 0;
    if (chambered) loaded = counts::Subtract(loaded, 1);
  } else {
    loaded = counts::Subtract(loaded, 1);
  }
  Submit(loaded, spare_, chambered);
}

std::optional<int32_t> WeaponItem::GetTotalRounds() const {
  if (counts::IsUnlimited(loaded_)) return loaded_;
  return loaded_ + (HasColumn22() && ammoFlag_ ? 1 : 0);
}

float WeaponItem::GetShotInterval() const { return weaponRow_ ? weaponRow_->GetShotInterval() : 0.0f; }
std::string WeaponItem::GetColumn83() const { return weaponRow_ ? weaponRow_->GetColumn83() : std::string(); }
std::string WeaponItem::GetColumn84() const { return weaponRow_ ? weaponRow_->GetColumn84() : std::string(); }
std::string WeaponItem::GetColumn85() const { return weaponRow_ ? weaponRow_->GetColumn85() : std::string(); }
std::string WeaponItem::GetColumn86() const { return weaponRow_ ? weaponRow_->GetColumn86() : std::string(); }
bool WeaponItem::HasColumn22() const { return weaponRow_ && weaponRow_->GetChamberRound() > 0; }
bool WeaponItem::HasColumn23() const { return weaponRow_ && weaponRow_->GetAutoChamber() > 0; }
bool WeaponItem::IsColumn87Off() const { return weaponRow_ && weaponRow_->GetColumn87() <= 0; }

bool WeaponItem::HasNoActiveItem() const {
  Character* owner = GetOwner();
  return !owner || !owner->GetActiveEquipment();
}

AttachableItem::AttachableItem(int32_t itemConfigId, Character* owner) : Equipment(itemConfigId, owner) {
  auto rows = config::ConfigTables::GetConfigTable90();
  row90_ = rows ? rows->GetRow(GetEquipmentId()) : nullptr;
}

int32_t AttachableItem::GetConfigRow90Column3(const config::ConfigRow90& row) { return row.GetColumn3(); }

void AttachableItem::SetUpParts(const net::NetArray<net::BattleData22>& entries) {
  if (entries.GetCount() == 0) return;
  auto kinds = config::ConfigTables::GetConfigTable36();
  auto variants = config::ConfigTables::GetConfigTable35();
  std::vector<int32_t> ids;
  ids.reserve(entries.Items().size());
  for (const net::BattleData22& entry : entries.Items()) {
    const int32_t id = static_cast<int32_t>(entry.Field1.Value());
    const std::optional<int32_t> own =
        entry.Field2 ? std::optional<int32_t>(static_cast<int32_t>(entry.Field2->Value())) : std::nullopt;
    // An entry whose kind has no row keeps its own id, which the lookup below then reports.
    ids.push_back(config::EntryVariant(kinds.get(), id, own).value_or(id));
  }
  if (const config::ItemRow* item = GetItemRow()) ids = config::ApplyOwnVariants(*item, std::move(ids), variants.get());
  auto parts = std::make_unique<PartArray>();
  for (int32_t id : ids) {
    const config::ConfigRow35* partRow = variants ? variants->GetRow(id) : nullptr;
    if (!partRow) {
      Log::ErrorFormat("AttachableItem: item {0} has no part row (ConfigTable35) {1}; the part is skipped",
                       GetItemConfigId(), id);
      continue;
    }
    const config::ConfigRow36* kindRow = kinds ? kinds->GetRow(partRow->GetColumn2()) : nullptr;
    if (!kindRow) {
      Log::ErrorFormat("AttachableItem: item {0} has no part kind row (ConfigTable36) {1}; the part is skipped",
                       GetItemConfigId(), partRow->GetColumn2());
      continue;
    }
    const int32_t kind = kindRow->GetKind();
    if (kind < 1 || kind > WeaponPart::kSlots) {
      Log::ErrorFormat("AttachableItem: part kind {0} of part {1} is not 1 to 5; the part is skipped", kind, id);
      continue;
    }
    (*parts)[static_cast<size_t>(kind - 1)] = WeaponPart::Create(kind, this, partRow);
  }
  parts_ = std::move(parts);
}

float AttachableItem::PairedSecond(const Equipment* other) const {
  const config::EquipmentRow* own = GetConfig();
  const config::EquipmentRow* theirs = other ? other->GetConfig() : nullptr;
  if (row90_ && own && theirs && own->GetSwitchPairMark() == 1 && theirs->GetSwitchPairMark() == 1) {
    return row90_->GetPairedFactor();
  }
  return Equipment::GetSpreadPairA(other, 0).y;
}

engine::Vector2 AttachableItem::GetSpreadPairA(const Equipment* other, int32_t flags) const {
  return {Equipment::GetSpreadPairA(other, flags).x, PairedSecond(other)};
}

engine::Vector2 AttachableItem::GetSpreadPairB(const Equipment* other, int32_t flags) const {
  return {Equipment::GetSpreadPairB(other, flags).x, PairedSecond(other)};
}

std::pair<float, float> WeaponItem::AimedViews() const {
  const settings::BattleSettings& s = settings::BattleSettings::GetInstance();
  const ScopePart* scope = GetScopePart();
  const float weight = GetOwner() ? GetOwner()->GetWeight() : 0.0f;
  return config::AimedFieldOfView(s.DefaultFieldOfView, s.DefaultAimFieldOfView, scope ? scope->GetSightRow() : nullptr,
                                  weight);
}

float WeaponItem::GetFieldOfViewA() const { return AimedViews().first; }
float WeaponItem::GetFieldOfViewB() const { return AimedViews().second; }

engine::Vector2 WeaponItem::GetAimOffset() const {
  if (!GetScopePart()) return Equipment::GetAimOffset();
  if (!GetOwner()) throw std::logic_error("WeaponItem: the aim offset needs the item's owner");
  return {GetOwner()->GetWeight() - 1.0f, -1.0f};
}

engine::Vector2 WeaponItem::GetSpreadPairA(const Equipment* other, int32_t flags) const {
  const engine::Vector2 pair = AttachableItem::GetSpreadPairA(other, flags);
  const float weight = GetOwner() ? GetOwner()->GetWeight() : 0.0f;
  if (!(weight > 0.0f)) return pair;
  return {GetSecondSpreadFactor() * weight + pair.x * pair.y, 1.0f};
}

void WeaponItem::RefreshParts() {
  RefreshView();
  if (PartArray* parts = GetParts()) {
    for (auto& part : *parts) {
      if (part) part->Show();
    }
  }
}

void WeaponItem::HideParts() {
  if (PartArray* parts = GetParts()) {
    for (auto& part : *parts) {
      if (part) part->Hide();
    }
  }
}

}  // namespace kestrel::character
