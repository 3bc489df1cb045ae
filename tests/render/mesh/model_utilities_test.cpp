// The model utilities' check throttle.

#include <gtest/gtest.h>

#include "render/mesh/ModelUtilities.h"

namespace kestrel::render {
namespace {

// The call at 10 runs and starts the wait; 14.9 is 0.1 too early, and 15 runs and restarts it, so
// 16 is refused.
TEST(ModelUtilities, TheCheckRunsOncePerIntervalUntilTheThrottleIsReset) {
  ModelUtilities::ResetThrottle();
  EXPECT_TRUE(ModelUtilities::TryBeginPeriodicCheck(10.0, 5.0));
  EXPECT_FALSE(ModelUtilities::TryBeginPeriodicCheck(14.9, 5.0));
  EXPECT_TRUE(ModelUtilities::TryBeginPeriodicCheck(15.0, 5.0)) << "due again at the interval's end";
  EXPECT_FALSE(ModelUtilities::TryBeginPeriodicCheck(16.0, 5.0));
  ModelUtilities::ResetThrottle();
  EXPECT_TRUE(ModelUtilities::TryBeginPeriodicCheck(16.0, -1.0)) << "a reset lets the next call run";
  EXPECT_TRUE(ModelUtilities::TryBeginPeriodicCheck(16.0, -1.0)) << "a negative interval never waits";
  // The throttle is static state, so it is left reset for whichever test comes next.
  ModelUtilities::ResetThrottle();
}

}  // namespace
}  // namespace kestrel::render
