#pragma once
// The movement stick's mode indicators: one of three, chosen by the
// character's posture, turns the stick's distance and angle into a movement
// mode (1 quiet walk, 2 walk, 3 run, 4 run from a low posture; 0 none) and
// places the marker that tells the player how far to push. The ranges are
// read from the battle settings on every call, so an override factor applies
// at once. And the stick that keeps them. Main thread only.

#include <map>
#include <memory>
#include <vector>

#include "engine/Animation.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "ui/framework/VirtualJoystick.h"

namespace kestrel::ui {

class JoystickModeIndicator {
 public:
  virtual ~JoystickModeIndicator() = default;
  int kind() const { return kind_; }

  virtual float WalkThreshold() const { return 0; }
  virtual float RunThreshold() const { return 0; }
  virtual void Evaluate(int& mode, float distance) = 0;
  virtual void OnExit() {}
  virtual void OnEnter() {}

  /// The low-posture marker's flash range and run range (settings).
  static float LowFlashRange();
  static float LowRunRange();
  /// 45 ≤ angle ≤ 135 degrees.
  static bool IsPushedUp(const VirtualJoystick& stick);

 protected:
  JoystickModeIndicator(int kind, VirtualJoystick* owner) : kind_(kind), owner_(owner) {}
  int kind_;
  VirtualJoystick* owner_;
};

/// Kind 1: no marker; the base thresholds (0) give 2 for a push that is not up and 3 up.
class PlainMoveIndicator final : public JoystickModeIndicator {
 public:
  explicit PlainMoveIndicator(VirtualJoystick* owner) : JoystickModeIndicator(1, owner) {}
  void Evaluate(int& mode, float distance) override;
};

/// The two indicators with a marker above the stick.
class MarkerIndicator : public JoystickModeIndicator {
 public:
  static constexpr const char* kFlashClip = "RunMarkerFlash";
  static constexpr const char* kSteadyClip = "RunMarkerSteady";
  static constexpr const char* kLabelName = "Label";

  float WalkThreshold() const override;
  float RunThreshold() const override;
  void OnEnter() override { RestoreMarker(true); }
  void OnExit() override;

  void SetMarker(bool visible, bool flashing);
  void RestoreMarker(bool show);
  void UpdatePosition();

  int markerState = 0;  // 0 hidden, 1 flashing, 2 steady
  engine::Vector2 offset;
  const engine::Ref<engine::GameObject>& marker() const { return marker_; }
  const engine::Ref<engine::Text>& label() const { return label_; }

 protected:
  MarkerIndicator(int kind, engine::Ref<engine::GameObject> marker, VirtualJoystick* owner);
  void Deactivate();
  void CrossFade(bool flashing);

  engine::Ref<engine::RectTransform> rect_;
  engine::Ref<engine::GameObject> marker_;
  engine::Ref<engine::Animation> animation_;
  engine::Ref<engine::Text> label_;
};

/// Kind 2: standing; the marker sits a run range above the press point.
class RunZoneIndicator final : public MarkerIndicator {
 public:
  RunZoneIndicator(engine::Ref<engine::GameObject> marker, VirtualJoystick* owner);
  static float RunFlashRange();
  void Evaluate(int& mode, float distance) override;
};

/// Kind 3: crouched or prone; the marker sits higher and carries a label.
class LowRunZoneIndicator final : public MarkerIndicator {
 public:
  static constexpr int kLabelTextId = 1000003;
  LowRunZoneIndicator(engine::Ref<engine::GameObject> marker, VirtualJoystick* owner);
  void Evaluate(int& mode, float distance) override;
  void OnEnter() override;
};

/// The movement stick with its indicators (kinds 1 to 3, the first of a kind kept).
class IndicatorJoystick final : public VirtualJoystick {
 public:
  static constexpr float kRadius = 111;

  int GetMoveMode() const { return moveMode_; }
  void SetMoveMode(int mode) { moveMode_ = mode; }
  void AddIndicators(const std::vector<std::shared_ptr<JoystickModeIndicator>>& indicators);
  /// Nothing for the current kind or a kind never added.
  void SetIndicator(int kind);
  JoystickModeIndicator* current() const { return current_.get(); }

  std::unique_ptr<engine::Component> Clone() const override {
    auto copy = std::unique_ptr<IndicatorJoystick>(new IndicatorJoystick(*this));
    copy->indicators_.clear();
    copy->current_ = nullptr;
    return copy;
  }

 protected:
  void Start() override;
  void OnValueChanged(float distance) override;

 private:
  int moveMode_ = 0;
  std::map<int, std::shared_ptr<JoystickModeIndicator>> indicators_;
  std::shared_ptr<JoystickModeIndicator> current_;
};

}  // namespace kestrel::ui
