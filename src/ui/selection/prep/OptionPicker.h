#pragma once
// The pop-up list from which the loadout step picks one option of one kind
// (0 to 3) of a weapon, or no option, reporting the choice to the opener's
// callback; and the list entry, also used as an option slot by the loadout
// panels. Option ids -1 and 0 both mean no option. Plain objects over parts
// of the loadout step's prefab.

#include <functional>
#include <memory>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/Transform.h"

namespace kestrel::ui {

class AtlasImage;

/// Animator states of the picker and its entries.
struct OptionStates {
  static constexpr const char* kOpen = "Open";
  static constexpr const char* kClose = "Close";
  static constexpr const char* kRest = "Rest";
  static constexpr const char* kAttention = "Attention";
};

class OptionItem {
 public:
  static constexpr const char* kNamePath = "Name";
  static constexpr const char* kMarkedPath = "Marked";
  static constexpr const char* kIconPath = "Icon";
  static constexpr const char* kSelectionPath = "Selection";
  static constexpr const char* kSecondMarkedPath = "Marked2";
  static constexpr const char* kIconPrefix = "ui/parts/";

  explicit OptionItem(const engine::Ref<engine::Transform>& entry);
  OptionItem(const OptionItem&) = delete;
  OptionItem& operator=(const OptionItem&) = delete;

  void Set(int optionId, int kind) {
    optionId_ = optionId;
    kind_ = kind;
  }
  void SetVisible(bool visible);
  void SetSelected(bool selected);
  void SetMarked(bool marked);
  /// Name and icon of the option; the no-option entry plays its attention state unless quiet.
  void Refresh(bool quiet);
  void SetClickCallback(std::function<void(OptionItem&)> callback) { click_ = std::move(callback); }
  void OnClick();

  int optionId() const { return optionId_; }
  int kind() const { return kind_; }
  bool marked() const { return marked_; }
  bool selected() const;
  bool visible() const;
  const engine::Ref<engine::GameObject>& gameObject() const { return object_; }
  const engine::Ref<engine::Text>& name() const { return name_; }
  const engine::Ref<AtlasImage>& icon() const { return icon_; }

  /// The text of a kind 0 to 3 (empty for another).
  static std::string KindText(int kind);

 private:
  engine::Ref<engine::Transform> transform_;
  engine::Ref<engine::GameObject> object_;
  engine::Ref<engine::Text> name_;
  engine::Ref<engine::GameObject> markedObject_;
  engine::Ref<AtlasImage> icon_;
  engine::Ref<engine::GameObject> iconObject_;
  engine::Ref<engine::GameObject> selection_;
  engine::Ref<engine::GameObject> secondMarked_;
  int optionId_ = -1;
  bool marked_ = false;
  std::function<void(OptionItem&)> click_;
  int kind_ = 0;
};

class OptionPicker {
 public:
  static constexpr const char* kContentPath = "Content";
  static constexpr const char* kKindTitlePath = "Content/KindTitle";
  static constexpr const char* kSelectedNamePath = "Content/SelectedName";
  static constexpr const char* kItemsPath = "Content/Items";
  static constexpr const char* kConfirmPath = "Content/Confirm";
  static constexpr const char* kClosePath = "Content/Close";

  using Choice = std::function<void(int optionId, int kind)>;

  explicit OptionPicker(const engine::Ref<engine::Transform>& root);
  OptionPicker(const OptionPicker&) = delete;
  OptionPicker& operator=(const OptionPicker&) = delete;

  void Open(int current, int kind, std::vector<int32_t> optionIds, Choice callback);
  void OnItemClicked(OptionItem& item);
  void OnConfirmClicked();
  void OnCloseClicked();
  /// Back to rest, the callback dropped.
  void Close();

  int currentValue() const { return current_; }
  bool hasCallback() const { return static_cast<bool>(callback_); }
  const std::vector<std::unique_ptr<OptionItem>>& items() const { return items_; }
  const engine::Ref<engine::Text>& kindTitle() const { return kindTitle_; }
  const engine::Ref<engine::Text>& selectedName() const { return selectedName_; }

 private:
  void Refresh();
  void UpdateSelectedName();
  void Play(const char* state);

  engine::Ref<engine::GameObject> content_;
  engine::Ref<engine::Transform> root_;
  engine::Ref<engine::Text> kindTitle_;
  engine::Ref<engine::Text> selectedName_;
  engine::Ref<engine::Transform> container_;
  std::vector<std::unique_ptr<OptionItem>> items_;
  int current_ = -1;
  std::vector<int32_t> optionIds_;
  int kind_ = 0;
  Choice callback_;
};

/// The option ids a weapon row offers for a kind 0 to 3 (none for another kind or no row).
std::vector<int32_t> WeaponOptionIds(int weaponId, int kind);

}  // namespace kestrel::ui
