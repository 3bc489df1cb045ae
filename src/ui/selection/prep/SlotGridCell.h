#pragma once
// One slot of the slot choice's map model: the slot's place name(s), the
// portraits of the players in it in rows of three, and a highlight for the
// local player's slot. A click reports the slot index. Plain objects over
// children of the model.

#include <memory>
#include <span>
#include <vector>

#include "core/Callback.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace kestrel::ui {

class AtlasImage;
class SlotEntry;

/// One portrait holder of a cell.
class SlotIconCell {
 public:
  static constexpr const char* kDefaultSprite = "ui/character/icons/icon_unknown";

  explicit SlotIconCell(const engine::Ref<engine::RectTransform>& rect);
  void SetActive(bool active) { object_->SetActive(active); }
  void SetLocalPosition(float x, float y, float z);
  /// -1 shows the default portrait.
  void SetIcon(int characterId);
  float width() const { return width_; }
  void SetWidth(float w) { width_ = w; }
  float height() const { return height_; }
  void SetHeight(float h) { height_ = h; }
  const engine::Ref<engine::RectTransform>& rect() const { return rect_; }
  const engine::Ref<AtlasImage>& icon() const { return icon_; }

 private:
  engine::Ref<engine::GameObject> object_;
  engine::Ref<engine::RectTransform> rect_;
  engine::Ref<AtlasImage> icon_;
  float width_ = 0;
  float height_ = 0;
};

class SlotGridCell {
 public:
  static constexpr const char* kImageAPath = "ImageA";
  static constexpr const char* kImageBPath = "ImageB";
  static constexpr const char* kNamePath = "Name";
  static constexpr const char* kImageCPath = "ImageC";
  static constexpr const char* kImageDPath = "ImageD";
  static constexpr const char* kSecondNamePath = "SecondName";
  static constexpr const char* kMembersPath = "Members";
  static constexpr int kIcons = 5;
  /// The gap between portraits.
  static constexpr float kGap = 5;

  SlotGridCell(std::shared_ptr<SlotEntry> entry, const engine::Ref<engine::RectTransform>& root, int modeId,
               int firstSideKind);
  SlotGridCell(const SlotGridCell&) = delete;
  SlotGridCell& operator=(const SlotGridCell&) = delete;

  using ClickHandler = Callback<int>;
  void AddClicked(const ClickHandler& handler) { clicked_ = clicked_ + handler; }
  void RemoveClicked(const ClickHandler& handler) { clicked_ = clicked_ - handler; }

  void SetShown(bool shown);
  /// Side 2 shows only the local player's slot; other sides show every cell and highlight the local one.
  void SetLocalSlot(int localSlot);
  void SetHighlight(bool highlight);
  void Refresh();
  /// Rows of three, centred; a member with character 0 is written back as -1.
  void LayoutMembers();

  bool highlighted() const { return highlighted_; }
  bool paired() const { return paired_; }
  const std::shared_ptr<SlotEntry>& entry() const { return entry_; }
  const engine::Ref<engine::GameObject>& gameObject() const { return object_; }
  SlotIconCell& icon(int i) { return icons_.at(static_cast<size_t>(i)); }
  const engine::Ref<engine::Text>& name() const { return name_; }
  const engine::Ref<engine::Text>& secondName() const { return secondName_; }
  const engine::Ref<engine::Image>& image(char which) const;
  /// The click of the cell (the pointer listener calls it).
  void OnClick();

 private:
  std::shared_ptr<SlotEntry> entry_;
  engine::Ref<engine::RectTransform> root_;
  engine::Ref<engine::GameObject> object_;
  engine::Ref<engine::Transform> members_;
  engine::Ref<engine::Image> imageA_;
  engine::Ref<engine::Image> imageB_;
  engine::Ref<engine::Text> name_;
  std::vector<SlotIconCell> icons_;
  ClickHandler clicked_;
  bool highlighted_ = false;
  engine::Ref<engine::Image> imageC_;
  engine::Ref<engine::Image> imageD_;
  engine::Ref<engine::Text> secondName_;
  bool paired_ = false;
};

/// The name of a map area id through the area table; empty for an index
/// beyond the array (logged).
std::string SlotAreaName(std::span<const int32_t> areas, size_t index, const char* what);

}  // namespace kestrel::ui
