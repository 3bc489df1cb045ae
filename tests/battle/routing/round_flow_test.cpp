// The round and battle-end messages through the router: the level's object
// groups by phase and side, the round facts and result event, a second round
// start, the delayed result view, the leave, the score event and the
// disconnect codes against a loopback battle peer.
#include <gtest/gtest.h>

#include <any>
#include <chrono>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "battle/BattleClient.h"
#include "battle/BattleContext.h"
#include "battle/DelayedCall.h"
#include "battle/SceneObjectGroups.h"
#include "render/scene/SceneGroups.h"
#include "battle/ports/Prompts.h"
#include "battle/routing/BattleRouter.h"
#include "battle/routing/RoundHandlers.h"
#include "battle/routing/RoutingFixture.h"
#include "battle/session/BattleSession.h"
#include "config/ConfigTables.h"
#include "core/BattleSessionInfo.h"
#include "core/Callback.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "engine/EngineFixture.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_world.gen.h"
#include "net/channels/MessageChannelSet.h"
#include "net/channels/PeriodicTimer.h"
#include "peers/BattlePeer.h"
#include "session/AppHooks.h"
#include "session/ServerStatusManager.h"
#include "support/PumpUntil.h"
#include "support/ViewStage.h"
#include "ui/BaseView.h"
#include "ui/ViewCommands.h"
#include "ui/ViewManager.h"
#include "world/GameMain.h"
#include "world/PhysicsStepper.h"

namespace kestrel::battle {
namespace {

using routing::RoundHandlers;

// Round and battle messages go straight into a BattleClient with the router installed, and the
// tests read the effect from the session, its context, the groups, the views or the lists filled
// by the fixture's hooks. Only the disconnect test uses a socket. Round messages need the session
// from StartSession, while the battle end and the disconnect are tested without one. Much of the
// state is process-wide, so the fixture sets it up and takes it down as a pair. The helper here
// takes the server time in milliseconds but the remaining time in seconds, fixes the length at 90
// seconds and leaves the result absent for nullopt.
net::BattleRoundData Round(uint32_t ms, int phase, float remaining, std::optional<int32_t> result, uint32_t number = 1) {
  net::BattleRoundData r;
  r.ServerTime.SetValue(ms);
  r.Phase = phase;
  r.Remaining.value = remaining;
  if (result) {
    r.Result = net::NetS32();
    r.Result->SetValue(*result);
  }
  r.Length.value = 90.0f;
  r.Number.SetValue(number);
  return r;
}

// Works for 1016 and 1017 alike because both keep the record in Data.Round, so a test can send the
// same facts as a round start or as a round state.
template <class M>
std::unique_ptr<M> RoundMessage(net::BattleRoundData round) {
  auto m = std::make_unique<M>();
  m->Data.Round = std::move(round);
  return m;
}

// Records what it was opened with. The start value -2 means never shown, -1 means shown with
// something other than a single RoundResultData, and other values come from the record.
class ResultView : public ui::BaseView {
 public:
  void OnShow(const std::any& data) override {
    // As the round result view reads it: the record is the only argument.
    const auto* args = std::any_cast<ui::ViewArgs>(&data);
    // The pointer form of any_cast returns null on a wrong type instead of throwing, and the size
    // is checked before the first argument is read.
    const auto* r = args && args->size() == 1 ? std::any_cast<RoundResultData>(&(*args)[0]) : nullptr;
    value = r ? r->reasonKey : -1;
    seat = r ? r->number : -1;
  }
  int value = -2;
  int seat = -2;
};
// Three empty classes rather than one, because views are bound and registered by their C++ type
// and each name needs its own.
class FixedView : public ui::BaseView {};
class DeviceView : public ui::BaseView {};
class DisplayView : public ui::BaseView {};

// The members build on each other in order: the channels take the timers, and the client takes the
// channels and the info. Reordering them would hand out references to members not yet constructed.
class RoundFlowTest : public engine::testing::EngineTest {
 protected:
  net::ManualTimerService timers_;
  net::MessageChannelSet channels_{timers_};
  BattleSessionInfo info_;
  BattleClient client_{&channels_, &info_};
  std::vector<engine::Ref<engine::GameObject>> groups_;
  std::vector<std::string> appSteps_;
  std::vector<std::string> scriptEvents_;
  // The hook reads this each time it is asked, so a test can move the application to another state
  // halfway through.
  std::string flowState_ = "Battle";

  RoundFlowTest() {
    testing::PrepareBattleMode();
    // Delayed calls are static; one left from an earlier test could open a view in this one or
    // spoil the pending count.
    DelayedCall::Clear();
    routing::BattleRouter::Install(client_);
    // The level's group members, each on its own object; a member joins its group when it wakes.
    for (int g = 1; g <= 5; ++g) {
      groups_.push_back(engine::GameObject::Create("Group" + std::to_string(g)));
      // The group id must be set while the object is off. Adding the member to an active object
      // would wake it, and it would join before it had its number.
      groups_.back()->SetActive(false);
      groups_.back()->AddComponent<render::SceneGroupMember>()->groupId = g;
      groups_.back()->SetActive(true);
    }
    // The two steps write "running" and "end" with the message's code into appSteps_, so a test
    // sees both that a step ran and in which order.
    RoundHandlers::SetAppSteps({[this] { appSteps_.push_back("running"); },
                                [this](const std::shared_ptr<const net::BattleMessage1009>& m) {
                                  appSteps_.push_back("end " + std::to_string(m->Data.Field1.Value()));
                                }});
    // This hook and the next capture the fixture, so they must be removed before it goes away.
    session::AppHooks::SetFlowStateSource([this] { return flowState_; });
    session::AppHooks::SetScriptEventSender([this](std::string_view name, const script::LuaArgs&) {
      scriptEvents_.emplace_back(name);
      return true;
    });
  }
  // The channels close first, since a connection holds a pointer to client_. The client then drops
  // its session before EndBattle, because that session belongs to the game. Clearing the hooks
  // keeps later tests from calling into a destroyed fixture.
  ~RoundFlowTest() override {
    channels_.CloseAll();
    DelayedCall::Clear();
    for (auto& g : groups_) engine::Object::DestroyImmediate(g);
    RoundHandlers::SetAppSteps({});
    session::AppHooks::Clear();
    session::AppHooks::SetScriptEventSender(nullptr);
    client_.SetSession(nullptr);
    world::GameMain::GetInstance().EndBattle();
    world::GameMain::GetInstance().SetStartData(nullptr);
    config::ConfigTables::Clear();
  }
  // Starts a battle from a minimal start message and gives its session to the client. Returns null
  // if the battle does not start, so callers assert the result before using it.
  BattleSession* StartSession() {
    world::GameMain& game = world::GameMain::GetInstance();
    auto start = std::make_shared<net::BattleMessage1006>();
    start->Data.Field3.SetValue(3);
    game.SetStartData(std::make_shared<world::BattleStartData>(world::BattleStartData{nullptr, start->Data}));
    if (!game.StartBattle()) return nullptr;
    // Starting the battle does not tell the client; without this line the test's messages would
    // find no session.
    client_.SetSession(game.GetSession());
    return game.GetSession();
  }
  // One digit per group in order, 1 for switched on: "11001" means groups 1, 2 and 5 are on and 3
  // and 4 are off.
  std::string Active() const {
    std::string s;
    for (const auto& g : groups_) s += g->activeSelf() ? '1' : '0';
    return s;
  }
};

TEST_F(RoundFlowTest, TheGroupsFollowPhaseAndSide) {
  ASSERT_NE(StartSession(), nullptr);
  struct Case {
    int phase;
    int side;
    std::optional<int32_t> result;
    const char* groups;  // groups 1 to 5 afterwards, all shown but group 4 before
  };
  // The groups start as "11101" in each case. For phase 1 and side 2, "11001" means group 3 was
  // hidden; for phase 2, side 2 and result 1, "11110" means group 4 was shown and group 5 hidden.
  const Case cases[] = {
      {1, 2, std::nullopt, "11001"}, {1, 1, std::nullopt, "01101"}, {2, 2, 1, "11110"},
      {2, 2, 0, "11010"},            {2, 1, 1, "10101"},            {2, 1, std::nullopt, "00101"},
  };
  for (const Case& c : cases) {
    // Reset for each case, so that no case depends on the one before. Group 4 starts hidden, which
    // makes a 1 in fourth place proof that the message showed it.
    for (const auto& g : groups_) g->SetActive(true);
    groups_[3]->SetActive(false);
    // The side is read from the session info and not from the message, so it must be set before
    // the dispatch.
    info_.SetTeamId(c.side);
    client_.Dispatch(RoundMessage<net::BattleMessage1017>(Round(0, c.phase, 10, c.result)));
    EXPECT_EQ(Active(), c.groups) << "phase " << c.phase << " side " << c.side;
  }
  // A destroyed member is skipped while a live one of its group is hidden; a member of a group past 5
  // is left alone.
  auto member = [](const std::string& name, int group) {
    auto go = engine::GameObject::Create(name);
    go->SetActive(false);
    go->AddComponent<render::SceneGroupMember>()->groupId = group;
    go->SetActive(true);
    return go;
  };
  auto outside = member("Group6", 6);
  auto second = member("Group1b", 1);
  engine::Object::DestroyImmediate(groups_[0]);
  // The destroyed object also leaves the list, so the fixture does not destroy it a second time.
  groups_.erase(groups_.begin());
  SceneObjectGroups::Hide(1);
  SceneObjectGroups::Hide(6);
  EXPECT_FALSE(second->activeSelf()) << "the live member of the group is hidden past the destroyed one";
  EXPECT_TRUE(outside->activeSelf());
  // These two are not in groups_, so the fixture's cleanup would miss them.
  engine::Object::DestroyImmediate(second);
  engine::Object::DestroyImmediate(outside);
}

TEST_F(RoundFlowTest, ARoundStartBeginsARoundStoresItsFactsAndAnnouncesTheResult) {
  // No session: nothing.
  client_.Dispatch(RoundMessage<net::BattleMessage1016>(Round(1000, 1, 30, std::nullopt)));
  // The app step runs only for a round start that finds a session, so an empty list shows the
  // message was dropped.
  EXPECT_TRUE(appSteps_.empty());

  BattleSession* session = StartSession();
  ASSERT_NE(session, nullptr);
  std::vector<std::pair<std::optional<int32_t>, float>> events;
  // Held in a variable because removing the listener needs the same object. It refers to the local
  // events list and so has to be removed before the test ends.
  Callback<std::optional<int32_t>, float> listener(
      [&](std::optional<int32_t> result, float value) { events.emplace_back(result, value); });
  EventMessenger::AddListener(EventIds::At(RoundHandlers::kRoundResultEvent), listener);

  info_.SetTeamId(1);
  // Only the address counts, as the key of one holder. With it registered, the later check that
  // fine stepping is off shows that the round start removed it.
  int holder = 0;
  world::PhysicsStepper::GetInstance().AddHolder(&holder);
  client_.Dispatch(RoundMessage<net::BattleMessage1016>(Round(2500, 1, 30.5f, std::nullopt)));
  EXPECT_TRUE(session->IsStarted()) << "the first round start starts the session";
  EXPECT_FALSE(world::PhysicsStepper::GetInstance().IsFineStepping()) << "the physics holders are cleared";
  // 2500 milliseconds of server time become 2.5 on the session clock.
  EXPECT_FLOAT_EQ(session->GetNow(), 2.5f);
  const float started = session->GetBattleStartElapsed();

  // Set by hand so that the check further down can show that the round start clears it.
  session->SetRoundPending(true);
  client_.Dispatch(RoundMessage<net::BattleMessage1016>(Round(9000, 2, 20, 1)));
  EXPECT_FLOAT_EQ(session->GetNow(), 9.0f) << "a second one starts a new round";
  EXPECT_TRUE(session->IsStarted());
  EXPECT_GE(session->GetBattleStartElapsed(), started);
  EXPECT_EQ(appSteps_, (std::vector<std::string>{"running", "running"}));
  ASSERT_NE(session->GetRoundState(), nullptr);
  EXPECT_EQ(session->GetRoundState()->phase, 2);
  // The message gives seconds and the state keeps milliseconds: 20 becomes 20000, and the fixed
  // length of 90 becomes 90000.
  EXPECT_EQ(session->GetRoundState()->remainingMs, 20000);
  EXPECT_EQ(session->GetRoundState()->lengthMs, 90000);
  EXPECT_EQ(session->GetRoundState()->result, 1);
  EXPECT_FALSE(session->IsRoundPending());

  // The round state announces twice: with the remaining time, then the round number.
  client_.Dispatch(RoundMessage<net::BattleMessage1017>(Round(0, 2, 5, 1, 3)));
  using E = std::pair<std::optional<int32_t>, float>;
  // A round start announces once, with the remaining time, so two starts and one state give four
  // events. The last two are the state's 5 seconds and its round number 3.
  EXPECT_EQ(events, (std::vector<E>{{std::nullopt, 30.5f}, {1, 20.0f}, {1, 5.0f}, {1, 3.0f}}));
  EXPECT_FLOAT_EQ(session->GetNow(), 9.0f) << "a round state leaves the clock";
  EventMessenger::RemoveListener(EventIds::At(RoundHandlers::kRoundResultEvent), listener);
}

// A decided round is the heads-up's result report: 1 when team two won, 2
// when team one did, 3 for a draw; once per result, never for none.
TEST_F(RoundFlowTest, ADecidedRoundReportsItsResultByTheWinningTeam) {
  BattleSession* session = StartSession();
  ASSERT_NE(session, nullptr);
  std::vector<int32_t> reported;
  // Takes codes by winning team, while the message gives the result as the local side sees it, so
  // the side has to enter the conversion.
  session->GetContext()->ResultReported.Add([&](const int32_t& code) { reported.push_back(code); });
  struct Case {
    int side;
    std::optional<int32_t> result;  // as the local side sees it: 1 won, 2 lost, 0 drawn
  };
  // Side 1 with result 1 means team one won and gives 2; repeating it gives nothing. The entry
  // without a result ends that round, so side 2 with the same result 1 is reported again, now as
  // 1. Side 2 with result 2 lost, so team one won and the code is 2.
  for (const Case& c : {Case{1, std::nullopt}, Case{1, 1}, Case{1, 1}, Case{2, std::nullopt}, Case{2, 1},
                        Case{2, 2}, Case{1, std::nullopt}, Case{1, 2}, Case{1, 0}, Case{1, 7}}) {
    info_.SetTeamId(c.side);
    client_.Dispatch(RoundMessage<net::BattleMessage1017>(Round(0, 2, 10, c.result)));
  }
  EXPECT_EQ(reported, (std::vector<int32_t>{2, 1, 2, 1, 3})) << "a repeated result and an unknown code report nothing";
}

TEST_F(RoundFlowTest, TheRoundMessagesSetTheContextsPhaseAndItsDuration) {
  BattleSession* session = StartSession();
  ASSERT_NE(session, nullptr);
  BattleContext& context = *session->GetContext();
  using Change = std::pair<std::optional<int32_t>, std::optional<int32_t>>;
  std::vector<Change> changes;
  // The listener gets the old and the new phase. The first change comes from an empty phase, hence
  // the pair of nullopt and 1.
  context.AddPhaseChangedListener(
      [&](const std::optional<int32_t>& a, const std::optional<int32_t>& b) { changes.emplace_back(a, b); });
  client_.Dispatch(RoundMessage<net::BattleMessage1016>(Round(1000, 1, 30, std::nullopt)));
  EXPECT_EQ(context.GetPhase(), 1);
  // The duration is the round's length of 90 and not the 30 seconds remaining.
  EXPECT_FLOAT_EQ(context.GetPhaseDuration(), 90.0f);
  client_.Dispatch(RoundMessage<net::BattleMessage1017>(Round(0, 2, 20, std::nullopt)));
  EXPECT_EQ(context.GetPhase(), 2);
  EXPECT_EQ(changes, (std::vector<Change>{{std::nullopt, 1}, {1, 2}}));

  // Times beyond the counts, or none at all, are clamped rather than converted blindly.
  struct Case {
    float seconds;
    int32_t stateMs;
    float duration;
  };
  const float huge = std::numeric_limits<float>::max();
  // The limits differ because the counts do. The state holds signed milliseconds, so a huge time
  // stops at the int32 maximum. The context's duration stops at 4294967.295 seconds, which is the
  // largest unsigned 32-bit count of milliseconds. A negative time is therefore kept at the int32
  // minimum in the state but becomes 0 as a duration, and NaN becomes 0 in both.
  for (const Case& c : {Case{huge, std::numeric_limits<int32_t>::max(), 4294967.295f},
                        Case{-huge, std::numeric_limits<int32_t>::min(), 0.0f},
                        Case{std::numeric_limits<float>::quiet_NaN(), 0, 0.0f}}) {
    net::BattleRoundData round = Round(0, 2, c.seconds, std::nullopt);
    // Round always writes 90 here, so the length is replaced to put both times to the test.
    round.Length.value = c.seconds;
    client_.Dispatch(RoundMessage<net::BattleMessage1017>(round));
    ASSERT_NE(session->GetRoundState(), nullptr);
    EXPECT_EQ(session->GetRoundState()->remainingMs, c.stateMs) << c.seconds;
    EXPECT_EQ(session->GetRoundState()->lengthMs, c.stateMs) << c.seconds;
    EXPECT_FLOAT_EQ(context.GetPhaseDuration(), c.duration) << c.seconds;
  }
}

TEST_F(RoundFlowTest, TheBattleEndOpensTheResultViewAfterTheDelayUnlessTheBattleWasLeft) {
  ui::ViewManager& views = ui::ViewManager::GetInstance();
  kestrel::testing::ViewStage stage;
  // The map is static, so bindings from elsewhere are dropped before these names are bound, and
  // again at the end.
  ui::ViewTypeMap::Clear();
  ui::ViewTypeMap::Bind<ResultView>(RoundHandlers::kResultView);
  ui::ViewTypeMap::Bind<FixedView>(RoundHandlers::kClosedViews[0]);
  ui::ViewTypeMap::Bind<DeviceView>(RoundHandlers::kClosedViews[1]);
  ui::ViewTypeMap::Bind<DisplayView>(RoundHandlers::kHiddenView);
  views.RegisterView<ResultView>("Result");
  views.RegisterView<FixedView>("Fixed");
  views.RegisterView<DeviceView>("Device");
  views.RegisterView<DisplayView>("Display");
  ui::ViewCommands::SetTarget(std::make_shared<ui::ViewCommandTarget>(&views));
  // Both views must be open beforehand; otherwise finding them not visible at the end would say
  // nothing about the battle end.
  ui::ViewCommands::Open(RoundHandlers::kClosedViews[0], 0, std::any());
  ui::ViewCommands::Open(RoundHandlers::kHiddenView, 0, std::any());

  // Back in the lobby a battle end does nothing.
  flowState_ = RoundHandlers::kLeftBattleState;
  auto end = std::make_unique<net::BattleMessage1009>();
  end->Data.Field1.SetValue(6);
  client_.Dispatch(std::move(end));
  EXPECT_TRUE(appSteps_.empty());
  // Checking the queue as well as the steps shows that no view is waiting to open later.
  EXPECT_EQ(DelayedCall::Pending(), 0u);

  flowState_ = "Battle";
  // Seat 4 and code 6 differ, so the view's two values show which source each came from: the seat
  // from the session info, the code from the message.
  info_.SetSeat(4);
  info_.SetMode(2);
  end = std::make_unique<net::BattleMessage1009>();
  end->Data.Field1.SetValue(6);
  client_.Dispatch(std::move(end));
  EXPECT_EQ(appSteps_, (std::vector<std::string>{"end 6"})) << "the application's step runs at once";
  const float delay = settings::BattleSettings::GetInstance().InterfaceSettings.ResultViewDelay;
  // Stops short of the delay on purpose. With a delay of 2 seconds it makes 19 frames, 1.9 seconds
  // in all, and the view must still be closed; the 0.3 that follows passes the limit. The margin
  // of 0.15 keeps rounding of the 0.1 steps from deciding the result.
  for (float t = 0; t < delay - 0.15f; t += 0.1f) {
    Frame(0.1);
    DelayedCall::Tick();
  }
  EXPECT_FALSE(ui::ViewCommands::IsVisible(RoundHandlers::kResultView));
  Frame(0.3);
  // Advancing the frame only moves the time on; a delayed call that is due runs in Tick.
  DelayedCall::Tick();
  ASSERT_TRUE(ui::ViewCommands::IsVisible(RoundHandlers::kResultView));
  auto* result = views.GetView<ResultView>();
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->value, 6);
  EXPECT_EQ(result->seat, 4);
  EXPECT_FALSE(ui::ViewCommands::IsVisible(RoundHandlers::kClosedViews[0]));
  EXPECT_FALSE(ui::ViewCommands::IsVisible(RoundHandlers::kHiddenView));

  // The views close while the command target and the type bindings still exist; those are removed
  // afterwards so they do not reach the next test.
  views.CloseAll(nullptr);
  ui::ViewCommands::SetTarget(nullptr);
  ui::ViewTypeMap::Clear();
}

TEST_F(RoundFlowTest, TheLeaveResetsTheBattleAndTheScoreEventIsAnnounced) {
  BattleSession* session = StartSession();
  ASSERT_NE(session, nullptr);
  // The round flag and the left state get the opposite of the expected values first, so the checks
  // see a change made by the message.
  session->GetContext()->SetRoundFlag(1);
  session::ServerStatusManager::GetInstance().SetBattleLeft(false);
  auto leave = std::make_unique<net::BattleMessage1013>();
  leave->Data.Field1.SetValue(42);
  client_.Dispatch(std::move(leave));
  EXPECT_TRUE(session::ServerStatusManager::GetInstance().IsBattleLeft());
  EXPECT_EQ(session->GetContext()->GetLeftPlayer(), 42u);
  EXPECT_EQ(session->GetContext()->GetRoundFlag(), 0);

  std::vector<std::pair<uint32_t, bool>> scores;
  Callback<uint32_t, bool> listener([&](uint32_t value, bool flag) { scores.emplace_back(value, flag); });
  auto score = std::make_unique<net::BattleMessage1018>();
  score->Data.Value.SetValue(250);
  score->Data.Flag.value = true;
  // Sends a copy because the same score is sent again below. Only the second one may appear in the
  // list, as the first is not kept for later listeners.
  client_.Dispatch(std::make_unique<net::BattleMessage1018>(*score));  // no listener: nothing raised
  EventMessenger::AddListener(EventIds::At(RoundHandlers::kScoreEvent), listener);
  client_.Dispatch(std::move(score));
  EventMessenger::RemoveListener(EventIds::At(RoundHandlers::kScoreEvent), listener);
  EXPECT_EQ(scores, (std::vector<std::pair<uint32_t, bool>>{{250, true}}));
}

TEST_F(RoundFlowTest, EveryDisconnectCodeClosesTheChannelAndSomeLeaveOrTellTheScripts) {
  struct Case {
    uint8_t code;
    bool left;
    bool scripts;
  };
  // The columns are code, left and scripts, and the four rows cover each combination: 0 only
  // leaves, 5 only tells the scripts, 8 does both and 3 does neither.
  for (const Case& c : {Case{0, true, false}, Case{5, false, true}, Case{8, true, true}, Case{3, false, false}}) {
    session::ServerStatusManager::GetInstance().SetBattleLeft(false);
    scriptEvents_.clear();
    peers::BattlePeer peer;
    auto notice = std::make_shared<net::BattleMessage2002>();
    notice->Data.Field1.SetValue(c.code);
    // The peer sends the notice as its greeting, so it reaches the client over the connection
    // without a request from the test.
    peer.SetGreeting({notice});
    peer.Start(peers::BattlePeer::Mode::Plain);
    channels_.Connect(2, "127.0.0.1", peer.Port(), &client_);
    // Waits until the peer has accepted one client and seen it go, which shows that the client's
    // side closed the channel. The wait inside is just 1 millisecond, so the channels keep being
    // updated between checks; a long wait there would hold up the very update that closes the
    // connection.
    ASSERT_TRUE(kestrel::testing::PumpUntil([&] { channels_.UpdateAll(); },
                                            [&] {
                                              return peer.AcceptCount() == 1 &&
                                                     peer.WaitForClientGone(std::chrono::milliseconds(1));
                                            }))
        << int(c.code);
    EXPECT_EQ(session::ServerStatusManager::GetInstance().IsBattleLeft(), c.left) << int(c.code);
    EXPECT_EQ(scriptEvents_.size(), c.scripts ? 1u : 0u) << int(c.code);
    if (c.scripts && !scriptEvents_.empty()) EXPECT_EQ(scriptEvents_[0], RoundHandlers::kDisconnectEvent);
    // Channel 2 is used again in the next case with a new peer, so the connection and the old peer
    // are both finished first.
    channels_.CloseAll();
    peer.Stop();
  }
}

}  // namespace
}  // namespace kestrel::battle
