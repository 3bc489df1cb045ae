// The players' position marks over a fixture battle, opened through the view
// manager: distance texts and scales, a mark behind the camera, the area
// text, and the rebuild after a hide.
#include <gtest/gtest.h>

#include "BattleHudFixture.h"
#include "MarkerPrefabs.h"
#include "engine/Quaternion.h"
#include "engine/Screen.h"
#include "ui/UIHelper.h"
#include "ui/battle/BattleHudViews.h"
#include "ui/battle/WorldMarkerView.h"
#include "world/GameMain.h"
#include "world/game/PositionMarkers.h"

namespace kestrel::ui::testing {
namespace {

using kestrel::testing::HudChild;
using View = WorldMarkerView;

// The tests put marks into a registry that the fixture installs in GameMain, open the view through
// the view manager and read the widgets of its entries. The view builds its entries when it opens
// and adds more as marks arrive, while Step brings texts, scales and visibility up to date.
// Registry, view manager and battle clock are reached through global access, so the destructor
// closes the views before it takes the registry away.
class WorldMarkers : public BattleHudTest {
 protected:
  WorldMarkers() {
    RegisterBattleHudViews();
    settings::BattleSettings::MarkerGroup group;
    // The expiry test counts on this span: a mark placed at 0 is over at 11, and one placed at 11
    // lasts until 21.
    group.Duration = 10;
    world::GameMain::GetInstance().SetMarkerRegistry(std::make_unique<world::PositionMarkerRegistry>(group));
  }
  ~WorldMarkers() override {
    vm.CloseAll();
    world::GameMain::GetInstance().SetMarkerRegistry(nullptr);
  }
  world::PositionMarkerRegistry& Marks() { return *world::GameMain::GetInstance().GetMarkerRegistry(); }
  View* Open() {
    kestrel::testing::OpenViewById<View>(33, 0);
    return vm.GetView<View>();
  }
  static bool Shown(const engine::Ref<MarkerWidget>& w) { return UIHelper::IsShownByScale(w->transform()); }
  ViewManager& vm = ViewManager::GetInstance();
};

TEST_F(WorldMarkers, DistanceTextsAndScalesFollowTheCamera) {
  // 4.2 is shown as 5m, not 4m. The scales fit a fall of 0.01 per metre between 5 and 25: 15 gives
  // 1 - 10 * 0.01 = 0.9, while 30 stays at the floor of 0.8.
  const float distances[] = {4.2f, 5, 15, 30};
  for (uint8_t i = 0; i < 4; ++i) Marks().AddOrUpdate(i + 1, 0, 0, distances[i], 0);
  View* view = Open();
  ASSERT_EQ(view->entries().size(), 4u);
  Step();
  const char* texts[] = {"5m", "5m", "15m", "30m"};
  const float scales[] = {1, 1, 0.9f, 0.8f};
  for (int i = 0; i < 4; ++i) {
    const engine::Ref<MarkerWidget>& w = view->entries()[i]->widget();
    EXPECT_TRUE(Shown(w)) << i;
    EXPECT_EQ(w->distanceText()->text(), texts[i]) << i;
    EXPECT_NEAR(w->transform()->localScale().x, scales[i], 1e-4) << i;
    EXPECT_EQ(w->areaText()->text(), "") << "outside every area";
  }
  // The mark lies straight ahead at x = 0, so it lands in the middle of the screen.
  EXPECT_NEAR(view->entries()[2]->widget()->transform()->position().x, engine::Screen::width() / 2.0f, 0.5f);
  EXPECT_FLOAT_EQ(WorldMarkerEntry::GetScale(25), 0.8f);
}

TEST_F(WorldMarkers, AMarkBehindTheCameraHidesAndComesBackWhenTheCameraTurns) {
  Marks().AddOrUpdate(2, 0, 0, -10, 0);
  View* view = Open();
  Step();
  const engine::Ref<MarkerWidget> w = view->entries()[0]->widget();
  EXPECT_FALSE(Shown(w));
  // Half a turn about the vertical axis brings the mark at z = -10 in front of the camera.
  battle.cameraObject->transform()->SetRotation(engine::Quaternion::Euler({0, 180, 0}));
  Step();
  EXPECT_TRUE(Shown(w));
  EXPECT_EQ(w->distanceText()->text(), "10m");
  EXPECT_NEAR(w->transform()->position().x, engine::Screen::width() / 2.0f, 0.5f);
  battle.cameraObject->transform()->SetRotation(engine::Quaternion::identity());
}

TEST_F(WorldMarkers, ANewMarkGetsAMarkerAndAHideAndShowRebuildsOnePerMarkExpiredOnesHidden) {
  Marks().AddOrUpdate(1, 0, 0, 10, 0);
  View* view = Open();
  // The entry for a mark added while the view is open is there at once, before any Step.
  Marks().AddOrUpdate(2, 0, 0, 12, 0);
  ASSERT_EQ(view->entries().size(), 2u);
  engine::Ref<engine::GameObject> old = view->entries()[0]->widget()->gameObject();

  vm.Hide<View>();
  EXPECT_TRUE(view->entries().empty());
  Marks().AddOrUpdate(3, 0, 0, 14, 0);
  EXPECT_TRUE(view->entries().empty()) << "not listening while hidden";
  // The entries are empty straight after the hide, but the old object is checked only after a
  // step.
  Step();
  EXPECT_FALSE(old) << "the markers went with the hide";

  battle::ActiveBattle::GetSession()->GetClock().Reset(11);
  Marks().Update();  // marks 1 to 3 expire
  Marks().AddOrUpdate(4, 0, 0, 16, 11);
  kestrel::testing::OpenViewById<View>(33, 0);
  ASSERT_EQ(view->entries().size(), 4u);
  Step();
  EXPECT_FALSE(Shown(view->entries()[0]->widget())) << "an expired mark stays hidden";
  EXPECT_TRUE(Shown(view->entries()[3]->widget()));

  // The marks' stages: just placed, standing, about to vanish, expired.
  auto& clock = battle::ActiveBattle::GetSession()->GetClock();
  const WorldMarkTarget placed(4), expired(1);
  EXPECT_EQ(placed.GetState(), 1);
  EXPECT_EQ(expired.GetState(), 0);
  clock.Reset(15);
  EXPECT_EQ(placed.GetState(), 2);
  // 8.5 of the mark's 10 seconds have passed, so 1.5 remain; at 15 there were still 6.
  clock.Reset(19.5f);
  EXPECT_EQ(placed.GetState(), 3);
}

}  // namespace
}  // namespace kestrel::ui::testing
