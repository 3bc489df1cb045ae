/*
 * Runs a timer scheduler against a battle clock that the cases set by hand, so no real time has to
 * pass. A case sets the clock, starts timers, moves the clock and calls Update, then reads
 * progress, blend writes and the running and pooled counts. Callbacks append to one list of
 * strings, which lets a case check their order as well as their number. The clock has to be set
 * before StartTimer, because a timer counts from the time it was started at.
 */
#include "character/CharacterTimers.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "battle/BattleFixture.h"
#include "support/LogCapture.h"

namespace kestrel::character {
namespace {

// Counts its writes as well as keeping the value, so a case can tell a blend left alone from one
// written again with the same numbers.
struct BlendTarget : IBlendVectorTarget {
  engine::Vector2 GetBlendVector() const override { return value; }
  void SetBlendVector(engine::Vector2 v) override {
    value = v;
    ++writes;
  }
  engine::Vector2 value;
  int writes = 0;
};

class CharacterTimersTest : public battle::testing::BattleFixture {
 protected:
  void Now(float t) { Session().GetClock().SetTime(t); }
  BlendTarget target;
  // Declared after target: members are built in this order, so the target exists before the
  // scheduler is given it and is destroyed after the scheduler.
  CharacterTimerScheduler scheduler{target};
  std::vector<std::string> calls;
};

TEST_F(CharacterTimersTest, AZeroDurationCompletesAtTheNextUpdateWithItsOvershoot) {
  Now(10);
  // A duration of 0 ends at its own start time, 10. The update at 10.25 is therefore 0.25 late,
  // and that is the value handed to the late callback.
  BattleClockTimer& t = scheduler.StartTimer(0).OnCompleteLate([&](float late) { calls.push_back(std::to_string(late)); });
  Now(10.25f);
  scheduler.Update();
  EXPECT_EQ(t.GetProgress(), 1);
  // Stops the case here on failure, since calls[0] below would read past an empty list.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FLOAT_EQ(std::stof(calls[0]), 0.25f);
  EXPECT_EQ(scheduler.RunningCount(), 0u);
  EXPECT_EQ(scheduler.PoolSize(), 1u);
}

TEST_F(CharacterTimersTest, ATimerStartedAheadOfTheClockWaitsWithoutDrivingTheBlend) {
  Now(5);
  BattleClockTimer& t = scheduler.StartTimer(1).OnComplete([&] { calls.push_back("done"); }).BindProgress(1, 1);
  // The timer started at 5 and lasts 1, so at 4 its progress is (4 - 5) / 1 = -1. Negative
  // progress is reported as it is, and nothing is written to the blend until the start time is
  // reached.
  Now(4);  // the session moved its clock back
  scheduler.Update();
  EXPECT_EQ(t.GetProgress(), -1);
  EXPECT_FALSE(t.IsDone());
  EXPECT_EQ(target.writes, 0);
  Now(5.5f);
  scheduler.Update();
  EXPECT_FLOAT_EQ(t.GetProgress(), 0.5f);
  EXPECT_EQ(target.value, (engine::Vector2{0.5f, 0.5f}));
  Now(6);  // exactly 1
  scheduler.Update();
  EXPECT_EQ(calls, (std::vector<std::string>{"done"}));
}

TEST_F(CharacterTimersTest, TheBlendLandsExactlyBeforeTheCallbacksAndASecondBindingRebases) {
  target.value = {0, 0};
  Now(0);
  // Binding takes the target's present value as the start of the blend: from (0, 0) to (2, 0) over
  // 2, so half way at time 1 it is (1, 0).
  BattleClockTimer& first = scheduler.StartTimer(2).BindProgress(2, 0);
  Now(1);
  scheduler.Update();
  EXPECT_EQ(target.value, (engine::Vector2{1, 0}));
  scheduler.StartTimer(1)
      .OnComplete([&] { calls.push_back("second at " + std::to_string(target.value.y)); })
      .BindProgress(1, 4);  // from (1, 0) now; the first timer no longer drives it
  // The second timer started at 1 and is half done, so y is half way from 0 to 4. The first timer
  // is still running, and x would be 1.5 if it still drove the blend.
  Now(1.5f);
  scheduler.Update();
  EXPECT_EQ(target.value, (engine::Vector2{1, 2}));
  // Both timers end at 2, so their raw progress here is 1.35 and 1.7. The blend must stop at the
  // end value and not run past it.
  Now(2.7f);  // both done: the blend goes to exactly (1, 4) before any callback
  // A callback added long after the start is still called, and it runs first because its timer was
  // started first.
  first.OnComplete([&] { calls.push_back("first"); });
  scheduler.Update();
  EXPECT_EQ(target.value, (engine::Vector2{1, 4}));
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second at 4.000000"}));
}

TEST_F(CharacterTimersTest, CallbacksRunInStartOrderAndEachTimerCompletesBeforeItsLateForm) {
  Now(0);
  // The late form is registered first here, yet "a" is expected before "a late": the order of
  // registration does not matter within a timer.
  scheduler.StartTimer(1).OnCompleteLate([&](float) { calls.push_back("a late"); }).OnComplete([&] {
    calls.push_back("a");
  });
  // This one ends at 0.5, before the first timer's end at 1, but both finish in the same update,
  // where the start order decides.
  scheduler.StartTimer(0.5f).OnComplete([&] { calls.push_back("b"); });
  scheduler.StartTimer(3).OnComplete([&] { calls.push_back("c"); });
  Now(1);
  scheduler.Update();
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "a late", "b"}));
  EXPECT_EQ(scheduler.RunningCount(), 1u);
}

TEST_F(CharacterTimersTest, DetachCancelAndReuseFromACallback) {
  Now(0);
  scheduler.StartTimer(1).OnComplete([&] { calls.push_back("detached"); });
  // Drops the callbacks only. The timer itself runs to its end and goes back to the pool.
  scheduler.DetachCallbacks();
  Now(1);
  scheduler.Update();
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(scheduler.PoolSize(), 1u);

  // A callback that starts a timer gets the one just finished, and nothing runs twice.
  int firstRuns = 0;
  scheduler.StartTimer(0).OnComplete([&] {
    ++firstRuns;
    // Started at time 1 for 1, so it is not done in the update that starts it and fires at 2.
    scheduler.StartTimer(1).OnComplete([&] { calls.push_back("next"); });
  });
  scheduler.Update();
  EXPECT_EQ(firstRuns, 1);
  EXPECT_EQ(scheduler.TimerCount(), 1u) << "the finished timer was reused";
  Now(2);
  scheduler.Update();
  EXPECT_EQ(firstRuns, 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"next"}));

  // CancelAll from a callback: the rest of this update's finished timers still fire.
  scheduler.StartTimer(0).OnComplete([&] { scheduler.CancelAll(); });
  scheduler.StartTimer(0).OnComplete([&] { calls.push_back("same update"); });
  // Ends at 7. Its blend is written once in the update below, before the cancelling callback runs,
  // which accounts for the one extra write.
  scheduler.StartTimer(5).OnComplete([&] { calls.push_back("cancelled"); }).BindProgress(9, 9);
  const int writes = target.writes;
  scheduler.Update();
  EXPECT_EQ(calls.back(), "same update");
  EXPECT_EQ(scheduler.RunningCount(), 0u);
  // Past the end at 7, so a timer that had survived the cancel would fire here and write the
  // blend.
  Now(10);
  scheduler.Update();
  EXPECT_EQ(calls.back(), "same update");
  EXPECT_EQ(target.writes, writes + 1) << "the blend stays where the cancelling update left it";
}

TEST_F(CharacterTimersTest, AThrowingCallbackIsLoggedAndTheOthersStillRun) {
  Now(0);
  scheduler.StartTimer(0).OnComplete([] { throw std::runtime_error("broken step"); });
  scheduler.StartTimer(0).OnComplete([&] { calls.push_back("after"); });
  testing::LogCapture log;
  scheduler.Update();
  EXPECT_EQ(log.Errors(), 1u);
  EXPECT_TRUE(log.Contains("broken step"));
  EXPECT_EQ(calls, (std::vector<std::string>{"after"}));
  // The timer whose callback threw is returned to the pool like the other.
  EXPECT_EQ(scheduler.PoolSize(), 2u);
  scheduler.Update();  // nothing left to fire
  EXPECT_EQ(calls.size(), 1u);
}

}  // namespace
}  // namespace kestrel::character
