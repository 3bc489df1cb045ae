#include "ui/framework/PointerGestures.h"

#include <cmath>

#include "core/Log.h"
#include "engine/Screen.h"
#include "engine/Time.h"

namespace kestrel::ui {

void TouchDragArea::Bind(const engine::Ref<PointerEventListener>& listener) {
  if (listener_ || !listener) return;
  listener_ = listener;
  downToken_ = listener->AddDownHandler([this](engine::PointerEventData& e) {
    positionEvent_(e.position.x, e.position.y);
  });
  dragToken_ = listener->AddDragHandler([this](engine::PointerEventData& e) {
    positionEvent_(e.pressPosition.x, e.pressPosition.y);
  });
}

void TouchDragArea::Unbind() {
  if (!listener_) return;
  listener_->RemoveDownHandler(downToken_);
  listener_->RemoveDragHandler(dragToken_);
  listener_ = nullptr;
}

void DoubleTapDetector::Attach(const engine::Ref<PointerEventListener>& target, std::function<float()> distanceProvider,
                               std::function<float()> windowProvider) {
  if (!target) {
    Log::Error("double tap: no pointer listener to attach to");
    return;
  }
  Detach();
  target_ = target;
  distanceProvider_ = std::move(distanceProvider);
  windowProvider_ = std::move(windowProvider);
  downToken_ = target->AddDownHandler([this](engine::PointerEventData& e) { OnDown(e); });
  dragToken_ = target->AddDragHandler([this](engine::PointerEventData& e) { OnDrag(e); });
}

void DoubleTapDetector::Detach() {
  if (!target_) return;
  target_->RemoveDownHandler(downToken_);
  target_->RemoveDragHandler(dragToken_);
  target_ = nullptr;
}

void DoubleTapDetector::OnDown(engine::PointerEventData&) {
  const float now = engine::Time::unscaledTime();
  const float window = windowProvider_ ? windowProvider_() : kDefaultWindow;
  // No first tap pending (at start or after a double tap): this one is a first tap,
  // even within the window of the clock's start.
  if (!pending_ || now - lastTapTime_ > window) {
    lastTapTime_ = now;
    pending_ = true;
    return;
  }
  lastTapTime_ = 0;
  pending_ = false;
  doubleTapped_();
}

void DoubleTapDetector::OnDrag(engine::PointerEventData& e) {
  if (!pending_) return;
  const float dx = e.position.x - e.pressPosition.x;
  const float dy = e.position.y - e.pressPosition.y;
  const float limit = (distanceProvider_ ? distanceProvider_() : kDefaultDistanceCm) / 2.54f * engine::Screen::dpi();
  if (std::sqrt(dx * dx + dy * dy) > limit) {
    lastTapTime_ = 0;
    pending_ = false;
  }
}

}  // namespace kestrel::ui
