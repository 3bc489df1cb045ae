#pragma once
// Callbacks run once after a span of engine game time, on the main thread,
// in the lobby and in battle. The application's per-frame update ticks it.
// A call runs at the first tick whose game time is strictly after its due
// time; calls due together run in the order scheduled, and a call scheduled
// from inside a callback never runs in the same tick. A frame without due
// calls costs one subtraction and one comparison. A callback that throws is
// logged; the other calls due in that tick still run.

#include <functional>
#include <memory>

#include "render/DelayedCallQueue.h"

namespace kestrel::battle {

class DelayedCall {
 public:
  using Callback = std::function<void()>;
  using Handle = std::shared_ptr<render::DelayedCallEntry>;

  /// For the script binding; the service itself is static.
  DelayedCall() = default;

  /// At once for 0 seconds or less. A missing callback raises std::invalid_argument.
  static void Run(Callback callback, float seconds);
  /// As Run, with a handle whose Cancelled flag skips the call; null when it ran at once.
  static Handle RunCancellable(Callback callback, float seconds);
  /// A call by int handle, for callers that keep a plain number.
  struct Request {
    float Delay = 0;
    Callback Call;
    int Reserved = 0;
  };
  /// Schedules the request's call; its handle (from 1), or 0 when it ran at once.
  static int Schedule(const Request& request);
  /// Drops the pending call of the handle (none for 0, -1 or a call that ran) and sets it to -1.
  static void Cancel(int& handle);
  /// The per-frame step (the scripts call it Update).
  static void Tick();
  /// Restarts the clock at the current game time and prewarms the entry pool.
  static void Init();
  static size_t Pending();
  /// Drops every pending call and restarts the clock at the current game time (tests).
  static void Clear();
};

}  // namespace kestrel::battle
