/*
 * Builds weapon items from config rows and keeps their ammunition, attached parts, aim values and
 * view in step. The constructors look rows up and log a missing weapon row without failing, so the
 * plain getters fall back to 0, empty or false. Changes to the ammunition are worked out on copies
 * and handed to CommandCenter through Submit; the stored counts and flag are written in
 * SetAmmoState, which also tells the view when the flag flips. Several kinds find their weapon row
 * through a table of their own, and the linked kind answers from one of two sets of values
 * according to its mode.
 */
#include "character/core/WeaponItem.h"

#include "battle/commands/CommandCenter.h"
#include "character/core/Character.h"
#include "character/core/CharacterValues.h"
#include "character/core/ICharacterView.h"
#include "character/core/WeaponView.h"
#include "battle/BattleContext.h"
#include "battle/context/BattleObjects.h"
#include "battle/context/PackedIdRegistry.h"
#include "battle/context/SceneObjectFactory.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "config/ConfigTables.h"
#include "config/tables/DisplayRules.h"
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
  // Finds the row and no more; part slots, starting ammunition and the override subscription come
  // with SetWeaponRow.
  FindWeaponRow(GetEquipmentId());
}

WeaponItem::WeaponItem(int32_t itemConfigId, Character* owner, int32_t weaponId)
    : AttachableItem(itemConfigId, owner) {
  // For kinds whose own table names the weapon row, so this id may differ from the equipment id.
  FindWeaponRow(weaponId);
}

void WeaponItem::FindWeaponRow(int32_t weaponId) {
  auto weapons = config::ConfigTables::GetWeaponTable();
  weaponRow_ = weapons ? weapons->GetRow(weaponId) : nullptr;
  if (!weaponRow_) {
    Log::ErrorFormat("WeaponItem: no WeaponTable row {0} for equipment {1}", weaponId, GetEquipmentId());
  }
}


float WeaponItem::GetBaseAimInDuration() const { return GetConfig() ? GetConfig()->GetColumn19() : 0.0f; }
float WeaponItem::GetBaseAimOutDuration() const { return GetConfig() ? GetConfig()->GetColumn20() : 0.0f; }

namespace {
const config::EquipmentRow* InUseRow(const Equipment& item) {
  Character* owner = item.GetOwner();
  // The item in use can be another one than the item asked, so its row scales the aim times of a
  // weapon that is not yet, or no longer, in use.
  Equipment* inUse = owner ? owner->GetActiveEquipment() : nullptr;
  return inUse ? inUse->GetConfig() : nullptr;
}
}  // namespace

float WeaponItem::GetAimInDuration() const {
  const config::EquipmentRow* row = InUseRow(*this);
  // A base of 0.25 with a factor of 2 gives 0.5. Without an owner, an item in use or its row, the
  // base stands unscaled.
  return GetBaseAimInDuration() * (row ? row->GetAimInFactor() : 1.0f);
}

float WeaponItem::GetAimOutDuration() const {
  const config::EquipmentRow* row = InUseRow(*this);
  return GetBaseAimOutDuration() * (row ? row->GetAimOutFactor() : 1.0f);
}

void WeaponItem::Submit(int32_t loaded, int32_t spare, bool flag) {
  // Nothing is stored here. The fields change in SetAmmoState, so code that follows a Submit
  // should work from its own values and not expect the new ones in loaded_ and spare_.
  battle::CommandCenter::SetAmmoCounts(this, battle::AmmoRecord{loaded, spare, flag});
}

void WeaponItem::ReloadFull() {
  if (!weaponRow_) return;
  config::Ammunition ammo = CurrentAmmunition();
  config::Refill(*weaponRow_, ammo);
  // The current flag is passed on, not the copy's, so a refill changes the two counts and leaves
  // the flag alone. LoadOneRound does the same.
  Submit(ammo.Magazine, ammo.Reserve, ammoFlag_);
}

config::Ammunition WeaponItem::CurrentAmmunition() const {
  return config::Ammunition{loaded_, spare_, ammoFlag_};
}

int32_t WeaponItem::GetFireMode() const {
  const size_t i = static_cast<size_t>(partCursor_);
  // The sign is tested first because a negative cursor becomes a huge index after the cast. An
  // empty list or a cursor past its end gives 0.
  return partCursor_ >= 0 && i < partSlots_.size() ? partSlots_[i] : 0;
}

void WeaponItem::LoadOneRound() {
  config::Ammunition ammo = CurrentAmmunition();
  config::InsertRound(ammo);
  Submit(ammo.Magazine, ammo.Reserve, ammoFlag_);
}
// Takes from the spare count and raises the flag without touching the loaded count; UseLoadedRound
// is its mirror. With 7 loaded and 20 spare, this submits 7 and 19, the other 6 and 20.
void WeaponItem::UseSpareRound() { Submit(loaded_, counts::Subtract(spare_, 1), true); }
void WeaponItem::UseLoadedRound() { Submit(counts::Subtract(loaded_, 1), spare_, true); }

// The subscribed callback captures this item, so it must be removed before the item is gone.
WeaponItem::~WeaponItem() { StopListening(); }

void WeaponItem::StopListening() {
  // A cache dropped at the battle's teardown took the subscription with it.
  if (overrideToken_ != 0 && settings::RowOverrideCache::HasInstance()) {
    settings::RowOverrideCache::GetInstance().RemoveOnOverridesChanged(overrideToken_);
  }
  // Zero stands for "not subscribed", which lets StopListening be called repeatedly without
  // removing anything twice.
  overrideToken_ = 0;
}

void WeaponItem::StartAmmo(const config::WeaponRow& row) {
  const battle::BattleSession* session = battle::ActiveBattle::GetSession();
  const config::BattleModeRow* mode = session ? session->GetBattleModeRow() : nullptr;
  // Limited needs a mode row whose column 17 is 0; without a session or a mode row the item starts
  // unlimited.
  const config::Ammunition ammo = StartingRounds(row, mode && mode->GetColumn17() == 0);
  // Here the flag comes from the computed starting rounds, unlike a refill, which keeps the
  // present one.
  Submit(ammo.Magazine, ammo.Reserve, ammo.ChamberLoaded);
}

config::Ammunition WeaponItem::StartingRounds(const config::WeaponRow& row, bool limited) const {
  return config::InitialAmmunition(row, false, !limited);
}

void WeaponItem::SetWeaponRow(const config::WeaponRow* row) {
  // A null row changes nothing: the old row, part slots, counts and subscription all stay.
  if (!row) {
    Log::ErrorFormat("WeaponItem: no weapon row given to equipment {0}; its ammunition is unchanged", GetEquipmentId());
    return;
  }
  weaponRow_ = row;
  SetPartSlots(*row);
  StartAmmo(*row);
  // Subscribed exactly once, however often a row is taken; an override may change the part slots.
  StopListening();
  // The callback reads weaponRow_ when the overrides change, not when it was subscribed, so it
  // rebuilds the slots from whichever row is then current.
  overrideToken_ = settings::RowOverrideCache::GetInstance().AddOnOverridesChanged([this] {
    if (weaponRow_) SetPartSlots(*weaponRow_);
  });
}

void WeaponItem::ResetAmmo() {
  if (weaponRow_) StartAmmo(*weaponRow_);
}

void WeaponItem::SetPartSlots(const config::WeaponRow& row) {
  partSlots_ = config::ModeList(row);
  // The old position may lie outside the new list, so the cursor returns to the first entry; an
  // override change therefore also resets the fire mode.
  partCursor_ = 0;
}

void WeaponItem::ConsumeRound() {
  int32_t loaded = loaded_;
  bool chambered = ammoFlag_;
  // With column 22 on, the flagged round is the one spent, and a loaded round takes its place only
  // if column 23 is on and one is left: 5 loaded becomes 4 with the flag set, 0 stays 0 with the
  // flag cleared. With column 23 off, 5 stays 5 and the flag is cleared. Without column 22, the
  // loaded count drops by one and the flag passes through.
  if (HasColumn22()) {
    chambered = HasColumn23() && loaded != 0;
    if (chambered) loaded = counts::Subtract(loaded, 1);
  } else {
    loaded = counts::Subtract(loaded, 1);
  }
  Submit(loaded, spare_, chambered);
}

std::optional<int32_t> WeaponItem::GetTotalRounds() const {
  // Only a weapon that keeps a round chambered counts its chambered flag.
  config::Ammunition ammo = CurrentAmmunition();
  // Masked on the copy alone; the stored flag keeps its value.
  ammo.ChamberLoaded = ammo.ChamberLoaded && HasColumn22();
  return ammo.LoadedRounds();
}

float WeaponItem::GetShotInterval() const { return weaponRow_ ? weaponRow_->GetShotInterval() : 0.0f; }
std::string WeaponItem::GetColumn83() const { return weaponRow_ ? weaponRow_->GetColumn83() : std::string(); }
std::string WeaponItem::GetColumn84() const { return weaponRow_ ? weaponRow_->GetColumn84() : std::string(); }
std::string WeaponItem::GetColumn85() const { return weaponRow_ ? weaponRow_->GetColumn85() : std::string(); }
std::string WeaponItem::GetColumn86() const { return weaponRow_ ? weaponRow_->GetColumn86() : std::string(); }
bool WeaponItem::HasColumn22() const { return weaponRow_ && weaponRow_->GetChamberRound() > 0; }
bool WeaponItem::HasColumn23() const { return weaponRow_ && weaponRow_->GetAutoChamber() > 0; }
// A missing row also gives false, so false does not prove that the column is above 0.
bool WeaponItem::IsColumn87Off() const { return weaponRow_ && weaponRow_->GetColumn87() <= 0; }


AttachableItem::AttachableItem(int32_t itemConfigId, Character* owner) : Equipment(itemConfigId, owner) {
  auto rows = config::ConfigTables::GetConfigTable90();
  // This row may be null without any message, so code that reads it has to test it.
  row90_ = rows ? rows->GetRow(GetEquipmentId()) : nullptr;
}


void AttachableItem::SetUpParts(const net::NetArray<net::BattleData22>& entries) {
  // An empty list keeps the parts of an earlier call; it does not remove them.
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
  // Runs on ids that are already resolved from kinds to variants, since it replaces whole entries
  // of that list. Without an item row the list is used as it stands.
  if (const config::ItemRow* item = GetItemRow()) ids = config::ApplyOwnVariants(*item, std::move(ids), variants.get());
  // Filled aside and moved into parts_ at the end, so the previous parts stay in place until the
  // new array is complete. Slots whose entries were skipped stay null.
  auto parts = std::make_unique<PartArray>();
  for (int32_t id : ids) {
    const config::ConfigRow35* partRow = variants ? variants->GetRow(id) : nullptr;
    if (!partRow) {
      Log::ErrorFormat("AttachableItem: item {0} has no part row (ConfigTable35) {1}; the part is skipped",
                       GetItemConfigId(), id);
      continue;
    }
    // The kind takes two lookups: the part row's column 2 names a kind row, and that row holds the
    // slot number.
    const config::ConfigRow36* kindRow = kinds ? kinds->GetRow(partRow->GetColumn2()) : nullptr;
    if (!kindRow) {
      Log::ErrorFormat("AttachableItem: item {0} has no part kind row (ConfigTable36) {1}; the part is skipped",
                       GetItemConfigId(), partRow->GetColumn2());
      continue;
    }
    // Kinds count from 1 and the array from 0, so kind 3 fills index 2. Two entries of one kind
    // share a slot, and the later one replaces the earlier.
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
  // The time scale needs this item's own row; without it the second value is the base's, asked for
  // with flags 0.
  if (!own) return Equipment::GetSpreadPairA(other, 0).y;
  return config::SwitchTimeScale(*own, other ? other->GetConfig() : nullptr,
                                 config::ConfigTables::GetConfigTable90().get());
}

engine::Vector2 AttachableItem::GetSpreadPairA(const Equipment* other, int32_t flags) const {
  // Keeps the base's first value and replaces just the second; pair B is built the same way and
  // shares that second value.
  return {Equipment::GetSpreadPairA(other, flags).x, PairedSecond(other)};
}

engine::Vector2 AttachableItem::GetSpreadPairB(const Equipment* other, int32_t flags) const {
  return {Equipment::GetSpreadPairB(other, flags).x, PairedSecond(other)};
}

std::pair<float, float> WeaponItem::AimedViews() const {
  const settings::BattleSettings& s = settings::BattleSettings::GetInstance();
  const ScopePart* scope = GetScopePart();
  // An item without an owner is treated as weight 0, here and in the spread and linked view
  // calculations.
  const float weight = GetOwner() ? GetOwner()->GetWeight() : 0.0f;
  return config::AimedFieldOfView(s.DefaultFieldOfView, s.DefaultAimFieldOfView, scope ? scope->GetSightRow() : nullptr,
                                  weight);
}

// Each getter works out the whole pair and returns its half, so both follow the scope and weight
// of the moment.
float WeaponItem::GetFieldOfViewA() const { return AimedViews().first; }
float WeaponItem::GetFieldOfViewB() const { return AimedViews().second; }

engine::Vector2 WeaponItem::GetAimOffset() const {
  if (!GetScopePart()) return Equipment::GetAimOffset();
  if (!GetOwner()) throw std::logic_error("WeaponItem: the aim offset needs the item's owner");
  // Only the first value moves with the weight: weight 0 gives (-1, -1), weight 1 gives (0, -1).
  // Without a scope part the base decides, and no owner is needed.
  return {GetOwner()->GetWeight() - 1.0f, -1.0f};
}

engine::Vector2 WeaponItem::GetSpreadPairA(const Equipment* other, int32_t flags) const {
  const engine::Vector2 pair = AttachableItem::GetSpreadPairA(other, flags);
  const float weight = GetOwner() ? GetOwner()->GetWeight() : 0.0f;
  // Written as a negation so that a NaN weight also takes the plain pair.
  if (!(weight > 0.0f)) return pair;
  // The pair's product is folded into the first value and the second becomes 1, so multiplying the
  // two still gives the full result. With a factor of 4, weight 0.5 and a pair of (2, 0.5), it is
  // 4 * 0.5 + 2 * 0.5 = 3, returned as (3, 1).
  return {GetSecondSpreadFactor() * weight + pair.x * pair.y, 1.0f};
}

void WeaponItem::RefreshParts() {
  RefreshView();
  if (PartArray* parts = GetParts()) {
    for (auto& part : *parts) {
      // Slots without a part are null, and an item that was never given parts has no array at all.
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

engine::Matrix4x4 AttachableItem::GetScopeAlignment() const {
  const ScopePart* scope = GetScopePart();
  return scope ? scope->GetAlignment() : engine::Matrix4x4::identity();
}

// ---- the weapon view and the ammunition state ----

IWeaponView* WeaponItem::GetWeaponView() const {
  IItemView* view = GetView();
  if (!view) return nullptr;
  // A reference cast: a view of another kind throws std::bad_cast, while a missing view gives
  // null. FindWeaponView answers null in both cases and suits callers that can do without a weapon
  // view.
  return &dynamic_cast<IWeaponView&>(*view);
}

IWeaponView* WeaponItem::FindWeaponView() const { return dynamic_cast<IWeaponView*>(GetView()); }

engine::Vector3 WeaponItem::GetAnchorPosition() const {
  const IWeaponView* view = FindWeaponView();
  const engine::Ref<engine::Object> anchor = view ? view->GetSecondaryObject() : engine::Ref<engine::Object>();
  // The anchor may be a game object or a bare transform, so both are tried. A missing view, a null
  // anchor or another type ends in the default vector.
  if (auto* object = dynamic_cast<engine::GameObject*>(anchor.get())) return object->transform()->position();
  if (auto* transform = dynamic_cast<engine::Transform*>(anchor.get())) return transform->position();
  return {};
}

void WeaponItem::NotifyView() {
  if (IWeaponView* view = FindWeaponView()) view->ResetView();
}

void WeaponItem::Prepare() {
  Equipment::Prepare();
  // Follows the base step so that it acts on the view the item has once that step is done.
  if (IWeaponView* view = FindWeaponView()) view->InitialiseView();
}

engine::Vector2 WeaponItem::GetPlanarInput() const {
  return GetOwner() ? GetOwner()->GetPlanarVectorRef() : engine::Vector2();
}

void WeaponItem::SetAmmoState(const battle::AmmoRecord& state) {
  // Saved before the overwrite, because the view is told both the old and the new flag. A change
  // in the counts alone does not reach it from here.
  const bool previous = ammoFlag_;
  loaded_ = state.First;
  spare_ = state.Second;
  ammoFlag_ = state.Flag;
  if (previous != ammoFlag_) {
    if (IWeaponView* view = FindWeaponView()) view->OnChamberChanged(previous, ammoFlag_);
  }
}

void WeaponItem::ApplyAmmoMessage(WeaponItem& item, const AmmoMessage& message) {
  // Only the value 1 means a set flag. The message takes the same path through Submit as a local
  // change.
  item.Submit(static_cast<int32_t>(message.loaded), static_cast<int32_t>(message.spare), message.chambered == 1);
}

// ---- the firearm kinds ----

namespace {
template <class Table>
const auto* RowByEquipment(const std::shared_ptr<Table>& table, int32_t itemConfigId) {
  // The tables are keyed by equipment id, so the item id is translated first; an item without an
  // equipment id gives null, just as a missing table does.
  const auto equipment = config::EquipmentIdOf(itemConfigId);
  return table && equipment ? table->GetRow(*equipment) : nullptr;
}
/// The weapon row id a kind's own row names; 0 (no such weapon row) without the row.
template <class Table>
int32_t WeaponIdOf(const std::shared_ptr<Table>& table, int32_t itemConfigId) {
  const auto* row = RowByEquipment(table, itemConfigId);
  return row ? row->GetWeaponId() : 0;
}
}  // namespace

LauncherItem::LauncherItem(int32_t itemConfigId, Character* owner)
    : WeaponItem(itemConfigId, owner, WeaponIdOf(config::ConfigTables::GetConfigTable93(), itemConfigId)) {
  // The base constructor needed the weapon id before members could be set, so the same row is
  // looked up a second time to be kept.
  row93_ = RowByEquipment(config::ConfigTables::GetConfigTable93(), itemConfigId);
  if (!row93_) Log::ErrorFormat("LauncherItem: no ConfigTable93 row for equipment {0}", GetEquipmentId());
}

config::Ammunition LauncherItem::StartingRounds(const config::WeaponRow& row, bool limited) const {
  // The launcher passes its condition as the second argument and fixes the third, where WeaponItem
  // fixes the second and passes the third.
  return config::InitialAmmunition(row, !limited, false);
}

std::optional<int32_t> LauncherItem::GetTotalRounds() const {
  // The flag counts here whatever column 22 says, unlike in WeaponItem, and the reserve is given
  // as 0.
  return config::Ammunition{GetLoaded(), 0, GetAmmoFlag()}.LoadedRounds();
}

void LauncherItem::SetLoadedCount(int32_t count) {
  if (HasColumn22()) {
    // One round of the count is carried by the flag: a count of 4 is submitted as 3 loaded with
    // the flag set. Without column 22, all 4 go into the loaded count.
    Submit(counts::Subtract(count, 1), GetSpare(), true);
  } else {
    Submit(count, GetSpare(), GetAmmoFlag());
  }
}

battle::IWorldObject* LauncherItem::Launch(ecs::PackedId id, engine::Vector3 position, engine::Vector3 direction) {
  Character* owner = GetOwner();
  // Checked before the factory is called, so no object is created without a type to make or an
  // owner to give the aim and team.
  if (!row93_ || !owner) {
    Log::ErrorFormat("LauncherItem: equipment {0} launches nothing without {1}", GetEquipmentId(),
                     !row93_ ? "its ConfigTable93 row" : "an owner");
    return nullptr;
  }
  const engine::Quaternion aim = owner->GetAimRotationValue();
  // The spawn info's team takes precedence; the character's own is used when there is no spawn
  // info.
  const int32_t team = owner->GetSpawnInfo() ? owner->GetSpawnInfo()->GetTeamId() : owner->GetTeamId();
  battle::IWorldObject* object = battle::SceneObjectFactory::Create(id, position, aim, row93_->GetColumn3(), team);
  if (!object) return nullptr;  // logged by the factory
  auto* launched = dynamic_cast<battle::ILaunchable*>(object);
  if (!launched) {
    Log::ErrorFormat("LauncherItem: object type {0} of equipment {1} cannot be launched", row93_->GetColumn3(),
                     GetEquipmentId());
    return nullptr;
  }
  // Added to the context before the launch, so it is already registered while Launch runs. Without
  // a context it is launched all the same.
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) context->AddWorldObject(object);
  launched->Launch(position, aim, direction);
  return object;
}

AltWeaponItem::AltWeaponItem(int32_t itemConfigId, Character* owner)
    : WeaponItem(itemConfigId, owner, WeaponIdOf(config::ConfigTables::GetConfigTable91(), itemConfigId)) {
  row91_ = RowByEquipment(config::ConfigTables::GetConfigTable91(), itemConfigId);
  if (!row91_) Log::ErrorFormat("AltWeaponItem: no ConfigTable91 row for equipment {0}", GetEquipmentId());
}

float AltWeaponItem::GetValueA() const { return GetWeaponRow() ? GetWeaponRow()->GetAimInDuration() : 0.0f; }
float AltWeaponItem::GetValueB() const { return GetWeaponRow() ? GetWeaponRow()->GetAimOutDuration() : 0.0f; }

MountedWeaponItem::MountedWeaponItem(int32_t itemConfigId, Character* owner)
    : WeaponItem(itemConfigId, owner, WeaponIdOf(config::ConfigTables::GetConfigTable92(), itemConfigId)),
      row92_(RowByEquipment(config::ConfigTables::GetConfigTable92(), itemConfigId)) {
  if (!row92_) Log::ErrorFormat("MountedWeaponItem: no ConfigTable92 row for equipment {0}", GetEquipmentId());
}

MountedWeaponItem::MountedWeaponItem(IMountedObject* sceneObject, int32_t itemConfigId)
    : MountedWeaponItem(itemConfigId, nullptr) {
  sceneObject_ = sceneObject;
}

void MountedWeaponItem::TransferOwner(Character* character, uint16_t slotId) {
  if (character) {
    if (sceneObject_) sceneObject_->Activate();
  } else {
    // The view is reset while the previous owner is still set, since SetOwner comes last.
    NotifyView();
  }
  mountSlotId_ = slotId;
  SetOwner(character);
}

void MountedWeaponItem::SetViewAndAnimations(engine::Ref<engine::AnimationClip> third,
                                             engine::Ref<engine::AnimationClip> first, engine::Ref<engine::Object> view) {
  SetAnimation27(std::move(third));
  SetAnimation28(std::move(first));
  SetView(std::move(view));
}

float MountedWeaponItem::GetValueA() const { return GetWeaponRow() ? GetWeaponRow()->GetAimInDuration() : 0.0f; }
float MountedWeaponItem::GetValueB() const { return GetWeaponRow() ? GetWeaponRow()->GetAimOutDuration() : 0.0f; }

WeaponRowItem::WeaponRowItem(int32_t itemConfigId, Character* owner)
    : AttachableItem(itemConfigId, owner),
      row94_(RowByEquipment(config::ConfigTables::GetConfigTable94(), itemConfigId)) {
  auto weapons = config::ConfigTables::GetWeaponTable();
  // Looked up by equipment id directly, unlike the kinds above that take the weapon id from their
  // own row.
  weaponRow_ = weapons ? weapons->GetRow(GetEquipmentId()) : nullptr;
  if (!row94_) Log::ErrorFormat("WeaponRowItem: no ConfigTable94 row for equipment {0}", GetEquipmentId());
  if (!weaponRow_) Log::ErrorFormat("WeaponRowItem: no WeaponTable row for equipment {0}", GetEquipmentId());
}

float WeaponRowItem::GetColumn4() const { return row94_ ? row94_->GetColumn4() : 0.0f; }

// ---- the two-mode firearm ----

LinkedWeaponItem::LinkedWeaponItem(int32_t itemConfigId, Character* owner)
    : WeaponItem(itemConfigId, owner, WeaponIdOf(config::ConfigTables::GetConfigTable95(), itemConfigId)),
      linkedRow_(RowByEquipment(config::ConfigTables::GetConfigTable95(), itemConfigId)) {
  if (!linkedRow_) Log::ErrorFormat("LinkedWeaponItem: no ConfigTable95 row for equipment {0}", GetEquipmentId());
  // Made even without the row, with id 0, so GetSoundSet can dereference it in linked mode.
  linkedSounds_ = std::make_unique<settings::EquipmentSoundSet>(linkedRow_ ? linkedRow_->GetSoundSetId() : 0);
}

float LinkedWeaponItem::GetLinkedRowColumn6() const { return linkedRow_ ? linkedRow_->GetEnterDuration() : 0.0f; }
float LinkedWeaponItem::GetLinkedRowColumn7() const { return linkedRow_ ? linkedRow_->GetExitDuration() : 0.0f; }

bool LinkedWeaponItem::InLinkedMode() const {
  // Each mode-dependent getter asks through here, so a value outside 0 and 1 stops with an error
  // and is not taken for the normal mode.
  if (mode_ != 0 && mode_ != 1) {
    throw std::logic_error("LinkedWeaponItem: mode " + std::to_string(mode_) + " is neither 0 nor 1");
  }
  return mode_ == 1;
}

const config::ConfigRow95& LinkedWeaponItem::LinkedRow() const {
  if (!linkedRow_) throw std::logic_error("LinkedWeaponItem: the linked mode needs the item's ConfigTable95 row");
  return *linkedRow_;
}

int32_t LinkedWeaponItem::GetMode() const {
  // Called for its check; the result is not needed.
  InLinkedMode();
  return mode_;
}

void LinkedWeaponItem::SetMode(int32_t mode) {
  if (mode == mode_) return;
  if (mode != 0 && mode != 1) {
    throw std::invalid_argument("LinkedWeaponItem: mode " + std::to_string(mode) + " is neither 0 nor 1");
  }
  mode_ = mode;
  Character* owner = GetOwner();
  if (!owner) throw std::logic_error("LinkedWeaponItem: a mode change needs the item's owner");
  // The mode is already stored at this point. Views are told only while this is the owner's
  // selected item.
  if (owner->GetSelectedEquipment() != this) return;
  if (ILinkedWeaponView* view = GetLinkedView()) view->OnModeChanged();
  if (ICharacterView* characterView = owner->GetView()) characterView->OnSelectedItemChanged();
}

void LinkedWeaponItem::Set(battle::prop::SetCounter, const int32_t& value) {
  // The server's mode byte: anything but 0 or 1 is refused and the item keeps its mode.
  if (value != 0 && value != 1) {
    Log::ErrorFormat("LinkedWeaponItem: equipment {0} refuses mode {1}; it stays in mode {2}", GetEquipmentId(),
                     value, mode_);
    return;
  }
  // Reached only with 0 or 1, so the base never takes a refused value.
  WeaponItem::Set(battle::prop::SetCounter{}, value);
  // SetMode throws without an owner, so an unowned item just stores the mode and no view is told.
  if (GetOwner()) SetMode(value);
  else mode_ = value;
}

ILinkedWeaponView* LinkedWeaponItem::GetLinkedView() const {
  return dynamic_cast<ILinkedWeaponView*>(FindWeaponView());
}

void LinkedWeaponItem::ApplyMessage(const AmmoMessage& message) {
  ApplyAmmoMessage(*this, message);
  // The message's mode goes through CommandCenter after the ammunition and is not written to mode_
  // here; Set above holds the range check for counter values.
  battle::CommandCenter::SetCounter(this, message.mode);
}

settings::EquipmentSoundSet& LinkedWeaponItem::GetSoundSet() {
  return InLinkedMode() ? *linkedSounds_ : WeaponItem::GetSoundSet();
}

float LinkedWeaponItem::GetValueA() const {
  // Both durations come from one call, this getter taking the first and GetValueB the second; no
  // result gives 0 for each.
  return config::LinkedAimDurations(linkedRow_, GetWeaponRow(), InLinkedMode() ? 1 : 0)
      .value_or(std::make_pair(0.0f, 0.0f))
      .first;
}

float LinkedWeaponItem::GetValueB() const {
  return config::LinkedAimDurations(linkedRow_, GetWeaponRow(), InLinkedMode() ? 1 : 0)
      .value_or(std::make_pair(0.0f, 0.0f))
      .second;
}

float LinkedWeaponItem::GetFieldOfViewA() const {
  if (!InLinkedMode()) return WeaponItem::GetFieldOfViewA();
  const float weight = GetOwner() ? GetOwner()->GetWeight() : 0.0f;
  // LinkedRow throws without the row, so this view has no fallback in linked mode, unlike the
  // durations above.
  return config::LinkedFieldOfView(LinkedRow(), settings::BattleSettings::GetInstance().DefaultFieldOfView, weight);
}

float LinkedWeaponItem::GetFieldOfViewB() const {
  if (!InLinkedMode()) return WeaponItem::GetFieldOfViewB();
  // In linked mode both views are the same value, so no separate aimed view applies.
  return GetFieldOfViewA();
}

engine::Vector2 LinkedWeaponItem::GetAimOffset() const {
  if (!InLinkedMode()) return WeaponItem::GetAimOffset();
  if (!GetOwner()) throw std::logic_error("LinkedWeaponItem: the aim offset needs the item's owner");
  // Same formula as WeaponItem's, but without asking for a scope part: a weight of 0.25 gives
  // (-0.75, -1).
  return {GetOwner()->GetWeight() - 1.0f, -1.0f};
}

engine::Matrix4x4 LinkedWeaponItem::GetScopeAlignment() const {
  return InLinkedMode() ? engine::Matrix4x4::identity() : WeaponItem::GetScopeAlignment();
}

void LinkedWeaponItem::Prepare() {
  // Loaded whatever the current mode is, so the linked assets are at hand when the mode changes
  // later.
  if (linkedRow_) {
    linkedThird_ = LoadAnimationAsset(linkedRow_->GetThirdPersonAssetPath());
    linkedFirst_ = LoadAnimationAsset(linkedRow_->GetFirstPersonAssetPath());
    linkedBase_ = LoadAnimationAsset(linkedRow_->GetColumn11());
    linkedController_ = LoadControllerAsset(linkedRow_->GetColumn12());
  }
  WeaponItem::Prepare();
}

namespace {
std::optional<std::array<std::string, 6>> Table26Paths(int32_t starting, int32_t inUse) {
  auto table = config::ConfigTables::GetConfigTable26();
  return Equipment::AnimationPathsOf(table ? table->GetRow(starting, inUse) : nullptr);
}
}  // namespace

const AnimationSet* LinkedWeaponItem::GetAnimationSet() {
  if (!InLinkedMode()) return WeaponItem::GetAnimationSet();
  // The linked mode keeps its own cache of sets and reads table 26, so its entries do not mix with
  // the base's.
  return FindAnimationSet(linkedSets_, &Table26Paths);
}

engine::Ref<engine::AnimationClip> LinkedWeaponItem::GetBaseAnimation() {
  if (!InLinkedMode()) return WeaponItem::GetBaseAnimation();
  // Without an item in use there is no pair of items to look a set up by, so the clip loaded in
  // Prepare is used. With one, a missing set gives an empty reference and not that clip;
  // GetBaseController follows the same rule.
  if (!GetOwner() || !GetOwner()->GetActiveEquipment()) return linkedBase_;
  const AnimationSet* set = GetAnimationSet();
  return set ? set->baseAnimation : engine::Ref<engine::AnimationClip>();
}

engine::Ref<engine::RuntimeAnimatorController> LinkedWeaponItem::GetBaseController() {
  if (!InLinkedMode()) return WeaponItem::GetBaseController();
  if (!GetOwner() || !GetOwner()->GetActiveEquipment()) return linkedController_;
  const AnimationSet* set = GetAnimationSet();
  return set ? set->baseController : engine::Ref<engine::RuntimeAnimatorController>();
}

engine::Ref<engine::AnimationClip> LinkedWeaponItem::GetHeldAnimation() {
  if (!InLinkedMode()) return WeaponItem::GetHeldAnimation();
  Character* owner = GetOwner();
  const bool firstPerson = owner && owner->IsViewInFirstMode();
  Equipment* active = owner ? owner->GetActiveEquipment() : nullptr;
  if (!active) return firstPerson ? linkedFirst_ : linkedThird_;
  const AnimationSet* set = GetAnimationSet();
  if (!set) return {};
  // The active pair applies when this item is itself the one in use, the starting pair when
  // another one is. Within a pair, index 1 is first person and 0 is third person.
  const auto& pair = active == this ? set->activePair : set->startingPair;
  return pair[firstPerson ? 1 : 0];
}

}  // namespace kestrel::character
