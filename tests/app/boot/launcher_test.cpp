/*
 * Drives the application launcher through a simulated engine and checks module registration,
 * initialisation order, hook forwarding, pause events, teardown and restart. Launcher status, the
 * module table and the callbacks are reached through static functions, so they outlive a single
 * test and the fixture resets them around each one. Tests usually install their own registration
 * callback, launch, step frames until the status is running, and then read counters. Probe modules
 * write to a count and a release log that belong to the fixture.
 */
#include "app/boot/AppLauncher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/ModuleSetup.h"
#include "app/boot/ClientBoot.h"
#include "app/boot/ScriptEvents.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/ModuleManager.h"
#include "engine/Coroutine.h"
#include "engine/EngineFixture.h"
#include "engine/SceneManager.h"
#include "engine/ui/RectTransform.h"
#include "session/RestartMarker.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "util/misc/ScreenHelpers.h"

namespace kestrel::app {
namespace {

using engine::GameObject;
using engine::Ref;

// Counts its hooks, notes whether any ran while some module was still
// initialising, and appends its name to a shared log on Release.
struct Probe : ModuleBase {
  std::string name;
  // Must be set before Init or a per-frame hook runs, since both dereference it without a check.
  // NewProbe points it at the fixture's count.
  int* pending = nullptr;
  std::vector<std::string>* released = nullptr;
  int initFrames = 0;
  float initWait = 0;
  bool failInit = false;
  bool hookDuringInit = false;
  int early = 0, updates = 0, lates = 0, fixeds = 0;

  // A failing probe throws before it touches the count, so it does not hold the count up.
  // Otherwise the count rises here and falls at the end of Body, so it spans the whole coroutine
  // and not just this call.
  engine::EnumeratorPtr Init() override {
    if (failInit) throw std::runtime_error("probe cannot start");
    ++*pending;
    return Body().Share();
  }
  // The timed wait comes first, then one yield per initFrames. With both at zero the body ends
  // without yielding. The decrement has to stay the last step, or Check would miss a hook that
  // runs while the probe is still waiting.
  engine::Routine Body() {
    if (initWait > 0) co_yield std::make_shared<engine::WaitForSeconds>(initWait);
    for (int i = 0; i < initFrames; ++i) co_yield nullptr;
    --*pending;
  }
  void Check() {
    if (*pending != 0) hookDuringInit = true;
  }
  void Release() override {
    if (released) released->push_back(name);
  }
  void EarlyUpdate() override {
    Check();
    ++early;
    // Compares this probe's own counters after the increment: on the third frame early is 3 and
    // updates must still be 2. If Update had already run that frame, updates would be 3 and the
    // flag would be set.
    if (updates != early - 1) hookDuringInit = true;  // EarlyUpdate of everyone comes first
  }
  void Update() override {
    Check();
    ++updates;
  }
  void LateUpdate() override {
    Check();
    ++lates;
  }
  void FixedUpdate() override {
    Check();
    ++fixeds;
  }
};

class LauncherTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    ClientBoot::RegisterTypes();
    // The application context reads its settings asset and boot scripts from there.
    std::string error;
    ASSERT_TRUE(ClientBoot::Configure(kestrel::testing::SourceDir() / "data", error)) << error;
    // Modules left by an earlier test in the same process would otherwise be counted and receive
    // hooks here.
    ModuleManager::GetInstance().ReleaseAll();
  }
  void TearDown() override {
    // Launchers release the modules when they go, so before the probes do.
    player.reset();
    ModuleManager::GetInstance().ReleaseAll();
    // Both callbacks are lambdas that capture locals of the test body by reference. Left in place,
    // they would be called by a later test's launcher after those locals are gone.
    AppLauncher::SetRegistration(nullptr);
    AppLauncher::SetInitObserver(nullptr);
  }
  // The launcher has already started when this returns: tests read its status and instance without
  // running a frame first.
  Ref<AppLauncher> Launch(const char* name = "AppRoot") {
    Ref<GameObject> go = GameObject::Create(name);
    return go->AddComponent<AppLauncher>();
  }
  // Gives up after limit frames and returns normally, so a caller that depends on the running
  // state has to check the status itself. The default of 1000 frames is 20 simulated seconds.
  int RunUntilRunning(int limit = 1000) {
    int frames = 0;
    while (AppLauncher::status() != AppLauncher::kRunning && frames < limit) {
      Frame(0.02);
      ++frames;
    }
    return frames;
  }
  // Each probe has its own heap allocation, so a returned reference stays valid when later calls
  // make the vector grow.
  Probe& NewProbe(std::string name = "") {
    probes.push_back(std::make_unique<Probe>());
    probes.back()->name = std::move(name);
    probes.back()->pending = &pending;
    probes.back()->released = &released;
    return *probes.back();
  }

  // Shared by all probes of a test; above zero while at least one started Init has not ended.
  int pending = 0;
  std::vector<std::string> released;
  std::vector<std::unique_ptr<Probe>> probes;
};

TEST_F(LauncherTest, RegistersThePriorityTableAndInitialisesInThatOrder) {
  std::vector<int> inits;
  // No registration callback is set in this test, so the launcher registers its built-in modules.
  // The observer records the priorities in the order of the Init calls.
  AppLauncher::SetInitObserver([&](int32_t priority, IModule&) { inits.push_back(priority); });
  Ref<AppLauncher> launcher = Launch();
  EXPECT_EQ(AppLauncher::status(), AppLauncher::kInitialising);
  EXPECT_EQ(AppLauncher::instance(), launcher);
  EXPECT_TRUE(launcher->gameObject()->persistent());
  EXPECT_FALSE(engine::Debug::LogEnabled()) << "the core group switches the engine's logger off";
  RunUntilRunning();
  ASSERT_EQ(AppLauncher::status(), AppLauncher::kRunning);
  // The same 24 ascending priorities are expected twice, once from the Init calls and once from
  // the manager's own list.
  const std::vector<int> table = {101, 102, 103, 104, 105, 106, 201, 300, 301, 302, 306, 400, 401, 500,
                                  599, 601, 602, 603, 604, 701, 702, 703, 801, 802};
  EXPECT_EQ(inits, table);
  std::vector<int> registered;
  for (const auto& e : ModuleManager::GetInstance().Modules()) registered.push_back(e.priority);
  EXPECT_EQ(registered, table);
  EXPECT_TRUE(GameApp::GetInstance().Bootstrapped()) << "the post-start chain ran";
}

TEST_F(LauncherTest, NoModuleHookRunsBeforeEveryInitHasEnded) {
  Probe& fast = NewProbe();
  Probe& slow = NewProbe();
  Probe& waiting = NewProbe();
  slow.initFrames = 4;
  waiting.initWait = 0.5f;  // an engine wait inside an Init is honoured
  AppLauncher::SetRegistration([&] {
    // The priorities arrive as 2, 3, 1. The probe with priority 1 ends its Init without yielding,
    // yet it has to stay silent until the half-second wait of priority 3 is over.
    ModuleManager::GetInstance().Register(slow, 2);
    ModuleManager::GetInstance().Register(waiting, 3);
    ModuleManager::GetInstance().Register(fast, 1);
  });
  Launch();
  int frames = 0;
  for (; frames < 100 && AppLauncher::status() != AppLauncher::kRunning; ++frames) {
    Frame(0.02);
    // The status is read again because the launcher may start running inside this very frame, and
    // then hooks are allowed to have run.
    if (AppLauncher::status() != AppLauncher::kRunning) {
      EXPECT_EQ(fast.early + fast.updates + fast.lates + fast.fixeds, 0) << "frame " << frames;
    }
  }
  // 0.5 seconds at 0.02 per frame makes 25 frames.
  EXPECT_GE(frames, 25) << "the half-second wait took real frames";
  for (int i = 0; i < 10; ++i) Frame(0.02);
  for (Probe* p : {&fast, &slow, &waiting}) {
    EXPECT_FALSE(p->hookDuringInit);
    EXPECT_GE(p->updates, 10);
    // The bound is one lower than for updates, so a fixed step that falls just outside these ten
    // frames does not fail the test.
    EXPECT_GE(p->fixeds, 9);
    EXPECT_EQ(p->early, p->updates);
  }
}

TEST_F(LauncherTest, AnInitErrorStopsTheStartupForGood) {
  Probe& first = NewProbe();
  Probe& broken = NewProbe();
  Probe& never = NewProbe();
  broken.failInit = true;
  std::vector<int> inits;
  AppLauncher::SetInitObserver([&](int32_t priority, IModule&) { inits.push_back(priority); });
  AppLauncher::SetRegistration([&] {
    ModuleManager::GetInstance().Register(first, 1);
    ModuleManager::GetInstance().Register(broken, 2);
    ModuleManager::GetInstance().Register(never, 3);
  });
  kestrel::testing::LogCapture log;
  // The capture can see the exception text only while the engine's logger is on, and the built-in
  // modules switch it off.
  engine::Debug::SetLogEnabled(true);
  Launch();
  for (int i = 0; i < 20; ++i) Frame(0.02);
  EXPECT_TRUE(AppLauncher::startupFailed());
  EXPECT_EQ(AppLauncher::status(), AppLauncher::kInitialising);
  // The observer hears of priority 2 although that Init throws, and priority 3 is not reached. The
  // first probe gets no updates even though its own Init ended.
  EXPECT_EQ(inits, (std::vector<int>{1, 2}));
  EXPECT_EQ(first.updates, 0);
  EXPECT_TRUE(log.Contains("probe cannot start"));
}

TEST_F(LauncherTest, ASecondLauncherOnlyTakesOverTheInstance) {
  Probe& probe = NewProbe();
  int registrations = 0;
  AppLauncher::SetRegistration([&] {
    ++registrations;
    ModuleManager::GetInstance().Register(probe, 1);
  });
  Launch("first");
  RunUntilRunning();
  // The first launcher is already running, so this one becomes the instance but registers nothing
  // and is not made persistent.
  Ref<AppLauncher> second = Launch("second");
  EXPECT_EQ(AppLauncher::instance(), second);
  EXPECT_EQ(registrations, 1);
  EXPECT_EQ(ModuleManager::GetInstance().Count(), 1u);
  EXPECT_FALSE(second->gameObject()->persistent());
  // The probe may have had updates before this point, so the check is relative. One probe and two
  // live launchers give two updates in a single frame.
  int before = probe.updates;
  Frame(0.02);
  EXPECT_EQ(probe.updates, before + 2) << "each live launcher forwards the frame";
}

TEST_F(LauncherTest, PauseBroadcastsBothWaysAndTellsTheScriptsOnlyOnPause) {
  // With no modules registered the launcher still reaches the running state.
  AppLauncher::SetRegistration([] {});
  Launch();
  RunUntilRunning();
  std::vector<bool> heard;
  EventMessenger::AddListener<bool>(EventIds::kApplicationPause, Callback<bool>([&](bool p) { heard.push_back(p); }));
  std::vector<std::string> told;
  // Stands in for the script side and records each call as "function:name".
  ScriptEvents::SetSender([&](std::string_view fn, std::string_view name, const std::string*) {
    told.push_back(std::string(fn) + ":" + std::string(name));
    return true;
  });
  player->SetApplicationPaused(true);
  player->SetApplicationPaused(false);
  EXPECT_EQ(heard, (std::vector<bool>{true, false}));
  EXPECT_EQ(told, (std::vector<std::string>{std::string(ScriptEvents::kNotifyFunction) + ":ApplicationPause"}));
  // A master switch that is off silences the script event, not the broadcast.
  ScriptEvents::Switches()[ScriptEvents::kMasterKey] = false;
  player->SetApplicationPaused(true);
  // The third change of pause state reaches the listener, taking heard from 2 to 3, while told
  // stays at 1.
  EXPECT_EQ(told.size(), 1u);
  EXPECT_EQ(heard.size(), 3u);
  // The sender captures a local of this test and the switches are shared state. TearDown resets
  // neither, so both are put back here.
  ScriptEvents::SetSender(nullptr);
  ScriptEvents::ResetSwitches();
}

TEST_F(LauncherTest, DestroyReleasesFromTheTopAndARestartBeginsAgain) {
  Probe& low = NewProbe("low");
  Probe& high = NewProbe("high");
  AppLauncher::SetRegistration([&] {
    ModuleSetup::RegisterAll();
    // 802 and 101 are the highest and lowest priorities of the built-in table, so the release log
    // must read high, then low.
    ModuleManager::GetInstance().Register(high, 802);
    ModuleManager::GetInstance().Register(low, 101);
  });
  Ref<AppLauncher> launcher = Launch();
  RunUntilRunning();
  // Left registered so that the later Contains check shows the teardown clearing the messenger.
  EventMessenger::AddListener<bool>(EventIds::kApplicationPause, Callback<bool>([](bool) {}));
  ASSERT_EQ(ModuleManager::GetInstance().Modules().front().priority, 101);
  session::RestartMarker::GetInstance().Set(true);
  engine::Object::DestroyImmediate(launcher->gameObject());
  EXPECT_EQ(released, (std::vector<std::string>{"high", "low"}));
  EXPECT_EQ(ModuleManager::GetInstance().Count(), 0u);
  EXPECT_EQ(AppLauncher::status(), AppLauncher::kIdle);
  EXPECT_FALSE(AppLauncher::instance());
  EXPECT_FALSE(EventMessenger::Contains(EventIds::kApplicationPause));
  EXPECT_FALSE(GameApp::GetInstance().Bootstrapped());

  // This launcher does a full start, unlike one added beside a live launcher, because the teardown
  // has put status, instance and module table back. The restart marker set earlier must be cleared
  // by this start.
  Launch();
  EXPECT_FALSE(session::RestartMarker::GetInstance().IsSet());
  EXPECT_EQ(AppLauncher::status(), AppLauncher::kInitialising);
  RunUntilRunning();
  EXPECT_EQ(AppLauncher::status(), AppLauncher::kRunning);
}

TEST_F(LauncherTest, TheDataFolderBootsFromTheStartSceneToRunningModules) {
  std::string error;
  ASSERT_TRUE(ClientBoot::Configure(kestrel::testing::SourceDir() / "data", error)) << error;
  ASSERT_TRUE(ClientBoot::LoadStartThenMain(error)) << error;
  EXPECT_EQ(engine::SceneManager::GetActiveScene().buildIndex(), ClientBoot::kMainScene);
  EXPECT_FALSE(GameObject::Find("StartScreen")) << "the start scene was replaced";
  // The launcher comes from the loaded scene here, not from Launch, so it is fetched through the
  // static instance.
  Ref<AppLauncher> launcher = AppLauncher::instance();
  ASSERT_TRUE(launcher);
  EXPECT_EQ(launcher->gameObject()->scene(), engine::SceneManager::GetPersistentScene());
  // The main scene's screen helpers: the wide frame follows the screen's height, and the sweep is kept
  // across scene loads until the restart event.
  Ref<GameObject> frame = GameObject::Find("WideScreenFrame");
  Ref<GameObject> sweep = GameObject::Find("RestartSweep");
  ASSERT_TRUE(frame && sweep);
  EXPECT_EQ(sweep->scene(), engine::SceneManager::GetPersistentScene());
  Frame(0.02);
  EXPECT_FLOAT_EQ(frame->GetComponent<engine::RectTransform>()->sizeDelta().y, 1080);
  RunUntilRunning();
  // Confirms that the object survived the start-up, so its absence after the broadcast can be put
  // down to the event.
  ASSERT_TRUE(sweep);
  EventMessenger::Broadcast(EventIds::At(util::DestroyOnEvent::kEventIndex));
  Frame(0.02);
  EXPECT_FALSE(sweep);
  EXPECT_EQ(AppLauncher::status(), AppLauncher::kRunning);
  EXPECT_EQ(ModuleManager::GetInstance().Count(), 24u);

  // An empty folder makes Configure return false, and the message must name the file it could not
  // find.
  kestrel::testing::TempDir empty;
  EXPECT_FALSE(ClientBoot::Configure(empty.path(), error));
  EXPECT_NE(error.find("scenes.json"), std::string::npos);
}

}  // namespace
}  // namespace kestrel::app
