/*
 * Shows a text bubble at a screen point and hides it again on a message or a touch. OnMessage
 * checks the arguments and calls ShowTip or HideTip, which switch the bubble and its catcher
 * together; a click on the catcher also ends in HideTip. The controls must be bound before any of
 * these run.
 */
#include "ui/panels/widgets/FloatingTooltipView.h"

#include <string>

#include "engine/Screen.h"
#include "engine/ui/Layout.h"
#include "ui/PointerEventListener.h"
#include "ui/panels/base/ControlBinding.h"

namespace kestrel::ui {

void FloatingTooltipView::OnBindControls() {
  engine::Ref<engine::Transform> area = BindChild(GetTransform()->transform(), kAreaPath);
  area_ = engine::RectTransform::Of(area->gameObject());
  engine::Ref<engine::Transform> tip = BindChild(area, kTipPath);
  tipObject_ = tip->gameObject();
  tipTransform_ = engine::RectTransform::Of(tipObject_);
  tipText_ = BindChild<engine::Text>(tip, kTextPath);
  catcher_ = BindChild(area, kCatcherPath)->gameObject();
}

void FloatingTooltipView::OnAddListeners() {
  PointerEventListener::Get(catcher_)->AddClickHandler([this](engine::PointerEventData&) { HideTip(); });
}

void FloatingTooltipView::OnMessage(BaseView* /*sender*/, const ViewArgs& args) {
  if (args.empty()) return;
  // The pointer form of any_cast gives null on another type instead of throwing. The match is
  // exact, so text must arrive as std::string, not as a character pointer.
  const int* code = std::any_cast<int>(&args[0]);
  if (!code) return;
  if (*code == kHide) {
    HideTip();
    return;
  }
  if (*code != kShow || args.size() < 3) return;
  const engine::Vector2* point = std::any_cast<engine::Vector2>(&args[1]);
  const std::string* text = std::any_cast<std::string>(&args[2]);
  if (!point || !text) return;
  ShowTip(*text, point->x, point->y);
}

void FloatingTooltipView::ShowTip(const std::string& text, float x, float y) {
  tipObject_->SetActive(true);
  catcher_->SetActive(true);
  const engine::Rect r = area_->rect();
  const engine::Vector2 pivot = area_->pivot();
  const float sw = static_cast<float>(engine::Screen::width());
  const float sh = static_cast<float>(engine::Screen::height());
  if (sw > 0 && sh > 0) {
    // Scales the screen point to the area, then shifts it by the pivot. With a screen 1920 wide,
    // an area 960 wide and pivot 0.5, x = 480 gives 240 - 480 = -240. A screen size of zero skips
    // this and leaves the bubble where it was.
    tipTransform_->transform()->SetLocalPosition(
        {x / sw * r.width - r.width * pivot.x, y / sh * r.height - r.height * pivot.y, 0});
  }
  tipText_->SetText(text);
  // The bubble's size follows the new text in this frame.
  engine::LayoutRebuilder::ForceRebuildLayoutImmediate(tipTransform_);
}

void FloatingTooltipView::HideTip() {
  catcher_->SetActive(false);
  tipObject_->SetActive(false);
}

}  // namespace kestrel::ui
