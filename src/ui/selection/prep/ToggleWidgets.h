#pragma once
// A piece of a prefab turned into a selectable, clickable button with a key
// (a step number, a slot index): the owner says whether it is interactable
// and selected and hears its clicks, which pass the key. The lockable form
// adds a lock, a label and a selection highlight; a locked one tells the
// preparation view instead of raising its click. Main thread only.

#include <any>
#include <functional>

#include "core/Callback.h"
#include "engine/Component.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace kestrel::ui {

class ToggleWidget {
 public:
  static constexpr const char* kGraphicPath = "Graphic";
  static constexpr const char* kSelectedPath = "Selected";
  using ClickHandler = Callback<std::any>;

  ToggleWidget(const engine::Ref<engine::Component>& component, std::any key);
  ToggleWidget(const engine::Ref<engine::RectTransform>& rect, std::any key);
  virtual ~ToggleWidget() = default;
  ToggleWidget(const ToggleWidget&) = delete;
  ToggleWidget& operator=(const ToggleWidget&) = delete;

  void AddClickHandler(const ClickHandler& handler) { click_ = click_ + handler; }
  void RemoveClickHandler(const ClickHandler& handler) { click_ = click_ - handler; }
  const std::any& GetKey() const { return key_; }
  void SetInteractable(bool value, bool force);
  void RefreshInteractable() { ApplyInteractable(interactable_); }
  virtual void SetSelected(bool value, bool force);
  bool interactable() const { return interactable_; }
  bool selected() const { return selected_; }
  const engine::Ref<engine::Graphic>& graphic() const { return graphic_; }

  /// The click of the graphic (the pointer listener calls it).
  virtual void OnClick();

 protected:
  virtual void ApplyInteractable(bool value);
  /// Binding done by the constructors; derived classes bind their own parts after it.
  const engine::Ref<engine::Transform>& root() const { return root_; }

 private:
  void Bind();

  engine::Ref<engine::GameObject> gameObject_;
  engine::Ref<engine::Transform> root_;
  engine::Ref<engine::Graphic> graphic_;
  engine::Ref<engine::GameObject> graphicObject_;
  engine::Ref<engine::Transform> selectedMark_;
  ClickHandler click_;
  bool interactable_ = false;
  bool selected_ = false;
  std::any key_;
};

class LockableToggle final : public ToggleWidget {
 public:
  static constexpr const char* kLockPath = "Lock";
  static constexpr const char* kOpenPath = "Open";
  static constexpr const char* kSelectionPath = "Selection";
  static constexpr const char* kLabelPath = "Label";
  /// The preparation view's title message and text shown for a locked click.
  static constexpr int kTitleMessage = 8;
  static constexpr int kLockedText = 51407;

  LockableToggle(const engine::Ref<engine::RectTransform>& rect, std::any key);

  /// The script view id the locked click is sent to (the preparation view sets
  /// its own); none drops it.
  static void SetPrepViewId(int id);
  static int GetPrepViewId();

  void SetLocked(bool locked);
  bool locked() const { return locked_; }
  void OnClick() override;
  void SetSelected(bool value, bool force) override;
  const engine::Ref<engine::Text>& label() const { return label_; }

 protected:
  void ApplyInteractable(bool value) override;

 private:
  engine::Ref<engine::Image> lock_;
  engine::Ref<engine::Image> open_;
  engine::Ref<engine::GameObject> selection_;
  engine::Ref<engine::Graphic> selectionGraphic_;
  engine::Ref<engine::Text> label_;
  bool locked_ = false;
};

}  // namespace kestrel::ui
