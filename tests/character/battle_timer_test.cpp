// One-shot battle timers on their own clock and on the battle session's.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/util/SessionScheduler.h"
#include "character/core/BattleTimer.h"
#include "support/LogCapture.h"

namespace kestrel::character {
namespace {

// Drives a timer by hand: a test writes now_ and calls Update, and the timer reads now_ through
// the clock given in Run.
class BattleTimerTest : public ::testing::Test {
 protected:
  // Start takes timer_ by reference and puts the running timer there. The returned pointer lets a
  // test chain its callbacks.
  BattleTimer* Run(float duration, float start = 10) {
    return BattleTimer::Start(timer_, start, duration)->WithClock([this] { return now_; }, start);
  }
  // Ends a run that a test left going, since its clock captures this fixture. Stop accepts a null
  // variable.
  void TearDown() override { BattleTimer::Stop(timer_); }
  BattleTimer* timer_ = nullptr;
  float now_ = 10;
  std::vector<std::string> calls_;
};

TEST_F(BattleTimerTest, ProgressAndCompletion) {
  std::vector<float> progress;
  // Starts at 10 for 2 s. Progress is the elapsed time over the duration: 1 / 2 = 0.5 at 11, and
  // 2.5 / 2 = 1.25 at 12.5.
  Run(2)->OnProgress([&](float p) { progress.push_back(p); })->OnCompleteWithTime([&](float end, float d) {
    calls_.push_back("done " + std::to_string(end) + " " + std::to_string(d));
  });
  now_ = 9;  // before the start (a replay set the clock back): nothing, not even progress
  timer_->Update();
  EXPECT_TRUE(progress.empty());
  now_ = 11;
  timer_->Update();
  now_ = 12.5f;  // 0.5 s late
  timer_->Update();
  EXPECT_EQ(progress, (std::vector<float>{0.5f, 1.25f})) << "not clamped";
  // The callback gets start plus duration, 10 + 2 = 12, and not the 12.5 at which the update
  // noticed it.
  EXPECT_EQ(calls_, (std::vector<std::string>{"done 12.000000 2.000000"})) << "the nominal end";
  EXPECT_FALSE(timer_->IsRunning());
  timer_->Update();
  EXPECT_EQ(calls_.size(), 1u);
}

TEST_F(BattleTimerTest, ZeroAndNegativeDurationsFinishAtTheStart) {
  // Neither duration can be used as a divisor here, so progress is reported as exactly 1 and the
  // run completes in the first update, with the clock still at the start.
  for (float d : {0.0f, -1.0f}) {
    std::vector<float> progress;
    bool done = false;
    Run(d)->OnProgress([&](float p) { progress.push_back(p); })->OnComplete([&] { done = true; });
    timer_->Update();
    EXPECT_EQ(progress, (std::vector<float>{1.0f})) << d;
    EXPECT_TRUE(done) << d;
  }
}

TEST_F(BattleTimerTest, TheLastCompletionSetterWins) {
  int timed = 0, plain = 0;
  // Both setters fill one slot, so the later one replaces the earlier: this run counts as plain
  // and the next as timed.
  Run(1)->OnCompleteWithTime([&](float, float) { ++timed; })->OnComplete([&] { ++plain; });
  now_ = 11;
  timer_->Update();
  Run(1)->OnComplete([&] { ++plain; })->OnCompleteWithTime([&](float, float) { ++timed; });
  now_ = 12;
  timer_->Update();
  EXPECT_EQ(timed, 1);
  EXPECT_EQ(plain, 1);
}

TEST_F(BattleTimerTest, StoppingAndRestarting) {
  int cancels = 0, completions = 0;
  Run(1)->OnCancel([&] { ++cancels; })->OnComplete([&] { ++completions; });
  // Stopping a run in progress calls its cancel callback, not its completion, and sets the
  // variable to null.
  BattleTimer::Stop(timer_);
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(timer_, nullptr);
  BattleTimer::Stop(timer_);  // nothing held
  EXPECT_EQ(cancels, 1);

  // Starting through a variable whose run goes on cancels it first; the new run has no callbacks.
  Run(1)->OnCancel([&] { ++cancels; });
  Run(1);
  EXPECT_EQ(cancels, 2);
  now_ = 12;
  timer_->Update();
  // The completion set on the first run is not carried over to the later ones.
  EXPECT_EQ(completions, 0);
  BattleTimer::Stop(timer_);  // a finished timer: nothing is called
  EXPECT_EQ(cancels, 2);

  // A completion may start the timer again through the same variable.
  int runs = 0;
  // Back to the start time, or the next run would already be past its end at 11.
  now_ = 10;
  Run(1)->OnComplete([&] {
    ++runs;
    // This inner run also starts at 10 and so is due at 11, the current time. It still waits for
    // the next Update, which is why runs is 1 after the first call and 2 after the second.
    if (runs == 1) Run(1)->OnComplete([&] { ++runs; });
  });
  now_ = 11;
  timer_->Update();
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(timer_->IsRunning());
  now_ = 12;
  timer_->Update();
  EXPECT_EQ(runs, 2);
}

TEST_F(BattleTimerTest, ManyTimersGrowThePoolsAndAllComeBack) {
  BattleTimer::Prewarm();
  const size_t handles = BattleTimer::PooledHandles(), entries = BattleTimer::PooledEntries();
  // Four more timers than the pool holds, so it runs empty and has to grow. The slots start as
  // null because Start looks at the timer a variable already holds.
  std::vector<BattleTimer*> timers(handles + 4, nullptr);
  // Half way through its second, so the timers are still running when they are stopped.
  for (BattleTimer*& t : timers) BattleTimer::Start(t, 0.0f, 1)->WithClock([] { return 0.5f; });
  EXPECT_EQ(BattleTimer::PooledHandles(), 0u);
  for (BattleTimer*& t : timers) BattleTimer::Stop(t);
  // The four extra handles join the pool too.
  EXPECT_EQ(BattleTimer::PooledHandles(), handles + 4);
  EXPECT_GE(BattleTimer::PooledEntries(), entries);
}

TEST_F(BattleTimerTest, SettersWithoutARunAreAProgrammingError) {
  // Gives the variable a timer that has no run.
  BattleTimer::Renew(timer_);
  // A debug build stops at the assertion; a release build logs and ignores the call.
  EXPECT_DEBUG_DEATH(timer_->OnComplete([] {}), "");
  EXPECT_FALSE(timer_->IsRunning());
}

TEST_F(BattleTimerTest, TheSessionClockByDefault) {
  {
    battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
    battle::ActiveBattle::SetSession(std::make_unique<battle::BattleSession>(battle::ActiveBattle::GetContext()));
    battle::BattleManager::Begin().SetSession(battle::ActiveBattle::GetSession());
    battle::ActiveBattle::GetSession()->GetClock().SetTime(5);
    bool done = false;
    // With no start time and no clock given, both come from the session: the run starts at 5 and
    // is due at 6.
    BattleTimer::Start(timer_, std::nullopt, 1)->OnComplete([&] { done = true; });
    battle::ActiveBattle::GetSession()->GetClock().SetTime(6);
    timer_->Update();
    EXPECT_TRUE(done);
    // The globals set up above are taken down again, so that later tests do not find this session.
    battle::BattleManager::End();
    battle::ActiveBattle::Clear();
    battle::SessionScheduler::Reset();
  }
}

}  // namespace
}  // namespace kestrel::character
