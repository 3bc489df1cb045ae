#pragma once
// A float that moves from one value to another over real time with an easing
// curve, read by sampling: no per-frame update. Time is the engine's
// realtimeSinceStartup, so the movement goes on while the game is paused or
// time-scaled. A sample before the start extrapolates (no clamping).

#include <cstdint>

namespace kestrel {

struct TimedValue {
  enum CurveKind : int32_t { Linear = 0, EaseIn = 1, EaseOut = 2, SmoothStep = 3 };

  int32_t Curve = Linear;
  float StartTime = 0.0f;
  float From = 0.0f;
  float EndTime = 0.0f;
  float To = 0.0f;

  TimedValue() = default;
  TimedValue(float value, int32_t curve) : Curve(curve), From(value), To(value) {}

  void Reset(float value);
  /// The sampled value. A curve outside 0..3 raises std::out_of_range while moving.
  float Value() const;
  float Target() const { return To; }
  void MoveTo(float to, float duration);
  /// Bends a running movement towards `to`, still ending at the same moment.
  void Retarget(float to);
  bool IsMoving() const;
  /// Freezes at the current sampled value.
  void Stop();

  /// The value at an explicit real time (what Value samples at "now").
  float ValueAt(float now) const;
};

}  // namespace kestrel
