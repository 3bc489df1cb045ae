#pragma once
// The battle control view's button record: a root shown (by scale) exactly
// while it is enabled by the layout and shown by its own logic, its
// background and icon images coloured by role from the battle interface's
// button colours (read on each use), and an update callback run while
// enabled. Main thread only.

#include <functional>

#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "settings/BattleSettings.h"
#include "ui/PointerEventListener.h"

namespace kestrel::ui {

enum class ButtonRole { Normal, Highlight, Disabled };

/// The battle interface's common button colours, read each time (an override applies at once).
const settings::HudSlotColors& ControlPalette();

class ControlButton {
 public:
  static constexpr const char* kNoRoot = "control button: no root to show or hide";

  engine::Ref<engine::Image> background;
  engine::Ref<PointerEventListener> listener;
  engine::Ref<engine::Image> icon;

  /// Stores the root and the callback; the button is shown.
  void Init(engine::Ref<engine::RectTransform> root, std::function<void()> callback);
  /// Runs the callback while enabled.
  void Update();
  /// The layout's switch; without a root it logs and changes nothing.
  void SetEnabled(bool on);
  /// The button's own logic; the root follows only while enabled.
  void SetShown(bool on);
  /// Background in the role's background colour, icon in its foreground colour.
  void Colour(ButtonRole role);

  bool enabled() const { return enabled_; }
  bool shown() const { return shown_; }
  const engine::Ref<engine::RectTransform>& root() const { return root_; }

 private:
  bool enabled_ = true;
  std::function<void()> callback_;
  engine::Ref<engine::RectTransform> root_;
  bool shown_ = false;
};

}  // namespace kestrel::ui
