/*
 * Copies a battle character's state into a snapshot and draws it through a panel of four slot
 * widgets. LoadoutCharacterOf wraps the character, Init takes the first copy, and Bind gives each
 * widget a raw pointer to its record inside the snapshot. Bind draws nothing itself, so a
 * RefreshAll has to follow it; from then on Update polls the snapshot, which stores what changed
 * and returns it as bits, and the matching pieces redraw. The widgets read only the records, never
 * the character.
 */
#include "ui/battle/LoadoutPanel.h"

#include <algorithm>

#include "battle/BattleContext.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "character/core/Character.h"
#include "character/core/WeaponItem.h"
#include "config/ConfigTables.h"
#include "config/tables/character_tables.gen.h"
#include "config/tables/item_use_tables.gen.h"
#include "config/tables/presentation_tables.gen.h"
#include "core/Log.h"
#include "ui/HudHooks.h"
#include "ui/LanguageManager.h"
#include "ui/UIHelper.h"
#include "ui/panels/base/ControlBinding.h"
#include "ui/panels/widgets/AtlasImage.h"

namespace kestrel::ui {

namespace {

/// The character layer's character read for the panel.
class CharacterReader final : public ILoadoutCharacter {
 public:
  // Keeps a bare pointer and owns nothing, so the character must outlive this reader and every
  // snapshot that shares it.
  explicit CharacterReader(character::Character* c) : c_(c) {}
  const battle::CharacterSpawnInfo* GetSpawnInfo() const override { return c_->GetSpawnInfo(); }
  // The display pair's first value is the current health; the maximum comes from its own getter,
  // not from the pair.
  int32_t GetHealth() const override { return c_->GetDisplayPair().First; }
  int32_t GetMaxHealth() const override { return c_->GetMaxHealth(); }
  std::optional<int32_t> GetLoadout1LoadedCount() const override { return Count(c_->GetLoadoutEquipment1(), true); }
  std::optional<int32_t> GetLoadout1SpareCount() const override { return Count(c_->GetLoadoutEquipment1(), false); }
  std::optional<int32_t> GetLoadout2LoadedCount() const override { return Count(c_->GetLoadoutEquipment2(), true); }
  std::optional<int32_t> GetLoadout2SpareCount() const override { return Count(c_->GetLoadoutEquipment2(), false); }
  std::optional<int32_t> GetListItemCount(int position) const override {
    const auto& items = c_->GetItems();
    // Positions run from 0 to 4, and the list may be shorter: with three items, position 4 gives
    // no value instead of reading past the end.
    if (position < 0 || position > 4 || static_cast<size_t>(position) >= items.size()) return std::nullopt;
    const character::Equipment* item = items[static_cast<size_t>(position)].second;
    // A negative count marks an item that isn't counted. It becomes no value, which the slot draws
    // differently from a count of 0.
    if (!item || item->GetCount() < 0) return std::nullopt;
    return item->GetCount();
  }

 private:
  static std::optional<int32_t> Count(character::Equipment* item, bool loaded) {
    // The cast gives null both for an empty slot and for equipment that isn't a weapon, so either
    // one reads as no value.
    auto* weapon = dynamic_cast<character::WeaponItem*>(item);
    if (!weapon) return std::nullopt;
    const battle::AmmoRecord ammo = weapon->GetStateBlock();
    return loaded ? ammo.First : ammo.Second;
  }
  character::Character* c_;
};

/// Two optional counts differ when exactly one has a value or both differ.
bool Differs(const std::optional<int32_t>& a, const std::optional<int32_t>& b) { return a != b; }

// A null transform is skipped, so optional children of the layout need no check at the call.
void Show(const engine::Ref<engine::Transform>& t, bool shown) {
  if (t) UIHelper::SetShownByScale(t, shown);
}

// Reuses the image component already on the object and adds one only when it is missing, so
// building a widget twice on one root doesn't stack components.
engine::Ref<AtlasImage> AtlasOn(const engine::Ref<engine::Transform>& t) {
  engine::Ref<AtlasImage> image = t->gameObject()->GetComponent<AtlasImage>();
  return image ? image : t->gameObject()->AddComponent<AtlasImage>();
}

// Negative ids never reach the language tables: they are logged and give an empty text.
std::string TextOf(int id) {
  if (id < 0) {
    Log::Error("loadout panel: a negative text id " + std::to_string(id));
    return "";
  }
  return LanguageManager::GetInstance().GetText(id);
}

}  // namespace

std::shared_ptr<ILoadoutCharacter> LoadoutCharacterOf(battle::IBattleCharacter* character) {
  if (!character) return nullptr;
  if (auto* own = dynamic_cast<ILoadoutCharacter*>(character)) {
    // Shares no ownership: the pointer is built on an empty owner, so it tests as non-null yet
    // never deletes the character. The caller has to keep the character alive as long as the
    // result is in use.
    return std::shared_ptr<ILoadoutCharacter>(std::shared_ptr<void>(), own);
  }
  if (auto* c = dynamic_cast<character::Character*>(character)) return std::make_shared<CharacterReader>(c);
  return nullptr;
}

// ---- snapshot

std::shared_ptr<LoadoutSnapshot> LoadoutSnapshot::Create(std::shared_ptr<ILoadoutCharacter> character, int tracking) {
  auto snapshot = std::make_shared<LoadoutSnapshot>();
  snapshot->Init(std::move(character), tracking);
  return snapshot;
}

// Sets the baseline that Refresh later compares against, so values already copied here are not
// reported as changes. Item ids, name, config id and team are read only here; Refresh looks at the
// player uid, health and counts.
void LoadoutSnapshot::Init(std::shared_ptr<ILoadoutCharacter> character, int tracking) {
  character_ = std::move(character);
  tracking_ = tracking;
  // Allocated once and reused on later calls, because slot widgets hold raw pointers into this
  // array. A new array would leave them dangling.
  if (!records_) records_ = std::make_unique<std::array<LoadoutSlotRecord, 4>>();
  // Kinds are not in slot order: slots 0 to 3 get 1, 2, 4 and 3. RefreshSlotByKind relies on the
  // same mapping.
  for (int i = 0; i < 4; ++i) (*records_)[static_cast<size_t>(i)].SetKind(kKinds[i]);
  const battle::CharacterSpawnInfo* spawn = character_ ? character_->GetSpawnInfo() : nullptr;
  if (!spawn) return;
  playerUid_ = spawn->GetPlayerUid();
  configId_ = spawn->GetConfigId();
  displayName_ = spawn->GetDisplayName();
  teamId_ = spawn->GetTeamId();
  health_ = character_->GetHealth();
  maxHealth_ = character_->GetMaxHealth();
  const auto& message = spawn->GetMessage();
  LoadoutSlotRecord& r0 = (*records_)[0];
  r0.SetItemId(static_cast<int>(message.Field10.Field2));
  r0.SetLoadedCount(character_->GetLoadout1LoadedCount());
  r0.SetSpareCount(character_->GetLoadout1SpareCount());
  LoadoutSlotRecord& r1 = (*records_)[1];
  r1.SetItemId(static_cast<int>(message.Field11.Field2));
  r1.SetLoadedCount(character_->GetLoadout2LoadedCount());
  r1.SetSpareCount(character_->GetLoadout2SpareCount());
  LoadoutSlotRecord& r2 = (*records_)[2];
  r2.SetItemId(static_cast<int>(static_cast<uint32_t>(message.Field12.Value())));
  r2.SetLoadedCount(character_->GetListItemCount(0));
  // List items have one count only. The spare stays without a value, and Refresh skips it for
  // these two records.
  r2.SetSpareCount(std::nullopt);
  LoadoutSlotRecord& r3 = (*records_)[3];
  r3.SetItemId(static_cast<int>(static_cast<uint32_t>(message.Field13.Value())));
  r3.SetLoadedCount(character_->GetListItemCount(4));
  r3.SetSpareCount(std::nullopt);
}

// Each difference is written back before its bit is returned, so a change is reported once. Bits
// add up: new health (2) together with a new count in record 0 (4) returns 6.
int LoadoutSnapshot::Refresh() {
  if (tracking_ == 0 || !character_ || !records_) return 0;
  const battle::CharacterSpawnInfo* spawn = character_->GetSpawnInfo();
  if (spawn && static_cast<int64_t>(spawn->GetPlayerUid()) != playerUid_) {
    playerUid_ = spawn->GetPlayerUid();
    // Returned alone, before health and counts are compared, which lets Update test for it with
    // equality.
    return kOtherPlayer;
  }
  int flags = 0;
  const int32_t health = character_->GetHealth();
  const int32_t maximum = character_->GetMaxHealth();
  if (health != health_ || maximum != maxHealth_) {
    health_ = health;
    maxHealth_ = maximum;
    flags = kHealth;
  }
  // Loaded and spare share one bit per record, since the widget redraws both counts together. An
  // optional that gains or loses its value also counts as a change.
  auto check = [&flags](LoadoutSlotRecord& r, std::optional<int32_t> loaded, std::optional<int32_t> spare, bool hasSpare,
                        int bit) {
    if (Differs(r.GetLoadedCount(), loaded)) {
      r.SetLoadedCount(loaded);
      flags |= bit;
    }
    if (hasSpare && Differs(r.GetSpareCount(), spare)) {
      r.SetSpareCount(spare);
      flags |= bit;
    }
  };
  check((*records_)[0], character_->GetLoadout1LoadedCount(), character_->GetLoadout1SpareCount(), true, kRecord0);
  check((*records_)[1], character_->GetLoadout2LoadedCount(), character_->GetLoadout2SpareCount(), true, kRecord1);
  check((*records_)[2], character_->GetListItemCount(0), std::nullopt, false, kRecord2);
  check((*records_)[3], character_->GetListItemCount(4), std::nullopt, false, kRecord3);
  return flags;
}

// ---- slot widget

LoadoutSlotWidget::LoadoutSlotWidget(const engine::Ref<engine::Transform>& root, int compact)
    : root_(root), compact_(compact) {
  icon_ = AtlasOn(BindChild(root, kIconPath));
  name_ = BindChild<engine::Text>(root, kNamePath);
  loadedGroup_ = BindChild(root, kLoadedGroupPath);
  loadedText_ = BindChild<engine::Text>(root, kLoadedTextPath);
  spareGroup_ = BindChild(root, kSpareGroupPath);
  spareText_ = BindChild<engine::Text>(root, kSpareTextPath);
  // The canvas group is needed for dimming the whole slot in RefreshCounts, so one is added if the
  // layout has none.
  group_ = root->gameObject()->GetComponent<engine::CanvasGroup>();
  if (!group_) group_ = root->gameObject()->AddComponent<engine::CanvasGroup>();
  // A compact slot keeps both count groups hidden for good; RefreshCounts never shows them again
  // while compact_ is set.
  if (compact_) {
    UIHelper::SetScaleVisible(loadedGroup_, false);
    UIHelper::SetScaleVisible(spareGroup_, false);
  }
}

void LoadoutSlotWidget::Refresh() {
  ++refreshes_;
  // No item: -1, or 0, which no item row carries (an entry that names no item in the slot).
  if (!record_ || record_->GetItemId() == -1 || record_->GetItemId() == 0) {
    Show(root_, false);
    return;
  }
  Show(root_, true);
  const int kind = record_->GetKind();
  // Stays -1 when the table or the row is missing, so both cases, and a row with a negative text
  // id, end in the error branch below.
  int textId = -1;
  std::string iconName;
  const char* folder = nullptr;
  // Kinds 3 and 4 are the item-list slots and look up a different table and icon folder from the
  // weapon kinds 1 and 2.
  if (kind == 3 || kind == 4) {
    auto table = config::ConfigTables::GetConfigTable77();
    if (const config::ConfigRow77* row = table ? table->GetRow(record_->GetItemId()) : nullptr) {
      textId = row->GetColumn5();
      iconName = row->GetSpriteName();
    }
    folder = kItemFolder;
  } else {
    auto table = config::ConfigTables::GetConfigTable90();
    if (const config::ConfigRow90* row = table ? table->GetRow(record_->GetItemId()) : nullptr) {
      textId = row->GetNameTextId();
      iconName = row->GetColumn4();
    }
    folder = kWeaponFolder;
  }
  if (textId < 0) {
    // No row for the item: its slot shows neither icon nor name.
    Log::Error("loadout panel: no item row " + std::to_string(record_->GetItemId()) + " of kind " +
               std::to_string(kind));
    icon_->SetImageEnabled(false);
    if (name_) name_->SetText("");
  } else {
    // Builds root, folder, separator and sprite name: a sprite named "x" of kind 4 gives
    // "ui/icons/items/x".
    icon_->SetSpriteName(std::string(kIconRoot) + folder + kSeparator + iconName);
    icon_->SetImageEnabled(true);
    LocalizedTextUtil::SetTextId(name_, textId);
  }
  RefreshCounts();
}

// Needs a bound record, which Refresh has checked. No loaded value hides both groups; otherwise
// the kind decides between a single count and a loaded/spare pair.
void LoadoutSlotWidget::RefreshCounts() {
  const std::optional<int32_t>& loaded = record_->GetLoadedCount();
  if (!loaded) {
    Show(loadedGroup_, false);
    Show(spareGroup_, false);
    return;
  }
  // Done before the compact return, so an empty slot is dimmed to half even where no numbers are
  // shown.
  if (group_) group_->SetAlpha(*loaded <= 0 ? 0.5f : 1.0f);
  const int kind = record_->GetKind();
  if (kind == 3 || kind == 4) {
    if (compact_) return;
    // A list item at 0 hides its number and is only dimmed, while a weapon at 0 still shows "0".
    if (*loaded != 0) {
      Show(loadedGroup_, true);
      Show(spareGroup_, false);
      loadedText_->SetText(std::to_string(*loaded));
    } else {
      Show(loadedGroup_, false);
      Show(spareGroup_, false);
    }
    return;
  }
  // Both groups are hidden first, so a weapon without a spare value leaves no old numbers on
  // screen.
  Show(loadedGroup_, false);
  Show(spareGroup_, false);
  const std::optional<int32_t>& spare = record_->GetSpareCount();
  if (!spare) return;
  if (!compact_) {
    Show(loadedGroup_, true);
    Show(spareGroup_, true);
  }
  loadedText_->SetText(std::to_string(*loaded));
  // The separator belongs to the spare text: 30 loaded and 90 spare read as "30" and "/90".
  spareText_->SetText(std::string(kSeparator) + std::to_string(*spare));
}

// ---- panel

LoadoutPanel::LoadoutPanel(const engine::Ref<engine::Transform>& root, int compact) : root_(root) {
  portrait_ = AtlasOn(BindChild(root, kPortraitPath));
  displayName_ = BindChild<engine::Text>(root, kDisplayNamePath);
  characterName_ = BindChild<engine::Text>(root, kCharacterNamePath);
  sideOne_ = BindChild(root, kSideOnePath);
  sideOther_ = BindChild(root, kSideOtherPath);
  slots_.reserve(4);
  // Children are found by name, "Slot0" to "Slot3", and the index is also the record index in the
  // snapshot.
  for (int i = 0; i < 4; ++i) slots_.emplace_back(BindChild(root, kSlotPrefix + std::to_string(i)), compact);
  healthFill_ = BindChild<engine::Image>(root, kHealthFillPath);
}

// The panel shares ownership of the snapshot, which keeps the records behind the widgets' raw
// pointers alive. A null snapshot unbinds the slots, and the refresh methods then leave the screen
// as it is.
void LoadoutPanel::Bind(std::shared_ptr<LoadoutSnapshot> snapshot) {
  snapshot_ = std::move(snapshot);
  for (int i = 0; i < 4; ++i) slots_[static_cast<size_t>(i)].Bind(snapshot_ ? snapshot_->GetRecord(i) : nullptr);
}

void LoadoutPanel::SetShown(bool shown) { Show(root_, shown); }

void LoadoutPanel::RefreshHealth() {
  ++healthRedraws_;
  if (!snapshot_ || !healthFill_) return;
  const float h = static_cast<float>(static_cast<uint32_t>(snapshot_->GetHealth()));
  const float m = static_cast<float>(static_cast<uint32_t>(snapshot_->GetMaxHealth()));
  // 0 of a maximum of 0 is an empty bar (the plain quotient is NaN); more than 0 of it is full.
  const float fill = m == 0 ? (h > 0 ? 1.0f : 0.0f) : std::clamp(h / m, 0.0f, 1.0f);
  // Health 50 of 200 fills 0.25, and 250 of 200 is held at 1.
  healthFill_->SetFillAmount(fill);
}

void LoadoutPanel::RefreshAll() {
  if (!snapshot_) return;
  // The redraw's icon loads are not traced; tracing comes back on afterwards.
  if (HudHooks::GetTraceLoads()) {
    HudHooks::SetTraceLoads(false);
    Redraw();
    HudHooks::SetTraceLoads(true);
  } else {
    // Tracing was already off here, so it is left off; switching it on after the redraw belongs
    // only to the branch that switched it off.
    Redraw();
  }
}

void LoadoutPanel::Redraw() {
  displayName_->SetText(snapshot_->GetDisplayName());
  auto characters = config::ConfigTables::GetCharacterTable();
  const config::CharacterRow* row = characters ? characters->GetRow(snapshot_->GetConfigId()) : nullptr;
  if (!row) Log::Error("loadout panel: no character row " + std::to_string(snapshot_->GetConfigId()));
  characterName_->SetText(row ? TextOf(row->GetColumn3()) : "");
  const std::string icon = row ? row->GetColumn11() : "";
  // Without an icon the sprite name is cleared, rather than set to the bare portrait folder path.
  portrait_->SetSpriteName(icon.empty() ? "" : kPortraitPrefix + icon);
  portrait_->SetImageEnabled(true);
  // Exactly one side marker is visible: team 1 shows the first, every other team value the second.
  Show(sideOne_, snapshot_->GetTeamId() == 1);
  Show(sideOther_, snapshot_->GetTeamId() != 1);
  RefreshHealth();
  for (LoadoutSlotWidget& slot : slots_) slot.Refresh();
}

// Redraws one slot from its record as it stands, without reading the character again. Kinds 4 and
// 3 map to slots 2 and 3, and unknown kinds do nothing.
void LoadoutPanel::RefreshSlotByKind(int kind) {
  switch (kind) {
    case 1: slots_[0].Refresh(); break;
    case 2: slots_[1].Refresh(); break;
    case 4: slots_[2].Refresh(); break;
    case 3: slots_[3].Refresh(); break;
    default: break;
  }
}

void LoadoutPanel::Update() {
  if (!snapshot_) return;
  const int flags = snapshot_->Refresh();
  if (flags == 0) return;
  if (flags == LoadoutSnapshot::kOtherPlayer) {
    RefreshAll();
    return;
  }
  // Bits are tested one by one because several can be set in one call; 6 redraws the health bar
  // and slot 0 and leaves the rest alone.
  if (flags & LoadoutSnapshot::kHealth) RefreshHealth();
  if (flags & LoadoutSnapshot::kRecord0) slots_[0].Refresh();
  if (flags & LoadoutSnapshot::kRecord1) slots_[1].Refresh();
  if (flags & LoadoutSnapshot::kRecord2) slots_[2].Refresh();
  if (flags & LoadoutSnapshot::kRecord3) slots_[3].Refresh();
}

}  // namespace kestrel::ui
