// The application context's start-up objects, its hand-offs to the game, its
// clean-up and session reset, and its reactions to battle messages.

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "AppContextFixture.h"
#include "app/GameApp.h"
#include "app/GameFlow.h"
#include "app/boot/AppContext.h"
#include "app/boot/ErrorReporter.h"
#include "app/boot/MusicState.h"
#include "app/boot/ScriptEvents.h"
#include "battle/BattleManager.h"
#include "battle/BattleReactions.h"
#include "battle/match/CurrentMatchHolder.h"
#include "net/battle/messages/messages_world.gen.h"
#include "core/AppEventQueue.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "engine/PlayerPrefs.h"
#include "engine/Resources.h"
#include "engine/Screen.h"
#include "net/lobby/ConnectionHolder.h"
#include "net/lobby/NetSend.h"
#include "net/lobby/NetworkManager.h"
#include "platform/SoundEngine.h"
#include "render/CoroutineRunner.h"
#include "render/quality/QualityManager.h"
#include "script/LuaRefs.h"
#include "session/DataRegistry.h"
#include "session/SessionManagers.h"
#include "ui/BaseView.h"
#include "ui/ViewCommands.h"
#include "ui/ViewManager.h"
#include "support/ViewStage.h"
#include "util/SettingsStore.h"
#include "util/TeamRegistry.h"
#include "util/VisibilityCullingManager.h"
#include "world/RuntimeOptions.h"

namespace kestrel::app {
namespace {

using testing::AppContextTest;

// The globals that the lobby hands on to the game: the network handler, three tables and the view
// opener. ResetSession appends to order, so the length of that table tells a test how often the
// reset chunk has run.
const char* kBind = R"(
  NetHandler = { OnMessage = function() end }
  AppTableA = { name = "a" }; AppTableB = { name = "b" }; AppTableC = { name = "c" }
  function OpenView() end
  order = {}
  function ResetSession() order[#order + 1] = "chunk" end
)";

class KeptView : public ui::BaseView {};
class NoticeView : public ui::BaseView {
 public:
  // The first argument has to be an int: any_cast throws on another type, and at(0) throws when
  // there are no arguments.
  void OnMessage(ui::BaseView*, const ui::ViewArgs& args) override { codes.push_back(std::any_cast<int>(args.at(0))); }
  std::vector<int> codes;
};
class HiddenView : public ui::BaseView {};
class EntryView : public ui::BaseView {
 public:
  // Keeps the data it was shown with, so a test can compare it with the battle data that was
  // reported.
  void OnShow(const std::any& data) override { battleData = data; }
  std::any battleData;
};
class OtherView : public ui::BaseView {};

// Boots the whole client for each test on scripts that do next to nothing, so what the tests see
// comes from the native side and from the few globals in kBind.
class AppContextSessionTest : public AppContextTest {
 protected:
  // The order matters: the base class configures the client, the scripts have to be on disk before
  // Boot loads the scenes, and frames then run until the launcher reports running. The view stage
  // is set up last, on a client that is already up.
  void SetUp() override {
    AppContextTest::SetUp();
    UseScripts("function BootInit() end", "function Tick() end", kBind);
    Boot();
    RunUntilRunning();
    ASSERT_EQ(AppLauncher::status(), AppLauncher::kRunning) << AppLauncher::startupError();
    stage = std::make_unique<::kestrel::testing::ViewStage>();
  }
  // The stage goes first, while the modules are still there, and the base class releases them
  // last. The view bindings, reset steps and queued requests in between are static state that
  // would otherwise reach the next test.
  void TearDown() override {
    stage.reset();
    ui::ViewTypeMap::Clear();
    session::SessionResetSteps::Clear();
    net::NetSend::ClearPending();
    AppContextTest::TearDown();
  }
  // Binds the ids that the application context uses to the test's own views, after clearing the
  // bindings already there. OtherView is registered but bound to no id, so it stands for an
  // ordinary view that the context does not know by id.
  void MapViews() {
    ui::ViewTypeMap::Clear();
    ui::ViewTypeMap::Bind<KeptView>(ui::ViewCommands::kKeptView);
    ui::ViewTypeMap::Bind<NoticeView>(AppContext::kEntryNoticeView);
    ui::ViewTypeMap::Bind<HiddenView>(AppContext::kEntryHiddenView);
    ui::ViewTypeMap::Bind<EntryView>(AppContext::kEntryOpenedView);
    ui::ViewManager& views = ui::ViewManager::GetInstance();
    views.RegisterView<KeptView>("Kept");
    views.RegisterView<NoticeView>("Notice");
    views.RegisterView<HiddenView>("Hidden");
    views.RegisterView<EntryView>("Entry");
    views.RegisterView<OtherView>("Other");
  }
  AppContext& context() { return AppContext::GetInstance(); }
  std::unique_ptr<::kestrel::testing::ViewStage> stage;
};

TEST_F(AppContextSessionTest, InitBuildsTheRootAndTheServicesAndTheLobbyBindsTheScriptsToTheGame) {
  EXPECT_EQ(engine::Screen::sleepTimeout(), engine::Screen::NeverSleep);
  EXPECT_NE(ui::ViewCommands::GetTarget(), nullptr);
  ASSERT_NE(context().GetEventQueue(), nullptr);

  engine::Ref<engine::GameObject> root = context().root();
  ASSERT_TRUE(root);
  EXPECT_TRUE(root->GetComponent<RootMarker>());
  std::vector<std::string> services;
  // Names are collected in the order the root returns its components, so the comparison below
  // checks the order of the services as well as their presence. Components of other types, such as
  // the RootMarker, are passed over.
  for (const auto& c : root->GetComponents<engine::Component>()) {
    if (dynamic_cast<util::VisibilityCullingManager*>(c.get())) services.push_back("culling");
    if (dynamic_cast<render::CoroutineRunner*>(c.get())) services.push_back("runner");
    if (dynamic_cast<ErrorReporter*>(c.get())) services.push_back("reporter");
    if (dynamic_cast<ScriptEvents*>(c.get())) services.push_back("events");
    if (dynamic_cast<ScriptNotifier*>(c.get())) services.push_back("notifier");
  }
  EXPECT_EQ(services, (std::vector<std::string>{"culling", "runner", "reporter", "events", "notifier"}));
  // The static accessor has to return the manager on the root, not a second one made elsewhere.
  EXPECT_EQ(util::VisibilityCullingManager::Instance().get(),
            root->GetComponent<util::VisibilityCullingManager>().get());
  EXPECT_EQ(render::CoroutineRunner::GetInstance()->gameObject().get(), root.get())
      << "plain objects' coroutines run on the persistent root";

  // The scripts' handler and tables reach the network manager and the game app.
  GameApp& app = GameApp::GetInstance();
  ASSERT_TRUE(context().NetworkHandler());
  EXPECT_EQ(app.scriptValue, context().NetworkHandler());
  const std::any& handler = net::NetworkManager::GetInstance().GetScriptHandler();
  ASSERT_TRUE(handler.has_value());
  // any_cast needs the exact stored type, so the handler must be put in as this shared pointer.
  // Comparing the pointers shows that the network manager and the context hold the same reference.
  EXPECT_EQ(std::any_cast<std::shared_ptr<script::LuaFunctionRef>>(handler), context().NetworkHandler());
  ASSERT_TRUE(app.scriptTableA && app.scriptTableB && app.scriptTableC);
  EXPECT_NE(app.scriptTableA->RawTable(), app.scriptTableB->RawTable());
  // The raw tables are compared and not the wrappers, since what counts is that both sides refer
  // to the same script table.
  EXPECT_EQ(app.scriptTableC->RawTable(), script::LuaHost::GetInstance().GetTable("AppTableC")->RawTable());
  ASSERT_TRUE(app.GetScriptFunction());
  EXPECT_EQ(app.GetScriptFunction()->Raw(), script::LuaHost::GetInstance().GetFunction("OpenView")->Raw());

  // The local settings exist (the game app's start-up) and the sound start-up took them.
  ASSERT_NE(context().GetSettingsStore(), nullptr);
  EXPECT_TRUE(std::filesystem::exists(context().GetSettingsStore()->GetPath()));
  session::SoundSettingsManager& sound = session::SoundSettingsManager::GetInstance();
  EXPECT_TRUE(sound.IsInitialized());
  EXPECT_EQ(sound.Volumes(), context().GetSettingsStore()->Record().audio.volumes);

  // The music prefab is the music emitter and hears itself.
  engine::Ref<engine::GameObject> music = MusicState::GetEmitter();
  ASSERT_TRUE(music);
  EXPECT_EQ(music->name(), AppContext::kPersistentNameB);
  EXPECT_EQ(MusicState::GetState(), 1);
}

TEST_F(AppContextSessionTest, TheGameAppsReleaseLetsGoOfEveryScriptValueTheLobbyGaveIt) {
  GameApp& app = GameApp::GetInstance();
  // All four values must be set before the release, or the checks after it would pass without
  // showing anything.
  ASSERT_TRUE(app.scriptValue && app.scriptTableA && app.scriptTableB && app.scriptTableC);
  app.Release();
  EXPECT_FALSE(app.scriptValue);
  EXPECT_FALSE(app.scriptTableA);
  EXPECT_FALSE(app.scriptTableB);
  EXPECT_FALSE(app.scriptTableC) << "the table the scripts set through SetAppObject outlived the release";
}

TEST_F(AppContextSessionTest, LoadSettingsAppliesTheSavedQualityOptionThenTheStoredFrameRate) {
  render::QualityManager& quality = render::QualityManager::GetInstance();
  // Each call to SetQualityOption also saves its option. Option 1 is set first, then 3 overwrites
  // both the live and the saved option, and the SetInt below puts 1 back in the preferences alone.
  // LoadSettings then has to turn the live 3 into 1, which shows that it reads the preference.
  quality.SetQualityOption(1);  // saved in the preferences
  context().GetSettingsStore()->Record().general.frameRate = 45;
  context().GetSettingsStore()->Save();
  quality.SetQualityOption(3);
  engine::PlayerPrefs::SetInt(render::QualityManager::kOptionKey, 1);

  context().LoadSettings();
  EXPECT_EQ(quality.GetQualityOption(), 1);
  EXPECT_EQ(quality.GetTargetFrameRate(), 45) << "the player's frame rate wins over the option's";
  // Applying the option must not write its own frame rate over the stored one.
  EXPECT_EQ(context().GetSettingsStore()->Record().general.frameRate, 45);
}

TEST_F(AppContextSessionTest, PostStartCopiesADetailLevelOfZeroOrMoreIntoTheRuntimeOptions) {
  engine::Ref<ClientSettings> settings = context().GetSettings();
  ASSERT_TRUE(settings);
  const int saved = settings->DetailLevel;
  // Starting from -1 makes the copy of 0 visible as a change. Zero is the lowest level that is
  // copied, so it tests the edge of the rule.
  world::RuntimeOptions::SetLevel(-1);
  settings->DetailLevel = 0;
  context().PostStart();
  EXPECT_EQ(world::RuntimeOptions::Level(), 0);
  settings->DetailLevel = 3;
  context().PostStart();
  EXPECT_EQ(world::RuntimeOptions::Level(), 3);
  EXPECT_EQ(AppContext::DetailLevel(), 3);
  settings->DetailLevel = -1;
  context().PostStart();
  EXPECT_EQ(world::RuntimeOptions::Level(), 3) << "a negative level leaves the current one";
  // The settings object belongs to the context and the runtime level is static, so both are put
  // back by hand.
  settings->DetailLevel = saved;
  world::RuntimeOptions::SetLevel(-1);
}

TEST_F(AppContextSessionTest, CleanupSceneKeepsOnlyTheKeptViewAndEndsTheBattle) {
  MapViews();
  ui::ViewManager& views = ui::ViewManager::GetInstance();
  views.Open<KeptView>(0, std::any());
  views.Open<OtherView>(0, std::any());
  views.Open<NoticeView>(0, std::any());
  int resets = 0;
  // The callback is kept in a variable because the same one has to be given to RemoveListener at
  // the end. It refers to the local counter, so it must not stay registered after the test
  // returns.
  const Callback<> onReset([&] { ++resets; });
  EventMessenger::AddListener(EventIds::At(28), onReset);
  GameFlow::GetInstance().SetReconnectCount(3);
  battle::BattleManager::Begin();
  util::TeamRegistry& teams = context().GetTeamRegistry();
  // Two pieces of battle state are set because they are cleared at different points: the last
  // message by CleanupScene, the score by ResetBattle.
  teams.SetLastBattleMessage(std::any(1));
  teams.CountRoundResult(true);
  // The request counter runs on across calls, so the test compares it with its value from before
  // the clean-up.
  const int unloads = engine::Resources::UnloadUnusedRequests();

  context().CleanupScene();
  EXPECT_NE(views.GetView<KeptView>(), nullptr);
  EXPECT_EQ(views.GetView<OtherView>(), nullptr);
  EXPECT_EQ(views.GetView<NoticeView>(), nullptr);
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(GameFlow::GetInstance().GetReconnectCount(), 0);
  EXPECT_EQ(battle::BattleManager::GetInstance(), nullptr) << "the battle scope ended";
  EXPECT_FALSE(teams.GetLastBattleMessage().has_value());
  EXPECT_EQ(teams.GetOwnScore(), 1) << "a clean-up alone keeps the scores";
  EXPECT_EQ(engine::Resources::UnloadUnusedRequests(), unloads + 1);

  context().ResetBattle();
  EXPECT_EQ(teams.GetOwnScore(), 0);
  EventMessenger::RemoveListener(EventIds::At(28), onReset);
}

TEST_F(AppContextSessionTest, TheSessionResetRunsTheChunkThenThePlayerDataTheStepsAndTheRegistry) {
  // A type local to the test, so the entry found under key 5 can only be the one added here.
  struct Marker : session::DataEntry {};
  session::DataRegistry::GetInstance().Add(5, std::make_shared<Marker>());
  session::PlayerData::GetInstance().SetValue1(4);
  std::vector<std::string> seen;
  // Builds a reset step that records the state at the moment it runs: how often the script chunk
  // has run, the player value and whether the registry still has its entry. The order of the whole
  // reset can be read from these records.
  auto step = [&](const char* name) {
    return [&seen, name] {
      seen.push_back(std::string(name) + ":chunk=" + std::to_string(ScriptInt("#order")) +
                     ",value1=" + std::to_string(session::PlayerData::GetInstance().GetValue1()) + ",registry=" +
                     (session::DataRegistry::GetInstance().Has<Marker>(5) ? "full" : "empty"));
    };
  };
  session::SessionResetSteps::Add("first", step("first"));
  session::SessionResetSteps::Add("second", step("second"));
  context().ResetSessionState();
  // In both records chunk=1 means the script's reset had already run, value1=1 means the 4 set
  // above was already reset, and registry=full means the registry was still to be emptied. The
  // steps also ran in the order they were added.
  EXPECT_EQ(seen, (std::vector<std::string>{"first:chunk=1,value1=1,registry=full",
                                            "second:chunk=1,value1=1,registry=full"}));
  EXPECT_FALSE(session::DataRegistry::GetInstance().Has<Marker>(5));
}

TEST_F(AppContextSessionTest, TheSessionResetEmptiesTheSessionManagersAndTheMatchData) {
  // Each of the three stores is given something first, so that an emptied store differs from one
  // that was never filled.
  session::SessionFlagManager::GetInstance().SetFlag(1);
  session::BattleEntryStore::GetInstance().Store(std::any(7));
  battle::CurrentObjectHolder::GetInstance().SetBattleStart(std::make_shared<const net::BattleMessage1006>());
  context().ResetSessionState();
  EXPECT_EQ(session::SessionFlagManager::GetInstance().GetFlag(), 0);
  EXPECT_FALSE(session::BattleEntryStore::GetInstance().Has());
  EXPECT_EQ(battle::CurrentObjectHolder::GetInstance().GetBattleStart(), nullptr);
  // The count is taken after a first reset has run. A manager that added its step again on every
  // reset would make it grow in the second one.
  const size_t steps = session::SessionResetSteps::Count();
  context().ResetSessionState();
  EXPECT_EQ(session::SessionResetSteps::Count(), steps) << "each manager's step is kept once";
}

TEST_F(AppContextSessionTest, TheLocalPlayersDeathReachesTheSessionTheFlagTheScoresAndTheSound) {
  std::vector<std::string> steps;
  AppContext::BattleSteps battle;
  battle.sessionLocalPlayerKilled = [&](const net::IBattleMessage*) { steps.push_back("session"); };
  battle.refreshBattleView = [&] { steps.push_back("view"); };
  context().SetBattleSteps(battle);
  // The flag is cleared first, so the 1 expected below can only come from the death.
  session::SessionFlagManager::GetInstance().Reset();
  const int applied = session::SoundSettingsManager::GetInstance().Applied();
  util::TeamRegistry& teams = context().GetTeamRegistry();
  // The scores are compared with their earlier values, since the registry may already hold some.
  // The local player's death adds one to the other side and nothing to the own side.
  const int own = teams.GetOwnScore(), other = teams.GetOtherScore();

  battle::BattleReactions::RaiseLocalPlayerKilled({nullptr, false});
  EXPECT_EQ(steps, (std::vector<std::string>{"session", "view"}));
  EXPECT_EQ(session::SessionFlagManager::GetInstance().GetFlag(), 1);
  EXPECT_EQ(teams.GetOtherScore(), other + 1);
  EXPECT_EQ(teams.GetOwnScore(), own);
  EXPECT_EQ(session::SoundSettingsManager::GetInstance().Applied(), applied + 1) << "the sound refreshes";
  // The steps refer to variables of this test, so they are replaced by empty ones before those
  // variables go out of scope.
  context().SetBattleSteps({});
}

TEST_F(AppContextSessionTest, APlayerEventCountsOnlyInTheBattleFlow) {
  std::vector<std::string> steps;
  AppContext::BattleSteps battle;
  battle.sessionPlayerEvent = [&](const net::IBattleMessage*) { steps.push_back("session"); };
  battle.refreshBattleView = [&] { steps.push_back("view"); };
  battle.secondHelperPlayer = [&](int index) { steps.push_back("helper " + std::to_string(index)); };
  context().SetBattleSteps(battle);
  // The same event is raised twice and only the flow state differs. In the room flow none of the
  // three steps runs.
  GameApp::GetInstance().SetFlowState(AppContext::kRoomFlowState);
  battle::BattleReactions::RaiseLocalPlayerEvent({nullptr, 2, 3});
  EXPECT_TRUE(steps.empty());
  GameApp::GetInstance().SetFlowState(AppContext::kBattleFlowState);
  battle::BattleReactions::RaiseLocalPlayerEvent({nullptr, 2, 3});
  // The last number of the event, 3, is the index handed to the helper, which runs after the
  // session and the view.
  EXPECT_EQ(steps, (std::vector<std::string>{"session", "view", "helper 3"}));
  context().SetBattleSteps({});
  // The flow state is kept by the GameApp singleton, so it is set back to empty for the tests that
  // follow.
  GameApp::GetInstance().SetFlowState("");
}

TEST_F(AppContextSessionTest, EnteringABattleInTheBattleFlowFillsTheTeamsAndOpensTheEntryView) {
  MapViews();
  ui::ViewManager& views = ui::ViewManager::GetInstance();
  // The view is opened so that it is visible beforehand. Otherwise its being hidden on entry would
  // prove nothing.
  views.Open<HiddenView>(0, std::any());
  views.Open<NoticeView>(0, std::any());
  views.Hide<NoticeView>();  // a hidden view still takes messages
  std::any sessionData;
  AppContext::BattleSteps battle;
  battle.sessionBattleData = [&](const std::any& data) { sessionData = data; };
  context().SetBattleSteps(battle);
  // The team id decides which list of the report fills the registry. With 2 it is the second one,
  // so player 22 gets slot 6, while player 11 from the first list is unknown and gives -1.
  net::ConnectionHolder::GetInstance().GetSessionInfo()->SetTeamId(2);
  GameApp::GetInstance().SetFlowState(AppContext::kBattleFlowState);
  const size_t pending = net::NetSend::PendingCount();

  battle::BattleEnteredReport report;
  report.battleData = std::string("battle 9");
  report.firstSide = {{11, 0}};
  report.secondSide = {{21, 5}, {22, 6}};
  battle::BattleReactions::RaiseBattleEntered(report);

  EXPECT_EQ(std::any_cast<std::string>(session::BattleEntryStore::GetInstance().Get()), "battle 9");
  // The vector holds exactly one code, so the notice was sent once, with 0.
  EXPECT_EQ(views.GetView<NoticeView>()->codes, std::vector<int>{0});
  EXPECT_EQ(session::SessionFlagManager::GetInstance().GetFlag(), 1);
  EXPECT_EQ(std::any_cast<std::string>(sessionData), "battle 9");
  util::TeamRegistry& teams = context().GetTeamRegistry();
  EXPECT_EQ(teams.GetPlayerSlot(22), 6) << "the local side (2) takes the second list";
  EXPECT_EQ(teams.GetPlayerSlot(11), -1);
  EXPECT_FALSE(views.GetView<HiddenView>()->IsVisible());
  auto* entry = views.GetView<EntryView>();
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->GetLayer(), AppContext::kEntryOpenLayer);
  // The same battle data has now arrived in three places: the entry store, the session step and
  // the view that was opened.
  EXPECT_EQ(std::any_cast<std::string>(entry->battleData), "battle 9");
  EXPECT_EQ(net::NetSend::PendingCount(), pending) << "nothing is sent in the battle flow";
  context().SetBattleSteps({});
  GameApp::GetInstance().SetFlowState("");
}

TEST_F(AppContextSessionTest, EnteringABattleOutsideTheBattleFlowAsksTheLobbyOnceTheFlowAllowsIt) {
  GameFlow& flow = GameFlow::GetInstance();
  int roomSteps = 0;
  bool proceed = false;
  // The first callback is asked whether the flow may go on and reads proceed by reference, so
  // changing the variable later changes the answer without setting the flow again. The third
  // counts how often the room step runs.
  context().SetEntryFlow({[&] { return proceed; }, nullptr, [&] { ++roomSteps; }});
  GameApp::GetInstance().SetFlowState(AppContext::kRoomFlowState);
  // The queue is emptied so that the counts below are totals: 0 while the flow refuses, 1 after
  // the first allowed entry and 2 after the second.
  net::NetSend::ClearPending();

  battle::BattleReactions::RaiseBattleEntered({});
  EXPECT_EQ(net::NetSend::PendingCount(), 0u) << "the flow does not allow it yet";

  proceed = true;
  battle::BattleReactions::RaiseBattleEntered({});
  EXPECT_EQ(net::NetSend::PendingCount(), 1u) << "request 418, queued until sending is allowed";
  EXPECT_EQ(roomSteps, 0) << "no dialog up";

  // With a dialog up, the same report also hides the dialog and runs the room step once, and the
  // request to the lobby is still queued as before.
  flow.SetDialogShown(true);
  battle::BattleReactions::RaiseBattleEntered({});
  EXPECT_FALSE(flow.IsDialogShown()) << "the dialog is hidden";
  EXPECT_EQ(roomSteps, 1);
  EXPECT_EQ(net::NetSend::PendingCount(), 2u);
  // The callbacks refer to proceed and roomSteps, so they are dropped before those variables go
  // out of scope.
  context().SetEntryFlow({});
  GameApp::GetInstance().SetFlowState("");
}

}  // namespace
}  // namespace kestrel::app
