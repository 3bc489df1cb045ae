#pragma once
// Showing and hiding a scene object through its animator: a timed pop-up
// (entry state, a first hold for one second, a second hold up to three, then
// hidden), an on/off switch that calls the engine only on a real change, and
// an animator switch that jumps to an on or off state and runs or freezes the
// animator with it. Main thread only.

#include "engine/Animator.h"
#include "engine/GameObject.h"

namespace kestrel::render {

class TimedPopup {
 public:
  static constexpr const char* kEntryState = "PopupEnter";
  static constexpr const char* kFirstHoldState = "PopupHold";
  static constexpr const char* kSecondHoldState = "PopupHoldLong";

  explicit TimedPopup(engine::Ref<engine::GameObject> object);

  void SetShown(bool on);
  /// Called by the owner every frame.
  void Tick(float dt);
  /// Back to the first hold once past the first second.
  void Restart();

  engine::Ref<engine::Animator> GetAnimator() const { return animator_; }
  void SetAnimator(engine::Ref<engine::Animator> a) { animator_ = std::move(a); }
  engine::Ref<engine::GameObject> GetTarget() const { return target_; }
  void SetTarget(engine::Ref<engine::GameObject> t) { target_ = std::move(t); }
  float GetElapsed() const { return elapsed_; }
  void SetElapsed(float e) { elapsed_ = e; }
  bool GetShown() const { return shown_; }
  void SetShownFlag(bool s) { shown_ = s; }

 private:
  void Play(const char* state);

  engine::Ref<engine::Animator> animator_;
  engine::Ref<engine::GameObject> target_;
  float elapsed_ = 0;
  bool shown_ = false;
};

class CachedActiveSwitch {
 public:
  explicit CachedActiveSwitch(engine::Ref<engine::GameObject> object) : target_(std::move(object)) {}
  void SetActive(bool on);

  engine::Ref<engine::GameObject> GetTarget() const { return target_; }
  void SetTarget(engine::Ref<engine::GameObject> t) { target_ = std::move(t); }
  bool GetActive() const { return active_; }
  void SetActiveFlag(bool a) { active_ = a; }

 private:
  engine::Ref<engine::GameObject> target_;
  bool active_ = false;
};

class AnimatorSwitch {
 public:
  static constexpr const char* kOnState = "On";
  static constexpr const char* kOffState = "Off";

  /// Takes the object's animator and disables it.
  explicit AnimatorSwitch(engine::Ref<engine::GameObject> object);
  /// Activates the object when needed, cross-fades at once to the on or off
  /// state, and enables the animator for on, disables it for off.
  void Set(bool on);

  engine::Ref<engine::GameObject> GetTarget() const { return target_; }
  void SetTarget(engine::Ref<engine::GameObject> t) { target_ = std::move(t); }
  engine::Ref<engine::Animator> GetAnimator() const { return animator_; }
  bool GetFlag() const { return flag_; }
  void SetFlag(bool f) { flag_ = f; }

 private:
  engine::Ref<engine::GameObject> target_;
  engine::Ref<engine::Animator> animator_;
  bool flag_ = false;
};

}  // namespace kestrel::render
