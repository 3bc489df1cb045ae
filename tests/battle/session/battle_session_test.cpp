/*
 * Drives a battle session through its states and checks what becomes of commands, the clock,
 * replays and agents. A submitted command is run, recorded, queued or disposed depending on the
 * state and on whether it came from remote. Starting a replay moves the clock back and prepares
 * the recorded span, and ending it runs what was queued meanwhile before the session is live
 * again. Recorded commands keep pointers to logs local to a test, so the timeline has to be
 * cleared before those logs go out of scope.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/BattleFixture.h"
#include "battle/RecordingCommand.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/CommandTimeline.h"
#include "battle/session/InputState.h"
#include "battle/session/KillReplayStats.h"
#include "engine/GameObject.h"
#include "config/tables/battle_tables.gen.h"
#include "net/lobby/LobbyConnectionManager.h"
#include "settings/BattleSettings.h"
#include "support/LogCapture.h"

namespace kestrel::battle {
namespace {

using testing::BattleFixture;
using testing::RecordingCommand;
using Log = std::vector<std::string>;

class BattleSessionTest : public BattleFixture {};

// In the log, x marks a run, d a disposal and p a preparation for replay, each followed by the
// command's name.
TEST_F(BattleSessionTest, SubmitFollowsTheStateTable) {
  struct Case {
    int state;
    bool remote;
    bool accepted;
    Log log;           // what the command saw
    int pending;       // queued on the timeline
    int history;       // recorded
  };
  // State 0 runs local commands without recording them; 1 and 5 run and record both kinds; 2 and 4
  // accept a command but only dispose it. State 3 queues remote commands and refuses local ones,
  // and 7 refuses both with an error. A command that is neither queued nor recorded is disposed in
  // each row.
  const std::vector<Case> cases = {
      {0, false, true, {"xc", "dc"}, 0, 0},  {0, true, true, {"dc"}, 0, 0},
      {1, false, true, {"xc"}, 0, 1},        {1, true, true, {"xc"}, 0, 1},
      {5, false, true, {"xc"}, 0, 1},        {5, true, true, {"xc"}, 0, 1},
      {2, false, true, {"dc"}, 0, 0},        {2, true, true, {"dc"}, 0, 0},
      {4, false, true, {"dc"}, 0, 0},        {4, true, true, {"dc"}, 0, 0},
      {3, false, false, {"dc"}, 0, 0},       {3, true, true, {}, 1, 0},
      {7, false, false, {"dc"}, 0, 0},       {7, true, false, {"dc"}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("state " + std::to_string(c.state) + (c.remote ? " remote" : " local"));
    Session().GetTimeline().Clear();
    At(c.state, 12.0f);
    Log log;
    kestrel::testing::LogCapture capture;
    EXPECT_EQ(Session().Submit(RecordingCommand::Make(&log, "c"), c.remote), c.accepted);
    EXPECT_EQ(log, c.log);
    EXPECT_EQ(Session().GetTimeline().PendingCount(), c.pending);
    EXPECT_EQ(Session().GetTimeline().HistoryCount(), c.history);
    EXPECT_EQ(capture.Errors(), c.state == 7 ? 1u : 0u);
    // Empties the timeline while this case's log still exists, as a kept command points at it.
    Session().GetTimeline().Clear();
  }
}

// Both setters are static and act on the running session. A layout of 0 and a cleared one read the
// same, so a caller of the getters cannot tell them apart.
TEST_F(BattleSessionTest, TheMatchFlowSetsTheLayoutKeysAndANegativeValueClearsThem) {
  BattleSession::SetUnitLayout(5);
  BattleSession::SetSideTwoLayout(6);
  EXPECT_EQ(Session().GetLayoutId(), 5);
  EXPECT_EQ(Session().GetSideTwoLayoutId(), 6);
  BattleSession::SetUnitLayout(-1);
  BattleSession::SetSideTwoLayout(-7);
  EXPECT_EQ(Session().GetLayoutId(), 0) << "cleared reads 0";
  EXPECT_EQ(Session().GetSideTwoLayoutId(), 0);
  BattleSession::SetUnitLayout(0);
  EXPECT_EQ(Session().GetLayoutId(), 0);
}

// A plain test without the battle fixture, so there is no running session for the static setter to
// find.
TEST(BattleSessionLayoutTest, WithoutARunningBattleTheLayoutIsLoggedAndDropped) {
  kestrel::testing::LogCapture capture;
  BattleSession::SetUnitLayout(5);
  EXPECT_EQ(capture.Errors(), 1u) << capture.Dump();
}

TEST_F(BattleSessionTest, CommandsReceivedWhileReplayingCarryTheLiveTimeAndRunInTheCatchUp) {
  At(BattleSession::kLive, 0);
  driver.Frame(20.0);
  Session().TickClock();  // elapsed 20
  Session().SetState(BattleSession::kReplaying);
  // Pulls the session clock away from the live time. The stamp checked below must be the elapsed
  // 20, not the 14 being replayed.
  Session().GetClock().SetTime(14.0f);
  Log log;
  ASSERT_TRUE(Session().SubmitRemote(RecordingCommand::Make(&log, "r")));
  EXPECT_FLOAT_EQ(Session().GetTimeline().GetEarliestPendingTime().value_or(-1), 20.0f);
  Session().Update();  // replaying: the queue waits
  EXPECT_TRUE(log.empty());
  At(BattleSession::kLive, 20.0f);
  Session().Update();
  EXPECT_EQ(log, (Log{"xr"}));
  Session().GetTimeline().Clear();
}

/// Notes the session time at which it runs.
class TimeProbe final : public PooledCommand<TimeProbe> {
 public:
  // Objects come from a pool and may have been used before, so the target has to be set on each
  // one handed out.
  static TimeProbe* Make(std::vector<float>* runs) {
    TimeProbe* c = Get();
    c->runs_ = runs;
    return c;
  }
  void Execute() override { runs_->push_back(ActiveBattle::GetSession()->GetNow()); }
  void PrepareReplay() override {}
  // Drops the pointer before the base class takes the object back, so a pooled probe does not hold
  // on to a finished test's vector.
  void Dispose() override {
    runs_ = nullptr;
    PooledCommand::Dispose();
  }

 private:
  std::vector<float>* runs_ = nullptr;
};

// Keeps the time passed with each notice, so a test can check how many came as well as when.
struct ReplayWatcher final : IReplayListener {
  std::vector<float> starts, ends;
  void OnReplayStart(float t) override { starts.push_back(t); }
  void OnReplayEnd(float t) override { ends.push_back(t); }
};

class ReplayFlowTest : public BattleFixture {
 protected:
  // The listener list is reached through a singleton and gets the address of a member, so the
  // destructor must take it out again before the member is destroyed.
  ReplayFlowTest() { ReplayListeners::GetInstance().Register(&watcher); }
  ~ReplayFlowTest() override {
    ReplayListeners::GetInstance().Unregister(&watcher);
    Session().GetTimeline().Clear();
  }
  /// Live, with the real clock at `seconds`.
  void LiveFor(double seconds) {
    At(BattleSession::kLive, 0);
    driver.Frame(seconds);
    Session().TickClock();
  }
  ReplayWatcher watcher;
};

// Going back 5 s from 42 gives a start of 37. The commands at 38 and 41 fall inside the span and
// are prepared, while the one at 36 is left alone.
TEST_F(ReplayFlowTest, AReplayCopiesItsSpanLeavesTheClockAtItsStartAndEndsStraightToLiveWithNothingQueued) {
  LiveFor(42);
  Log log;
  for (float t : {36.0f, 38.0f, 41.0f}) {
    // Sets the clock before each submit, so the three commands are recorded at different times
    // within one test.
    Session().GetClock().SetTime(t);
    Session().Submit(RecordingCommand::Make(&log, std::to_string(static_cast<int>(t))), false);
  }
  Session().GetClock().SetTime(42);
  // Drops the entries from running the commands live, which leaves only what the replay does to
  // them.
  log.clear();
  int started = 0, finished = 0;
  Session().FinishReplay();  // live: nothing to finish
  // The statistics are shared rather than kept per session, so they are reset for the count of 2
  // below to belong to this replay alone.
  GetKillReplayStats() = KillReplayStats{};
  Session().StartReplay([&] { ++started; }, [&] { ++finished; }, 5);
  EXPECT_EQ(Session().GetState(), BattleSession::kReplaying);
  EXPECT_EQ(log, (Log{"p41", "p38"})) << "from 37 on, newest first";
  EXPECT_EQ(DescribePreparedForReplay(GetKillReplayStats()), "2 (RecordingCommand 2)");
  EXPECT_FLOAT_EQ(Session().GetNow(), 37);
  EXPECT_EQ(started, 1);
  EXPECT_EQ(watcher.starts, (std::vector<float>{37}));
  Session().FinishReplay();
  EXPECT_EQ(finished, 1);
  Session().FinishReplay();
  EXPECT_EQ(finished, 1) << "the finished callbacks are emptied when they fire";

  Session().EndReplay();
  EXPECT_EQ(Session().GetState(), BattleSession::kLive);
  EXPECT_FLOAT_EQ(Session().GetNow(), Session().GetElapsed()) << "nothing queued: straight to live";
  EXPECT_EQ(watcher.ends, (std::vector<float>{Session().GetElapsed()}));
  Session().EndReplay();  // not replaying: nothing
  EXPECT_EQ(watcher.ends.size(), 1u);
  Session().GetTimeline().Clear();  // the recorded commands write to this test's log as they go
}

// The replay starts 3 s back, at 7, while live time stands at 10 and then moves to 11. The probe
// is stamped 10, so the catch-up has to pass that stamp, run the probe there and stop at 11.
TEST_F(ReplayFlowTest, CommandsReceivedDuringAReplayAreCaughtUpInFixedStepsToTheLiveTime) {
  LiveFor(10);
  Session().StartReplay(nullptr, nullptr, 3);
  std::vector<float> runs;
  ASSERT_TRUE(Session().SubmitRemote(TimeProbe::Make(&runs)));  // stamped 10.0, the live time
  driver.Frame(1.0);
  Session().TickClock();
  ASSERT_FLOAT_EQ(Session().GetElapsed(), 11);
  // Stands for input left over from before the catch-up, which the end of the replay must drop.
  InputState::GetInstance().NextViewRequested = true;

  Session().EndReplay();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_NEAR(runs[0], 10.0f, 1e-5f) << "the second step from 9.9333";
  EXPECT_GE(runs[0], 10.0f) << "not before its stamp";
  // Compared without tolerance: the fixed steps may not leave a rounding remainder between the
  // session's time and the live time.
  EXPECT_EQ(Session().GetNow(), 11.0f) << "exactly the live time";
  EXPECT_EQ(Session().GetState(), BattleSession::kLive);
  EXPECT_FALSE(InputState::GetInstance().NextViewRequested) << "the input is reset for the catch-up";
  EXPECT_EQ(Session().GetTimeline().HistoryCount(), 1) << "recorded as in live play";
}

// Half a second passes in each state, so a clock that stands still does so because of the state.
// Only 1 and 3, live and replaying, may move it.
TEST_F(BattleSessionTest, TheClockTicksOnlyWhileLiveOrReplaying) {
  for (int state : {0, 1, 2, 3, 4, 5}) {
    Session().SetState(state);
    const float before = Session().GetNow();
    driver.Frame(0.5);
    Session().TickClock();
    EXPECT_EQ(Session().GetNow() > before, state == 1 || state == 3) << "state " << state;
  }
}

TEST_F(BattleSessionTest, WindowIsOneSecondLongerThanTheLongerRewindAndStateReachesTheConnection) {
  const auto& replay = settings::BattleSettings::GetInstance().InterfaceSettings;
  // With rewinds of 5 and 8 seconds, for example, the window would be 9, so history still covers
  // the longer replay with a second to spare.
  EXPECT_FLOAT_EQ(Session().GetTimeline().GetWindow(), std::max(replay.DeathReplayRewind, replay.RoundReplayRewind) + 1.0f);
  auto& connection = net::LobbyConnectionManager::GetInstance();
  EXPECT_FALSE(connection.IsBattleRunning());
  // The connection's flag follows each state change at once, without an update in between, and
  // leaving the live state clears it again.
  Session().SetState(BattleSession::kLive);
  EXPECT_TRUE(connection.IsBattleRunning());
  Session().SetState(BattleSession::kCreated);
  EXPECT_FALSE(connection.IsBattleRunning());
}

// Differs from the base class only in this option, which lets the test see which class was built.
class NamedSession final : public BattleSession {
 public:
  using BattleSession::BattleSession;
  bool GetModeOption() const override { return true; }
};

// The kind is a short name that gets "Session" added, as the error for "Missing" shows. "Battle"
// works without being registered here.
TEST_F(BattleSessionTest, CreateMapsTheModeRowsSessionKindToARegisteredClass) {
  BattleSession::RegisterClass("Named", [](BattleContext* c) { return std::make_unique<NamedSession>(c); });
  // A factory that returns null and a null factory are separate failures with their own messages.
  // In both cases Create returns null instead of throwing.
  BattleSession::RegisterClass("Broken", [](BattleContext*) { return nullptr; });
  BattleSession::RegisterClass("Unbuildable", nullptr);
  config::BattleModeRow row;
  for (auto [kind, option, error] : {std::tuple{"Named", true, ""}, std::tuple{"Battle", false, ""},
                                     std::tuple{"Missing", false, "no session class kestrel::battle::MissingSession"},
                                     std::tuple{"Broken", false, "is not a battle session class"},
                                     std::tuple{"Unbuildable", false, "no constructor"}}) {
    SCOPED_TRACE(kind);
    row.SetColumn3(kind);
    kestrel::testing::LogCapture capture;
    auto session = BattleSession::Create(&row, &Context());
    // An empty text marks a row that must build, so this tests the first character rather than the
    // pointer, which is never null here.
    if (*error) {
      EXPECT_EQ(session, nullptr);
      EXPECT_TRUE(capture.Contains(error)) << capture.Dump();
    } else {
      ASSERT_NE(session, nullptr);
      EXPECT_EQ(session->GetModeOption(), option);
      // The session must refer to the very row it was given, not to a copy, so the row has to
      // outlive the session.
      EXPECT_EQ(session->GetBattleModeRow(), &row);
      EXPECT_EQ(session->GetOverrideValue(), 1);
    }
  }
}

struct FakeCharacter : IBattleCharacter {
  explicit FakeCharacter(int id, int team) : id(id), team(team) {}
  uint64_t GetPackedId() const override { return static_cast<uint64_t>(id); }
  int GetTeamId() const override { return team; }
  bool IsDead() const override { return false; }
  int GetCharacterId() const override { return id; }
  int id;
  int team;
};

// Points at a character it does not own and counts its calls, so a test can tell an agent that was
// skipped from one that ran. Clearing live imitates an agent whose object is gone.
struct FakeAgent : IBattleAgent {
  explicit FakeAgent(FakeCharacter* c) : character(c) {}
  void Tick() override { ++ticks; }
  void Teardown() override { ++teardowns; }
  IBattleCharacter* GetCharacter() override { return character; }
  bool IsLive() const override { return live; }
  FakeCharacter* character;
  bool live = true;
  int ticks = 0;
  int teardowns = 0;
};

// Agent 4 is only the local agent and agent 7 only in the player table. FindAgent and
// GetCharacterById reach both, while GetAgentById looks in the table alone and finds no 4. An
// unknown id gives team 0.
TEST_F(BattleSessionTest, LookupsUseThePlayerTableThenTheLocalAgent) {
  FakeCharacter localCharacter(4, 1), remoteCharacter(7, 2);
  FakeAgent local(&localCharacter), remote(&remoteCharacter);
  Context().SetLocalAgent(&local);
  Context().GetPlayers()[7] = &remote;
  Session().SetLocalPlayerId(4);
  EXPECT_EQ(Session().FindAgent(4), &local);
  EXPECT_EQ(Session().FindAgent(7), &remote);
  EXPECT_EQ(Session().GetAgentById(4), nullptr);
  EXPECT_EQ(BattleSession::GetCharacterById(4), &localCharacter);
  EXPECT_EQ(BattleSession::GetCharacterById(7), &remoteCharacter);
  EXPECT_EQ(BattleSession::GetTeamId(7), 2);
  EXPECT_EQ(BattleSession::GetTeamId(9), 0);

  // After the local player's death its proxy agent is in the player table.
  Session().SetLocalPlayerId(0);
  FakeAgent proxy(&localCharacter);
  Context().GetPlayers()[4] = &proxy;
  EXPECT_EQ(BattleSession::GetCharacterById(4), &localCharacter);
  // The agent stays in the table, but the character lookup passes over it once it is no longer
  // live.
  remote.live = false;
  EXPECT_EQ(BattleSession::GetCharacterById(7), nullptr);

  Session().SetState(BattleSession::kLive);
  Session().Update();
  // The sum counts both agents in the table, including the remote one that is no longer live.
  EXPECT_EQ(remote.ticks + proxy.ticks, 2);
  EXPECT_EQ(local.ticks, 1) << "the local agent, kept out of the player table, runs in the session's update";
  EXPECT_EQ(Session().GetLocalAgentFrames(), 1u);
  local.live = false;
  Session().Update();
  EXPECT_EQ(local.ticks, 1) << "a local agent whose object is gone is not run";
  local.live = true;
  // The hidden object and the input values give Release something to undo: it must show the object
  // again, empty the hidden list and reset the input.
  auto hidden = engine::GameObject::Create("hidden");
  HiddenSceneObjects::Add(hidden);
  InputState::GetInstance().Lean = 1;
  InputState::GetInstance().Held = {3};
  // Tears down the three agents and then lets go of them and of the context. They live on this
  // test's stack, so no pointer to them may remain once it returns.
  Session().Release();
  EXPECT_EQ(remote.teardowns + proxy.teardowns + local.teardowns, 3);
  EXPECT_TRUE(hidden->activeSelf());
  EXPECT_EQ(HiddenSceneObjects::Count(), 0);
  EXPECT_EQ(InputState::GetInstance().Lean, 0);
  EXPECT_TRUE(InputState::GetInstance().Held.empty());
  EXPECT_TRUE(Context().GetPlayers().empty());
  EXPECT_EQ(Context().GetLocalAgent(), nullptr);
  EXPECT_EQ(Session().GetContext(), nullptr);
}

// Both calls are due after one second and would raise the same counter, so a single one that
// survives is enough to fail the test.
TEST_F(BattleSessionTest, ReleaseAndClearCancelThePendingCalls) {
  battle::DelayedCall::Init();
  int ran = 0;
  Session().SetBattleResultCall(DelayedCall::RunCancellable([&] { ++ran; }, 1.0f));
  Session().SetFinalKillReplayCall(DelayedCall::RunCancellable([&] { ++ran; }, 1.0f));
  Session().ClearTimeline();
  Session().Release();
  // Two seconds pass in quarter steps, well beyond the delay, so a count of 0 means the calls were
  // cancelled and not just still waiting.
  for (int i = 0; i < 8; ++i) driver.Frame(0.25);
  DelayedCall::Tick();
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(DelayedCall::Pending(), 0u);
}

}  // namespace
}  // namespace kestrel::battle
