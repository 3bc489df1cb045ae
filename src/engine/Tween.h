#pragma once
// A small tweening facility: a float value driven from its current value to an
// end value over a duration, with an ease, a delay, a target key and a tag for
// bulk kills, and completion callbacks.
//
//   auto t = Tween::To([&] { return group->alpha(); }, [&](float a) { group->SetAlpha(a); }, 0.0f, 1.5f);
//   t->SetTarget(group.get())->SetLink(group);
//   Tween::Kill(group.get());
//
// The start value is read at the first update, so a tween made this frame
// starts from whatever the value is when it begins to run. Tweens advance in
// creation order from a hidden runner object in the current Player (scaled
// time unless SetUnscaled), or by hand through Tween::Update. A linked object
// that is destroyed kills its tweens quietly. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"

namespace kestrel::engine {

class AnimationCurve;

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, OutCubic };

class Tweener : public std::enable_shared_from_this<Tweener> {
 public:
  using Getter = std::function<float()>;
  using Setter = std::function<void(float)>;

  Tweener* SetTarget(const void* target) {
    target_ = target;
    return this;
  }
  Tweener* SetTag(std::string tag) {
    tag_ = std::move(tag);
    return this;
  }
  Tweener* SetEase(Ease ease) {
    ease_ = ease;
    return this;
  }
  /// Eases by the curve (its value at the fraction of the duration) instead of the ease.
  Tweener* SetEase(std::shared_ptr<const AnimationCurve> curve) {
    curve_ = std::move(curve);
    return this;
  }
  /// Runs `cycles` times, each restarting from the start value; -1 restarts
  /// endlessly (it then never completes; Kill stops it).
  Tweener* SetLoops(int cycles) {
    loops_ = cycles == 0 ? 1 : cycles;
    return this;
  }
  Tweener* SetDelay(float seconds) {
    delay_ = seconds;
    return this;
  }
  Tweener* SetUnscaled(bool unscaled) {
    unscaled_ = unscaled;
    return this;
  }
  /// Killed (without completing) once the object is destroyed.
  Tweener* SetLink(Ref<Object> object) {
    link_ = object;
    linked_ = true;
    return this;
  }
  Tweener* OnComplete(std::function<void()> f) {
    onComplete_ = std::move(f);
    return this;
  }
  Tweener* OnKill(std::function<void()> f) {
    onKill_ = std::move(f);
    return this;
  }

  const void* target() const { return target_; }
  const std::string& tag() const { return tag_; }
  float duration() const { return duration_; }
  float endValue() const { return end_; }
  float elapsed() const { return elapsed_; }
  bool unscaled() const { return unscaled_; }
  bool IsActive() const { return active_; }
  /// Cycles finished and restarted.
  int completedLoops() const { return cycles_; }
  bool IsComplete() const { return complete_; }

  /// Stops the tween; with `complete` the value jumps to the end first.
  void Kill(bool complete = false);
  /// Jumps to the end and completes.
  void Complete();

 private:
  friend class Tween;
  Tweener(Getter g, Setter s, float end, float duration)
      : get_(std::move(g)), set_(std::move(s)), end_(end), duration_(duration < 0 ? 0 : duration) {}
  /// Advances by dt; false once the tween is finished.
  bool Advance(float dt);
  float ValueAt(float t) const;
  void Finish(bool completed);

  Getter get_;
  Setter set_;
  float start_ = 0, end_ = 0, duration_ = 0, delay_ = 0, elapsed_ = 0, waited_ = 0;
  const void* target_ = nullptr;
  std::string tag_;
  Ease ease_ = Ease::OutQuad;
  std::shared_ptr<const AnimationCurve> curve_;
  int loops_ = 1;
  int cycles_ = 0;
  Ref<Object> link_;
  bool linked_ = false;
  bool unscaled_ = false;
  bool started_ = false;
  bool active_ = true;
  bool complete_ = false;
  std::function<void()> onComplete_;
  std::function<void()> onKill_;
};

using TweenPtr = std::shared_ptr<Tweener>;

class Tween {
 public:
  /// A new running tween of a value towards `end` over `duration` seconds.
  static TweenPtr To(Tweener::Getter getter, Tweener::Setter setter, float end, float duration);
  /// Kills every running tween with this target; returns how many.
  static int Kill(const void* target, bool complete = false);
  static int KillByTag(const std::string& tag, bool complete = false);
  static int KillAll(bool complete = false);
  /// Running tweens with this target.
  static std::vector<TweenPtr> TweensOf(const void* target);
  static int ActiveCount();
  /// Advances every running tween (scaled ones by `dt`, unscaled ones by `unscaledDt`).
  static void Update(float dt, float unscaledDt);
  static void Update(float dt) { Update(dt, dt); }
  static float Evaluate(Ease ease, float t);
};

}  // namespace kestrel::engine
