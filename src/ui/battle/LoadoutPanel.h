#pragma once
// One battle character at a glance: the player's name, the character's name
// and portrait, its side, a health bar and four equipment slots with their
// counts. LoadoutSnapshot copies what is shown out of the character and,
// when tracking, reports what changed as bits; LoadoutPanel redraws only the
// pieces whose bits are set. Plain objects of their host view. Main thread only.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace kestrel::battle {
class CharacterSpawnInfo;
class IBattleCharacter;
}

namespace kestrel::ui {

class AtlasImage;

/// What the snapshot reads of a character.
class ILoadoutCharacter {
 public:
  virtual ~ILoadoutCharacter() = default;
  /// Never null for a live character.
  virtual const battle::CharacterSpawnInfo* GetSpawnInfo() const = 0;
  /// The first value of the health pair.
  virtual int32_t GetHealth() const = 0;
  virtual int32_t GetMaxHealth() const = 0;
  virtual std::optional<int32_t> GetLoadout1LoadedCount() const = 0;
  virtual std::optional<int32_t> GetLoadout1SpareCount() const = 0;
  virtual std::optional<int32_t> GetLoadout2LoadedCount() const = 0;
  virtual std::optional<int32_t> GetLoadout2SpareCount() const = 0;
  /// Positions 0 and 4 of the item list; no value for an empty position or an uncounted item.
  virtual std::optional<int32_t> GetListItemCount(int position) const = 0;
};

/// The battle character as the snapshot reads it: itself when it implements
/// ILoadoutCharacter, else a reader over the character layer's character;
/// null for anything else.
std::shared_ptr<ILoadoutCharacter> LoadoutCharacterOf(battle::IBattleCharacter* character);

class LoadoutSlotRecord {
 public:
  int GetKind() const { return kind_; }
  void SetKind(int kind) { kind_ = kind; }
  int GetItemId() const { return itemId_; }
  void SetItemId(int id) { itemId_ = id; }
  const std::optional<int32_t>& GetLoadedCount() const { return loaded_; }
  void SetLoadedCount(std::optional<int32_t> count) { loaded_ = count; }
  const std::optional<int32_t>& GetSpareCount() const { return spare_; }
  void SetSpareCount(std::optional<int32_t> count) { spare_ = count; }

 private:
  int kind_ = 0;
  int itemId_ = -1;
  std::optional<int32_t> loaded_;
  std::optional<int32_t> spare_;
};

class LoadoutSnapshot {
 public:
  /// Record kinds: 1 and 2 the loadout items, 4 item-list position 0, 3 position 4.
  static constexpr int kKinds[4] = {1, 2, 4, 3};
  enum Changes { kOtherPlayer = 1, kHealth = 2, kRecord0 = 4, kRecord1 = 8, kRecord2 = 16, kRecord3 = 32 };

  static std::shared_ptr<LoadoutSnapshot> Create(std::shared_ptr<ILoadoutCharacter> character, int tracking);
  /// Again for another character keeps the four record objects.
  void Init(std::shared_ptr<ILoadoutCharacter> character, int tracking);
  /// The change bits since the last look; 0 while not tracking.
  int Refresh();

  int64_t GetPlayerUid() const { return playerUid_; }
  void SetPlayerUid(int64_t uid) { playerUid_ = uid; }
  int GetConfigId() const { return configId_; }
  void SetConfigId(int id) { configId_ = id; }
  const std::string& GetDisplayName() const { return displayName_; }
  void SetDisplayName(std::string name) { displayName_ = std::move(name); }
  int GetTeamId() const { return teamId_; }
  void SetTeamId(int team) { teamId_ = team; }
  int32_t GetHealth() const { return health_; }
  void SetHealth(int32_t health) { health_ = health; }
  int32_t GetMaxHealth() const { return maxHealth_; }
  void SetMaxHealth(int32_t health) { maxHealth_ = health; }
  int GetTracking() const { return tracking_; }
  void SetTracking(int tracking) { tracking_ = tracking; }
  LoadoutSlotRecord* GetRecord(int i) const { return records_ ? &(*records_)[static_cast<size_t>(i)] : nullptr; }

 private:
  int64_t playerUid_ = 0;
  int configId_ = 0;
  std::string displayName_;
  int teamId_ = 0;
  int32_t health_ = 0;
  int32_t maxHealth_ = 0;
  std::unique_ptr<std::array<LoadoutSlotRecord, 4>> records_;
  int tracking_ = 0;
  std::shared_ptr<ILoadoutCharacter> character_;
};

class LoadoutSlotWidget {
 public:
  static constexpr const char* kIconPath = "Icon";
  static constexpr const char* kNamePath = "Name";
  static constexpr const char* kLoadedGroupPath = "Loaded";
  static constexpr const char* kLoadedTextPath = "Loaded/Text";
  static constexpr const char* kSpareGroupPath = "Spare";
  static constexpr const char* kSpareTextPath = "Spare/Text";
  static constexpr const char* kIconRoot = "ui/icons/";
  static constexpr const char* kItemFolder = "items";
  static constexpr const char* kWeaponFolder = "weapons";
  static constexpr const char* kSeparator = "/";

  LoadoutSlotWidget(const engine::Ref<engine::Transform>& root, int compact);
  void Bind(LoadoutSlotRecord* record) { record_ = record; }
  void Refresh();

  const engine::Ref<engine::Transform>& root() const { return root_; }
  const engine::Ref<engine::Transform>& loadedGroup() const { return loadedGroup_; }
  const engine::Ref<engine::Transform>& spareGroup() const { return spareGroup_; }
  const engine::Ref<engine::Text>& loadedText() const { return loadedText_; }
  const engine::Ref<engine::Text>& spareText() const { return spareText_; }
  const engine::Ref<engine::CanvasGroup>& canvasGroup() const { return group_; }
  const engine::Ref<AtlasImage>& icon() const { return icon_; }
  /// Redraws since construction (what the panel's partial updates are checked by).
  int refreshes() const { return refreshes_; }

 private:
  void RefreshCounts();

  engine::Ref<AtlasImage> icon_;
  engine::Ref<engine::Text> name_;
  engine::Ref<engine::Text> loadedText_;
  engine::Ref<engine::Transform> loadedGroup_;
  engine::Ref<engine::Text> spareText_;
  engine::Ref<engine::Transform> spareGroup_;
  engine::Ref<engine::Transform> root_;
  engine::Ref<engine::CanvasGroup> group_;
  LoadoutSlotRecord* record_ = nullptr;
  int compact_ = 0;
  int refreshes_ = 0;
};

class LoadoutPanel {
 public:
  static constexpr const char* kPortraitPath = "Portrait";
  static constexpr const char* kDisplayNamePath = "PlayerName";
  static constexpr const char* kCharacterNamePath = "CharacterName";
  static constexpr const char* kSideOnePath = "SideOne";
  static constexpr const char* kSideOtherPath = "SideOther";
  static constexpr const char* kSlotPrefix = "Slot";
  static constexpr const char* kHealthFillPath = "Health/Fill";
  static constexpr const char* kPortraitPrefix = "ui/character/portraits/";

  LoadoutPanel(const engine::Ref<engine::Transform>& root, int compact);
  void Bind(std::shared_ptr<LoadoutSnapshot> snapshot);
  void SetShown(bool shown);
  void RefreshAll();
  void RefreshSlotByKind(int kind);
  void Update();

  const std::shared_ptr<LoadoutSnapshot>& snapshot() const { return snapshot_; }
  LoadoutSlotWidget& slot(int i) { return slots_[static_cast<size_t>(i)]; }
  const engine::Ref<engine::Transform>& root() const { return root_; }
  const engine::Ref<engine::Image>& healthFill() const { return healthFill_; }
  const engine::Ref<engine::Text>& displayName() const { return displayName_; }
  const engine::Ref<engine::Text>& characterName() const { return characterName_; }
  const engine::Ref<AtlasImage>& portrait() const { return portrait_; }
  const engine::Ref<engine::Transform>& sideOne() const { return sideOne_; }
  const engine::Ref<engine::Transform>& sideOther() const { return sideOther_; }
  int healthRedraws() const { return healthRedraws_; }

 private:
  void RefreshHealth();
  void Redraw();

  engine::Ref<engine::Transform> root_;
  engine::Ref<AtlasImage> portrait_;
  engine::Ref<engine::Text> displayName_, characterName_;
  std::vector<LoadoutSlotWidget> slots_;
  engine::Ref<engine::Transform> sideOne_, sideOther_;
  engine::Ref<engine::Image> healthFill_;
  std::shared_ptr<LoadoutSnapshot> snapshot_;
  int healthRedraws_ = 0;
};

}  // namespace kestrel::ui
