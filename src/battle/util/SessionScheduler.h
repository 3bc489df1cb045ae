#pragma once
// Callbacks run at a battle session time. Session time jumps back in a
// replay, so the scheduler takes work and advances only while a session
// exists and is not replaying; calls pending then run after the replay, at
// the first update whose session time reaches them. A call is due when its
// time is not after the session time; equal times run in insertion order.
// Dropped with every pending call when the session is released. Main thread only.

#include <functional>

#include "core/RingBuffer.h"

namespace kestrel::battle {

class SessionScheduler {
 public:
  using Callback = std::function<void()>;

  static SessionScheduler& GetInstance();
  /// False (logged) without a session or while it replays; the callers then do nothing.
  static bool CanSchedule();
  static void RunAfter(Callback callback, float delay);
  static void RunAt(Callback callback, float sessionTime);
  /// Advances to the session's Now.
  static void Update();
  /// Drops the instance and every pending call.
  static void Reset();

  /// A missing callback raises std::invalid_argument; 0 seconds or less runs it now.
  void ScheduleAfter(Callback callback, float delay);
  /// At or before now runs it now.
  void ScheduleAt(Callback callback, float time);
  void AdvanceTo(float time);
  float GetNow() const { return now_; }
  int Count() const { return calls_.GetCount(); }

 private:
  struct ScheduledCall {
    float time = 0;
    Callback callback;
  };
  void Insert(float time, Callback callback);
  RingBuffer<ScheduledCall> calls_;
  float now_ = 0;
};

}  // namespace kestrel::battle
