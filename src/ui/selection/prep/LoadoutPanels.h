#pragma once
// The loadout step's panels. The detail panel shows the selected item (name,
// class, icon) and, for weapons, up to four rolling stat bars and the option
// slots of the kinds the weapon offers; a slot opens the option picker and a
// confirmed change goes to the server. The cell panel lists what the player
// can carry in four groups (weapons of types 1 and 2, items of types 3 and
// 4): the equipped cell of a type is opaque and marked, the selected one is
// tinted; clicking the equipped cell shows it in the detail panel, clicking
// another asks the server to equip it. An equipped type-1 weapon carries an
// inline option strip. Nothing changes locally until the server's answer
// updates the loadout record. Plain objects over parts of the step's prefab.

#include <map>
#include <memory>
#include <vector>

#include "engine/AnimationCurve.h"
#include "engine/GameObject.h"
#include "engine/Behaviour.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace kestrel::net {
class LobbyRecord103;
}

namespace kestrel::ui {

class AtlasImage;
class OptionItem;
class OptionPicker;
struct LoadoutRecord;
struct LoadoutWeaponEntry;

using OptionRecords = std::vector<std::shared_ptr<net::LobbyRecord103>>;

/// A stat bar: the number and the fill roll from what is shown to a target.
class StatRollBar final : public engine::Behaviour {
 public:
  static constexpr const char* kFillPath = "Fill";
  static constexpr const char* kValuePath = "Value";
  static constexpr float kDuration = 0.8f;

  void Start() override { Bind(); }
  void Update() override;
  void Play(float target, float maximum);

  float current() const { return current_; }
  float target() const { return target_; }
  bool running() const { return running_; }
  engine::AnimationCurve curve = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);

 private:
  void Bind();
  engine::Ref<engine::Image> fill_;
  engine::Ref<engine::Text> value_;
  float current_ = 0;
  float target_ = 0;
  float maximum_ = 1;
  bool running_ = false;
  float start_ = 0;
  float duration_ = kDuration;
};

/// The weapon entry of a type (1 or 2) and id in the record, or null.
const LoadoutWeaponEntry* FindWeaponEntry(const LoadoutRecord& record, int type, int weaponId);

/// Fills option slots from `slot` on for the weapon's kinds 0 to 3 that have
/// options: option id from the entry's record of the kind (-1 none), refreshed,
/// marked when equipped. Answers whether any kind had options and whether one
/// of those has none equipped; a weapon without its row fills nothing (logged).
struct OptionFill {
  bool any = false;
  bool unequipped = false;
};
OptionFill FillOptionSlots(const std::vector<std::unique_ptr<OptionItem>>& slots, const LoadoutRecord& record,
                           int type, int weaponId);

/// The option change of a weapon (type 1 or 2) sent to the server: the chosen
/// option replaces (or, for -1, drops) the kind's record, kind 0 kept present.
/// The same id as remembered sends nothing; types 3 and 4 are refused (logged).
void SendOptionChange(const LoadoutRecord& record, int type, int weaponId, int chosen, int kind, int remembered);

class LoadoutDetailPanel {
 public:
  static constexpr const char* kNamePath = "Name";
  static constexpr const char* kIconPath = "Icon";
  static constexpr const char* kClassPath = "Class";
  static constexpr const char* kSlotsPath = "Slots";
  static constexpr const char* kEmptySlotsPath = "EmptySlots";
  static constexpr const char* kStatsPath = "Stats";
  static constexpr const char* kStatLabelPrefix = "Stats/Label";
  static constexpr const char* kBarPrefix = "Stats/Bar";
  static constexpr const char* kBarValuePath = "Value";
  static constexpr const char* kBarFillPath = "Fill";
  static constexpr const char* kHeaderPath = "OptionsHeader";
  static constexpr const char* kItemIconPrefix = "ui/items/";
  static constexpr int kStatLabels[4] = {51605, 51606, 51607, 51608};

  LoadoutDetailPanel(const engine::Ref<engine::Transform>& detail, const engine::Ref<engine::Transform>& slotPart,
                     OptionPicker& picker);
  ~LoadoutDetailPanel();
  LoadoutDetailPanel(const LoadoutDetailPanel&) = delete;
  LoadoutDetailPanel& operator=(const LoadoutDetailPanel&) = delete;

  void SetData(std::shared_ptr<LoadoutRecord> record) { data_ = std::move(record); }
  void ClearData() { data_.reset(); }
  void Refresh();
  void PlayShow();
  void OnOptionSlotClicked(OptionItem& slot);
  /// The weapon entry of a type and id in this panel's record, or null.
  const LoadoutWeaponEntry* FindWeaponEntry(int type, int weaponId) const;
  /// The chosen option of the shown weapon to the server (`remembered` is the slot's option when opened).
  void SendOptionChange(int chosen, int kind, int remembered) const;
  OptionPicker& picker() const { return picker_; }

  const std::vector<std::unique_ptr<OptionItem>>& optionSlots() const { return slots_; }
  const engine::Ref<engine::Text>& name() const { return name_; }
  const engine::Ref<engine::Text>& classText() const { return class_; }
  const engine::Ref<AtlasImage>& icon() const { return icon_; }
  const engine::Ref<engine::GameObject>& slotPart() const { return slotPartObject_; }
  const engine::Ref<engine::GameObject>& emptySlots() const { return emptySlots_; }
  const engine::Ref<engine::GameObject>& header() const { return header_; }
  const engine::Ref<engine::GameObject>& stats() const { return stats_; }
  struct Bar {
    engine::Ref<engine::RectTransform> rect;
    engine::Ref<engine::Text> value;
    engine::Ref<engine::Image> image;
    engine::Ref<StatRollBar> roll;
  };
  const Bar& bar(int i) const { return bars_.at(static_cast<size_t>(i)); }
  /// The place of the k-th shown bar.
  engine::Vector3 BarPlace(int k) const;

 private:
  void RefreshDetails();

  engine::Ref<engine::Transform> detail_;
  engine::Ref<engine::Text> name_;
  engine::Ref<AtlasImage> icon_;
  engine::Ref<engine::Text> class_;
  engine::Ref<engine::Transform> slotContainer_;
  engine::Ref<engine::GameObject> slotPartObject_;
  engine::Ref<engine::GameObject> emptySlots_;
  std::vector<Bar> bars_;
  std::vector<std::unique_ptr<OptionItem>> slots_;
  OptionPicker& picker_;
  engine::Ref<engine::GameObject> stats_;
  engine::Ref<engine::GameObject> header_;
  float firstX_ = 0;
  float firstY_ = 0;
  float spacing_ = 0;
  std::shared_ptr<LoadoutRecord> data_;
};

class LoadoutCell;

/// The options of an equipped type-1 weapon, inline in its cell.
class CellOptionStrip {
 public:
  static constexpr const char* kItemsPath = "Items";

  CellOptionStrip(const engine::Ref<engine::Transform>& strip, OptionPicker* picker);
  ~CellOptionStrip();
  void SetVisible(bool visible);
  void Bind(LoadoutCell* cell, std::shared_ptr<LoadoutRecord> record) {
    cell_ = cell;
    data_ = std::move(record);
  }
  void Refresh();
  void OnOptionSlotClicked(OptionItem& slot);
  /// The chosen option of the owning cell's weapon to the server.
  void SendOptionChange(int chosen, int kind, int remembered) const;
  const std::vector<std::unique_ptr<OptionItem>>& optionSlots() const { return slots_; }
  const engine::Ref<engine::GameObject>& gameObject() const { return object_; }

 private:
  engine::Ref<engine::Transform> container_;
  engine::Ref<engine::GameObject> object_;
  std::vector<std::unique_ptr<OptionItem>> slots_;
  LoadoutCell* cell_ = nullptr;
  std::shared_ptr<LoadoutRecord> data_;
  OptionPicker* picker_;
};

class LoadoutCell {
 public:
  static constexpr const char* kNamePath = "Name";
  static constexpr const char* kIconPath = "Icon";
  static constexpr const char* kEquippedPath = "Equipped";
  static constexpr const char* kSelectionPath = "Selection";
  static constexpr const char* kStripPath = "Strip";
  static constexpr const char* kSpriteFolder = "ui/";
  static constexpr const char* kItemPrefix = "items";
  static constexpr const char* kSeparator = "/";

  LoadoutCell(int type, const engine::Ref<engine::Transform>& cell, OptionPicker* picker);
  LoadoutCell(const LoadoutCell&) = delete;
  LoadoutCell& operator=(const LoadoutCell&) = delete;

  void Set(int itemId, std::shared_ptr<LoadoutRecord> record) {
    itemId_ = itemId;
    data_ = std::move(record);
  }
  void SetVisible(bool visible);
  void SetSelected(bool selected);
  void SetEquipped(bool equipped);
  void RefreshLabel();
  void SetClickCallback(std::function<void(LoadoutCell&)> callback) { click_ = std::move(callback); }
  void OnClick();

  int type() const { return type_; }
  int itemId() const { return itemId_; }
  bool selected() const { return selected_; }
  bool equipped() const { return equipped_; }
  bool visible() const { return object_->activeSelf(); }
  const engine::Ref<engine::GameObject>& gameObject() const { return object_; }
  CellOptionStrip* strip() const { return strip_.get(); }
  const engine::Ref<engine::Text>& name() const { return name_; }
  const engine::Ref<AtlasImage>& icon() const { return icon_; }
  const engine::Ref<engine::CanvasGroup>& group() const { return group_; }

 private:
  int type_;
  engine::Ref<engine::Transform> transform_;
  engine::Ref<engine::GameObject> object_;
  engine::Ref<engine::Text> name_;
  engine::Ref<AtlasImage> icon_;
  engine::Ref<engine::GameObject> equippedMark_;
  engine::Ref<engine::GameObject> selectionMark_;
  engine::Ref<engine::CanvasGroup> group_;
  std::unique_ptr<CellOptionStrip> strip_;
  int itemId_ = -1;
  std::function<void(LoadoutCell&)> click_;
  bool selected_ = false;
  bool equipped_ = false;
  std::shared_ptr<LoadoutRecord> data_;
};

class LoadoutCellPanel {
 public:
  /// The groups' children in binding order: types 1, 2, 4 and 3.
  static constexpr const char* kGroupPaths[4] = {"Type1", "Type2", "Type4", "Type3"};
  static constexpr int kGroupTypes[4] = {1, 2, 4, 3};
  static constexpr const char* kType4HeaderPath = "Type4Header";
  static constexpr const char* kType3HeaderPath = "Type3Header";

  LoadoutCellPanel(const engine::Ref<engine::Transform>& root, LoadoutDetailPanel& detail);
  ~LoadoutCellPanel();
  LoadoutCellPanel(const LoadoutCellPanel&) = delete;
  LoadoutCellPanel& operator=(const LoadoutCellPanel&) = delete;

  void SetData(std::shared_ptr<LoadoutRecord> record);
  void ClearData();
  void Refresh();
  void PlayDetailShow();
  void OnCellClicked(LoadoutCell& cell);
  const LoadoutWeaponEntry* FindWeaponEntry(int type, int weaponId) const;

  const std::vector<std::unique_ptr<LoadoutCell>>& cells() const { return cells_; }
  const std::vector<LoadoutCell*>& group(int type) const;
  const engine::Ref<engine::GameObject>& type3Header() const { return type3Header_; }
  const engine::Ref<engine::GameObject>& type4Header() const { return type4Header_; }

 private:
  void RefreshCells();
  template <class Ids, class IdOf>
  void FillGroup(int type, const Ids& ids, int equipped, IdOf idOf);

  std::vector<std::unique_ptr<LoadoutCell>> cells_;
  std::map<int, std::vector<LoadoutCell*>> groups_;
  LoadoutDetailPanel& detail_;
  std::shared_ptr<LoadoutRecord> data_;
  engine::Ref<engine::GameObject> type4Header_;
  engine::Ref<engine::GameObject> type3Header_;
};

}  // namespace kestrel::ui
