#pragma once
// One line of help in a bubble at a screen point, over a full-area catcher
// that closes it when touched. Opened once, hidden, by the general settings
// page and then driven by messages: {0, point, text} shows, {1} hides.
// Malformed messages are ignored. Main thread only.

#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/Vector.h"
#include "ui/BaseView.h"

namespace kestrel::ui {

class FloatingTooltipView final : public BaseView {
 public:
  static constexpr const char* kPrefabName = "FloatingTooltipView";
  static constexpr const char* kAreaPath = "Area";
  static constexpr const char* kTipPath = "Tip";
  static constexpr const char* kTextPath = "Text";
  static constexpr const char* kCatcherPath = "Catcher";
  enum Code { kShow = 0, kHide = 1 };

  FloatingTooltipView() { SetName(kPrefabName); }

  void OnMessage(BaseView* sender, const ViewArgs& args) override;
  void ShowTip(const std::string& text, float x, float y);
  void HideTip();

  const engine::Ref<engine::GameObject>& tip() const { return tipObject_; }
  const engine::Ref<engine::Text>& text() const { return tipText_; }
  const engine::Ref<engine::GameObject>& catcher() const { return catcher_; }

 protected:
  void OnBindControls() override;
  void OnAddListeners() override;

 private:
  engine::Ref<engine::GameObject> tipObject_;
  engine::Ref<engine::RectTransform> tipTransform_;
  engine::Ref<engine::RectTransform> area_;
  engine::Ref<engine::Text> tipText_;
  engine::Ref<engine::GameObject> catcher_;
};

}  // namespace kestrel::ui
