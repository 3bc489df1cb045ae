#pragma once
// Callbacks run once after a span of game time, on the main thread. The
// application's per-frame update ticks it.

#include <functional>

namespace kestrel::battle {

class DelayedCall {
 public:
  using Callback = std::function<void()>;

  /// At once for 0 seconds or less; a missing callback is logged and ignored.
  static void Run(Callback callback, float seconds);
  /// Runs every call that is due by the current game time, earliest first
  /// (calls due together in the order scheduled).
  static void Tick();
  static size_t Pending();
  /// Drops every pending call (a new battle, tests).
  static void Clear();
};

}  // namespace kestrel::battle
