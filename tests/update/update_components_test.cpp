#include "update/UpdateComponents.h"

#include <gtest/gtest.h>

#include "update/UpdateEventHub.h"
#include "update/UpdateView.h"
#include "engine/Application.h"
#include "engine/EngineFixture.h"
#include "engine/Resources.h"
#include "support/TempDir.h"

namespace kestrel::app {
namespace {

class UpdateComponentsTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    UpdateEventHub::GetInstance().ClearAll();
    dir.Write("video/intro.video", R"({"length": 0.5})");
    engine::Resources::SetRoot(dir.path());
  }
  void TearDown() override { UpdateEventHub::GetInstance().ClearAll(); }
  kestrel::testing::TempDir dir;
};

TEST_F(UpdateComponentsTest, TheEndOfTheClipSwitchesTheTargetWhileTheSwitchIsEnabled) {
  auto go = engine::GameObject::Create("intro");
  engine::Ref<engine::VideoPlayer> player = go->AddComponent<engine::VideoPlayer>();
  player->SetClipPath("video/intro");
  auto next = engine::GameObject::Create("next");
  next->SetActive(false);
  engine::Ref<VideoEndSwitch> sw = go->AddComponent<VideoEndSwitch>();
  sw->target = next;
  sw->targetState = true;
  int ended = 0;
  sw->Ended.Add([&] { ++ended; });

  player->Play();
  Frame(0.25);
  EXPECT_FALSE(next->activeSelf());
  Frame(0.25);
  EXPECT_EQ(ended, 1);
  EXPECT_TRUE(next->activeSelf());

  next->SetActive(false);
  sw->SetEnabled(false);
  player->Play();
  Frame(0.5);
  EXPECT_EQ(ended, 1) << "a disabled switch is not subscribed";
  EXPECT_EQ(player->loopPointReached.listenerCount(), 0);
  sw->OnClipEnded();
  EXPECT_EQ(ended, 2) << "the handler also runs when called directly";
  EXPECT_TRUE(next->activeSelf());
}

TEST_F(UpdateComponentsTest, SwitchesRelaysAndTheAudioStopper) {
  auto go = engine::GameObject::Create("scene parts");
  auto target = engine::GameObject::Create("target");
  engine::Ref<ObjectSwitch> sw = go->AddComponent<ObjectSwitch>();
  sw->Apply();  // no target: nothing
  sw->target = target;
  sw->Apply();
  EXPECT_FALSE(target->activeSelf());

  engine::Ref<EventRelay> relay = go->AddComponent<EventRelay>();
  std::vector<int> raised;
  for (int i = 0; i < 5; ++i) relay->events[i].AddListener([&raised, i] { raised.push_back(i); });
  relay->Raise3();
  relay->Raise0();
  relay->Raise4();
  EXPECT_EQ(raised, (std::vector<int>{3, 0, 4}));
  engine::Ref<DualEventRelay> dual = go->AddComponent<DualEventRelay>();
  int second = 0;
  dual->second.AddListener([&] { ++second; });
  dual->RaiseFirst();
  dual->RaiseSecond();
  EXPECT_EQ(second, 1);

  engine::Ref<AudioStopper> stopper = go->AddComponent<AudioStopper>();
  stopper->Stop();  // no source: nothing
  stopper->source = go->AddComponent<engine::AudioSource>();
  stopper->source->Play();
  stopper->Stop();
  EXPECT_FALSE(stopper->source->isPlaying());
}

TEST_F(UpdateComponentsTest, TheConfirmationPanelIsItsOwnComponentBehindTheView) {
  auto go = engine::GameObject::Create("view");
  engine::Ref<UpdateView> view = go->AddComponent<UpdateView>();
  ASSERT_TRUE(view->confirmPanel);
  engine::Ref<DownloadConfirmPanel> panel = view->confirmPanel;
  UpdateEventHub& hub = UpdateEventHub::GetInstance();
  int confirmed = 0;
  hub.ConfirmActionChanged.Raise([&] { ++confirmed; });
  hub.ConfirmTextChanged.Raise(UpdateEventHub::kTextOffline, {});
  hub.ConfirmShown.Raise(true);
  EXPECT_TRUE(panel->gameObject()->activeSelf());
  EXPECT_EQ(panel->text->text(), UpdateTexts::Get(UpdateEventHub::kTextOffline));
  view->PressConfirm();
  EXPECT_EQ(confirmed, 1);
  EXPECT_FALSE(panel->gameObject()->activeSelf()) << "the panel hides after its action";

  panel->ClearAction();
  panel->gameObject()->SetActive(true);
  panel->OnConfirm();
  EXPECT_EQ(confirmed, 1) << "no action once cleared";
  EXPECT_FALSE(panel->gameObject()->activeSelf());

  hub.SoundSwitch.Raise(true);
  EXPECT_TRUE(view->soundPlaying());
  ASSERT_TRUE(view->audioSource);
  EXPECT_TRUE(view->audioSource->isPlaying());
  hub.SoundSwitch.Raise(false);
  EXPECT_FALSE(view->soundPlaying());

  panel->OnQuit();
  EXPECT_TRUE(player->quitRequested());
}

}  // namespace
}  // namespace kestrel::app
