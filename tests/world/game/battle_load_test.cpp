// The battle's loading: its five weighted steps over a fixture battle, the
// progress reports (roster key, event, the battle server on loopback), the
// ready step, and the sequence's rules on plain steps.

#include "world/game/BattleLoadSequence.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "battle/BattleClient.h"
#include "battle/RequestSender.h"
#include "battle/match/CurrentMatchHolder.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "config/ConfigTables.h"
#include "config/tables/battle_tables.gen.h"
#include "config/tables/map_tables.gen.h"
#include "core/BattleSessionInfo.h"
#include "core/EventMessenger.h"
#include "engine/GL.h"
#include "net/battle/messages/messages_requests.gen.h"
#include "net/channels/MessageChannelSet.h"
#include "net/channels/PeriodicTimer.h"
#include "net/lobby/ConnectionHolder.h"
#include "net/lobby/NetworkManager.h"
#include "net/lobby/lobby.gen.h"
#include "peers/BattlePeer.h"
#include "session/LoadProgressTable.h"
#include "session/PlayerData.h"
#include "support/LogCapture.h"
#include "support/PumpUntil.h"
#include "world/GameMain.h"
#include "world/NetworkObjectSetup.h"
#include "world/BattleServerFixture.h"
#include "world/WorldFixture.h"
#include "support/BattleModeRow.h"

namespace kestrel::world::testing {
namespace {

using Scene = std::pair<std::string, int>;

/// A step of fixed weight that finishes after `polls` polls, its progress rising evenly.
class CountedStep final : public ILoadStep {
 public:
  // The log is optional and not owned. A test that passes one must keep it alive as long as the
  // step.
  CountedStep(int weight, int polls, std::vector<std::string>* log = nullptr, std::string name = {})
      : weight_(weight), polls_(polls), log_(log), name_(std::move(name)) {}
  void Start() override { Note("start"); }
  bool IsDone() override {
    // Answers false exactly polls_ times before the first true: with 1 the second call is true,
    // with 0 the first one is.
    if (done_ >= polls_) return true;
    ++done_;
    return false;
  }
  // A step without polls reports full progress, since 0 divided by 0 would give no usable number.
  // done_ stops at polls_, so the value never exceeds 1.
  float GetProgress() const override { return polls_ ? static_cast<float>(done_) / polls_ : 1.0f; }
  int GetWeight() const override { return weight_; }
  void Dispose() override { Note("dispose"); }

 private:
  void Note(const char* what) {
    if (log_) log_->push_back(name_ + " " + what);
  }
  int weight_;
  int polls_;
  int done_ = 0;
  std::vector<std::string>* log_;
  std::string name_;
};

// Fails in Execute and records its disposal through a pointer, because the queue owns the action
// and the test keeps no handle to it.
class ThrowingAction final : public ILoadAction {
 public:
  explicit ThrowingAction(bool* disposed) : disposed_(disposed) {}
  void Execute() override { throw std::runtime_error("action failed"); }
  void Dispose() override { *disposed_ = true; }

 private:
  bool* disposed_;
};

class BattleLoadTest : public WorldTest {
 protected:
  BattleLoadTest() {
    // The GL record is shared by all tests; it is reset so that the count of clears starts at
    // zero.
    engine::GL::ResetRecord();
    // The hooks record the asset release, the state switches and the scene loads instead of
    // carrying them out, so no real scene is needed.
    BattleLoadSequence::SetHooks({[this] { ++releases; }, [this](int state) { switches.push_back(state); },
                                  [this](const std::string& name, int mode) { scenes.emplace_back(name, mode); }});
    EventMessenger::AddListener<float>(BattleLoadSequence::kProgressEvent, progressListener_);
  }
  // The listener and the hooks capture this fixture, so both are removed before its members go.
  // The rest resets singletons that would carry the match, player id and progress into the next
  // test.
  ~BattleLoadTest() override {
    EventMessenger::RemoveListener<float>(BattleLoadSequence::kProgressEvent, progressListener_);
    BattleLoadSequence::SetHooks({});
    net::NetworkManager::GetInstance().SetSender(nullptr);
    battle::CurrentObjectHolder::GetInstance().Reset();
    session::LoadProgressTable::GetInstance().Clear();
    session::PlayerData::GetInstance().SetPlayerId(0);
    GameMain::GetInstance().EndBattle();
    GameMain::GetInstance().SetStartData(nullptr);
    config::ConfigTables::Clear();
  }

  /// A battle server on loopback behind the request sender.
  void ConnectServer() { server_.Connect(); }
  /// The progress values (1011) and ready messages (1007) the server received, in order; -1 stands for 1007.
  std::vector<float> ServerSaw(size_t atLeast) {
    // The result of the wait is not checked here. When it runs out, the returned list is simply
    // shorter, so callers check its size before reading the last entry.
    server_.Pump([&] { return server_.Peer().MessageCount() >= atLeast; });
    std::vector<float> seen;
    for (const auto& r : server_.Received()) {
      if (const auto* m = dynamic_cast<const net::BattleMessage1011*>(r.message.get())) seen.push_back(m->Data.Field1.value);
      else if (dynamic_cast<const net::BattleMessage1007*>(r.message.get())) seen.push_back(-1);
    }
    return seen;
  }

  /// Map 7 ("Harbour"), mode 3, the local player 42 as roster entry 42 of the current match.
  void FixtureBattle() {
    // The battle needs all of these pieces together: the map row, the mode row, the match with its
    // roster, and the start data that names map and mode.
    auto maps = std::make_shared<config::ConfigTable54>();
    config::ConfigRow54 map;
    map.SetId(7);
    // This name ends up in the scene path: "Harbour" gives "Maps/Harbour/Harbour".
    map.SetColumn4("Harbour");
    maps->SetRows({map});
    config::ConfigTables::SetConfigTable54(maps);
    kestrel::testing::PrepareBattleMode();

    // Must be the id of a roster member below, as the loading stores its progress under the local
    // player's roster key.
    session::PlayerData::GetInstance().SetPlayerId(42);
    net::Lobby1014Request push;
    push.SetField1(4);
    // Side 71 holds player 42 and goes into Field5; side 72 holds player 43 and goes into Field6.
    for (int64_t side : {71, 72}) {
      auto record = std::make_shared<net::LobbyRecord105>();
      record->SetField2(side);
      auto member = std::make_shared<net::LobbyRecord108>();
      member->SetField0(side == 71 ? 42 : 43);
      record->SetField3({member});
      side == 71 ? push.SetField5(record) : push.SetField6(record);
    }
    battle::CurrentObjectHolder::GetInstance().SetMatch(42, push);

    auto data = std::make_shared<BattleStartData>();
    data->info.Field2.SetValue(7);
    data->info.Field3.SetValue(3);
    GameMain::GetInstance().SetStartData(data);
  }

  int releases = 0;
  std::vector<int> switches;
  std::vector<Scene> scenes;
  std::vector<float> events;

 private:
  // Kept as a member because adding and removing the listener must use the same callback.
  Callback<float> progressListener_{[this](float v) { events.push_back(v); }};
  BattleServer server_;
};

TEST_F(BattleLoadTest, ABattleLoadsThroughItsFiveStepsAndTellsTheServerWhenReady) {
  ConnectServer();
  FixtureBattle();
  // The count runs on across battles, so the test compares it with this starting value.
  const int prepares = NetworkObjectSetup::GetPrepareCount();
  std::shared_ptr<BattleLoadSequence> loading = GameMain::GetInstance().BeginBattleLoading();
  ASSERT_TRUE(loading);
  EXPECT_EQ(GameMain::GetInstance().GetBattleLoading(), loading);
  EXPECT_EQ(releases, 1) << "the last battle's assets go when the sequence is made";
  EXPECT_EQ(loading->GetTotalWeight(), 103);
  EXPECT_EQ(loading->GetQueuedCount(), 5);
  battle::BattleSession* session = GameMain::GetInstance().GetSession();
  ASSERT_TRUE(session);
  EXPECT_TRUE(session->IsLoading());
  int completed = 0;
  loading->AddCompleted([&] { ++completed; });

  EXPECT_FALSE(loading->Update());
  // The unload step weighs 3 of 103, about 0.029. That is above the 0.01 threshold, so the first
  // poll already sends a report.
  const float first = 3.0f / 103.0f;
  EXPECT_FLOAT_EQ(loading->GetLastReportedProgress(), first) << "the unload step ends at its first poll";
  EXPECT_EQ(events, std::vector<float>{first});
  EXPECT_FLOAT_EQ(session::LoadProgressTable::GetInstance().GetProgress(42, -1), first) << "under the own roster key";
  EXPECT_EQ(engine::GL::clearCount(), 1);
  EXPECT_TRUE(engine::GL::lastClear().color && engine::GL::lastClear().depth);

  // Starts at 1 for the update made above. The limit of 100 ends a load that hangs, and the
  // completed check then fails.
  int ticks = 1;
  while (!loading->Update() && ticks < 100) {
    Frame();
    ++ticks;
  }
  EXPECT_EQ(completed, 1);
  EXPECT_TRUE(loading->Update());
  EXPECT_EQ(completed, 1) << "raised once";

  EXPECT_EQ(scenes, (std::vector<Scene>{{"Maps/Harbour/Harbour", 0}, {"BattleScene", 1}}));
  EXPECT_EQ(switches, (std::vector<int>{6, 6}));
  EXPECT_FALSE(session->IsLoading()) << "the ready step lets the battle start";
  EXPECT_EQ(NetworkObjectSetup::GetPrepareCount(), prepares + 1);
  EXPECT_FLOAT_EQ(events.back(), 1.0f);
  EXPECT_FLOAT_EQ(session::LoadProgressTable::GetInstance().GetProgress(42), 1.0f);
  // Neighbouring reports differ by at least 0.01, because smaller changes are held back until they
  // add up.
  for (size_t i = 1; i < events.size(); ++i) EXPECT_GE(std::abs(events[i] - events[i - 1]), 0.01f) << i;

  // Waits for one message more than there were progress events: the ready message that follows
  // them.
  const std::vector<float> server = ServerSaw(events.size() + 1);
  // Guards the range below, which leaves out the last entry, and the read of that last entry.
  ASSERT_GE(server.size(), 2u);
  EXPECT_EQ(std::vector<float>(server.begin(), server.end() - 1), events) << "every report went to the server";
  EXPECT_EQ(server.back(), -1) << "1007 last: the weightless ready step reports nothing";
}

TEST_F(BattleLoadTest, TheSceneStepRunsOneActionPerPollAndAMissingMapLoadsNoMapScene) {
  FixtureBattle();
  SceneLoadStep step(7);
  step.Start();
  EXPECT_EQ(step.GetWeight(), 30);
  EXPECT_EQ(step.GetActionCount(), 6);
  // The poll that runs an action still answers false, and the progress counts that action: after
  // the third poll it is 3/6. Only a poll that finds the queue empty answers true.
  for (int poll = 1; poll <= 6; ++poll) {
    EXPECT_FALSE(step.IsDone()) << poll;
    EXPECT_NEAR(step.GetProgress(), poll / 6.0f, 1e-5f);
  }
  EXPECT_TRUE(step.IsDone()) << "done on the seventh poll";
  EXPECT_EQ(scenes, (std::vector<Scene>{{"Maps/Harbour/Harbour", 0}, {"BattleScene", 1}}));

  scenes.clear();
  kestrel::testing::LogCapture capture;
  SceneLoadStep unknown(8);
  // Checked before Start, so the error for the missing map row comes from making the step and not
  // from running it.
  EXPECT_EQ(capture.Errors(), 1u);
  unknown.Start();
  // No frames are needed between polls, as each poll runs one action and the queue shrinks until
  // it is empty.
  while (!unknown.IsDone()) {
  }
  EXPECT_EQ(scenes, (std::vector<Scene>{{"BattleScene", 1}})) << "the common scene still loads";
}

TEST_F(BattleLoadTest, ABattleThatCannotStartGivesNoLoading) {
  kestrel::testing::LogCapture capture;
  EXPECT_EQ(GameMain::GetInstance().BeginBattleLoading(), nullptr) << "no start data";
  FixtureBattle();
  // A copy of the valid start data, so the mode is the only difference and must be the cause of
  // the second refusal.
  auto data = std::make_shared<BattleStartData>(*GameMain::GetInstance().GetStartData());
  data->info.Field3.SetValue(9);
  GameMain::GetInstance().SetStartData(data);
  EXPECT_EQ(GameMain::GetInstance().BeginBattleLoading(), nullptr) << "no battle mode row";
  EXPECT_EQ(GameMain::GetInstance().GetSession(), nullptr);
  EXPECT_EQ(capture.Errors(), 2u);
  // No sequence was made in either attempt, so the last battle's assets were not released.
  EXPECT_EQ(releases, 0);
}

TEST_F(BattleLoadTest, SmallChangesWaitAndASecondTotalHalvesTheProgress) {
  BattleLoadSequence loading;
  loading.AddStep(std::make_unique<CountedStep>(1, 1));
  // Each poll adds 299/150, about 1.993, to the weight done. With the first step's 1 that gives
  // 2.993/300 = 0.00998 after one poll, just too little to report, and 4.987/300 = 0.0166 after
  // two.
  loading.AddStep(std::make_unique<CountedStep>(299, 150));
  loading.ComputeTotalWeight();
  EXPECT_EQ(loading.GetTotalWeight(), 300);
  loading.Update();  // the first step polled: 1/300
  loading.Update();  // and done: 1/300
  loading.Update();  // (299/150 + 1)/300, just under 0.01
  EXPECT_TRUE(events.empty()) << "changes under 0.01 wait";
  loading.Update();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_NEAR(events.back(), (2 * 299.0f / 150 + 1) / 300, 1e-6f);

  BattleLoadSequence twice;
  int prepared = 0;
  twice.AddPrepared([&] { ++prepared; });
  twice.AddStep(std::make_unique<CountedStep>(10, 0));
  twice.AddStep(std::make_unique<CountedStep>(10, 0));
  twice.ComputeTotalWeight();
  // The second call adds the weights again instead of starting over, 20 + 20 = 40, and raises the
  // prepared event a second time.
  twice.ComputeTotalWeight();
  EXPECT_EQ(prepared, 2);
  EXPECT_EQ(twice.GetTotalWeight(), 40);
  // The first step is done at once with weight 10. Measured against the doubled total this gives
  // 10/40, where a single total would give 10/20.
  twice.Update();
  EXPECT_FLOAT_EQ(twice.GetLastReportedProgress(), 0.25f) << "half of 10/20";
}

TEST_F(BattleLoadTest, DisposingTheRestLeavesTheRunningStepAndAnEmptySequenceCompletesAtOnce) {
  std::vector<std::string> log;
  BattleLoadSequence loading;
  loading.AddStep(std::make_unique<CountedStep>(1, 2, &log, "a"));
  loading.AddStep(std::make_unique<CountedStep>(1, 1, &log, "b"));
  loading.AddStep(std::make_unique<CountedStep>(1, 1, &log, "c"));
  loading.ComputeTotalWeight();
  int completed = 0;
  loading.AddCompleted([&] { ++completed; });
  loading.Update();
  // Takes out only the steps still waiting. b and c are disposed without ever being started, while
  // a has had one of its two polls and stays.
  loading.DisposeRemaining();
  EXPECT_EQ(log, (std::vector<std::string>{"a start", "b dispose", "c dispose"}));
  // This update uses up a's second poll. The next finds it done and disposes it but still returns
  // false, and only the one after that sees no step left and completes.
  EXPECT_FALSE(loading.Update());
  EXPECT_FALSE(loading.Update());
  EXPECT_EQ(log.back(), "a dispose");
  EXPECT_TRUE(loading.Update());
  EXPECT_EQ(completed, 1);

  BattleLoadSequence empty;
  int emptyDone = 0;
  empty.AddCompleted([&] { ++emptyDone; });
  // Without steps and without a computed weight, the first update completes the sequence and
  // raises the event.
  EXPECT_TRUE(empty.Update());
  EXPECT_EQ(emptyDone, 1);
}

TEST_F(BattleLoadTest, AFailingActionIsStillDisposedAndTheFailureReachesTheCaller) {
  bool disposed = false;
  auto step = std::make_unique<ActionQueueStep>();
  // The flag is declared before the sequence, so it outlives the action that writes to it.
  step->Enqueue(std::make_unique<ThrowingAction>(&disposed));
  BattleLoadSequence loading;
  loading.AddStep(std::move(step));
  loading.ComputeTotalWeight();
  EXPECT_THROW(loading.Update(), std::runtime_error);
  // The sequence is still in scope here, so the action was disposed while the exception was on its
  // way out and not by the sequence's destructor.
  EXPECT_TRUE(disposed);
}

}  // namespace
}  // namespace kestrel::world::testing
