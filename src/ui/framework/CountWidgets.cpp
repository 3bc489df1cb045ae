/*
 * Runs a countdown overlay and a count with a fill image. CooldownOverlay needs Bind first to have
 * something to show; Start then sets the owner and time, and Update counts down until it hides the
 * overlay. CountFillWidget keeps no count of its own and writes straight to its text and image.
 */
#include "ui/framework/CountWidgets.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/TransformUtil.h"

namespace kestrel::ui {

void CooldownOverlay::Bind(engine::Ref<engine::Component> root) {
  root_ = root;
  if (root_) {
    fillImage_ = TransformFinder::FindChildComponent<engine::Image>(root_->transform(), kFillName);
    label_ = TransformFinder::FindChildComponent<engine::Text>(root_->transform(), kLabelName);
  }
  // Calls SetActive directly because active_ starts false, and SetShown(false) would then leave
  // the root visible.
  SetActive(false);
}

void CooldownOverlay::SetActive(bool active) {
  active_ = active;
  if (root_) root_->gameObject()->SetActive(active);
}

// A start during a run takes it over, after which a Stop from the former owner is ignored.
void CooldownOverlay::Start(uint64_t owner, float seconds) {
  if (seconds <= 0) return;
  owner_ = owner;
  remaining_ = total_ = seconds;
  SetShown(true);
}

void CooldownOverlay::SetShown(bool shown) {
  if (shown != active_) SetActive(shown);
}

void CooldownOverlay::Stop(uint64_t owner) {
  if (owner != owner_) return;
  remaining_ = 0;
  if (active_) SetActive(false);
}

void CooldownOverlay::Update(float deltaTime) {
  if (!active_) return;
  if (remaining_ <= 0) {
    SetActive(false);
    return;
  }
  remaining_ -= deltaTime;
  // With 10 seconds in total and 7.5 left, the fill is 0.25 and the label reads 8. total_ is not
  // zero here, since Start sets it together with remaining_ from a positive value.
  if (fillImage_) fillImage_->SetFillAmount(1.0f - remaining_ / total_);
  int seconds = static_cast<int>(std::ceil(remaining_));
  if (seconds != shownSeconds_) {
    shownSeconds_ = seconds;
    if (label_) label_->SetText(std::to_string(seconds));
  }
}

void CountFillWidget::Awake() {
  auto t = transform();
  // References that are already set win; the lookup fills only the empty ones.
  if (!fillImage) fillImage = TransformFinder::FindPathComponent<engine::Image>(t, kFillPath);
  if (!backImage) backImage = TransformFinder::FindPathComponent<engine::Image>(t, kBackPath);
  if (!ownImage) ownImage = GetComponent<engine::Image>();
  if (!countText) countText = TransformFinder::FindPathComponent<engine::Text>(t, kCountPath);
}

void CountFillWidget::SetCount(int value, bool show) {
  if (countText) countText->SetText(show ? std::to_string(value) : std::string());
}

void CountFillWidget::SetFill(float value) {
  if (fillImage) fillImage->SetFillAmount(std::clamp(value, 0.0f, 1.0f));
}

}  // namespace kestrel::ui
