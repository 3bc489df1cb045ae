#include "app/boot/AppContext.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <optional>
#include <string>
#include <vector>

#include "AppContextFixture.h"
#include "app/boot/AppLauncher.h"
#include "app/boot/ClientSettings.h"
#include "app/boot/ErrorReporter.h"
#include "app/boot/SceneFlow.h"
#include "app/panels/QualityDebugPanel.h"
#include "app/boot/ScriptEvents.h"
#include "battle/DelayedCall.h"
#include "battle/match/VoiceChatBridge.h"
#include "core/AppEventQueue.h"
#include "platform/VoiceChat.h"
#include "core/ModuleManager.h"
#include "engine/EngineFixture.h"
#include "engine/Debug.h"
#include "engine/Player.h"
#include "engine/Transform.h"
#include "engine/SceneManager.h"
#include "net/crypto/Cipher.h"
#include "net/battle/messages/messages_world.gen.h"
#include "net/lobby/lobby.gen.h"
#include "script/exports/battle_script.gen.h"
#include "script/LuaHost.h"
#include "script/reddot/RedDotTree.h"
#include "session/PlayerData.h"
#include "session/ServerDataManagers.h"
#include "session/ServerTime.h"
#include "engine/ui/Graphic.h"
#include "ui/UIRoot.h"
#include "ui/preview/ModelPreviewModule.h"
#include "core/EventMessenger.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestrel::app {
namespace {

using testing::AppContextTest;

TEST_F(AppContextTest, TheSampleScriptsBootAndTheFlowReachesTheLobbyWhereTheyAreBound) {
  UseSampleScripts();
  Boot();
  RunUntilRunning();
  ASSERT_EQ(AppLauncher::status(), AppLauncher::kRunning) << "startup failed: " << AppLauncher::startupFailed();
  AppContext& context = AppContext::GetInstance();
  EXPECT_EQ(SceneFlow::GetInstance().current(), SceneFlow::kLobby);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), LobbyState::SceneName());
  EXPECT_TRUE(context.ScriptsBound());
  EXPECT_EQ(context.ScenesReady(), 1);
  ASSERT_TRUE(context.NetworkHandler());
  EXPECT_FALSE(context.NetworkHandler()->IsNull());
  ASSERT_TRUE(context.root());
  EXPECT_TRUE(context.root()->GetComponent<ScriptEvents>());
  EXPECT_TRUE(context.root()->GetComponent<ErrorReporter>());
  EXPECT_TRUE(context.prefabsCreated());

  // The context's voice events reach the voice SDK through the voice bridge and the sample scripts.
  auto voice = std::make_shared<platform::VoiceChatStandIn>();
  platform::VoiceChat::Install(voice);
  ASSERT_NE(context.GetEventQueue(), nullptr);
  EXPECT_TRUE(context.GetEventQueue()->Post(AppEvent::WithFlag(kAppEventSpeakerToggle, true)));
  EXPECT_EQ(voice->calls(), (std::vector<std::string>{"start", "speaker on"}));
  context.GetEventQueue()->OnApplicationPause(true);
  EXPECT_FALSE(voice->speakerOn()) << "paused: reported off";
  context.GetEventQueue()->OnApplicationPause(false);
  EXPECT_TRUE(voice->speakerOn());
  battle::VoiceChatBridge::GetInstance().SetSpeakerOn(false);
  battle::VoiceChatBridge::GetInstance().ResetVoiceSession();
  platform::VoiceChat::Install(nullptr);

  int64_t ticks = ScriptInt("Boot.ticks");
  Frame(0.02);
  Frame(0.02);
  EXPECT_EQ(ScriptInt("Boot.ticks"), ticks + 2) << "the tick function runs once a frame";
  EXPECT_TRUE(ScriptEvents::Notify(ScriptEventId::ApplicationPause)) << "events reach the scripts once bound";
  // The sample scripts keep their own tables apart from the exported namespaces.
  EXPECT_EQ(ScriptInt("type(Lobby.New) == 'function' and 1 or 0"), 1) << "the lobby's message types stay reachable";

  // A second PostStart finds the flow in the lobby already: the lobby is not
  // entered or loaded again, only its callback binds once more (the binding
  // chunk is a module, required once, so its body does not run again).
  ISceneState* lobby = SceneFlow::GetInstance().state();
  int sceneLoads = 0;
  const int token = engine::SceneManager::AddSceneLoaded([&](engine::Scene, engine::LoadSceneMode) { ++sceneLoads; });
  kestrel::testing::LogCapture log;
  context.PostStart();
  Frame(0.02);
  Frame(0.02);
  engine::SceneManager::RemoveSceneLoaded(token);
  EXPECT_EQ(SceneFlow::GetInstance().state(), lobby);
  EXPECT_EQ(sceneLoads, 0);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), LobbyState::SceneName());
  EXPECT_EQ(log.Count("scripts: bound in the lobby"), 0u) << log.Dump();
  EXPECT_EQ(context.ScenesReady(), 2);
  ASSERT_TRUE(context.NetworkHandler());
  EXPECT_FALSE(context.NetworkHandler()->IsNull());
}

// A developer build's settings have the start-up place the debug prefab, which
// outlives the switch to the lobby that follows at once, its panels started.
TEST_F(AppContextTest, ADeveloperBuildsDebugPanelOutlivesTheSwitchToTheLobby) {
  UseSampleScripts();
  engine::Ref<ClientSettings> settings = AppContext::GetInstance().GetSettings();
  ASSERT_TRUE(settings);
  settings->DebugPanel = true;
  Boot();
  RunUntilRunning();
  settings->DebugPanel = false;
  ASSERT_EQ(SceneFlow::GetInstance().current(), SceneFlow::kLobby);
  Frame(0.02);
  auto panels = engine::Player::Current().FindObjectsOfType<QualityDebugPanel>();
  ASSERT_EQ(panels.size(), 1u);
  engine::Ref<engine::GameObject> overlay = panels[0]->transform()->parent()->gameObject();
  EXPECT_EQ(overlay->name(), AppContext::kDebugPanelPath);
  EXPECT_TRUE(overlay->GetComponent<RootMarker>());
  ASSERT_TRUE(panels[0]->GetInfoPanel());
  EXPECT_EQ(panels[0]->GetInfoPanel()->GetRows().size(), static_cast<size_t>(QualityDebugPanel::kRowCount));
}

// The sample lobby reads the server's entry list through the message's members
// and, once the counts are in, marks the goals that can be completed under the
// entries' red dot, which the real tree adds up.
TEST_F(AppContextTest, TheSampleLobbyMarksTheEntriesGoalsFromTheServersListOnceTheCountsAreIn) {
  BootSampleScripts();
  session::PlayerData::GetInstance().SetPlayerId(1001);
  engine::Debug::SetFilterLogType(engine::LogType::Log);  // the scripts' notices, as --verbose shows them
  Frame(0.02);  // the lobby listens and asks for its entries
  kestrel::testing::LogCapture log;
  auto list = std::make_shared<net::Lobby1097Request>();
  std::vector<std::shared_ptr<net::LobbyRecord098>> entries;
  for (int64_t id : {10, 20, 99}) {  // 99 has no row: listed, but no entry is built for it
    entries.push_back(std::make_shared<net::LobbyRecord098>());
    entries.back()->SetField0(id);
  }
  list->SetField0(entries);
  EventMessenger::BroadcastToEach<net::TaggedMessage*>(1097, list.get());
  for (int i = 0; i < 3; ++i) Frame(0.02);
  script::RedDotTree& tree = script::RedDotTree::GetInstance();
  EXPECT_EQ(tree.Find("Lobby.Entries"), nullptr) << "no dot before the counts";
  EXPECT_EQ(log.Count("scripts: the server lists"), 0u) << log.Dump();

  net::Lobby1095Request state;
  std::vector<std::shared_ptr<net::LobbyRecord097>> counts;
  for (auto [item, count] : {std::pair<int64_t, int64_t>{7, 5}, {9, 1}}) {
    counts.push_back(std::make_shared<net::LobbyRecord097>());
    counts.back()->SetField0(item);
    counts.back()->SetField1(count);
  }
  state.SetField0(10);
  state.SetField1(counts);
  EventMessenger::BroadcastToEach<net::TaggedMessage*>(1095, &state);
  for (int i = 0; i < 3; ++i) Frame(0.02);
  const script::RedDotNode* root = tree.Find("Lobby.Entries");
  ASSERT_NE(root, nullptr) << log.Dump();
  EXPECT_TRUE(root->GetState().Marked);
  EXPECT_EQ(root->GetState().Count, 2);
  EXPECT_EQ(tree.Find("Lobby.Entries.10")->GetState().Count, 2) << "both goals of the timed entry";
  EXPECT_EQ(tree.Find("Lobby.Entries.20"), nullptr) << "the group entry has no goals";
  EXPECT_EQ(log.Count("scripts: red dot Lobby.Entries shown, 2 to complete"), 1u) << log.Dump();
  EXPECT_EQ(log.Count("scripts: the server lists entries 10, 20, 99; entry 10 until 2024-05-01 12:30 (ended); "
                      "Lobby.Entries holds 2"),
            1u)
      << log.Dump();
  Frame(0.02);
  EXPECT_EQ(log.Count("scripts: the server lists"), 1u) << "read out once";
  tree.Reset();
}

// The sample lobby makes its player card itself: the card's prefab goes into
// layer 1 and its relay hands the named parts to the scripts. The card shows
// the player (again when the player data changes) and, once the battle regions
// are listed, fills the region list and scrolls to its last row; it goes when
// the match is assigned, and the player data's changes no longer reach it.
TEST_F(AppContextTest, TheSampleLobbyMakesItsPlayerCardFromItsPrefabAndListsTheRegionsInIt) {
  BootSampleScripts();
  engine::Debug::SetFilterLogType(engine::LogType::Log);  // the scripts' notices, as --verbose shows them
  kestrel::testing::LogCapture log;
  session::PlayerData& player = session::PlayerData::GetInstance();
  player.SetName("Ada");
  player.SetCharacterIds({2, 1});
  player.SetPlayerId(1001);
  Frame(0.02);
  engine::Ref<engine::Transform> layer = ui::UIRoot::GetInstance()->GetLayerRoot(1);
  ASSERT_TRUE(layer);
  engine::Ref<engine::Transform> card = layer->Find("LobbyCardView");
  ASSERT_TRUE(card) << log.Dump();
  auto text = [&](const char* path) { return card->Find(path)->gameObject()->GetComponent<engine::Text>()->text(); };
  EXPECT_EQ(text("Name"), "Ada");
  EXPECT_EQ(text("Details"), "player 1001, values 1/0/0");
  // The profile card's title and motto change the player data, which the card follows too.
  EXPECT_GE(log.Count("scripts: the lobby card shows Ada (player 1001, values 1/0/0), the lobby clock "), 1u) << log.Dump();
  EXPECT_EQ(log.Count("scripts: the region list"), 0u) << "no regions listed yet";
  // The clock follows the server time each second.
  session::ServerTime::GetInstance().SetTimestamp(1798675200 + 30);  // 2026-12-31 00:00:30
  Frame(1.0);
  Frame(0.02);
  EXPECT_EQ(text("Clock"), "2026-12-31 00:00");
  EXPECT_EQ(log.Count("scripts: the lobby card's preview shows character 2 (skin "), 1u) << log.Dump();
  EXPECT_EQ(ui::ModelPreviewModule::GetInstance().GetCharacterId(), 2) << "the first character stands in the preview";

  std::vector<session::RegionEntry> regions;
  for (int id = 1; id <= 8; ++id) regions.push_back({"127.0.0.1:" + std::to_string(id), id, 0, -1, "r" + std::to_string(id)});
  session::ServerDataManagerB::GetInstance().Fill(regions);
  Frame(0.02);
  EXPECT_EQ(log.Count("scripts: the region list holds 8 regions (* 1 r1, 2 r2, 3 r3, "), 1u) << log.Dump();
  EXPECT_EQ(log.Count("scrolled to the last, rows "), 1u) << log.Dump();
  engine::Ref<engine::Transform> content = card->Find("Regions/Viewport/Content");
  ASSERT_TRUE(content);
  bool lastLive = false;
  int live = 0;
  for (int i = 0; i < content->childCount(); ++i) {
    engine::Ref<engine::GameObject> cell = content->GetChild(i)->gameObject();
    if (!cell->activeSelf()) continue;  // pooled
    ++live;
    if (cell->name() == "8 r8") lastLive = true;
  }
  EXPECT_TRUE(lastLive) << "the last region's row is live after the scroll";
  EXPECT_LT(live, 8) << "one row in view: not every region has a live cell";

  player.SetName("Bea");
  EXPECT_EQ(text("Name"), "Bea") << "the card follows the player data";
  script::LuaHost::GetInstance().DoString("Match.assigned = true", "test");
  // The player finishes with the list first (its flick glides a frame and a tap stops it) and with the
  // card's preview, which the card waits for (a bounded number of ticks).
  for (int i = 0; i < 60 && layer->Find("LobbyCardView"); ++i) Frame(0.02);
  EXPECT_FALSE(layer->Find("LobbyCardView")) << "the card goes with the match's assignment";
  EXPECT_EQ(log.Count("scripts: the lobby card closed (LobbyCardView destroyed)"), 1u) << log.Dump();
  // Before it goes the player drags the list to its first row, and the list is filled again there and then from its end.
  EXPECT_EQ(log.Count("scripts: the region list dragged toward the first: rows 5 to 7 live, position 0.82 "), 1u) << log.Dump();
  EXPECT_EQ(log.Count("scripts: the region list refilled at position "), 1u) << log.Dump();
  EXPECT_EQ(log.Count("then from its end: rows 7 to 7 live, at its end yes"), 1u) << log.Dump();
  EXPECT_EQ(ui::ModelPreviewModule::GetInstance().GetCharacterId(), 0) << "the preview closed with the card";
  EXPECT_EQ(log.Count("scripts: the match screen finds flow "), 1u) << log.Dump();
  player.SetName("Cy");
  EXPECT_EQ(log.Count("scripts: the lobby card shows Cy"), 0u) << "its player data listener went with it";
  Frame(1.0);  // a stopped timer goes at its next tick
  EXPECT_FALSE(session::ServerTime::GetInstance().HasTimer("LobbyCard.Clock")) << "the clock's timer stops with the card";
  for (const char* what : {"model preview", "ScriptEventRelay", "scripts", "Tick"})
    EXPECT_EQ(log.Count(engine::LogType::Error, what) + log.Count(engine::LogType::Exception, what), 0u) << what << "\n" << log.Dump();
  session::ServerDataManagerB::GetInstance().Reset();
  player.SetCharacterIds({});
}

// The sample scripts read the battle start's two player lists through the
// message's members to find the local player's side.
TEST_F(AppContextTest, TheSampleBattleStartFindsTheLocalPlayersSideInTheStartsLists) {
  BootSampleScripts();
  session::PlayerData::GetInstance().SetPlayerId(1001);
  lua_State* L = script::LuaHost::GetInstance().State();
  auto player = [](std::optional<uint32_t> id) {
    net::BattleData11 p;
    if (id) p.Field1 = net::NetU32(*id);
    return p;
  };
  struct Case {
    std::vector<std::optional<uint32_t>> one, two;
    int64_t side;
  };
  for (const Case& c : std::vector<Case>{{{1001, 1002}, {2001}, 1},
                                         {{1002, std::nullopt}, {2001, 1001, 2002}, 2},
                                         {{1002}, {}, 0}}) {
    net::BattleMessage1006 start;
    std::vector<net::BattleData11> one, two;
    for (auto id : c.one) one.push_back(player(id));
    for (auto id : c.two) two.push_back(player(id));
    start.Data.Field6 = one;
    start.Data.Field7 = two;
    lua_getglobal(L, "BattleStart");
    lua_getfield(L, -1, "Read");
    ASSERT_TRUE(script::exports::PushBattleMessage(L, start));
    ASSERT_EQ(lua_pcall(L, 1, 0, 0), LUA_OK) << lua_tostring(L, -1);
    lua_pop(L, 1);
    EXPECT_EQ(ScriptInt("BattleStart.side"), c.side) << c.one.size() << " and " << c.two.size() << " players";
  }
}

TEST_F(AppContextTest, TheBootOrderIsChunkInitMainAndBindingWaitsForTheLobby) {
  UseScripts("order = 'boot'\nfunction BootInit(ctx) order = order .. ',init'; assert(ctx) end",
             "order = order .. ',main'\nfunction Tick() end",
             "order = order .. ',bind'\nNetHandler = { OnMessage = function() end }");
  Boot();
  for (int i = 0; i < 200 && !script::LuaHost::GetInstance().GetTable("package"); ++i) Frame(0.02);
  RunUntilRunning();
  ASSERT_EQ(AppLauncher::status(), AppLauncher::kRunning);
  script::LuaArgs r = script::LuaHost::GetInstance().DoString("return order", "test");
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(r[0].AsString(), "boot,init,main,bind");
}

TEST_F(AppContextTest, AThrowingTickIsLoggedEveryFrameAndTheLoopGoesOn) {
  UseScripts("function BootInit() end", "n = 0\nfunction Tick() n = n + 1; error('tick broke') end",
             "NetHandler = {}");
  Boot();
  RunUntilRunning();
  ASSERT_EQ(AppLauncher::status(), AppLauncher::kRunning);
  kestrel::testing::LogCapture log;
  int delayed = 0;
  AppContext::GetInstance().SetDelayedCallTick([&] { ++delayed; });
  const int64_t before = ScriptInt("n");
  for (int i = 0; i < 3; ++i) Frame(0.02);
  EXPECT_EQ(log.Count(engine::LogType::Error, AppContext::kTickErrorLabel), 3u) << log.Dump();
  EXPECT_EQ(log.Count("tick broke"), 3u);
  EXPECT_EQ(delayed, 3) << "the delayed calls still tick in those frames";
  EXPECT_EQ(ScriptInt("n"), before + 3) << "the tick ran once in each of those frames before it threw";
  // The counter lives on this stack: later tests of the binary tick the real delayed calls.
  AppContext::GetInstance().SetDelayedCallTick(&battle::DelayedCall::Tick);
}

TEST_F(AppContextTest, ABrokenBootScriptStopsTheStartupWithAClearMessage) {
  UseScripts("function BootInit( end", "", "");
  kestrel::testing::LogCapture log;
  Boot();
  RunUntilRunning();
  EXPECT_TRUE(AppLauncher::startupFailed());
  EXPECT_NE(AppLauncher::status(), AppLauncher::kRunning);
  EXPECT_NE(AppLauncher::startupError().find("Boot"), std::string::npos) << AppLauncher::startupError();
}

TEST_F(AppContextTest, RestartDestroysTheLauncherAndStartsAgainFromStatusZero) {
  UseSampleScripts();
  Boot();
  RunUntilRunning();
  ASSERT_EQ(AppLauncher::status(), AppLauncher::kRunning);
  engine::Ref<AppLauncher> first = AppLauncher::instance();
  int called = 0;
  SceneFlow::GetInstance().SwitchTo(SceneFlow::kRestart, [&] { ++called; });
  EXPECT_EQ(called, 1);
  EXPECT_FALSE(first) << "destroyed at once";
  EXPECT_TRUE(AppLauncher::instance()) << "the reloaded main scene brings a new launcher";
  EXPECT_NE(AppLauncher::status(), AppLauncher::kRunning);
  EXPECT_EQ(SceneFlow::GetInstance().current(), 0);
  RunUntilRunning();
  ASSERT_EQ(AppLauncher::status(), AppLauncher::kRunning);
  EXPECT_EQ(SceneFlow::GetInstance().current(), SceneFlow::kLobby);
  EXPECT_TRUE(AppContext::GetInstance().ScriptsBound());
}

}  // namespace
}  // namespace kestrel::app
