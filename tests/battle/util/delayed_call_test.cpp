/*
 * Checks two ways of running a callback later. DelayedCall keeps static state and works on engine
 * time: calls wait until a Tick strictly after their due time. SessionScheduler works on the
 * battle session's time, treats an equal time as due and refuses work during a replay. In both, a
 * call that is already due runs inside the scheduling call itself, and calls with the same due
 * time keep their scheduling order.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "battle/BattleFixture.h"
#include "battle/DelayedCall.h"
#include "battle/util/SessionScheduler.h"
#include "core/ListPool.h"
#include "engine/Time.h"
#include "support/FrameDriver.h"
#include "support/LogCapture.h"

namespace kestrel::battle {
namespace {

class DelayedCallTest : public ::testing::Test {
 protected:
  DelayedCallTest() {
    driver.NewPlayer();
    // The waiting calls are static, and their callbacks capture the fixture by reference. Clearing
    // before and after keeps one from running once its fixture is gone.
    DelayedCall::Clear();
  }
  ~DelayedCallTest() override { DelayedCall::Clear(); }
  /// Frames of a quarter second (exact in binary) to game time `t`, then the tick.
  void TickAt(double t) {
    while (engine::Time::timeAsDouble() < t) driver.Frame(0.25);
    // A time between two steps rounds up to the next frame: from 5, a target of 5.1 ticks at 5.25.
    DelayedCall::Tick();
  }
  kestrel::testing::FrameDriver driver;
  std::vector<std::string> log;
};

TEST_F(DelayedCallTest, RunsStrictlyAfterItsDueTimeInSchedulingOrder) {
  TickAt(10);
  DelayedCall::Run([&] { log.push_back("a"); }, 1.0f);
  DelayedCall::Run([&] { log.push_back("b"); }, 1.0f);
  DelayedCall::Run([&] { log.push_back("now"); }, 0);
  DelayedCall::Run([&] { log.push_back("past"); }, -1);
  EXPECT_EQ(log, (std::vector<std::string>{"now", "past"}));
  EXPECT_EQ(DelayedCall::Pending(), 2u);
  // Both calls are due at exactly 11, and a tick at 11 is not yet later than that; the one at
  // 11.25 is.
  TickAt(11);
  EXPECT_EQ(log.size(), 2u);
  TickAt(11.25);
  EXPECT_EQ(log, (std::vector<std::string>{"now", "past", "a", "b"}));
  EXPECT_THROW(DelayedCall::Run(nullptr, 1), std::invalid_argument);
}

TEST_F(DelayedCallTest, CancelledCallsNeverRunAndCallsFromCallbacksWaitATick) {
  TickAt(1);
  DelayedCall::Handle handle = DelayedCall::RunCancellable([&] { log.push_back("cancelled"); }, 0.5f);
  ASSERT_NE(handle, nullptr);
  // The caller keeps this entry, so it stays out of the pool, where it could be reused for another
  // call while the handle still points at it.
  EXPECT_FALSE(handle->IsPooled());
  handle->Cancelled = true;
  EXPECT_EQ(DelayedCall::RunCancellable([&] { log.push_back("at once"); }, 0), nullptr);
  // Runs at the tick at 2. The calls it adds are due at 7 and 2.01; neither may run in that same
  // tick, and the tick at 2.75 takes the short one together with "one", due at 2.5.
  DelayedCall::Run([&] {
    log.push_back("outer");
    DelayedCall::Run([&] { log.push_back("five"); }, 5);
    DelayedCall::Run([&] { log.push_back("tiny"); }, 0.01f);
  }, 0.5f);
  DelayedCall::Run([&] { log.push_back("one"); }, 1.5f);
  TickAt(2);
  EXPECT_EQ(log, (std::vector<std::string>{"at once", "outer"}));
  TickAt(2.75);  // the 5-second call did not push the earlier ones back
  EXPECT_EQ(log, (std::vector<std::string>{"at once", "outer", "tiny", "one"}));
}

TEST_F(DelayedCallTest, IntHandlesCancelTheirCallOnly) {
  TickAt(1);
  int first = DelayedCall::Schedule({0.5f, [&] { log.push_back("first"); }, 0});
  int second = DelayedCall::Schedule({0.5f, [&] { log.push_back("second"); }, 0});
  EXPECT_GT(first, 0);
  EXPECT_NE(first, second);
  // Cancel takes the handle by reference and sets it to -1, which makes a second cancel with the
  // same variable harmless.
  DelayedCall::Cancel(first);
  EXPECT_EQ(first, -1);
  DelayedCall::Cancel(first);  // again: nothing
  // Handles are positive, so 0 says that nothing is waiting: either the call ran at once or, as
  // below, it was refused. A missing callback is logged here, whereas Run throws.
  EXPECT_EQ(DelayedCall::Schedule({0, [&] { log.push_back("now"); }, 0}), 0) << "ran at once";
  TickAt(2);
  EXPECT_EQ(log, (std::vector<std::string>{"now", "second"}));
  DelayedCall::Cancel(second);  // already ran: nothing
  kestrel::testing::LogCapture capture;
  EXPECT_EQ(DelayedCall::Schedule({1, nullptr, 0}), 0);
  EXPECT_EQ(capture.Count(engine::LogType::Error, "without a callback"), 1u);
}

// Init with calls already waiting, then a later call asked for before the next tick: the waiting call still
// runs when it is due, not when the later one is.
TEST_F(DelayedCallTest, AnInitWithCallsWaitingStillRunsThemWhenDue) {
  TickAt(5);
  DelayedCall::Run([&] { log.push_back("waiting"); }, 1.0f);
  DelayedCall::Init();
  DelayedCall::Run([&] { log.push_back("later"); }, 5.0f);
  // Ticks at 5.25, before either call is due; "waiting" is due at 6 and "later" at 10.
  TickAt(5.1);
  TickAt(6.5);
  EXPECT_EQ(log, (std::vector<std::string>{"waiting"}));
  EXPECT_EQ(DelayedCall::Pending(), 1u);
  TickAt(10.5);
  EXPECT_EQ(log, (std::vector<std::string>{"waiting", "later"}));
}

TEST_F(DelayedCallTest, AThrowingCallbackIsLoggedAndTheOthersStillRunAndReturnToThePool) {
  TickAt(1);
  DelayedCall::Init();
  // Read before anything is scheduled, so an equal count at the end means all three entries came
  // back, including the one whose callback threw.
  const size_t pooled = TypePool<render::DelayedCallEntry>::GetInstance().Count();
  DelayedCall::Run([&] { log.push_back("first"); }, 1);
  DelayedCall::Run([] { throw std::runtime_error("broken call"); }, 1);
  DelayedCall::Run([&] { log.push_back("third"); }, 1);
  kestrel::testing::LogCapture capture;
  TickAt(3);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "third"}));
  EXPECT_TRUE(capture.Contains("broken call"));
  EXPECT_EQ(TypePool<render::DelayedCallEntry>::GetInstance().Count(), pooled);
  EXPECT_EQ(DelayedCall::Pending(), 0u);
}

class SessionSchedulerTest : public testing::BattleFixture {};

TEST_F(SessionSchedulerTest, RunsAtEqualTimeRefusesWhileReplayingAndForgetsAfterReset) {
  std::vector<std::string> log;
  LiveAt(20);
  SessionScheduler::Update();
  // Session time is already 20, and an equal time counts as due.
  SessionScheduler::RunAt([&] { log.push_back("now"); }, 20);
  SessionScheduler::RunAt([&] { log.push_back("thirty"); }, 30);
  // 20 + 10 gives the same due time as "thirty", so the two run in the order they were scheduled.
  SessionScheduler::RunAfter([&] { log.push_back("after"); }, 10);
  EXPECT_EQ(log, (std::vector<std::string>{"now"}));
  LiveAt(29.9f);
  SessionScheduler::Update();
  EXPECT_EQ(log.size(), 1u);
  LiveAt(30);
  // This time the session's own update drives the scheduler, with no direct call.
  Session().Update();
  EXPECT_EQ(log, (std::vector<std::string>{"now", "thirty", "after"}));

  At(BattleSession::kReplaying, 10);
  kestrel::testing::LogCapture capture;
  SessionScheduler::RunAt([&] { log.push_back("dropped"); }, 40);
  // The refused call is reported as an error and is not queued, so it cannot surface after the
  // replay.
  EXPECT_EQ(capture.Errors(), 1u);
  EXPECT_EQ(SessionScheduler::GetInstance().Count(), 0);

  LiveAt(30);
  SessionScheduler::RunAt([&] { log.push_back("forgotten"); }, 31);
  SessionScheduler::Reset();
  LiveAt(40);
  SessionScheduler::Update();
  // "forgotten" was due at 31; at 40 the log still has its three earlier entries.
  EXPECT_EQ(log.size(), 3u);
  EXPECT_THROW(SessionScheduler::GetInstance().ScheduleAfter(nullptr, 1), std::invalid_argument);
}

}  // namespace
}  // namespace kestrel::battle
