/*
 * Sums the drag movement of one pointer at a time and tells taps from drags, while relaying an
 * optional button's clicks.
 */
#include "ui/DragInputPanel.h"

namespace kestrel::ui {

void DragInputPanel::OnEnable() {
  engine::Graphic::OnEnable();
  if (button && clickToken_ == 0) clickToken_ = button->onClick.AddListener([this] { buttonClicked.Invoke(); });
}

void DragInputPanel::OnDisable() {
  if (button && clickToken_ != 0) button->onClick.RemoveListener(clickToken_);
  clickToken_ = 0;
  delta_ = {};
  pointerId_.reset();
  engine::Graphic::OnDisable();
}

void DragInputPanel::OnDestroy() {
  Deregister(this);
  engine::Graphic::OnDestroy();
}

void DragInputPanel::OnPointerDown(engine::PointerEventData& e) {
  // The first pointer holds the panel until its release, so a second finger cannot reset the
  // movement.
  if (pointerId_) return;
  pointerId_ = e.pointerId;
  dragged_ = false;
  delta_ = {};
}

void DragInputPanel::OnPointerUp(engine::PointerEventData& e) {
  if (pointerId_ && *pointerId_ != e.pointerId) return;
  pointerId_.reset();
}

void DragInputPanel::OnDrag(engine::PointerEventData& e) {
  if (!pointerId_ || *pointerId_ != e.pointerId) return;
  dragged_ = true;
  delta_ += e.delta;
}

void DragInputPanel::OnPointerClick(engine::PointerEventData& e) {
  // dragged_ survives the release and is cleared by the next press, so a click arriving after the
  // release is still known as a drag.
  if (dragged_ || e.dragging) return;
  tapped.Invoke(e);
}

}  // namespace kestrel::ui
