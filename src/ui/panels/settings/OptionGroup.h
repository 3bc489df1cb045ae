#pragma once
// The radio-style chooser of the settings screen: a row of clickable objects
// of which those whose index equals the chosen value show as selected. A
// click or a notified Select raises Changed first (the old choice still
// shows), then every item is switched on or off and Selected is raised for
// each match. Plain objects over existing prefab objects. Main thread only.

#include <memory>
#include <vector>

#include "core/Callback.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace kestrel::ui {

class OptionGroupItem {
 public:
  /// The selection mark's child.
  static constexpr const char* kHighlightName = "Highlight";

  /// Listens for clicks on the object; a highlight child starts switched off.
  OptionGroupItem(engine::Ref<engine::GameObject> object, int index);
  ~OptionGroupItem();
  OptionGroupItem(const OptionGroupItem&) = delete;
  OptionGroupItem& operator=(const OptionGroupItem&) = delete;

  /// The toggle (through its notifying setter) and the highlight follow `on`.
  void SetSelected(bool on);
  void AddClicked(const Callback<int>& handler) { clicked_ = clicked_ + handler; }
  void RemoveClicked(const Callback<int>& handler) { clicked_ = clicked_ - handler; }
  void ClearClicked() { clicked_ = Callback<int>(); }

  int index() const { return index_; }
  const engine::Ref<engine::GameObject>& gameObject() const { return object_; }
  const engine::Ref<engine::Toggle>& toggle() const { return toggle_; }
  const engine::Ref<engine::Image>& highlight() const { return highlight_; }

 private:
  void OnClicked();

  int index_;
  engine::Ref<engine::GameObject> object_;
  engine::Ref<engine::Toggle> toggle_;
  engine::Ref<engine::Image> highlight_;
  Callback<int> clicked_;
  int clickToken_ = 0;
};

class OptionGroup {
 public:
  OptionGroup() { items_.reserve(8); }
  /// One item per child of the container, indices 0, 1, 2 ... by child position.
  explicit OptionGroup(const engine::Ref<engine::Transform>& container);
  OptionGroup(const OptionGroup&) = delete;
  OptionGroup& operator=(const OptionGroup&) = delete;

  void AddOption(const engine::Ref<engine::Component>& component, int index);
  void AddOption(const engine::Ref<engine::GameObject>& object, int index);
  void Select(int index, bool notify);

  void AddChanged(const Callback<int>& handler) { changed_ = changed_ + handler; }
  void RemoveChanged(const Callback<int>& handler) { changed_ = changed_ - handler; }
  void AddSelected(const Callback<int>& handler) { selected_ = selected_ + handler; }
  void RemoveSelected(const Callback<int>& handler) { selected_ = selected_ - handler; }

  const std::vector<std::unique_ptr<OptionGroupItem>>& items() const { return items_; }

 private:
  void OnItemClicked(int index) { Select(index, true); }

  std::vector<std::unique_ptr<OptionGroupItem>> items_;
  Callback<int> changed_;
  Callback<int> selected_;
};

}  // namespace kestrel::ui
