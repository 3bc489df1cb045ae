#pragma once
// The view post effect of devices a player looks through (a jammed drone or
// camera): off, on at weight 0, or on at full weight. A viewed device sets the
// mode from its own tests each frame and switches it off when the view ends.
// Least form: the mode and weight the presentation reads. Main thread only.

#include <functional>

#include "engine/Vector.h"

namespace kestrel::settings {

/// A device's answer to the post effect: full weight, or on at weight 0.
class ICameraPostEffectTarget {
 public:
  virtual ~ICameraPostEffectTarget() = default;
  virtual bool IsPostEffectFull() const = 0;
  virtual bool IsPostEffectOn() const { return false; }
};

class CameraPostEffect {
 public:
  enum Mode { kOff = 0, kOnEmpty = 1, kOnFull = 2 };
  static void SetMode(int mode);
  /// 2 when the target's full test holds, 1 when its second test holds, else the mode stays.
  static void SetModeFor(const ICameraPostEffectTarget& target);
  static bool IsFullStrength(const ICameraPostEffectTarget& target) { return target.IsPostEffectFull(); }
  static int GetMode();
  static bool IsOn() { return GetMode() != kOff; }
  static float GetWeight() { return GetMode() == kOnFull ? 1.0f : 0.0f; }
};

/// The battle's area test by key and position; the battle context installs it. False without one.
class BattleArea {
 public:
  using Test = std::function<bool(int key, engine::Vector3 position)>;
  static void SetTest(Test test);
  static bool Contains(int key, engine::Vector3 position);
};

}  // namespace kestrel::settings
