#pragma once
// The two teams of a match side by side: two halves of up to five member
// slots each, built over an interface prefab found by child names. T is the
// item view of one member, made by the owner's factory for each slot object.
// A half's header takes three values (side, colour side, count); the panel
// also has an optional time label and an option switch its owner reads.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/CollectionErrors.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"

namespace kestrel::ui {

struct TeamRosterNames {
  static constexpr const char* kLeft = "Left";
  static constexpr const char* kRight = "Right";
  static constexpr const char* kMarkerA = "MarkerA";
  static constexpr const char* kMarkerB = "MarkerB";
  static constexpr const char* kTint = "Tint";
  static constexpr const char* kSlots = "Slots";
  static constexpr const char* kCount = "Count";
  static constexpr const char* kTitleA = "TitleA";
  static constexpr const char* kTitleB = "TitleB";
  static constexpr const char* kHeader = "Header";
  static constexpr const char* kTime = "Time";
  static constexpr int kSlotCount = 5;
};

/// The interface palette's roster colours, and where the local player's side comes from.
struct TeamRosterPalette {
  static inline engine::Color sideOne{0.2f, 0.5f, 1.0f, 1};
  static inline engine::Color sideTwo{1.0f, 0.3f, 0.3f, 1};
  static inline engine::Color localTeam{0.3f, 1.0f, 0.4f, 1};
  static inline engine::Color otherTeam{1.0f, 0.6f, 0.2f, 1};
  /// The local player's side (the lobby connection holder installs it); 0 when unknown.
  static void SetLocalSideSource(std::function<int()> source);
  static int LocalSide();
};

namespace detail {
/// The non-generic widgets of one half.
struct RosterHalfParts {
  engine::Ref<engine::GameObject> root;
  engine::Ref<engine::RectTransform> rootWidget;
  engine::Ref<engine::Image> markerA, markerB, tint;
  engine::Ref<engine::Transform> slotRoot;
  engine::Ref<engine::Text> countLabel;

  void Find(const engine::Ref<engine::GameObject>& half);
  /// The slot object of an index, activated and placed when `build`, else deactivated.
  engine::Ref<engine::GameObject> PrepareSlot(int index, bool build) const;
  void SetSide(int side) const;
  void SetSideColour(int side) const;
  void SetCount(int n) const;
  void Hide() const;
};
void ColourHeaders(const engine::Ref<engine::Image>& left, const engine::Ref<engine::Image>& right);
}  // namespace detail

template <class T>
class TeamRosterHalf {
 public:
  using Item = std::shared_ptr<T>;
  using Factory = std::function<Item(const engine::Ref<engine::GameObject>& slot)>;

  void Init(const engine::Ref<engine::GameObject>& root, int /*unused*/, const Factory& factory, int count) {
    parts_.Find(root);
    items_.assign(count > 0 ? count : 0, nullptr);
    BuildSlots(0, factory, count);
  }
  void BuildSlots(int /*unused*/, const Factory& factory, int count) {
    for (int i = 0; i < TeamRosterNames::kSlotCount; ++i) {
      bool build = i < count;
      engine::Ref<engine::GameObject> slot = parts_.PrepareSlot(i, build);
      if (build && slot && factory && i < static_cast<int>(items_.size())) items_[i] = factory(slot);
    }
  }
  void Set(int side, int colourSide, int count) {
    SetSide(side);
    SetSideColour(colourSide);
    SetCount(count);
  }
  void SetSide(int side) { parts_.SetSide(side); }
  void SetSideColour(int side) { parts_.SetSideColour(side); }
  void SetCount(int n) { parts_.SetCount(n); }
  Item GetItem(int index) const {
    if (index < 0 || index >= static_cast<int>(items_.size())) {
      throw IndexOutOfRangeError("roster half: no item " + std::to_string(index));
    }
    return items_[index];
  }
  const std::vector<Item>& Items() const { return items_; }
  void Hide() { parts_.Hide(); }
  const detail::RosterHalfParts& parts() const { return parts_; }

 private:
  std::vector<Item> items_;
  detail::RosterHalfParts parts_;
};

template <class T>
class TeamRosterPanel {
 public:
  using Half = TeamRosterHalf<T>;

  void Init(const engine::Ref<engine::GameObject>& root, int unused, const typename Half::Factory& factory, int leftCount,
            int rightCount) {
    left = std::make_shared<Half>();
    right = std::make_shared<Half>();
    engine::Ref<engine::Transform> t = root ? root->transform() : engine::Ref<engine::Transform>();
    engine::Ref<engine::Transform> l = t ? t->Find(TeamRosterNames::kLeft) : nullptr;
    engine::Ref<engine::Transform> r = t ? t->Find(TeamRosterNames::kRight) : nullptr;
    left->Init(l ? l->gameObject() : nullptr, unused, factory, leftCount);
    right->Init(r ? r->gameObject() : nullptr, unused, factory, rightCount);
    titleA = Find<engine::Text>(t, TeamRosterNames::kTitleA);
    titleB = Find<engine::Text>(t, TeamRosterNames::kTitleB);
    headerLeft = Find<engine::Image>(l, TeamRosterNames::kHeader);
    headerRight = Find<engine::Image>(r, TeamRosterNames::kHeader);
    detail::ColourHeaders(headerLeft, headerRight);
    timeLabel = Find<engine::Text>(t, TeamRosterNames::kTime);
  }
  void SetOption(bool on) { option = on; }
  /// Nothing without a time label.
  void SetTimeText(const std::string& text) {
    if (timeLabel) timeLabel->SetText(text);
  }
  void ShowTimeText(bool shown) {
    if (timeLabel) timeLabel->gameObject()->SetActive(shown);
  }
  void HideRight() {
    if (right) right->Hide();
  }

  std::shared_ptr<Half> left, right;
  engine::Ref<engine::Text> titleA, titleB;
  engine::Ref<engine::Image> headerLeft, headerRight;
  engine::Ref<engine::Text> timeLabel;
  bool option = false;

 private:
  template <class C>
  static engine::Ref<C> Find(const engine::Ref<engine::Transform>& under, const char* name) {
    engine::Ref<engine::Transform> t = under ? under->Find(name) : nullptr;
    return t ? t->gameObject()->template GetComponent<C>() : engine::Ref<C>();
  }
};

}  // namespace kestrel::ui
