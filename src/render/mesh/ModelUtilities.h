#pragma once
// The model utilities' periodic check runs at most once per interval; a
// battle start resets the throttle so the first check runs at once.

namespace kestrel::render {

class ModelUtilities {
 public:
  /// True when the check may run at `now` (seconds), and then not again before now + interval.
  static bool TryBeginPeriodicCheck(double now, double intervalSeconds);
  static void ResetThrottle();
};

}  // namespace kestrel::render
