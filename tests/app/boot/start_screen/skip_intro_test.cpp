// Skipping the intro: the cutscene's video is released before the end-of-clip
// switches show what follows, and the view is then ready.

#include <gtest/gtest.h>

#include "app/boot/StartScreen.h"
#include "app/update/UpdateComponents.h"
#include "engine/EngineFixture.h"
#include "engine/Resources.h"
#include "support/TempDir.h"
#include "ui/IntroVideoPlayer.h"

namespace kestrel::app {
namespace {

class SkipIntroTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    dir.Write("video/Intro.video", R"({"length": 30})");
    engine::Resources::SetRoot(dir.path());
    StartScreen::ResetGate();
  }
  void TearDown() override { StartScreen::ResetGate(); }
  kestrel::testing::TempDir dir;
};

TEST_F(SkipIntroTest, TheIntroIsReleasedBeforeTheSwitchesRunAndTheViewIsReady) {
  auto view = engine::GameObject::Create("view");
  engine::Ref<ui::IntroVideoPlayer> intro = view->AddComponent<ui::IntroVideoPlayer>();
  intro->videoPlayer = view->AddComponent<engine::VideoPlayer>();
  intro->audioSource = view->AddComponent<engine::AudioSource>();
  intro->screen = engine::GameObject::Create("screen");
  intro->Play("intro.mp4");
  ASSERT_TRUE(intro->videoPlayer->isPlaying());
  ASSERT_TRUE(intro->videoPlayer->clip());

  auto next = engine::GameObject::Create("menu");
  next->SetActive(false);
  auto child = engine::GameObject::Create("switch");
  child->transform()->SetParent(view->transform(), false);
  engine::Ref<VideoEndSwitch> sw = child->AddComponent<VideoEndSwitch>();
  sw->target = next;
  sw->targetState = true;
  bool videoGoneWhenSwitched = false;
  sw->Ended.Add([&] { videoGoneWhenSwitched = !intro->videoPlayer->clip() && !intro->videoPlayer->isPlaying(); });

  auto screen = engine::GameObject::Create("start")->AddComponent<StartScreen>();
  screen->view = view;
  screen->SkipIntro();
  EXPECT_TRUE(videoGoneWhenSwitched);
  EXPECT_TRUE(next->activeSelf());
  EXPECT_FALSE(intro->audioSource->isPlaying());
  EXPECT_FALSE(intro->screen->activeSelf());
  EXPECT_TRUE(StartScreen::IsViewReady());
}

TEST_F(SkipIntroTest, ABlankPathPlaysNothingAndTheEndOfTheIntroIsReported) {
  auto go = engine::GameObject::Create("intro");
  engine::Ref<ui::IntroVideoPlayer> intro = go->AddComponent<ui::IntroVideoPlayer>();
  intro->videoPlayer = go->AddComponent<engine::VideoPlayer>();
  intro->SetEnabled(false);
  intro->SetEnabled(true);  // subscribes now that it has a player
  int finished = 0;
  intro->finished.AddListener([&] { ++finished; });
  intro->Play("  ");
  EXPECT_FALSE(intro->videoPlayer->isPlaying());
  EXPECT_TRUE(intro->LastPath().empty());
  intro->Stop();  // nothing played: only the (missing) screen is hidden

  intro->Play("intro.mp4");
  for (int i = 0; i < 130; ++i) Frame(0.25);
  EXPECT_EQ(finished, 1);
}

}  // namespace
}  // namespace kestrel::app
