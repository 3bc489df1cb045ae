/*
 * Steps a manual engine clock and compares it with what SessionClock reports. Three readings are
 * told apart: the live elapsed time, the elapsed time held since the last Tick, and the current
 * time, which is the held time plus an offset that SetTime changes. A Frame alone moves only the
 * live reading, so a Tick has to follow before GetNow shows it.
 */
#include <gtest/gtest.h>

#include "settings/SessionClock.h"
#include "engine/Time.h"
#include "support/FrameDriver.h"

namespace kestrel::settings {
namespace {

TEST(SessionClockTest, RunsOnRealTimeAndJumpsWithoutTouchingItsBase) {
  kestrel::testing::FrameDriver driver;
  driver.NewPlayer();
  driver.Frame(0.25);
  SessionClock clock(5);
  EXPECT_FLOAT_EQ(clock.GetNow(), 5);
  EXPECT_FLOAT_EQ(clock.GetElapsed(), 5);
  EXPECT_FLOAT_EQ(clock.GetDelta(), 0.25f);  // the engine's frame time
  driver.Frame(0.125);
  clock.Tick();
  EXPECT_FLOAT_EQ(clock.GetNow(), 5.125f);
  EXPECT_FLOAT_EQ(clock.GetDelta(), 0.125f);
  clock.Tick();  // the real clock did not move: the frame time stands in
  EXPECT_FLOAT_EQ(clock.GetDelta(), 0.125f);

  clock.SetTime(2);  // back: the delta is the frame time
  EXPECT_FLOAT_EQ(clock.GetNow(), 2);
  EXPECT_FLOAT_EQ(clock.GetElapsed(), 5.125f);
  EXPECT_FLOAT_EQ(clock.GetDelta(), 0.125f);
  // The offset is now 2 - 5.125 = -3.125, so 5.375 elapsed reads as 2.25 after the tick.
  driver.Frame(0.25);
  clock.Tick();
  EXPECT_FLOAT_EQ(clock.GetNow(), 2.25f);
  EXPECT_FLOAT_EQ(clock.GetLiveElapsed(), 5.375f);
  clock.SetTime(2.25f + 1.0f / 30);  // a fixed forward step reports itself
  // Floats near 2.28 are about 2.4e-7 apart, too coarse for EXPECT_FLOAT_EQ on a difference near
  // 0.033.
  EXPECT_NEAR(clock.GetDelta(), 1.0f / 30, 1e-5f);
  clock.SetTime(clock.GetElapsed());  // back to live: the offset is gone
  driver.Frame(0.25);
  clock.Tick();
  EXPECT_FLOAT_EQ(clock.GetNow(), clock.GetElapsed());
  clock.Reset(1);
  EXPECT_FLOAT_EQ(clock.GetNow(), 1);
  EXPECT_FLOAT_EQ(clock.GetLiveElapsed(), 1);
}

TEST(SessionClockTest, StartsFromTheRealTimeReadingAndRewindsByItsOffset) {
  kestrel::testing::FrameDriver driver;
  driver.NewPlayer();
  // Starting at 100 exposes a clock that counts from start-up: it would read 105.5 below, not 5.5.
  driver.Frame(100);
  ASSERT_FLOAT_EQ(engine::Time::realtimeSinceStartup(), 100);
  SessionClock clock(5);
  driver.Frame(0.5);
  clock.Tick();
  EXPECT_FLOAT_EQ(clock.GetElapsed(), 5.5f);
  EXPECT_FLOAT_EQ(clock.GetNow(), 5.5f);
  EXPECT_FLOAT_EQ(clock.GetDelta(), 0.5f);

  // 5.5 - 7 = -1.5: a time below zero is kept, not clamped.
  clock.SetTime(clock.GetNow() - 7);  // a replay's rewind
  EXPECT_FLOAT_EQ(clock.GetNow(), -1.5f);
  EXPECT_FLOAT_EQ(clock.GetDelta(), engine::Time::deltaTime()) << "the frame time";
  driver.Frame(0.25);
  EXPECT_FLOAT_EQ(clock.GetLiveElapsed(), 5.75f) << "moves between ticks";
  EXPECT_FLOAT_EQ(clock.GetElapsed(), 5.5f);
  clock.Tick();
  EXPECT_FLOAT_EQ(clock.GetNow(), -1.25f) << "real speed from the new time";

  SessionClock never;
  EXPECT_EQ(never.GetNow(), 0);
  EXPECT_EQ(never.GetDelta(), 0);
}

}  // namespace
}  // namespace kestrel::settings
