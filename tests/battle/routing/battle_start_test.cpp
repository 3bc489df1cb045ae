// The battle's first messages through the router on channel 2 against a
// loopback battle peer: the battle start spreads its data, answers with the
// build texts and hands the start to the scripts 1.6 s of game time later; the
// clock starts a waiting session and closes the channel otherwise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/BattleClient.h"
#include "battle/BattleContext.h"
#include "battle/BattleInfo.h"
#include "battle/BattleManager.h"
#include "battle/DelayedCall.h"
#include "battle/match/CurrentMatchHolder.h"
#include "battle/routing/BattleRouter.h"
#include "battle/routing/RoutingFixture.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "config/ConfigTables.h"
#include "config/tables/battle_tables.gen.h"
#include "core/BattleSessionInfo.h"
#include "engine/Camera.h"
#include "engine/EngineFixture.h"
#include "engine/GameObject.h"
#include "net/battle/messages/BattleBuildCheck.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_world.gen.h"
#include "net/channels/MessageChannelSet.h"
#include "net/channels/PeriodicTimer.h"
#include "net/lobby/ConnectionHolder.h"
#include "peers/BattlePeer.h"
#include "session/PlayerData.h"
#include "session/ServerStatusManager.h"
#include "session/ValueHolders.h"
#include "settings/BattleSettings.h"
#include "support/LogCapture.h"
#include "support/PumpUntil.h"
#include "world/GameMain.h"

namespace kestrel::battle {
namespace {

using peers::BattlePeer;

// Drives a battle client, its channel set and the installed routes against a peer on the loopback
// address, then reads what each message left behind. Connect gives the peer its greeting, Pump
// updates the channels until a condition holds, and Advance steps game time, so network progress
// and delayed calls are moved separately. Much of the checked state sits in singletons, which the
// fixture's constructor prepares and its destructor puts back. Start and Clock build the messages
// that set a battle up and start its clock.
constexpr uint32_t kLocal = 501;

// The flag decides the weight expected for another player's seat, 1 when set and 0 when clear,
// while the value is what the session info reports as the local player's entry value.
net::BattleData11 Entry(uint32_t player, uint8_t seat, int kind, bool flag, int32_t value = 0) {
  net::BattleData11 e;
  // Field1 and Field2 are optional, so each needs a value object before the arrow can write
  // through it; Field3 holds its value directly.
  e.Field1 = net::NetU32();
  e.Field1->SetValue(player);
  e.Field2 = net::NetS32();
  e.Field2->SetValue(value);
  e.Field3.SetValue(seat);
  e.Field4 = net::NetEnum<net::NetU8, net::BattleMessage1006Enum>(kind);
  e.Field16.value = flag;
  return e;
}

// Each call builds a fresh message with equal contents, which lets a test compare stored data
// against a second Start() by value.
std::shared_ptr<net::BattleMessage1006> Start(bool withLocal = true) {
  auto m = std::make_shared<net::BattleMessage1006>();
  m->Data.Field1 = 2;           // mode
  m->Data.Field2.SetValue(4);   // state
  m->Data.Field3.SetValue(3);   // config id: the test's mode row
  m->Data.Field4.SetValue(77);  // value B
  m->Data.Field8 = net::NetU32();
  m->Data.Field8->SetValue(9001);
  m->Data.Field9.SetValue(1);
  // The roster groups players by the entry's kind and not by the list they came in: 501 from
  // Field6 and 700 from Field7 both have kind 2 and come back together, while 600 is alone in kind
  // 1.
  m->Data.Field6.Add(Entry(600, 1, 1, true));
  // Leaving this entry out removes the one id that matches kLocal, so the handler's lookup of the
  // local player finds nothing.
  if (withLocal) m->Data.Field6.Add(Entry(kLocal, 2, 2, true, -12));
  m->Data.Field7.Add(Entry(700, 3, 2, false));
  return m;
}

// Declaration order matters here: channels_ is built on timers_, and client_ keeps pointers to
// channels_ and info_, so those must be constructed first and destroyed last.
class BattleStartTest : public engine::testing::EngineTest {
 protected:
  net::ManualTimerService timers_;
  net::MessageChannelSet channels_{timers_};
  BattleSessionInfo info_;
  BattleClient client_{&channels_, &info_};
  BattlePeer peer_;
  std::vector<std::string> forwarded_;
  int errors_ = 0;

  // The singletons live as long as the process, so delayed calls and weights that an earlier test
  // left are cleared before the router is installed.
  BattleStartTest() {
    testing::PrepareBattleMode();
    // Stage 1 is below the 2 that the login source asks for, so a later stage of 2 must come from
    // the battle start.
    net::ConnectionHolder::GetInstance().SetStage(1);
    DelayedCall::Clear();
    session::IdValueTable::GetInstance().Clear();
    session::PlayerData::GetInstance().SetPlayerId(kLocal);
    // Begins as left, so that a false read after the start shows the start itself cleared it.
    session::ServerStatusManager::GetInstance().SetBattleLeft(true);
    info_.SetPlayerId(kLocal);
    routing::BattleRouter::Install(client_);
    // Joining the event name and value B into one string lets a single vector comparison check the
    // name, the payload and the number of calls.
    client_.SetScriptForward([this](const std::string& event, const net::BattleMessage1006& start) {
      forwarded_.push_back(event + " " + std::to_string(start.Data.Field4.Value()));
    });
    // As the connection holder's set: only the login passes before the battle start's stage 2.
    channels_.SetLoginAcceptedSource([] { return net::ConnectionHolder::GetInstance().GetStage() >= 2; });
    channels_.RegisterHandlers(2, nullptr, nullptr, Callback<>([this] { ++errors_; }), nullptr);
  }
  // The client side closes first, then the peer stops. Delayed calls are cleared because a test
  // may end before the hand-over is due, and the remaining singletons are emptied so that the next
  // test finds no battle, start data or config rows.
  ~BattleStartTest() override {
    channels_.CloseAll();
    peer_.Stop();
    DelayedCall::Clear();
    world::GameMain::GetInstance().EndBattle();
    world::GameMain::GetInstance().SetStartData(nullptr);
    CurrentObjectHolder::GetInstance().Reset();
    net::ConnectionHolder::GetInstance().SetStage(0);
    config::ConfigTables::Clear();
  }
  // Game time in steps of 0.1 s, with the delayed calls' tick.
  void Advance(double seconds) {
    // Adding 0.5 before the cut to int rounds to the nearest step, so a product just under a whole
    // number loses no step: 1.5 s gives 15 steps and 0.2 s gives 2.
    for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5); ++i) {
      Frame(0.1);
      // The tick follows the frame, so delayed calls are checked against the time that the frame
      // has just reached.
      DelayedCall::Tick();
    }
  }
  template <class P>
  bool Pump(P pred) {
    return kestrel::testing::PumpUntil([this] { channels_.UpdateAll(); }, pred);
  }
  // The greeting is set before the peer starts and the port is read afterwards, so the client
  // connects to a running peer that already has its first messages.
  void Connect(std::vector<std::shared_ptr<net::IBattleMessage>> greeting) {
    peer_.SetGreeting(std::move(greeting));
    peer_.Start(BattlePeer::Mode::Plain);
    channels_.Connect(2, "127.0.0.1", peer_.Port(), &client_);
  }
  // Returns copies of the matching messages the peer has received; an empty result means that none
  // has arrived so far.
  std::vector<BattlePeer::Received> Sent(uint32_t id) const {
    std::vector<BattlePeer::Received> out;
    for (auto& m : peer_.Messages()) {
      if (m.id == id) out.push_back(m);
    }
    return out;
  }
};

TEST_F(BattleStartTest, TheStartSpreadsItsDataAnswersWithTheBuildAndHandsOverLater) {
  Connect({Start()});
  // The 1014 answer is the sign that the start was handled, so the state below is read only after
  // the peer has it.
  ASSERT_TRUE(Pump([&] { return !Sent(1014).empty(); }));

  EXPECT_EQ(net::ConnectionHolder::GetInstance().GetStage(), 2);
  EXPECT_FALSE(session::ServerStatusManager::GetInstance().IsBattleLeft());
  const auto* check = dynamic_cast<const net::BattleMessage1014*>(Sent(1014)[0].message.get());
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(*check, net::BattleBuildCheck::Make());

  const BattleInfo& battle = BattleInfo::GetInstance();
  EXPECT_EQ(battle.GetMode(), 2);
  EXPECT_EQ(battle.GetState(), 4);
  EXPECT_EQ(battle.GetConfigId(), 3u);
  EXPECT_EQ(battle.GetValueB(), 77u);
  EXPECT_EQ(battle.GetFlag(), 1);
  EXPECT_EQ(battle.GetSide(2).size(), 1u);
  EXPECT_EQ(BattleRoster::GetInstance().GetPlayers(2), (std::vector<uint32_t>{kLocal, 700}));
  EXPECT_NE(settings::BattleSettings::GetBattleConfig(), nullptr);

  // Weights by seat: none for the local player, else by the entry's flag.
  auto& weights = session::IdValueTable::GetInstance();
  // Seat 1 is player 600 with the flag set. Seat 2's flag is set as well, so its 0 comes from
  // being the local player, while seat 3 is player 700 with a clear flag.
  EXPECT_EQ(weights.GetValue(1), 1.0f);
  EXPECT_EQ(weights.GetValue(2), 0.0f);
  EXPECT_EQ(weights.GetValue(3), 0.0f);

  EXPECT_EQ(info_.GetMode(), 2);
  EXPECT_EQ(info_.GetSeat(), 2);
  EXPECT_EQ(info_.GetEntryValue(), -12);
  EXPECT_EQ(info_.GetTeamId(), 1);
  EXPECT_EQ(info_.GetSide(), 1) << "the heads-up's local side";
  const auto& record = world::GameMain::GetInstance().GetStartData();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->info, Start()->Data);
  // The cast is unchecked and relies on the start route having filed a BattleStartRecord as the
  // header.
  auto* header = static_cast<const BattleStartRecord*>(record->header.get());
  EXPECT_EQ(header->GetValueA(), 3);
  EXPECT_EQ(header->GetValueB(), 77);
  EXPECT_NE(header->GetStartMessage(), nullptr);

  // The scripts get the start 1.6 s of game time later, once.
  Advance(1.5);
  EXPECT_TRUE(forwarded_.empty());
  Advance(0.2);
  EXPECT_EQ(forwarded_, (std::vector<std::string>{"BATTLE_START 77"}));
  ASSERT_NE(CurrentObjectHolder::GetInstance().GetBattleStart(), nullptr);
  EXPECT_EQ(CurrentObjectHolder::GetInstance().GetBattleStart()->Data.Field4.Value(), 77u);
  EXPECT_EQ(errors_, 0);
}

TEST_F(BattleStartTest, ALeftBattleKeepsTheHandOverBack) {
  Connect({Start()});
  ASSERT_TRUE(Pump([&] { return !Sent(1014).empty(); }));
  // The start has just cleared this flag, so setting it again shows that the delayed call looks at
  // it when it fires, not when it was queued.
  session::ServerStatusManager::GetInstance().SetBattleLeft(true);
  // 20 steps go well past the 1.6 s, so the empty list is not a matter of too little time.
  Advance(2.0);
  EXPECT_TRUE(forwarded_.empty());
  EXPECT_EQ(CurrentObjectHolder::GetInstance().GetBattleStart(), nullptr);
}

TEST_F(BattleStartTest, AStartWithoutTheLocalPlayerFailsAfterTheRosterAndSendsNothing) {
  // Capturing begins before the connection, so the error logged while the start is handled is not
  // missed.
  kestrel::testing::LogCapture log;
  auto start = Start(false);
  // The 1118 is queued behind the start and serves as a marker: once it is counted, the start's
  // handling is over and the absences below mean something.
  Connect({start, std::make_shared<net::BattleMessage1118>()});
  // The notice after it still arrives: the failure ends only the start's own call.
  ASSERT_TRUE(Pump([&] { return client_.ReceivedCount(1118) == 1; }));
  EXPECT_EQ(log.Errors(), 1u);
  EXPECT_TRUE(log.Contains(std::to_string(kLocal)));
  EXPECT_EQ(BattleInfo::GetInstance().GetValueB(), 77u) << "the steps before the lookup ran";
  EXPECT_EQ(BattleRoster::GetInstance().GetPlayers(1), (std::vector<uint32_t>{600}));
  EXPECT_EQ(world::GameMain::GetInstance().GetStartData(), nullptr);
  // No pending call means that the failure came before the hand-over was queued, so nothing can
  // reach the scripts later.
  EXPECT_EQ(DelayedCall::Pending(), 0u);
  EXPECT_TRUE(Sent(1014).empty());
  EXPECT_TRUE(channels_.IsChannelConnected(2));
}

// The time is in milliseconds: 2500 is read back from the session as 2.5 seconds.
net::BattleMessage1008 Clock(uint32_t ms) {
  net::BattleMessage1008 m;
  m.Data.Field1.SetValue(ms);
  return m;
}

TEST_F(BattleStartTest, TheClockStartsAWaitingSessionAndClosesTheChannelOtherwise) {
  // No session: the channel closes.
  Connect({std::make_shared<net::BattleMessage1008>(Clock(2500))});
  // Both ends are checked: the peer sees the connection go, and the client's channel set then
  // reports it closed.
  ASSERT_TRUE(peer_.WaitForClientGone());
  ASSERT_TRUE(Pump([&] { return !channels_.IsChannelConnected(2); }));

  // A session that has not started yet starts at the message's time.
  world::GameMain& game = world::GameMain::GetInstance();
  // No battle start goes through the router in this test, so the start data is filed by hand, with
  // a null header, before StartBattle is called.
  game.SetStartData(std::make_shared<world::BattleStartData>(world::BattleStartData{nullptr, Start()->Data}));
  ASSERT_TRUE(game.StartBattle());
  // The client needs the session before the next clock arrives, or the channel closes as it did
  // above.
  client_.SetSession(game.GetSession());
  // The peer is still running, so only its greeting is replaced; the Connect helper would start it
  // again.
  peer_.SetGreeting({std::make_shared<net::BattleMessage1008>(Clock(2500))});
  channels_.Connect(2, "127.0.0.1", peer_.Port(), &client_);
  ASSERT_TRUE(Pump([&] { return game.GetSession()->IsStarted(); }));
  EXPECT_FLOAT_EQ(game.GetSession()->GetNow(), 2.5f);
  EXPECT_TRUE(channels_.IsChannelConnected(2));

  // A started one: the channel closes.
  peer_.Send(Clock(4000));
  ASSERT_TRUE(Pump([&] { return !channels_.IsChannelConnected(2); }));
  // The second clock of 4000 ms closes the channel without moving the time, which stays at 2.5 and
  // does not become 4.
  EXPECT_FLOAT_EQ(game.GetSession()->GetNow(), 2.5f);
}

// The battle scene names its main camera on the manager and nothing else: the start makes it the battle's
// root object, and the server's cull distances reach it, with no transform set on the manager by hand.
TEST_F(BattleStartTest, TheScenesMainCameraIsTheBattleCameraTheStartRootsAndTheCullDistancesReach) {
  // The manager must exist before StartBattle, which then uses it, as the check after the start
  // confirms.
  BattleManager& manager = BattleManager::Begin();
  engine::Ref<engine::GameObject> cameraObject = engine::GameObject::Create("MainCamera");
  cameraObject->transform()->SetParent(manager.transform(), false);
  manager.mainCamera = cameraObject->AddComponent<engine::Camera>();
  ASSERT_EQ(manager.GetBattleCamera().get(), cameraObject.get());
  ASSERT_EQ(manager.GetCameraTransform().get(), cameraObject->transform().get());

  world::GameMain& game = world::GameMain::GetInstance();
  game.SetStartData(std::make_shared<world::BattleStartData>(world::BattleStartData{nullptr, Start()->Data}));
  ASSERT_TRUE(game.StartBattle());
  ASSERT_EQ(BattleManager::GetInstance(), &manager) << "the scene's manager, not a stand-in";
  // Set before connecting, because the greeting is a clock and a clock without a session closes
  // the channel.
  client_.SetSession(game.GetSession());
  Connect({std::make_shared<net::BattleMessage1008>(Clock(2500))});
  ASSERT_TRUE(Pump([&] { return game.GetSession()->IsStarted(); }));
  ASSERT_NE(game.GetSession()->GetContext(), nullptr);
  EXPECT_EQ(game.GetSession()->GetContext()->GetRootObject().get(), cameraObject.get());

  net::BattleMessage1000040 cull;
  // Layers 0 to 7 get 0 and layers 8 to 31 get 150, so reading 7, 8 and 31 covers both sides of
  // the boundary and the last entry.
  for (size_t layer = 0; layer < 32; ++layer) cull.Data.LayerCullDistances.items[layer].value = layer < 8 ? 0.0f : 150.0f;
  peer_.Send(cull);
  ASSERT_TRUE(Pump([&] { return manager.mainCamera->layerCullDistances()[8] == 150.0f; }));
  EXPECT_EQ(manager.mainCamera->layerCullDistances()[7], 0.0f);
  EXPECT_EQ(manager.mainCamera->layerCullDistances()[31], 150.0f);

  // A transform set in its place wins while it is set.
  engine::Ref<engine::GameObject> other = engine::GameObject::Create("other");
  manager.SetCameraTransform(other->transform());
  EXPECT_EQ(manager.GetBattleCamera().get(), other.get());
  // Clearing the override brings the main camera back, and it also keeps the manager from pointing
  // at the object destroyed next.
  manager.SetCameraTransform(nullptr);
  EXPECT_EQ(manager.GetBattleCamera().get(), cameraObject.get());
  engine::Object::Destroy(other.get());
  BattleManager::End();
}

TEST_F(BattleStartTest, TheFirstRouteOfAnIdWinsAndAFailingRouteEndsOnlyItsCall) {
  int first = 0;
  // The constructor installed the router before this body runs, so 1006 is already taken and
  // AddRoute answers false.
  ASSERT_FALSE(client_.AddRoute(1006, [&](std::unique_ptr<net::IBattleMessage>&) { ++first; }))
      << "the router's start route came first";
  ASSERT_TRUE(client_.AddRoute(1118, [&](std::unique_ptr<net::IBattleMessage>&) {
    ++first;
    throw std::runtime_error("boom");
  }));
  // A refused route must never run: if it did, its 100 per call would lift the count from 2 to
  // well over that.
  EXPECT_FALSE(client_.AddRoute(1118, [&](std::unique_ptr<net::IBattleMessage>&) { first += 100; }));
  kestrel::testing::LogCapture log;
  // Dispatch is called directly, without a connection. The second call shows that a route which
  // threw stays registered, giving two counts and two logged errors.
  client_.Dispatch(std::make_unique<net::BattleMessage1118>());
  client_.Dispatch(std::make_unique<net::BattleMessage1118>());
  EXPECT_EQ(first, 2);
  EXPECT_EQ(log.Errors(), 2u);
  EXPECT_TRUE(log.Contains("boom"));
}

}  // namespace
}  // namespace kestrel::battle
