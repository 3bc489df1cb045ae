/*
 * Checks when the start screen asks for the main scene and how it decides whether to run an
 * update. The main scene is requested once stage 2 is reached and the timer, view and update flags
 * are all set, whichever comes last. The update decision comes from a notice on the server if it
 * holds a usable value, and otherwise from the client settings. Game time is moved by hand through
 * a manual clock and the player's ticks, while the notice tests also wait in real time for a local
 * peer to answer.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "app/boot/ClientSettings.h"
#include "app/boot/StartScreen.h"
#include "app/boot/UpdatePaths.h"
#include "app/boot/UpdateState.h"
#include "update/ChunkedDownloader.h"
#include "update/DownloadSystem.h"
#include "engine/Application.h"
#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Resources.h"
#include "peers/UpdatePeer.h"
#include "support/TempDir.h"

namespace kestrel::testing {
namespace {

using app::StartScreen;

class StartScreenTest : public ::testing::Test {
 protected:
  // The folders are configured before any component is created, and the download driver sits on a
  // game object so that the player's ticks move requests forward. The gate is static and is
  // cleared last, so each test starts with no flags and no scene requests.
  void SetUp() override {
    engine::ApplicationSettings s;
    s.persistentDataPath = dir / "persistent";
    s.streamingAssetsPath = dir / "package";
    engine::Application::Configure(s);
    app::ClientSettings::Register();
    engine::Resources::SetRoot(dir / "Resources");
    clock = std::make_shared<engine::ManualClock>();
    player = std::make_unique<engine::Player>(clock);
    engine::GameObject::Create("download system")->AddComponent<app::DownloadSystemDriver>();
    app::ChunkedDownloader::GetInstance().SetStagingRoot((dir / "staging").string());
    StartScreen::ResetGate();
  }
  /// The settings asset the start screen reads.
  void Settings(bool firstRequest, bool updateDefault) {
    // Must be called before the first frame of a screen that depends on these values. The two
    // flags are independent: one allows the notice request, the other is the fallback decision.
    dir.Write("Resources/settings/ClientSettings.asset",
              std::string("{\"kind\": \"settings\", \"type\": \"ClientSettings\", \"fields\": {\"FirstRequestEnabled\": ") +
                  (firstRequest ? "true" : "false") + ", \"UpdateCheckDefault\": " +
                  (updateDefault ? "true" : "false") + "}}");
  }
  engine::Ref<StartScreen> Make(float minDisplay = 0.0f) {
    auto screen = engine::GameObject::Create("start")->AddComponent<StartScreen>();
    screen->minDisplayTime = minDisplay;
    // Counts in the fixture and not per screen, so a test that makes several screens has to
    // compare with an earlier value.
    screen->onRunUpdate.Add([this] { ++runUpdates; });
    return screen;
  }
  void Frame(double dt = 0.1) {
    clock->AdvanceSeconds(dt);
    player->Tick();
  }

  // Declared first and therefore destroyed last, after the player and the clock, so the folder
  // outlives the objects that may still use it.
  TempDir dir;
  std::shared_ptr<engine::ManualClock> clock;
  std::unique_ptr<engine::Player> player;
  int runUpdates = 0;
};

// Works on the static gate alone, without a screen. With stage 2 and two of the three flags set
// there is no request yet; the third flag makes the first one.
TEST_F(StartScreenTest, TheLastFlagToArriveOpensTheGateOnce) {
  StartScreen::SetStage(2);
  StartScreen::SetTimerDone(true);
  StartScreen::SetUpdateReady(true);
  EXPECT_EQ(StartScreen::MainSceneRequests(), 0);
  StartScreen::SetViewReady(true);
  EXPECT_EQ(StartScreen::MainSceneRequests(), 1);
  StartScreen::SetViewReady(true);  // no change, no second load
  EXPECT_EQ(StartScreen::MainSceneRequests(), 1);
}

TEST_F(StartScreenTest, NoRequestWhenDisabledAndTheFallbackIsComputedOnce) {
  Settings(false, true);
  auto screen = Make();
  int stageOne = 0;
  screen->onStageOne.Add([&] { ++stageOne; });
  Frame();
  Frame();
  EXPECT_TRUE(screen->requestDone);
  // An empty optional means that no notice decided. It differs from a notice that says false,
  // which would keep the fallback from being used.
  EXPECT_FALSE(screen->noticeDecision);
  EXPECT_EQ(StartScreen::GetStage(), 1);
  EXPECT_EQ(stageOne, 1);
  // minDisplayTime 0: the first frame with time sets the timer and the view flags.
  EXPECT_TRUE(StartScreen::IsTimerDone());
  EXPECT_TRUE(StartScreen::IsViewReady());
  // Each call fires onRunUpdate again, so two runs are counted, but the fallback is computed on
  // the first call only.
  screen->DecideUpdate();
  screen->DecideUpdate();
  EXPECT_EQ(runUpdates, 2);
  EXPECT_EQ(screen->fallbackComputations(), 1);
  EXPECT_TRUE(app::UpdateState::GetInstance().StartScreenFlag);
}

TEST_F(StartScreenTest, NoUpdateMarksTheUpdateReadyAndStageTwoLoadsTheMainScene) {
  Settings(false, false);
  auto screen = Make(1.0f);
  // Five frames of 0.1 s reach 0.5 s of the 1.0 s display time. The six further down bring it to
  // 1.1 s, which clears the limit even if the sum of tenths is slightly off.
  for (int i = 0; i < 5; ++i) Frame(0.1);
  screen->DecideUpdate();
  EXPECT_EQ(runUpdates, 0);
  EXPECT_TRUE(StartScreen::IsUpdateReady());
  screen->EnterStageTwo();
  EXPECT_EQ(StartScreen::MainSceneRequests(), 0);  // the display time is not over
  for (int i = 0; i < 6; ++i) Frame(0.1);
  EXPECT_EQ(StartScreen::MainSceneRequests(), 1);
}

// Adds a local HTTP peer to the base fixture. The base setup has to run first because it
// configures the folders and the gate, and the peer must be started before its address can be used
// as the root.
class NoticeTest : public StartScreenTest {
 protected:
  void SetUp() override {
    StartScreenTest::SetUp();
    ASSERT_TRUE(peer.Start());
    app::UpdatePaths::SetRootAddress(peer.Url("update"));
    // The same remote folder and file name that the client uses, prefixed with the peer's "update"
    // root, so a file put here is found by the screen's request.
    notice = "update/" + app::UpdatePaths::GetRemoteFolderPath() + "/" + app::UpdatePaths::kNoticeFileName;
    Settings(true, true);
  }
  void RunUntilDone(const engine::Ref<StartScreen>& screen) {
    // The answer arrives over a real connection, so the limit and the short sleep use real time,
    // while Frame moves game time and lets the screen notice the result. The 30 seconds only keep
    // a lost answer from hanging the test.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!screen->requestDone && std::chrono::steady_clock::now() < until) {
      Frame();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(screen->requestDone);
  }
  peers::UpdatePeer peer;
  std::string notice;
};

TEST_F(NoticeTest, TheNoticeDecidesOverTheFallback) {
  // The notice says false while UpdateCheckDefault is true. Because the two disagree, zero runs
  // can only come from the notice, and the fallback count confirms it was not consulted.
  peer.PutFile(notice, "{\"RunUpdate\": false, \"Other\": 1}");
  auto screen = Make();
  RunUntilDone(screen);
  ASSERT_TRUE(screen->noticeDecision);
  EXPECT_FALSE(*screen->noticeDecision);
  screen->DecideUpdate();
  EXPECT_EQ(runUpdates, 0);
  EXPECT_EQ(screen->fallbackComputations(), 0);
}

TEST_F(NoticeTest, AMissingOrBrokenNoticeTakesTheFallback) {
  // In turn: no file at all, text that is not JSON, a string where a boolean is needed, and valid
  // JSON that is not an object. All four complete the request and leave the decision empty.
  for (const char* body : {"", "not json", "{\"RunUpdate\": \"yes\"}", "[true]"}) {
    SCOPED_TRACE(body);
    if (*body) {
      peer.PutFile(notice, body);
    } else {
      peer.RemoveFile(notice);
    }
    auto screen = Make();
    RunUntilDone(screen);
    EXPECT_FALSE(screen->noticeDecision);
    int before = runUpdates;
    screen->DecideUpdate();
    EXPECT_EQ(runUpdates, before + 1);  // UpdateCheckDefault is on
  }
}

}  // namespace
}  // namespace kestrel::testing
