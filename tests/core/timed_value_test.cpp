/*
 * Checks a value that eases between numbers as the fixture's clock advances. Each case builds a
 * TimedValue, starts or changes a move, steps the clock with Wait and samples Value() again.
 * Nothing updates the value between samples, so a result depends only on the clock and the stored
 * move.
 */
#include "core/TimedValue.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/EngineFixture.h"

namespace kestrel {
namespace {

class TimedValueTest : public engine::testing::EngineTest {
 protected:
  // Real time moves with the clock, frame or not.
  void Wait(double seconds) { clock->AdvanceSeconds(seconds); }
};

TEST_F(TimedValueTest, ANewValueSamplesAsItselfAtAnyTime) {
  TimedValue v(3.0f, TimedValue::EaseIn);
  EXPECT_EQ(v.Value(), 3.0f);
  Wait(100);
  EXPECT_EQ(v.Value(), 3.0f);
  EXPECT_FALSE(v.IsMoving());
}

TEST_F(TimedValueTest, HalfwayThroughEachCurve) {
  struct Case {
    int curve;
    // Half time gives 0.5^4 = 0.0625 for EaseIn; EaseOut mirrors it as 1 - 0.0625 = 0.9375.
    float half;
  } cases[] = {{TimedValue::Linear, 0.5f}, {TimedValue::EaseIn, 0.0625f}, {TimedValue::EaseOut, 0.9375f},
               {TimedValue::SmoothStep, 0.5f}};
  for (const Case& c : cases) {
    TimedValue v(0.0f, c.curve);
    v.MoveTo(1.0f, 2.0f);
    EXPECT_TRUE(v.IsMoving());
    Wait(1.0);
    EXPECT_NEAR(v.Value(), c.half, 1e-6) << "curve " << c.curve;
    Wait(1.0);
    EXPECT_EQ(v.Value(), 1.0f);
    EXPECT_FALSE(v.IsMoving());
  }
}

TEST_F(TimedValueTest, ZeroDurationReachesTheTargetAtOnce) {
  TimedValue v(1.0f, TimedValue::Linear);
  v.MoveTo(5.0f, 0.0f);
  EXPECT_EQ(v.Value(), 5.0f);
  EXPECT_EQ(v.Target(), 5.0f);
}

TEST_F(TimedValueTest, RetargetBendsARunningMoveAndJumpsAfterTheEnd) {
  TimedValue v(0.0f, TimedValue::Linear);
  v.MoveTo(10.0f, 4.0f);
  Wait(2.0);
  v.Retarget(0.0f);  // from 5 towards 0, still ending two seconds from now
  Wait(1.0);
  EXPECT_NEAR(v.Value(), 2.5f, 1e-5);
  Wait(1.0);
  EXPECT_EQ(v.Value(), 0.0f);
  Wait(1.0);
  // The move ended a second ago, so no time is left to spread the change over.
  v.Retarget(7.0f);
  EXPECT_EQ(v.Value(), 7.0f);
}

TEST_F(TimedValueTest, StopFreezesAndResetKeepsTheCurve) {
  TimedValue v(0.0f, TimedValue::Linear);
  v.MoveTo(4.0f, 4.0f);
  Wait(1.0);
  v.Stop();
  Wait(1.0);
  // Stopped after 1 of 4 seconds: 4 * 1/4 = 1, and the later second adds nothing.
  EXPECT_NEAR(v.Value(), 1.0f, 1e-5);
  v.Reset(9.0f);
  EXPECT_EQ(v.Value(), 9.0f);
  EXPECT_EQ(v.Curve, TimedValue::Linear);
}

TEST_F(TimedValueTest, AnUnknownCurveFailsOnlyWhileMoving) {
  TimedValue v(0.0f, 7);
  EXPECT_EQ(v.Value(), 0.0f);
  // An end time far ahead makes the value count as moving, so sampling now has to evaluate curve
  // 7.
  v.EndTime = 1e9f;
  EXPECT_THROW(v.Value(), std::out_of_range);
}

}  // namespace
}  // namespace kestrel
