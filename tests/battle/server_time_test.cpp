// The server clock.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "battle/ServerTime.h"
#include "core/EventMessenger.h"
#include "net/lobby/lobby.gen.h"
#include "support/LogCapture.h"

namespace kestrel::battle {
namespace {

// The clock is a singleton that keeps its state between tests, so each one starts by setting the
// time back to 0, which counts as no server time yet.
class ServerTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock.SetTimestamp(0);
    clock.Update(0.0f);
  }
  void TearDown() override { clock.RemoveListeners(); }
  ServerTime& clock = ServerTime::GetInstance();
};

// With the clock at 1000, the answers 999 to 1001 leave it alone, while 998 and 1002 replace it.
TEST_F(ServerTimeTest, KeepAliveAnswersOfOneSecondDriftAreIgnored) {
  clock.OnKeepAlive(1000);
  ASSERT_EQ(clock.GetTimestamp(), 1000);
  for (int64_t answer : {999, 1000, 1001}) {
    clock.OnKeepAlive(answer);
    EXPECT_EQ(clock.GetTimestamp(), 1000) << answer;
  }
  for (int64_t answer : {998, 1002}) {
    // Goes back to 1000 each time. Otherwise the accepted 998 would make 1002 a drift of four
    // seconds, and the exact limit of two would go untested.
    clock.SetTimestamp(1000);
    clock.OnKeepAlive(answer);
    EXPECT_EQ(clock.GetTimestamp(), answer);
    EXPECT_EQ(clock.GetOffset(), answer - ServerTime::LocalSeconds());
  }
}

TEST_F(ServerTimeTest, AdvancesByWholeSecondsOfFrameTimeOnceKnown) {
  // These five seconds are not saved up either: after the time is set, 0.4 s more still leaves the
  // clock at 1000.
  clock.Update(5.0f);
  EXPECT_EQ(clock.GetTimestamp(), 0) << "no server time yet";
  clock.SetTimestamp(1000);
  clock.Update(0.4f);
  clock.Update(0.4f);
  EXPECT_EQ(clock.GetTimestamp(), 1000);
  clock.Update(0.4f);  // 1.2 s gathered
  EXPECT_EQ(clock.GetTimestamp(), 1001);
  clock.Update(0.4f);
  clock.Update(0.4f);  // 0.2 left over, then 1.0: not more than a second yet
  EXPECT_EQ(clock.GetTimestamp(), 1001);
}

TEST_F(ServerTimeTest, TheKeepAliveAnswerOnTheMessengerSetsTheClock) {
  clock.AddListeners();
  // One RemoveListeners below is enough to detach the clock, which shows that the second call
  // added nothing.
  clock.AddListeners();  // once only
  net::Lobby101Response answer;
  answer.SetField0(1700000000);
  EventMessenger::Broadcast<net::TaggedMessage*>(101, &answer);
  EXPECT_EQ(clock.GetTimestamp(), 1700000000);
  // The timestamp falls in the middle of November 2023, so the year is the same in every time
  // zone.
  EXPECT_EQ(clock.ToLocalDateTime().Year(), 2023);
  clock.RemoveListeners();
  answer.SetField0(1800000000);
  EventMessenger::Broadcast<net::TaggedMessage*>(101, &answer);
  EXPECT_EQ(clock.GetTimestamp(), 1700000000);
}

class ServerTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock.Reset();
    clock.SetTimestamp(99);
    // A tick needs more than one second gathered, so whole seconds from zero would lag by one
    // update. With the quarter left over, each update reaches 1.25, ticks once and leaves 0.25
    // again.
    clock.Update(1.25f);  // 100, with a quarter second left over: each second below is one tick
  }
  void TearDown() override { clock.Reset(); }
  void Seconds(int n) {
    for (int i = 0; i < n; ++i) clock.Update(1.0f);
  }
  ServerTime& clock = ServerTime::GetInstance();
  std::vector<std::string> seen;
  // Writes the label, the remaining seconds and the tick's time, as in "fire 0 @105". Only the
  // pointer to the label is captured, so it must outlive the timer, as string literals do.
  ServerTimerCallback Record(const char* what) {
    return [this, what](const std::shared_ptr<ServerTimer>& t) {
      seen.push_back(std::string(what) + " " + std::to_string(t->GetRemaining()) + " @" + std::to_string(t->lastTick));
    };
  }
};

// Added at 100 with interval 5, the timer reports progress at 101 to 104. At 105 the fire callback
// runs in place of progress, and the timer is gone when that update returns. An unknown key then
// reads -1.
TEST_F(ServerTimerTest, AOneShotTimerCountsDownFiresAndGoesInTheSameTick) {
  ASSERT_EQ(clock.GetTimestamp(), 100);
  clock.AddTimer("once", 5, 1, Record("fire"), Record("progress"));
  EXPECT_EQ(clock.GetRemaining("once"), 5);
  Seconds(5);
  EXPECT_EQ(seen, (std::vector<std::string>{"progress 4 @101", "progress 3 @102", "progress 2 @103", "progress 1 @104",
                                            "fire 0 @105"}));
  EXPECT_FALSE(clock.HasTimer("once"));
  EXPECT_EQ(clock.GetRemaining("once"), -1);
}

TEST_F(ServerTimerTest, ARepeatingTimerFiresEveryIntervalUntilStopped) {
  // A count of -1 sets no limit: interval 2 over six seconds fires at 102, 104 and 106.
  clock.AddTimer("loop", 2, -1, Record("fire"), nullptr);
  Seconds(6);
  EXPECT_EQ(seen.size(), 3u);
  clock.StopTimer("loop");
  // Fires at 107 and 108, which brings the total from 3 to 5, and is used up after that.
  clock.AddTimer("count", 1, 2, Record("twice"), nullptr);
  Seconds(1);
  EXPECT_FALSE(clock.HasTimer("loop")) << "a stopped timer goes at its next tick";
  Seconds(3);
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_FALSE(clock.HasTimer("count"));

  // A timer of count 0 never fires: one progress call, then it goes.
  clock.AddTimer("none", 1, 0, Record("fire"), Record("progress"));
  Seconds(2);
  EXPECT_EQ(seen.back(), "progress 0 @111");
  EXPECT_FALSE(clock.HasTimer("none"));
}

// The callback runs at 101 and adds a timer that HasTimer does not report until that update is
// over. It first ticks at 102, where it is due at once and so makes no progress call.
TEST_F(ServerTimerTest, TimersAddedWhileTickingStartAfterTheTick) {
  clock.AddTimer("first", 1, 1, [this](const std::shared_ptr<ServerTimer>&) {
    clock.AddTimer("second", 1, 1, Record("second"), Record("second progress"));
    EXPECT_FALSE(clock.HasTimer("second"));
  }, nullptr);
  Seconds(1);
  EXPECT_TRUE(seen.empty()) << "the new timer did not tick in the update that added it";
  EXPECT_TRUE(clock.HasTimer("second"));
  Seconds(1);
  EXPECT_EQ(seen, (std::vector<std::string>{"second 0 @102"}));
}

TEST_F(ServerTimerTest, NeverDueTimersNeverFireAndRaisingCallbacksAreLogged) {
  clock.AddTimer("never", ServerTime::kNeverDue, 1, Record("never"), nullptr);
  clock.AddTimer("late", ServerTime::kNeverDue - 50, 1, Record("late"), nullptr);  // would run past the end of time
  clock.AddTimer("again", 1, 1, Record("again"), nullptr);
  // Replaces the one-second timer under the same key. Had the first one stayed, it would have
  // fired within the three seconds below.
  clock.AddTimer("again", ServerTime::kNeverDue, 1, Record("again"), nullptr);  // re-added in place
  for (const char* key : {"never", "late", "again"}) {
    // The comparison counts as 1 only for "late", so that key expects 50 less than the others.
    EXPECT_EQ(clock.GetRemaining(key), ServerTime::kNeverDue - 50 * (std::string(key) == "late")) << key;
  }
  Seconds(3);
  EXPECT_TRUE(seen.empty());

  clock.AddTimer("raises", 1, 1, [](const std::shared_ptr<ServerTimer>&) { throw std::runtime_error("script failed"); },
                 nullptr);
  // Added after the raising timer, so its call shows that the exception does not end the tick for
  // the timers that follow.
  clock.AddTimer("after", 1, 1, Record("after"), nullptr);
  kestrel::testing::LogCapture log;
  Seconds(1);
  EXPECT_EQ(log.Errors(), 1u);
  EXPECT_TRUE(log.Contains("raises"));
  EXPECT_EQ(seen, (std::vector<std::string>{"after 0 @104"})) << "the tick went on";
  EXPECT_FALSE(clock.HasTimer("raises")) << "its one firing is spent";
}

}  // namespace
}  // namespace kestrel::battle
