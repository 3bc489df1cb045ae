#pragma once
// The time base of a battle: the real elapsed time of the session (from the
// engine's real-time clock, unaffected by time scale) and the session time
// Now = elapsed + offset. The offset is 0 while the battle runs live and moves
// when a replay sets the time back. A plain value of five floats; all
// arithmetic is single precision. The battle session decides when it ticks.

namespace kestrel::settings {

class SessionClock {
 public:
  SessionClock() = default;
  /// A clock whose session time and real elapsed time are both `time`.
  explicit SessionClock(float time) { Reset(time); }

  void Reset(float time);
  /// Advances the elapsed time and Now from the real-time clock.
  void Tick();
  /// Makes `time` the session time without touching the real-time base; the
  /// session time then runs on at real speed from there.
  void SetTime(float time);

  float GetNow() const { return now_; }
  float GetElapsed() const { return elapsed_; }
  /// The last step of Now, or the engine's frame time when that was not positive.
  float GetDelta() const { return delta_; }
  /// The real-time reading minus the start, computed now.
  float GetLiveElapsed() const;

 private:
  float startRealtime_ = 0;
  float offset_ = 0;
  float delta_ = 0;
  float now_ = 0;
  float elapsed_ = 0;
};

}  // namespace kestrel::settings
