// The game application hub: flow strings, the attach and detach of the
// session managers' handlers, and the soft restart.
#include <gtest/gtest.h>

#include "app/boot/RewardNoticeRelay.h"

#include "app/reddot/RedDotTrackers.h"

#include <map>
#include <set>

#include "SessionFixture.h"
#include "app/session/LobbyDataManagers.h"
#include "app/session/NotificationScheduler.h"
#include "battle/match/LobbyPushHub.h"
#include "battle/match/MatchHandlers.h"
#include "battle/match/SkinLoadoutManager.h"
#include "core/EventIds.h"
#include "battle/match/PlayerFlags.h"
#include "net/lobby/lobby.gen.h"
#include "script/ScriptDataManagers.h"
#include "session/ScheduledRowList.h"
#include "session/ActivityManager.h"
#include "session/LoadoutManager.h"
#include "session/RewardTrackManager.h"
#include "session/ServerDataManagers.h"
#include "session/TimedPromptQueue.h"
#include "session/player/SeenFlagTracker.h"
#include "support/LogCapture.h"

namespace kestrel::app::testing {
namespace {

// Every handler set the hub attaches.
std::vector<const net::LobbyHandlerSet*> HandlerSets() {
  // The expected listener counts are built from this list, so a handler set the hub gains or loses
  // must be added or removed here too. Only tags that end up in that map are compared.
  return {&LoginManager::GetInstance(),
          &LatencyHandlers::GetInstance(),
          &battle::LobbyPushHub::GetInstance(),
          &battle::PlayerFlagListener::GetInstance(),
          &session::ServerStatusManager::GetInstance(),
          &PartyRequests::GetInstance(),
          &ContactList::GetInstance(),
          &script::Tag141Manager::GetInstance(),
          &session::RegionListHandler::GetInstance(),
          &session::PlayerDataHandlers::GetInstance(),
          &NotificationScheduler::GetInstance(),
          &session::ActivityManager::GetInstance(),
          &session::RewardTrackManager::GetInstance(),
          &session::ScheduledRowList::GetInstance(),
          &LadderRewardTracker::GetInstance(),
          &session::TimedPromptQueue::GetInstance(),
          &NewItemTracker::GetInstance(),
          &battle::SkinLoadoutManager::GetInstance(),
          &session::LoadoutManager::GetInstance()};
}

// Builds the expected listener count of each tag from what the sets themselves declare, so a tag
// shared by several sets adds up. Tag 101 is in three sets and gains two listeners from outside
// the list, which gives 5.
std::map<int, size_t> ExpectedPerTag() {
  std::map<int, size_t> expected;
  for (const net::LobbyHandlerSet* set : HandlerSets()) {
    for (int tag : set->Tags()) ++expected[tag];
  }
  expected[net::LobbyConnectionManager::KeepAliveTag] += 2;  // the server clock's and the connection manager's own
  expected[RewardNoticeRelay::kTag] += 1;  // the scripts' reward notices
  return expected;
}

class HubTest : public SessionTest {};

TEST_F(HubTest, FlowStringsRaiseTheirEventOnlyWhenTheyChange) {
  // The callbacks below hold references to these locals, which are gone by the time TearDown runs.
  // TearDown empties the event table before it sets the scene and flow back to null, so those
  // changes do not reach them.
  std::vector<std::string> scenes, flows;
  EventMessenger::AddListener<std::string>(EventIds::At(6), Callback<std::string>([&](const std::string& s) { scenes.push_back(s); }));
  EventMessenger::AddListener<std::string>(EventIds::At(7), Callback<std::string>([&](const std::string& s) { flows.push_back(s); }));
  GameApp& hub = GameApp::GetInstance();
  hub.SetFlowState(std::string("Hall"));
  // The same value again raises nothing, which is why flows holds a single "Hall".
  hub.SetFlowState(std::string("Hall"));
  hub.SetSceneName(std::string());  // from null to empty: the strings differ
  // The sub-flow is stored, but it raises neither of the two events listened to here.
  hub.SetSubFlow(std::string("sub"));
  EXPECT_EQ(flows, std::vector<std::string>{"Hall"});
  EXPECT_EQ(scenes, std::vector<std::string>{""});
  EXPECT_EQ(hub.GetSubFlow(), "sub");
}

TEST_F(HubTest, EveryTagHasOneHandlerPerManagerAfterReleaseAndInitAndNoneAfterRelease) {
  GameApp& hub = GameApp::GetInstance();
  // Worked out once from the tags the sets declare, so the same numbers serve before the release
  // and after each Init.
  const std::map<int, size_t> expected = ExpectedPerTag();
  auto check = [&](bool attached) {
    for (const auto& [tag, count] : expected) {
      // One keep-alive listener does not belong to the hub and outlives its Release; the other
      // tags must drop to 0.
      const size_t want = attached ? count : (tag == net::LobbyConnectionManager::KeepAliveTag ? 1 : 0);
      EXPECT_EQ(EventMessenger::ListenerCount(tag), want) << "tag " << tag;
    }
    EXPECT_EQ(session::PlayerData::GetInstance().ChangeListenerCount(), attached ? 1u : 0u);
  };
  check(true);
  hub.Release();
  check(false);
  // The hub's listeners on plain events, not only those on lobby tags, must go with the release.
  EXPECT_EQ(EventMessenger::ListenerCount(EventIds::At(6)), 0u);
  EXPECT_EQ(EventMessenger::ListenerCount(EventIds::At(75)), 0u);
  Step(hub.Init());
  check(true);
  // Init has to be repeatable: if it attached without first checking or detaching, each count
  // would double here.
  Step(hub.Init());  // a second Init without a Release doubles nothing
  check(true);
  EXPECT_EQ(expected.at(101), 5u);  // latency, reminders, the tag-101 manager, the server clock, the connection
  EXPECT_EQ(expected.at(114), 2u);
  EXPECT_EQ(expected.at(157), 1u);
}

TEST_F(HubTest, PlayerDataChangesReachTheScriptsOnceAfterReleaseAndInit) {
  GameApp& hub = GameApp::GetInstance();
  // SetUp has already attached the hub once, so a listener left behind by this Release would make
  // the change below arrive twice.
  hub.Release();
  Step(hub.Init());
  session::PlayerData::GetInstance().SetValue2(2);
  // The dispatch runs inside the setter, with no frame needed. A count of exactly 1 also shows
  // that neither Release nor Init dispatched anything.
  EXPECT_EQ(ScriptInt("#Seen.dispatch"), 1);
  EXPECT_EQ(ScriptText("Seen.dispatch[1].name"), SessionNames::kPlayerDataChanged);
}

TEST_F(HubTest, ARestartRunsOncePerRequestAndStopsWithoutTheLauncher) {
  GameApp& hub = GameApp::GetInstance();
  if (hub.RestartRequested()) hub.Restart();  // left by an earlier sign-in of this process
  int restarts = 0;
  // Kept as a lambda because a restart empties the event table and the listener has to be added
  // again afterwards.
  auto listen = [&] { EventMessenger::AddListener(EventIds::kRestart, Callback<>([&] { ++restarts; })); };
  listen();
  // The room state is shared by the whole process, so the test compares against its count at this
  // point rather than against zero.
  const int roomResets = battle::RoomState::GetInstance().ResetCount();
  kestrel::testing::LogCapture log;
  hub.Restart();  // not requested: nothing
  EXPECT_EQ(restarts, 0);
  hub.RequestRestart();
  hub.Restart();
  EXPECT_EQ(restarts, 1);
  EXPECT_EQ(battle::RoomState::GetInstance().ResetCount(), roomResets + 1);
  EXPECT_EQ(EventMessenger::ListenerCount(101), 0u) << "the restart empties the event table";
  EXPECT_EQ(ScriptInt("Seen.events[#Seen.events]"), GameApp::kRestartScriptEvent);
  EXPECT_TRUE(log.Contains("launcher is gone")) << log.Dump();
  // Without this the last check would prove nothing, as the first restart removed the listener.
  // With it back, restarts staying at 1 shows that the request was used up.
  listen();
  hub.Restart();
  EXPECT_EQ(restarts, 1);
  EXPECT_FALSE(hub.RestartRequested());
}

TEST_F(HubTest, AFailingLobbyHandlerLeavesTheOtherHandlersOfItsTag) {
  int after = 0;
  // Added before the counting listener, so an exception that ended the broadcast would keep
  // `after` at 0.
  EventMessenger::AddListener<net::TaggedMessage*>(
      1007, Callback<net::TaggedMessage*>([](net::TaggedMessage*) { throw std::runtime_error("handler failed"); }));
  EventMessenger::AddListener<net::TaggedMessage*>(1007, Callback<net::TaggedMessage*>([&](net::TaggedMessage*) { ++after; }));
  Connect();
  kestrel::testing::LogCapture log;
  net::Lobby1007Request push;
  push.SetField0(1);
  peer_.Push(1007, &push);
  ASSERT_TRUE(PumpUntil([&] { return after == 1; }));
  // The hub's own handler for the tag has run as well, next to the two added here.
  EXPECT_EQ(battle::LobbyPushHub::GetInstance().ReceivedCount(1007), 1);
  EXPECT_TRUE(log.Contains("handler failed"));
  // The exception is logged and goes no further: the connection stays up.
  EXPECT_TRUE(Lobby().IsConnected());
}

TEST_F(HubTest, ScriptsReachTheSessionClasses) {
  // The script returns twelve values, read below as r[0] to r[11] in the same order. The reconnect
  // count of 6 is one short of the number that resets the connection and opens a dialog.
  script::LuaArgs r = script::LuaHost::GetInstance().DoString(R"(
    GameApp.SetFlowState(SessionNames.FlowA)
    GameApp.SetSceneName(SessionNames.SceneA)
    GameApp.SetSubFlow(nil)
    GameFlow.SetReconnectCount(6)
    LoginManager.SetToken("t")
    PartySlots.SetActive(true)
    return GameApp.GetFlowState(), GameApp.GetSubFlow(), GameFlow.GetReconnectCount(), LoginManager.GetState(),
           PartySlots.IsActive(), ConfirmRoster.Count(), ErrorCodeHints.Show(5), GameFlow.IsSessionIdle(),
           LobbySession.IsConfigured(), SessionNames.ViewKey1, GameFlow.IsSessionReady(), GameApp.GetSceneName()
  )", "test");
  // A fatal check, since the lines below index the result without looking at its size.
  ASSERT_EQ(r.size(), 12u);
  EXPECT_EQ(r[0].AsString(), SessionNames::kFlowNameA);
  // A nil passed from the script comes back as nil, not as an empty string.
  EXPECT_TRUE(r[1].IsNil());
  EXPECT_EQ(r[2].AsInteger(), 6);
  EXPECT_EQ(r[3].AsInteger(), 0);
  EXPECT_TRUE(r[4].AsBoolean());
  EXPECT_EQ(r[5].AsInteger(), 0);
  EXPECT_FALSE(r[6].AsBoolean());
  EXPECT_TRUE(r[7].AsBoolean());
  EXPECT_FALSE(r[8].AsBoolean());
  EXPECT_EQ(r[9].AsString(), SessionNames::kScriptViewKeys[1]);
  EXPECT_FALSE(r[10].AsBoolean()) << "no lobby session before a connection";
  EXPECT_EQ(r[11].AsString(), SessionNames::kSceneNameA);
  EXPECT_TRUE(LoginManager::GetInstance().HasToken());
  // TearDown does not reset the party slots, so the active flag set by the script would carry over
  // into the next test.
  PartySlots::GetInstance().Reset();
}

TEST_F(HubTest, ScriptsMakeTheirOwnNameObjectsAndFlags) {
  // Two objects from the same constructor get different values, and a's is read only after b's is
  // set, so a shared store would show. Value is nil until set on a name object, but false on a
  // flag; both reads are taken before the first write.
  script::LuaArgs r = script::LuaHost::GetInstance().DoString(R"(
    local a, b = SessionNames(), SessionNames()
    local unset = a.Value
    a.Value = { n = 3 }
    b.Value = "text"
    local flag = FlagHolder()
    local before = flag.Value
    flag.Value = true
    return unset, a.Value.n, b.Value, before, flag.Value
  )", "test");
  ASSERT_EQ(r.size(), 5u);
  EXPECT_TRUE(r[0].IsNil());
  EXPECT_EQ(r[1].AsInteger(), 3);
  EXPECT_EQ(r[2].AsString(), "text");
  EXPECT_FALSE(r[3].AsBoolean());
  EXPECT_TRUE(r[4].AsBoolean());
}

}  // namespace
}  // namespace kestrel::app::testing
