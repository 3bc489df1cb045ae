#include "ui/PressRelay.h"

#include "engine/Time.h"

namespace kestrel::ui {

PressRelay::PressRelay(engine::Ref<PointerEventListener> listener) : listener_(std::move(listener)) {
  if (!listener_) return;
  downToken_ = listener_->AddDownHandler([this](engine::PointerEventData&) { OnDown(); });
  upToken_ = listener_->AddUpHandler([this](engine::PointerEventData&) { OnUp(); });
}

void PressRelay::Detach() {
  if (listener_) {
    listener_->RemoveDownHandler(downToken_);
    listener_->RemoveUpHandler(upToken_);
  }
  listener_ = nullptr;
  downToken_ = upToken_ = 0;
}

void PressRelay::OnDown() {
  pressTime_ = engine::Time::unscaledTime();
  if (mode_ == 0 || mode_ == 2) {
    OnPress.Invoke();
  } else if (mode_ == 1) {
    OnHoldStart.Invoke();
  }
}

void PressRelay::OnUp() {
  if (mode_ == 1 || (mode_ == 2 && engine::Time::unscaledTime() - pressTime_ > kLongPressSeconds)) {
    OnRelease.Invoke();
  }
  pressTime_ = 0;
}

}  // namespace kestrel::ui
