#pragma once
// Item displays: plain objects that show one configured item (icons, and a
// level number or a row of stars) on an interface element. A display loads
// its prefab under a parent (at once, or a frame later) or adopts a
// transform, then fills the prefab's parts from the scripts' item table.
//
// Items are named by a composite id, row id * 1000 + level: the row is the
// id divided toward zero, the level the remainder when the id is at least
// 1000 or at most -1000, else 0. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "session/AssetProvider.h"

namespace kestrel::script {

class ItemDisplay : public std::enable_shared_from_this<ItemDisplay> {
 public:
  static constexpr int kIconSlotKind = 0;
  static constexpr int kCountSlotKind = 1;
  static constexpr int kLevelKind = 3;
  static constexpr int kStarKind = 4;
  // The scripts' item table and its fields.
  static constexpr const char* kItemTable = "ItemConfig";
  static constexpr const char* kNameField = "Name";
  static constexpr const char* kNumericLevelField = "NumericLevel";
  static constexpr const char* kStarCountField = "StarCount";

  virtual ~ItemDisplay() = default;

  /// 3 a level display, 4 a star display, 0 and 1 the two slot displays, any other an icon display.
  static std::shared_ptr<ItemDisplay> CreateByKind(int kind);
  static std::shared_ptr<ItemDisplay> Create(int kind, const engine::Ref<engine::Transform>& parent, bool now);
  static std::shared_ptr<ItemDisplay> CreateOn(int kind, const engine::Ref<engine::Transform>& instance);
  /// The localized name of the id's row; empty without a name text.
  static std::string GetItemName(int64_t id);
  /// The halves of a composite id (the config rules' split).
  static int32_t RowOf(int64_t id);
  static int32_t LevelOf(int64_t id);

  /// The query target of the scripts' time texts (their InvokeQuery gets it with the whole seconds).
  static constexpr const char* kTimeTextQuery = "TimeText";

  /// Shows the id's halves and keeps them.
  void SetId(int64_t id);
  void SetPair(int32_t rowId, int32_t level);
  /// The pair (whole seconds, the leftover milliseconds when there is a whole second, else 0).
  void SetTime(int64_t milliseconds);
  void SetValuePair(int32_t first, int32_t second) { SetPair(first, second); }
  /// The text the scripts name for the whole seconds; empty for a text id of 0 or less.
  static std::string GetTimeText(int64_t milliseconds);
  /// Released, without parent or instance.
  void ResetState();
  int GetMode() const { return mode_; }
  void SetMode(int mode) { mode_ = mode; }

  virtual void PlayCurrentStar() {}
  virtual void PlayNextStar() {}
  virtual void PlayAllStars() {}
  /// Forgets the instance (which stays); a late load is dropped.
  virtual void Release();
  virtual void Load(const engine::Ref<engine::Transform>& parent);
  virtual void LoadAsync(const engine::Ref<engine::Transform>& parent);
  virtual void SetInstance(const engine::Ref<engine::Transform>& instance);
  /// What a kind takes from its loaded instance; each kind fits it first.
  virtual void OnInstanceReady() = 0;
  virtual std::string GetPrefabPath() const = 0;
  virtual void Show(int32_t rowId, int32_t level) = 0;

  bool LevelVisible = true;
  int32_t RowId() const { return rowId_; }
  int32_t Level() const { return level_; }
  bool Released() const { return released_; }
  const engine::Ref<engine::Transform>& Instance() const { return instance_; }

 protected:
  ItemDisplay() = default;
  void Fit();
  /// The rest of a load once the prefab is there (or not).
  void Adopt(const engine::Ref<engine::GameObject>& prefab, const std::string& path);

  engine::Ref<engine::Transform> parent_;
  engine::Ref<engine::Transform> instance_;
  bool released_ = false;
  int mode_ = 1;
  int32_t rowId_ = 0;
  int32_t level_ = 0;
  session::AssetHolder prefabs_;
};

class ItemIconDisplay : public ItemDisplay {
 public:
  static constexpr const char* kPrefabPath = "ui/items/IconDisplay";
  static constexpr const char* kPrimaryIconName = "Icon";
  static constexpr const char* kSecondaryIconName = "SubIcon";
  static constexpr const char* kPrimaryIconField = "Icon";
  static constexpr const char* kSecondaryIconField = "SubIcon";
  static constexpr const char* kSpriteFolder = "ui/icons/";

  ItemIconDisplay() : Holder(std::make_unique<session::AssetHolder>()) {}

  std::string GetPrefabPath() const override { return kPrefabPath; }
  void OnInstanceReady() override;
  void Show(int32_t rowId, int32_t level) override {
    (void)level;
    ShowIcons(rowId);
  }
  void ShowIcons(int32_t rowId);
  void Release() override;

  engine::Ref<engine::Image> PrimaryIcon, SecondaryIcon;
  /// Every sprite the display loads; Release gives them back.
  std::unique_ptr<session::AssetHolder> Holder;

 protected:
  void TakeIcons();
};

/// The object behind one star of a level display.
class StarWidget {
 public:
  static constexpr const char* kBaseName = "Base";
  static constexpr const char* kFillName = "Fill";
  void Bind(const engine::Ref<engine::Transform>& t);
  void SetRootActive(bool on) {
    if (Root) Root->SetActive(on);
  }
  void SetFillActive(bool on) {
    if (Fill) Fill->SetActive(on);
  }
  /// Starts the state from the beginning of the base layer.
  void Play(const std::string& state) {
    if (Animator) Animator->Play(state, 0, 0.0f);
  }
  void Clear() { *this = StarWidget(); }

  engine::Ref<engine::GameObject> Root, Base, Fill;
  engine::Ref<engine::Animator> Animator;
};

class ItemLevelDisplay : public ItemIconDisplay {
 public:
  static constexpr const char* kPrefabPath = "ui/items/LevelDisplay";
  static constexpr const char* kStarRowName = "Stars";
  static constexpr const char* kLevelGroupName = "Level";
  static constexpr const char* kLevelTextName = "LevelText";

  std::string GetPrefabPath() const override { return kPrefabPath; }
  void OnInstanceReady() override;
  void Show(int32_t rowId, int32_t level) override;
  virtual void ShowLevelParts(bool numeric, int32_t level, int32_t stars);
  void Release() override;

  std::vector<StarWidget> Stars;
  engine::Ref<engine::GameObject> LevelGroup;
  engine::Ref<engine::Text> LevelText;

 protected:
  /// The star operations act only on a visible, star-levelled row.
  bool StarsShown() const;
};

class ItemStarDisplay : public ItemLevelDisplay {
 public:
  static constexpr const char* kPrefabPath = "ui/items/StarDisplay";
  static constexpr const char* kCurrentState = "StarShow";
  static constexpr const char* kNextState = "StarFill";
  static constexpr const char* kAllState = "StarAll";
  std::string GetPrefabPath() const override { return kPrefabPath; }
  void PlayCurrentStar() override;
  void PlayNextStar() override;
  void PlayAllStars() override;
};

/// Kind 0: the icon slot, an icon display with a prefab of its own: both
/// icons from the scripts' item table, sprites kept until the release.
class ScriptIconSlot : public ItemIconDisplay {
 public:
  static constexpr const char* kPrefabPath = "ui/items/IconSlot";
  std::string GetPrefabPath() const override { return kPrefabPath; }
};

/// Kind 1: the count-label slot: shows the value's second field (the count)
/// in the text of its child kCountChildName.
class CountLabelSlot : public ItemDisplay {
 public:
  static constexpr const char* kPrefabPath = "ui/items/CountSlot";
  static constexpr const char* kCountChildName = "Count";
  std::string GetPrefabPath() const override { return kPrefabPath; }
  void OnInstanceReady() override;
  void Show(int32_t rowId, int32_t count) override;
  void Release() override;
  const engine::Ref<engine::Text>& CountText() const { return text_; }

 private:
  engine::Ref<engine::Text> text_;
};

}  // namespace kestrel::script
