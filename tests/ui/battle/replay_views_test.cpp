// The death replay's two views in a fixture battle: the image view's title,
// image and tween chain, the followed character's card, closing once the
// replay is finished; the track view's tracker and marker; the skip button.
#include <gtest/gtest.h>

#include "BattleHudFixture.h"
#include "engine/Tween.h"
#include "engine/ui/Selectable.h"
#include "render/ReplayTracking.h"
#include "settings/BattleSettings.h"
#include "ui/battle/ReplayViews.h"

namespace kestrel::ui::testing {
namespace {

// Runs both views against the shared view manager and tween engine. Their counts are compared with
// exact numbers, so a view, tween or texture left by one test would falsify the next.
class ReplayViewsTest : public BattleHudTest {
 protected:
  ReplayViewsTest() = default;
  ~ReplayViewsTest() override {
    // Views close while the members are still alive, because the replay data given to them can
    // hold lambdas that read finished through this. Tweens still running are then killed, as the
    // active count is global.
    vm.CloseAll();
    engine::Tween::KillAll();
  }
  template <class V, class D>
  V* Open(const D& d) {
    // Id 20 goes to the image view and 21 to whatever other type is asked for, so a third view
    // type needs its own branch here. The data travels as ViewArgs inside a std::any, the same
    // shape the tests build by hand when they call OpenViewById directly.
    return kestrel::testing::OpenViewById<V>(std::is_same_v<V, ReplayImageView> ? 20 : 21, 0, std::any(ViewArgs{d}));
  }
  static engine::Ref<engine::Transform> Child(BaseView* v, const char* path) {
    return v->GetTransform()->transform()->Find(path);
  }
  ViewManager& vm = ViewManager::GetInstance();
  // The replay data's lambdas read this through this, so a test ends the replay by setting it and
  // taking a Step.
  bool finished = false;
};

TEST_F(ReplayViewsTest, TheImageTweensThroughTheSettingsChainAndTheViewClosesWhenTheReplayEnds) {
  AddPlayer(4, 2, "Wren");
  auto texture = engine::RenderTexture::GetTemporary(64, 32);
  ReplayImageView* v = Open<ReplayImageView>(ReplayImageData{"Killed by Wren", 4, texture, [this] { return finished; }});
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->title()->text(), "Killed by Wren");
  EXPECT_EQ(v->image()->texture.get(), texture.get());
  engine::Ref<engine::Transform> image = Child(v, ReplayImageView::kImagePath);
  EXPECT_TRUE(image->gameObject()->activeSelf());
  EXPECT_TRUE(v->info()->IsShown());
  EXPECT_EQ(Child(v, "Info/Id")->gameObject()->GetComponent<engine::Text>()->text(), "4");
  EXPECT_EQ(Child(v, "Info/Side")->gameObject()->GetComponent<engine::Text>()->text(), "2");

  const auto& s = settings::BattleSettings::GetInstance().InterfaceSettings;
  // Tweens are advanced by hand, by exactly one leg's duration at a time, so each check lands on
  // the end of a leg. A change to the settings moves the expected values with it.
  engine::Tween::Update(s.FirstZoomTime);
  EXPECT_NEAR(image->localScale().x, s.FirstZoomEnd, 1e-4);
  engine::Tween::Update(s.SecondZoomTime / 2);
  // Halfway through the second leg the scale is only checked loosely, to 0.05, against the mean of
  // the two end scales; the leg ends are held to 1e-4.
  EXPECT_NEAR(image->localScale().x, (s.FirstZoomEnd + s.SecondZoomEnd) / 2, 0.05) << "second leg under way";
  engine::Tween::Update(s.SecondZoomTime / 2);
  EXPECT_NEAR(image->localScale().x, s.SecondZoomEnd, 1e-4);
  engine::Tween::Update(s.FreezeHold);
  EXPECT_NEAR(image->localEulerAngles().z, s.FreezeAngle, 1e-3);
  // After the freeze turn the chain has no leg left, so a looping or leftover tween would show up
  // here.
  EXPECT_EQ(engine::Tween::ActiveCount(), 0);

  Step();
  ASSERT_EQ(vm.GetView<ReplayImageView>(), v) << "open while the replay runs";
  finished = true;
  // The end is noticed during a step, not when the flag changes, so this Step is what closes the
  // view.
  Step();
  EXPECT_EQ(vm.GetView<ReplayImageView>(), nullptr);
  EXPECT_EQ(engine::RenderTexture::TemporaryInUse(), 0) << "the texture went back on close";
}

TEST_F(ReplayViewsTest, AReShownImageViewGivesTheLastPictureBack) {
  auto first = engine::RenderTexture::GetTemporary(64, 32);
  auto second = engine::RenderTexture::GetTemporary(64, 32);
  ReplayImageView* v = Open<ReplayImageView>(ReplayImageData{"one", 4, first, {}});
  ASSERT_EQ(Open<ReplayImageView>(ReplayImageData{"two", 4, second, {}}), v) << "the same view, shown again";
  EXPECT_EQ(v->image()->texture.get(), second.get());
  // Two temporaries were taken and one remains in use, although the local first still refers to
  // its texture. The count therefore follows textures being given back, not references to them.
  EXPECT_EQ(engine::RenderTexture::TemporaryInUse(), 1) << "the first picture went back";
  // A null texture still replaces the old picture: the second one is given back, the image's
  // reference is cleared and its object is hidden.
  Open<ReplayImageView>(ReplayImageData{"three", 4, nullptr, {}});
  EXPECT_EQ(engine::RenderTexture::TemporaryInUse(), 0);
  EXPECT_EQ(v->image()->texture, nullptr) << "no stale picture left on the image";
  EXPECT_FALSE(Child(v, ReplayImageView::kImagePath)->gameObject()->activeSelf());
}

TEST_F(ReplayViewsTest, APictureNoViewTookGoesBackWithTheLastCopyOfItsRecord) {
  {
    std::any record(ViewArgs{ReplayImageData{"refused", 4, engine::RenderTexture::GetTemporary(64, 32), {}}});
    // Copying the record shares ownership of the picture rather than taking a second one, so the
    // count stays at 1 until both copies are gone. Resetting record leaves queued as the last
    // owner, and the end of the scope releases it.
    std::any queued = record;
    EXPECT_EQ(engine::RenderTexture::TemporaryInUse(), 1);
    record.reset();
    EXPECT_EQ(engine::RenderTexture::TemporaryInUse(), 1) << "a queued copy still holds it";
  }
  EXPECT_EQ(engine::RenderTexture::TemporaryInUse(), 0);

  // Taken by a view, the record no longer owns it: the view gives it back once, on close.
  std::any record(ViewArgs{ReplayImageData{"taken", 4, engine::RenderTexture::GetTemporary(64, 32), {}}});
  kestrel::testing::OpenViewById<ReplayImageView>(20, 0, record);
  // If the record still owned the picture, this reset would return it while the view is showing
  // it, and the count would fall to 0 before the close.
  record.reset();
  EXPECT_EQ(engine::RenderTexture::TemporaryInUse(), 1);
  vm.CloseAll();
  EXPECT_EQ(engine::RenderTexture::TemporaryInUse(), 0);
}

TEST_F(ReplayViewsTest, WithoutATextureOrDataTheImageViewShowsNothing) {
  // No player was added under id 9, so the character card stays hidden, and with no texture no
  // tween is started.
  ReplayImageView* v = Open<ReplayImageView>(ReplayImageData{"t", 9, nullptr, [] { return false; }});
  EXPECT_FALSE(Child(v, ReplayImageView::kImagePath)->gameObject()->activeSelf());
  EXPECT_EQ(engine::Tween::ActiveCount(), 0);
  EXPECT_FALSE(v->info()->IsShown()) << "no character 9 in the battle";
  vm.CloseAll();

  kestrel::testing::LogCapture log;
  // ViewArgs without replay data still opens the view but logs one error. The step that follows
  // must cope with the absent data: the tracker does not run and the marker is not refreshed.
  kestrel::testing::OpenViewById<ReplayTrackView>(21, 0, std::any(ViewArgs{}));
  ReplayTrackView* t = vm.GetView<ReplayTrackView>();
  EXPECT_EQ(log.Errors(), 1u);
  Step();
  EXPECT_FALSE(t->tracker()->IsRunning());
  EXPECT_EQ(t->marker()->GetRefreshCount(), 0);
}

TEST_F(ReplayViewsTest, TheTrackerFollowsTheReplayUntilItEndsAndSkipFinishesIt) {
  // The numbers differ from one another so that a swapped field is caught: 1.5 must arrive as the
  // tracker's first value and 4.0 as the marker's second.
  ReplayTrackView* v = Open<ReplayTrackView>(ReplayTrackData{0.0f, 1.5f, 2.5f, 3.0f, 4.0f, [this] { return finished; }});
  EXPECT_TRUE(v->tracker()->IsRunning());
  EXPECT_FLOAT_EQ(v->tracker()->GetFirst(), 1.5f);
  EXPECT_TRUE(v->tracker()->GetFlag());
  EXPECT_FLOAT_EQ(v->marker()->GetSecond(), 4.0f);
  // Five refreshes in 0.5 s means the marker is refreshed on average once per 0.1 s of replay
  // time.
  Run(0.5);
  EXPECT_NEAR(v->tracker()->GetElapsed(), 0.5f, 1e-3);
  EXPECT_EQ(v->marker()->GetRefreshCount(), 5);
  finished = true;
  Step();
  EXPECT_FALSE(v->tracker()->IsRunning());
  EXPECT_TRUE(v->marker()->IsFinished());
  EXPECT_FALSE(v->skip()->gameObject()->activeSelf());
  Step();
  EXPECT_EQ(v->marker()->GetRefreshCount(), 5) << "done stays done";

  int finishedCalls = 0;
  battle::ActiveBattle::GetSession()->StartReplay(nullptr, [&] { ++finishedCalls; }, 1.0f);
  // The button was hidden when the replay ended, but invoking its event directly still reaches the
  // handler. That ends the newly started replay, whose callback counts once.
  v->skip()->onClick.Invoke();
  EXPECT_EQ(finishedCalls, 1);
}

}  // namespace
}  // namespace kestrel::ui::testing
