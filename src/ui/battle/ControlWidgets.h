#pragma once
// The battle control view's button record: a root shown (by scale) exactly
// while it is enabled by the layout and shown by its own logic, its
// background and icon images coloured by role from the battle interface's
// button colours (read on each use), and an update callback run while
// enabled. Main thread only.

#include <functional>
#include <memory>

#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "settings/BattleSettings.h"
#include "ui/PointerEventListener.h"
#include "ui/PressRelay.h"
#include "ui/battle/OperationButton.h"
#include "ui/framework/CountWidgets.h"
#include "ui/framework/VirtualJoystick.h"

namespace kestrel::character {
class LocalCharacterAgent;
}
namespace kestrel::util {
struct GeneralSettings;
struct SlotSettings;
}

namespace kestrel::ui {

enum class ButtonRole { Normal, Highlight, Disabled };

/// The battle interface's common button colours, read each time (an override applies at once).
const settings::HudSlotColors& ControlPalette();

/// The saved control options the battle controls read (defaults before the store is loaded).
struct ControlOptions {
  static const util::GeneralSettings& General();
  static const util::SlotSettings& Layout();
  /// 1: the side fire buttons drive the secondary use.
  static int FireScheme();
  static bool TapToAim();
  static bool LeanRelay();
  static int LeanButtonMode();
  static int AimButtonMode();
  static bool HideLeanWhileMoving();
  /// 1 floating fire button, 2 stick hidden.
  static int LayoutMode();
};

/// The local player's agent of the running battle (none outside one).
character::LocalCharacterAgent* ControlAgent();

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

/// The run-lock marker above the movement stick: out while the stick is pushed
/// far up; releasing the stick inside it locks auto-run.
class SprintZone {
 public:
  static constexpr const char* kMarkerName = "SprintMarker";
  static constexpr const char* kImageName = "SprintImage";
  static constexpr const char* kHighlightPath = "Highlight";
  static constexpr const char* kNoImage = "sprint zone: the marker has no image";

  void Bind(const engine::Ref<engine::RectTransform>& parent);
  /// Every refresh: places the marker when the push starts, highlights it while the finger is inside.
  void Update(const VirtualJoystick& stick);
  void OnStickReleased(float x, float y);
  static bool IsPushedUp(const VirtualJoystick& stick);
  bool Contains(float x, float y) const;
  void SetHighlight(bool inside);
  static engine::Vector2 GetMarkerOffset();
  static float GetLockRange();

  bool active() const { return active_; }
  const engine::Ref<engine::RectTransform>& marker() const { return marker_; }
  const engine::Ref<engine::RectTransform>& highlight() const { return highlight_; }
  const engine::Ref<engine::Image>& image() const { return image_; }

 private:
  engine::Ref<engine::RectTransform> highlight_;
  engine::Ref<engine::Image> image_;
  engine::Ref<engine::RectTransform> marker_;
  engine::Ref<engine::RectTransform> parent_;
  bool active_ = false;
};

/// Toggles the auto-run lock and shows it in its colours.
class AutoRunButton {
 public:
  static constexpr const char* kButtonPath = "AutoRunButton";
  static constexpr const char* kIconName = "Icon";
  static constexpr const char* kNoIcon = "auto-run button: no icon";

  void Bind(const engine::Ref<engine::Transform>& root, const engine::Ref<engine::GameObject>& relay);
  void Update();
  void SetEnabled(bool on) { button.SetEnabled(on); }
  void Toggle();
  static void SetColor(const engine::Ref<engine::Image>& graphic, const engine::Color& colour);

  ControlButton button;
};

/// What the view keeps in its widget list: updated every refresh, disposed before the view goes.
class ControlWidget {
 public:
  virtual ~ControlWidget() = default;
  virtual void Tick() = 0;
  virtual void Dispose() = 0;
};

/// Aim on and off by tap, hold or both (the saved aim button mode).
class AimButton final : public ControlWidget {
 public:
  static constexpr const char* kAimPath = "AimButton";
  static constexpr const char* kSecondPath = "AimButtonB";
  static constexpr const char* kIconName = "Icon";

  void Bind(const engine::Ref<engine::Transform>& root, const engine::Ref<engine::GameObject>& relay);
  void Tick() override;
  void Update();
  void SetEnabled(bool on) { button.SetEnabled(on); }
  void Dispose() override;
  void ToggleAim();
  void AimOn();
  void AimOff();
  static character::LocalCharacterAgent* GetLocalAgent() { return ControlAgent(); }

  ControlButton button;
  engine::Ref<PointerEventListener> secondListener;
  engine::Ref<engine::Image> secondImage;
  std::unique_ptr<PressRelay> tracker;
};

/// Lean left and right by tap, hold or both (the saved lean button mode).
class LeanButtons final : public ControlWidget {
 public:
  static constexpr const char* kLeftPath = "LeanLeft";
  static constexpr const char* kRightPath = "LeanRight";
  static constexpr const char* kIconName = "Icon";

  void Bind(const engine::Ref<engine::Transform>& root, const engine::Ref<engine::GameObject>& relay);
  void Tick() override;
  void SetEnabled(bool on);
  void Dispose() override;
  void UpdateLeft();
  void UpdateRight();
  void ToggleLeft();
  void LeftOn();
  void LeftOff();
  void ToggleRight();
  void RightOn();
  void RightOff();
  static void SetRelay(const engine::Ref<PointerEventListener>& listener);
  static character::LocalCharacterAgent* GetLocalAgent() { return ControlAgent(); }

  ControlButton left, right;
  std::unique_ptr<PressRelay> leftTracker, rightTracker;
  bool leftActive = false, rightActive = false;

 private:
  void UpdateSide(ControlButton& button, int leanState);
};

/// A small counter badge: shown while its count is above 0, with or without the number.
class CountBadge {
 public:
  static constexpr const char* kImageAName = "Frame";
  static constexpr const char* kTextName = "Count";
  static constexpr const char* kImageBName = "Glow";

  explicit CountBadge(const engine::Ref<engine::GameObject>& object);
  void SetShown(bool on);
  void SetColor(const engine::Color& colour);
  void SetFill(float x);
  void SetCount(int count, bool showNumber);

  const engine::Ref<engine::GameObject>& root() const { return root_; }
  const engine::Ref<CountFillWidget>& counter() const { return counter_; }

 private:
  engine::Ref<engine::GameObject> root_;
  engine::Ref<engine::RectTransform> rect_;
  engine::Ref<CountFillWidget> counter_;
  engine::Ref<engine::Image> imageA_;
  engine::Ref<engine::Text> text_;
  engine::Ref<engine::Image> imageB_;
  int lastCount_ = 0;
  bool lastShowNumber_ = true;
};

/// Keeps an operation slot on the local agent's current operation of one kind.
class ItemSlotBinding {
 public:
  explicit ItemSlotBinding(int kind);
  /// Every frame while a local player exists.
  void Refresh();
  const std::shared_ptr<OperationSlotData>& data() const { return data_; }
  int kind() const { return kind_; }

 private:
  std::shared_ptr<OperationSlotData> data_;
  int kind_;
};

}  // namespace kestrel::ui
