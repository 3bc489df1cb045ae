#pragma once
// A cool-down on an interface button: a fill image runs over each interval,
// a label shows the intervals left, up to three graphics switch between an
// idle and a counting colour, and presses reach nothing while it counts. At
// the end it resets, disables itself and calls its finish callback (one frame
// after the count reached 0). StartOn starts one on any object.

#include <functional>

#include "engine/Behaviour.h"
#include "engine/Color.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace kestrel::ui {

class CountdownButton : public engine::Behaviour {
 public:
  // Child paths of the parts found when they are not set.
  static constexpr const char* kFillPath = "Fill";
  static constexpr const char* kGraphicPath = "Icon";
  static constexpr const char* kCountPath = "Count";
  static constexpr float kCountingAlpha = 0.2921f;

  enum State { kIdle = 0, kCounting = 1, kFinished = 2 };
  /// Which press reaches a callback: pointer down, up, click, or the button's click.
  enum Trigger { kTriggerDown = 1, kTriggerUp = 2, kTriggerClick = 3, kTriggerButton = 4 };

  using PointerCallback = std::function<void(engine::PointerEventData&)>;

  int triggerKind = 0;
  engine::Ref<engine::Button> button;
  engine::Ref<engine::Image> fillImage;
  engine::Color idleColor1 = engine::Color::white(), countingColor1{1, 1, 1, kCountingAlpha};
  engine::Ref<engine::Image> graphic1;
  engine::Color idleColor2 = engine::Color::white(), countingColor2{1, 1, 1, kCountingAlpha};
  engine::Ref<engine::Image> graphic2;
  engine::Color idleColor3 = engine::Color::white(), countingColor3{1, 1, 1, kCountingAlpha};
  engine::Ref<engine::Text> countLabel;
  bool useRealTime = true;
  int count = 0;
  int remaining = -1;
  float interval = 0;
  float startTime = 0;
  float total = 0;
  bool invertFill = false;
  bool reverse = false;
  bool colorSwitching = false;

  PointerCallback onDown, onUp, onPointerClick;
  std::function<void()> onClick;
  std::function<void()> onFinished;

  float progress() const { return progress_; }
  void SetProgress(float p) { progress_ = p; }
  int state() const { return state_; }
  /// Unchanged does nothing; else the changing hook, store, the changed hook.
  void SetState(int state);
  bool IsCounting() const { return state_ == kCounting; }

  /// Finds the parts that are not set and subscribes to the presses (at Awake).
  void Bind();
  void Reset();
  /// The label shows the intervals left; empty when none (0) or none computed (-1).
  void UpdateCountText();
  void SetReverse(bool value);
  /// Only while enabled (InvalidOperationError otherwise) and n > 0 (std::invalid_argument).
  void SetCount(int n);
  void CheckFinished();
  void CheckFinishedIfCounting() {
    if (state_ == kCounting) CheckFinished();
  }
  float Now() const;

  virtual void OnStateChanging(int oldState, int newState) {
    (void)oldState;
    (void)newState;
  }
  virtual void OnStateChanged() {}
  virtual void TickCounting();
  virtual void Finish();
  virtual void ApplyColors(bool idle);

  /// Activates the object, takes (or adds) its button, resets and starts one
  /// interval; callers add intervals with SetCount. Raises for a null object.
  static engine::Ref<CountdownButton> StartOn(const engine::Ref<engine::GameObject>& go, bool invertFill, bool reverse,
                                              bool colorSwitching, bool useRealTime, float interval);
  /// Finishes the countdown of the object's button, if it has one.
  static void FinishOn(const engine::Ref<engine::GameObject>& go);

  /// A copy finds its own parts and subscribes to its own object's presses.
  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  void Awake() override { Bind(); }
  void Update() override;

 private:
  void RegisterHandlers();
  void OnPress(int kind, engine::PointerEventData* e);

  float progress_ = 0;
  int state_ = kIdle;
  bool bound_ = false;
};

}  // namespace kestrel::ui
