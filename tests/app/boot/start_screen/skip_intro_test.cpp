// Skipping the intro: the cutscene's video is released before the end-of-clip
// switches show what follows, and the view is then ready.

#include <gtest/gtest.h>

#include <fstream>

#include "app/boot/StartScreen.h"
#include "update/UpdateComponents.h"
#include "engine/EngineFixture.h"
#include "engine/Resources.h"
#include "support/TempDir.h"
#include "ui/IntroVideoPlayer.h"

namespace kestrel::app {
namespace {

// Gives the video player a clip description with a length of 30 and clears the start screen's gate
// on both sides of a test. The gate flags are static, so a view marked ready in one test would
// otherwise still be ready in the next.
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
  // The clip must be present and playing here, or its absence when the switch runs would prove
  // nothing.
  ASSERT_TRUE(intro->videoPlayer->isPlaying());
  ASSERT_TRUE(intro->videoPlayer->clip());

  auto next = engine::GameObject::Create("menu");
  next->SetActive(false);
  auto child = engine::GameObject::Create("switch");
  // The switch hangs below the view, and the start screen is given only that view, so skipping has
  // to reach it through the view's children.
  child->transform()->SetParent(view->transform(), false);
  engine::Ref<VideoEndSwitch> sw = child->AddComponent<VideoEndSwitch>();
  sw->target = next;
  sw->targetState = true;
  bool videoGoneWhenSwitched = false;
  // The player's state is sampled inside the Ended callback. Checking it after SkipIntro returns
  // would show that the video is gone, but not that it went before the switch ran.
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
  // The component was added before it had a video player. Turning it off and on again runs its
  // enable step once more, this time with the player set; without that, the end of the clip would
  // not be reported.
  intro->SetEnabled(false);
  intro->SetEnabled(true);  // subscribes now that it has a player
  int finished = 0;
  intro->finished.AddListener([&] { ++finished; });
  // A path of spaces alone counts as blank: nothing starts, and LastPath stays empty.
  intro->Play("  ");
  EXPECT_FALSE(intro->videoPlayer->isPlaying());
  EXPECT_TRUE(intro->LastPath().empty());
  intro->Stop();  // nothing played: only the (missing) screen is hidden

  intro->Play("intro.mp4");
  // 130 frames of 0.25 s make 32.5 s, which is past the clip's 30. The count must be exactly 1, so
  // the remaining 2.5 s must not report the end a second time.
  for (int i = 0; i < 130; ++i) Frame(0.25);
  EXPECT_EQ(finished, 1);
}

// Follows one temporary texture from Play to Stop. The number in use is shared by the whole
// process, so the checks compare with the value at the start and not with zero.
TEST_F(SkipIntroTest, PlayTakesAFullHdTemporaryTextureThatStopGivesBack) {
  auto go = engine::GameObject::Create("intro");
  engine::Ref<ui::IntroVideoPlayer> intro = go->AddComponent<ui::IntroVideoPlayer>();
  intro->videoPlayer = go->AddComponent<engine::VideoPlayer>();
  intro->rawImage = go->AddComponent<engine::RawImage>();
  intro->screen = engine::GameObject::Create("screen");
  // Hidden beforehand, so that finding it active later shows that Play turned it on.
  intro->screen->SetActive(false);
  const int inUse = engine::RenderTexture::TemporaryInUse();
  intro->Stop();
  EXPECT_EQ(engine::RenderTexture::TemporaryInUse(), inUse) << "nothing to release without a play";
  EXPECT_FALSE(intro->screen->activeSelf());

  intro->Play("intro.mp4");
  engine::Ref<engine::RenderTexture> texture = intro->Texture();
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->width(), 1920);
  EXPECT_EQ(texture->height(), 1080);
  EXPECT_EQ(texture->depth(), 24);
  EXPECT_EQ(texture->format(), engine::RenderTextureFormat::kARGB32);
  EXPECT_EQ(texture->anisoLevel, 0);
  // The player draws into the same texture that the image shows. If the two differed, the video
  // would run without appearing on the screen.
  EXPECT_EQ(intro->videoPlayer->targetTexture(), engine::Ref<engine::Object>(texture.get()));
  EXPECT_EQ(intro->rawImage->texture, engine::Ref<engine::Object>(texture.get()));
  EXPECT_TRUE(intro->screen->activeSelf());
  EXPECT_EQ(engine::RenderTexture::TemporaryInUse(), inUse + 1);
  intro->Stop();
  EXPECT_FALSE(intro->Texture());
  // The image has to let go of the texture as well, because a released temporary texture may be
  // handed out again for another use.
  EXPECT_FALSE(intro->rawImage->texture);
  EXPECT_EQ(engine::RenderTexture::TemporaryInUse(), inUse);
}

TEST_F(SkipIntroTest, TheDefaultIntroComesFromTheDownloadedFolderWhenItIsThere) {
  kestrel::testing::TempDir downloaded, builtIn;
  // The folders are asked for through functions that refer to the two local directories, so the
  // sources are cleared at the end of the test, before those directories are destroyed.
  ui::IntroVideoPlayer::SetFolderSources([&] { return downloaded.path().string(); },
                                         [&] { return builtIn.path().string(); });
  // Neither folder holds the file yet. The built-in path is returned all the same, so its presence
  // is not required.
  EXPECT_EQ(ui::IntroVideoPlayer::GetIntroVideoPath(), (builtIn.path() / ui::IntroVideoPlayer::kIntroFileName).string());
  // The temporary stream closes at the end of this statement, so the file is on disk before the
  // next call. That call gives the other path, which shows that the folder is chosen anew each
  // time.
  std::ofstream(downloaded.path() / ui::IntroVideoPlayer::kIntroFileName) << "video";
  EXPECT_EQ(ui::IntroVideoPlayer::GetIntroVideoPath(),
            (downloaded.path() / ui::IntroVideoPlayer::kIntroFileName).string());
  ui::IntroVideoPlayer::SetFolderSources(nullptr, nullptr);
}

}  // namespace
}  // namespace kestrel::app
