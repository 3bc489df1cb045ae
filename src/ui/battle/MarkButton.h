#pragma once
// The battle panel's mark button: a click marks where the battle camera looks;
// while the mark cools down the fill shows the remaining fraction and the
// group is dimmed to the battle settings' alpha. Built and refreshed by its
// panel. Main thread only.

#include <string_view>

#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "ui/PointerEventListener.h"

namespace kestrel::ui {

class MarkButton {
 public:
  static constexpr std::string_view kButtonPath = "Mark/Button";
  static constexpr std::string_view kFillName = "Fill";
  static constexpr std::string_view kGroupName = "MarkGroup";

  MarkButton() = default;
  ~MarkButton();
  MarkButton(const MarkButton&) = delete;
  MarkButton& operator=(const MarkButton&) = delete;

  /// Finds its parts below `root`; missing ones are logged and left null.
  void Init(engine::Ref<engine::Transform> root);
  /// Fill and dimming from the mark cooldown.
  void Refresh();
  /// Marks along the battle camera (nothing outside a battle or while cooling down).
  void Use();
  void SetShown(bool shown);

  engine::Ref<PointerEventListener> listener() const { return listener_; }
  engine::Ref<engine::Image> fillImage() const { return fillImage_; }
  engine::Ref<engine::CanvasGroup> group() const { return group_; }

 private:
  engine::Ref<PointerEventListener> listener_;
  engine::Ref<engine::Image> fillImage_;
  engine::Ref<engine::CanvasGroup> group_;
  engine::Ref<engine::Transform> groupTransform_;
  engine::Ref<engine::Transform> fillTransform_;
  int clickToken_ = 0;
};

}  // namespace kestrel::ui
