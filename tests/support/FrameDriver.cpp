/*
 * Runs the wait loop against the steady clock, so the manual game clock cannot affect the limit.
 */
#include "support/FrameDriver.h"

#include <thread>

namespace kestrel::testing {

bool StepUntil(const std::function<bool()>& done, const std::function<void()>& step, double guardSeconds,
               std::chrono::microseconds pause) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(guardSeconds);
  // The condition is tested before the deadline, so success on the last step still counts.
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    step();
    std::this_thread::sleep_for(pause);
  }
  return true;
}

}  // namespace kestrel::testing
