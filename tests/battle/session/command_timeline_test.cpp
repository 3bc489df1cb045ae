/*
 * Checks the timeline that runs battle commands by their time stamps, keeps executed ones for a
 * limited span and plays them back, then the pool behind the commands and the listeners told about
 * replays. Commands enter through Schedule and wait for AdvanceTo, or run at once through
 * ExecuteAndRecord; AdvanceTo also trims the history. A replay is opened by BeginReplay, moved on
 * by PlayReplayUntil and closed by EndReplay. The recording commands write to a log when they
 * execute (x), prepare for a replay (p) or are disposed (d), so most expectations are exact
 * sequences of that log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/RecordingCommand.h"
#include "battle/session/CommandTimeline.h"
#include "support/FrameDriver.h"
#include "support/LogCapture.h"

namespace kestrel::battle {
namespace {

using testing::RecordingCommand;
using Log = std::vector<std::string>;

class CommandTimelineTest : public ::testing::Test {
 protected:
  CommandTimelineTest() { driver.NewPlayer(); }
  // Makes a command stamped with the given time that writes to this fixture's log. With recorded
  // false it runs like the others but is not kept for a replay. The tests below use names starting
  // with "!" for commands that raise when executed and "?" for one that raises only in a replay.
  RecordingCommand* At(float time, const std::string& name, bool recorded = true) {
    RecordingCommand* c = RecordingCommand::Make(&log, name, recorded);
    c->SetTime(time);
    return c;
  }
  kestrel::testing::FrameDriver driver;
  Log log;
};

TEST_F(CommandTimelineTest, QueueRunsDueCommandsInTimeThenArrivalOrder) {
  CommandTimeline timeline(8);
  timeline.Schedule(At(5, "a"));
  timeline.Schedule(At(3, "b"));
  timeline.Schedule(At(5, "c"));
  timeline.Schedule(At(5.0001f, "late"));
  EXPECT_FLOAT_EQ(*timeline.GetEarliestPendingTime(), 3);
  timeline.AdvanceTo(5);
  // b has the smallest stamp; a and c share 5 and keep the order they were scheduled in. The
  // command at 5.0001 is past the target and stays pending.
  EXPECT_EQ(log, (Log{"xb", "xa", "xc"}));
  EXPECT_EQ(timeline.PendingCount(), 1);
  EXPECT_EQ(timeline.HistoryCount(), 3);
  timeline.Clear();
  EXPECT_FALSE(timeline.GetEarliestPendingTime().has_value());
}

TEST_F(CommandTimelineTest, UnrecordedCommandsAreDisposedAfterRunningAndNeverReplayed) {
  CommandTimeline timeline(8);
  timeline.ExecuteAndRecord(At(10, "once", false));
  EXPECT_EQ(log, (Log{"xonce", "donce"}));
  EXPECT_EQ(timeline.HistoryCount(), 0);
  timeline.BeginReplay([](ITimelineCommand&) {}, 0);
  EXPECT_EQ(timeline.ReplayCount(), 0);
}

TEST_F(CommandTimelineTest, TrimKeepsTheWindowAndDisposesWhatFallsOut) {
  CommandTimeline timeline(8);
  timeline.ExecuteAndRecord(At(11.99f, "old"));
  timeline.ExecuteAndRecord(At(12, "edge"));
  log.clear();
  // The window is 8 long, so the cut is at 20 - 8 = 12: the command at 11.99 is disposed, and the
  // one exactly on the cut stays.
  timeline.AdvanceTo(20);
  EXPECT_EQ(log, (Log{"dold"}));
  ASSERT_EQ(timeline.HistoryCount(), 1);
  EXPECT_FLOAT_EQ(timeline.GetHistory().GetItem(0)->GetTime(), 12);
}

// A replay asked to reach back past what the window dropped starts just after the newest dropped stamp;
// a late command with an older stamp, dropped after a newer one, does not move that limit back.
TEST_F(CommandTimelineTest, AReplayStartsNoEarlierThanTheNewestDroppedCommand) {
  CommandTimeline timeline(8);
  timeline.ExecuteAndRecord(At(11, "dropped"));
  timeline.ExecuteAndRecord(At(10, "late"));
  timeline.ExecuteAndRecord(At(13, "kept"));
  // The cut is 12 again, so 11 and 10 are dropped and 13 is kept. The limit is the largest dropped
  // stamp, 11, although 10 was recorded after it.
  timeline.AdvanceTo(20);
  ASSERT_EQ(timeline.HistoryCount(), 1);
  EXPECT_FLOAT_EQ(*timeline.GetDroppedUntil(), 11);
  log.clear();
  // A start of 9 would need the dropped commands, so it is moved to just above 11 and the replay
  // prepares 13 alone.
  const float start = timeline.BeginReplay([](ITimelineCommand&) {}, 9);
  EXPECT_GT(start, 11);
  EXPECT_LT(start, 11.01f);
  EXPECT_EQ(log, (Log{"pkept"}));
  EXPECT_FLOAT_EQ(timeline.BeginReplay([](ITimelineCommand&) {}, 12.5f), 12.5f) << "within the kept span: as asked";
  timeline.Clear();
  EXPECT_FALSE(timeline.GetDroppedUntil().has_value());
}

TEST_F(CommandTimelineTest, ReplayPreparesNewestFirstThenExecutesInOrder) {
  CommandTimeline timeline(20);
  for (float t : {9.0f, 10.0f, 11.0f, 12.0f}) timeline.ExecuteAndRecord(At(t, std::to_string(static_cast<int>(t))));
  timeline.AdvanceTo(12);
  log.clear();
  std::vector<float> clock;
  // The start is inclusive: the command at 10 takes part and the one at 9 doesn't. The callback
  // sees the commands in the same newest-first order in which they are prepared.
  timeline.BeginReplay([&](ITimelineCommand& c) { clock.push_back(c.GetTime()); }, 10);
  EXPECT_EQ(log, (Log{"p12", "p11", "p10"}));
  EXPECT_EQ(clock, (std::vector<float>{12, 11, 10}));
  log.clear();
  // Playing to 10.5 runs the command at 10; the next call continues from there and includes the
  // one exactly at 12.
  timeline.PlayReplayUntil(10.5f);
  timeline.PlayReplayUntil(12);
  EXPECT_EQ(log, (Log{"x10", "x11", "x12"}));
}

TEST_F(CommandTimelineTest, ACommandThatRaisesIsLoggedAndTheTimelineGoesOn) {
  kestrel::testing::LogCapture capture;
  CommandTimeline timeline(20);
  timeline.ExecuteAndRecord(At(9, "a"));
  timeline.ExecuteAndRecord(At(9.5f, "!once", false));
  timeline.ExecuteAndRecord(At(10, "!kept"));
  timeline.Schedule(At(11, "!queued"));
  timeline.Schedule(At(11, "b"));
  timeline.AdvanceTo(11);
  EXPECT_EQ(log, (Log{"xa", "x!once", "d!once", "x!kept", "d!kept", "x!queued", "d!queued", "xb"}))
      << "each failed command is disposed, the next still runs";
  EXPECT_EQ(capture.Errors(), 3u);
  // Of the five commands only a and b succeeded, and they are the whole history.
  EXPECT_EQ(timeline.HistoryCount(), 2) << "no failed command is kept for a replay";

  // A command that raises only in a replay is logged there, and the replay goes on.
  timeline.ExecuteAndRecord(At(11.5f, "?prep"));
  timeline.ExecuteAndRecord(At(11.6f, "c"));
  log.clear();
  timeline.BeginReplay([](ITimelineCommand&) {}, 9);
  timeline.PlayReplayUntil(12);
  // The raising command adds one error, from 3 to 4, yet both its steps are in the log and c still
  // runs after it. Unlike a failure in live execution, this one brings no dispose.
  EXPECT_EQ(log, (Log{"pc", "p?prep", "pb", "pa", "xa", "xb", "x?prep", "xc"}));
  EXPECT_EQ(capture.Errors(), 4u);
}

TEST_F(CommandTimelineTest, ReplayFinishesOnceOnlyPastTheLiveTime) {
  CommandTimeline timeline(8);
  timeline.ExecuteAndRecord(At(9, "a"));
  timeline.AdvanceTo(10);
  int finished = 0;
  timeline.AddReplayFinished([&] { ++finished; });
  // If the removed handler were still called it would add 100, so the counts of 0 and 1 below also
  // prove the removal.
  const int removed = timeline.AddReplayFinished([&] { finished += 100; });
  timeline.RemoveReplayFinished(removed);
  timeline.BeginReplay([](ITimelineCommand&) {}, 5);
  timeline.PlayReplayUntil(10);  // runs "a", equal to the live time: not yet
  EXPECT_EQ(finished, 0);
  timeline.PlayReplayUntil(10.01f);
  EXPECT_EQ(finished, 1);
  timeline.PlayReplayUntil(10.5f);
  EXPECT_EQ(finished, 1);
}

TEST_F(CommandTimelineTest, EndReplayRunsTheRestWithTheCallbackFirst) {
  CommandTimeline timeline(8);
  timeline.ExecuteAndRecord(At(9, "a"));
  timeline.ExecuteAndRecord(At(9.5f, "b"));
  timeline.AdvanceTo(10);
  timeline.BeginReplay([](ITimelineCommand&) {}, 0);
  log.clear();
  std::vector<float> stamps;
  // EndReplay needs no target time: it runs whatever the replay still holds, here both commands,
  // and leaves it empty.
  timeline.EndReplay([&](ITimelineCommand& c) { stamps.push_back(c.GetTime()); });
  EXPECT_EQ(log, (Log{"xa", "xb"}));
  EXPECT_EQ(stamps, (std::vector<float>{9, 9.5f}));
  EXPECT_EQ(timeline.ReplayCount(), 0);
}

TEST_F(CommandTimelineTest, ClearDisposesEachCommandOnceEvenMidReplay) {
  CommandTimeline timeline(8);
  timeline.ExecuteAndRecord(At(9, "h"));
  timeline.Schedule(At(30, "q"));
  // From here h is in the history and in the replay at once, so Clear has to dispose it through
  // one of the two only. A second dispose would show up as another "dh".
  timeline.BeginReplay([](ITimelineCommand&) {}, 0);
  log.clear();
  timeline.Clear();
  EXPECT_EQ(log, (Log{"dq", "dh"}));
  EXPECT_EQ(timeline.PendingCount() + timeline.HistoryCount() + timeline.ReplayCount(), 0);
}

TEST_F(CommandTimelineTest, AdvanceFromInsideACommandOnlyMovesTheTime) {
  CommandTimeline timeline(8);
  // Calls back into the timeline that is executing it.
  struct Reentrant final : PooledCommand<Reentrant> {
    CommandTimeline* timeline = nullptr;
    void Execute() override { timeline->AdvanceTo(100); }
    void PrepareReplay() override {}
  };
  Reentrant* r = Reentrant::Get();
  r->timeline = &timeline;
  r->SetTime(1);
  timeline.Schedule(r);
  timeline.Schedule(At(50, "later"));
  // Running the command at 1 makes the nested call to 100. That call must not run the command at
  // 50, and the outer call must not set the time back to 2 when it finishes.
  timeline.AdvanceTo(2);
  EXPECT_FLOAT_EQ(timeline.GetTime(), 100);
  EXPECT_EQ(timeline.PendingCount(), 1);  // the outer call drained against 2
  timeline.Clear();
}

TEST(PooledCommandTest, FreshAndReusedCommandsAreUnstamped) {
  kestrel::testing::FrameDriver driver;
  driver.NewPlayer();
  Log log;
  RecordingCommand* c = RecordingCommand::Make(&log, "a");
  EXPECT_EQ(c->GetTime(), -1);
  c->SetTime(3);
  c->Dispose();
  RecordingCommand* again = RecordingCommand::Make(&log, "b");
  // The pool hands the disposed object out again, so its old stamp of 3 must have been reset to
  // -1.
  EXPECT_EQ(again, c);
  EXPECT_EQ(again->GetTime(), -1);
  const size_t before = RecordingCommand::PooledCount();
  RecordingCommand::Prewarm(3);
  EXPECT_EQ(RecordingCommand::PooledCount(), before + 3);
  again->Dispose();
}

#if KESTREL_DEBUG_CHECKS
TEST(PooledCommandTest, ASecondDisposeIsCaughtAndIgnored) {
  Log log;
  RecordingCommand* c = RecordingCommand::Make(&log, "a");
  c->Dispose();
  const size_t pooled = RecordingCommand::PooledCount();
  // The qualified name calls the base version directly, past any override in the recording
  // command. Were the object pooled twice, x and y below would be the same pointer.
  c->PooledCommand<RecordingCommand>::Dispose();
  EXPECT_EQ(RecordingCommand::PooledCount(), pooled);
  RecordingCommand* x = RecordingCommand::Make(&log, "x");
  RecordingCommand* y = RecordingCommand::Make(&log, "y");
  EXPECT_EQ(x, c);
  EXPECT_NE(y, c);
  x->Dispose();
  y->Dispose();
}
#endif

// Logs the start as name@time and the end as name!time, with the time cut to a whole number. It
// can unregister itself from inside the start callback, which changes the list while it is being
// walked.
struct Listener : IReplayListener {
  Listener(std::vector<std::string>* log, std::string name) : log(log), name(std::move(name)) {}
  void OnReplayStart(float t) override {
    log->push_back(name + "@" + std::to_string(static_cast<int>(t)));
    if (leaveOnStart) ReplayListeners::GetInstance().Unregister(this);
  }
  void OnReplayEnd(float t) override { log->push_back(name + "!" + std::to_string(static_cast<int>(t))); }
  std::vector<std::string>* log;
  std::string name;
  bool leaveOnStart = false;
};

TEST(ReplayListenersTest, RegisterOnceAndAChangeDuringABroadcastEndsIt) {
  auto& listeners = ReplayListeners::GetInstance();
  listeners.Clear();
  Log log;
  Listener a(&log, "a"), b(&log, "b"), c(&log, "c");
  listeners.Register(&a);
  listeners.Register(&a);
  listeners.Register(&b);
  listeners.Register(&c);
  EXPECT_EQ(listeners.Count(), 3);
  b.leaveOnStart = true;
  // b leaves during its own callback, which ends this broadcast, so c never hears of the start.
  // The end broadcast afterwards reaches both a and c.
  listeners.NotifyReplayStart(5);
  EXPECT_EQ(log, (Log{"a@5", "b@5"}));
  log.clear();
  listeners.NotifyReplayEnd(9);
  EXPECT_EQ(log, (Log{"a!9", "c!9"}));
  // The registry is shared and holds pointers to this test's local listeners, so it is emptied
  // before they go out of scope.
  listeners.Clear();
}

}  // namespace
}  // namespace kestrel::battle
