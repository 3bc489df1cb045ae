/*
 * Returns the seconds passed on a steady clock since the function's first call.
 */
#include "core/ThrottledQueue.h"

namespace kestrel::detail {

float RealtimeSinceStartup() {
  using Clock = std::chrono::steady_clock;
  static const Clock::time_point start = Clock::now();
  return std::chrono::duration<float>(Clock::now() - start).count();
}

}  // namespace kestrel::detail
