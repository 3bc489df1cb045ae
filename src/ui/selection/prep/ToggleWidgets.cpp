/*
 * Ties prefab children to toggle objects by child path, keeps the interactable and selected flags,
 * and turns pointer clicks into callbacks that carry the key. Both base constructors end in Bind,
 * which subscribes to the graphic's clicks; OnClick is virtual, so the same subscription serves
 * the lockable form. A locked click goes to the view whose id is shared by all lockable toggles.
 */
#include "ui/selection/prep/ToggleWidgets.h"

#include "engine/Color.h"
#include "ui/PointerEventListener.h"
#include "ui/ViewCommands.h"
#include "ui/ViewIds.h"
#include "ui/panels/base/ControlBinding.h"

namespace kestrel::ui {

namespace {
int& PrepViewId() {
  static int id = ViewIds::None;
  return id;
}
}  // namespace

ToggleWidget::ToggleWidget(const engine::Ref<engine::Component>& component, std::any key)
    : gameObject_(component->gameObject()), key_(std::move(key)) {
  engine::RectTransform::Of(gameObject_);
  root_ = gameObject_->transform();
  Bind();
}

// gameObject_ is declared before root_, so it is already set when root_ is initialised from it.
ToggleWidget::ToggleWidget(const engine::Ref<engine::RectTransform>& rect, std::any key)
    : gameObject_(rect->gameObject()), root_(gameObject_->transform()), key_(std::move(key)) {
  Bind();
}

void ToggleWidget::Bind() {
  graphic_ = BindChild<engine::Graphic>(root_, kGraphicPath);
  graphicObject_ = graphic_->gameObject();
  selectedMark_ = BindChild(root_, kSelectedPath);
  // During construction this virtual call reaches the base version, even for a derived toggle.
  // interactable_ starts false, so the graphic begins half grey and half transparent.
  ApplyInteractable(interactable_);
  PointerEventListener::Get(graphicObject_)->AddClickHandler([this](engine::PointerEventData&) { OnClick(); });
}

void ToggleWidget::OnClick() {
  if (!click_.empty()) click_(key_);
}

void ToggleWidget::SetInteractable(bool value, bool force) {
  if (!force && value == interactable_) return;
  interactable_ = value;
  ApplyInteractable(value);
}

// selected_ starts false, so a first call with false and no force returns early and leaves the
// mark as the prefab has it; force writes it regardless.
void ToggleWidget::SetSelected(bool value, bool force) {
  if (!force && value == selected_) return;
  selected_ = value;
  selectedMark_->gameObject()->SetActive(value);
}

void ToggleWidget::ApplyInteractable(bool value) {
  graphic_->SetColor(value ? engine::Color{1, 1, 1, 1} : engine::Color{0.5f, 0.5f, 0.5f, 0.5f});
}

LockableToggle::LockableToggle(const engine::Ref<engine::RectTransform>& rect, std::any key)
    : ToggleWidget(rect, std::move(key)) {
  lock_ = BindChild<engine::Image>(root(), kLockPath);
  open_ = BindChild<engine::Image>(root(), kOpenPath);
  selectionGraphic_ = BindChild<engine::Graphic>(root(), kSelectionPath);
  selection_ = selectionGraphic_->gameObject();
  label_ = BindChild<engine::Text>(root(), kLabelPath);
  // The base's binding tinted by the base rule; a lockable toggle's graphic is always black.
  RefreshInteractable();
}

void LockableToggle::SetPrepViewId(int id) { PrepViewId() = id; }
int LockableToggle::GetPrepViewId() { return PrepViewId(); }

// locked_ starts false, so SetLocked(false) on a new toggle changes nothing and the prefab's own
// lock state stays.
void LockableToggle::SetLocked(bool locked) {
  if (locked == locked_) return;
  locked_ = locked;
  lock_->gameObject()->SetActive(locked);
  if (locked) ApplyInteractable(false);
  open_->gameObject()->SetActive(!locked);
}

void LockableToggle::OnClick() {
  if (!locked_) {
    ToggleWidget::OnClick();
    return;
  }
  if (PrepViewId() != ViewIds::None) ViewCommands::Refresh(PrepViewId(), ViewArgs{kTitleMessage, kLockedText});
}

// The base may return early on an unchanged value, but the highlight and colours below are written
// on each call. When deselected, the highlight keeps its colour because its object is inactive.
void LockableToggle::SetSelected(bool value, bool force) {
  ToggleWidget::SetSelected(value, force);
  selection_->SetActive(value);
  const engine::Color white{1, 1, 1, 1};
  open_->SetColor(white);
  if (value) {
    selectionGraphic_->SetColor(white);
    label_->SetColor(white);
  } else {
    label_->SetColor(engine::Color{0.5f, 0.5f, 0.5f, 1});
  }
}

void LockableToggle::ApplyInteractable(bool /*value*/) { graphic()->SetColor(engine::Color{0, 0, 0, 1}); }

}  // namespace kestrel::ui
