// Indicators over the other side's characters in a fixture battle: made as
// characters are created, shown only while switched on and in view, and lost
// for good when a character is blocked.
#include <gtest/gtest.h>

#include "BattleHudFixture.h"
#include "core/Log.h"
#include "support/LogCapture.h"
#include "ui/UIHelper.h"
#include "ui/battle/BattleHudViews.h"
#include "ui/battle/EnemyIndicatorView.h"

namespace kestrel::ui::testing {
namespace {

using kestrel::testing::FakeCharacter;
using View = EnemyIndicatorView;

// Fixture that puts the local player on side 1, so that team 1 are mates and team 2 opponents. The
// destructor closes the views and then sets the side back to 0.
class EnemyIndicators : public BattleHudTest {
 protected:
  EnemyIndicators() {
    RegisterBattleHudViews();
    info().SetSide(1);
  }
  ~EnemyIndicators() override {
    vm.CloseAll();
    info().SetSide(0);
  }
  // Returns a copy, which the test keeps as a local. Only its address is raised with the event, so
  // it has to stay alive while the view follows it.
  static FakeCharacter Character(int team, engine::Vector3 position) {
    FakeCharacter c;
    c.team = team;
    c.position = position;
    return c;
  }
  static bool Shown(const EnemyIndicator& i) { return UIHelper::IsShownByScale(i.rect()->transform()); }
  ViewManager& vm = ViewManager::GetInstance();
};

TEST_F(EnemyIndicators, OnlyTheOtherSideGetsIndicatorsShownWhileSwitchedOnAndInView) {
  kestrel::testing::OpenViewById<View>(40, 0);
  View* view = vm.GetView<View>();
  EXPECT_EQ(view->poolSize(), 2u);
  FakeCharacter mate = Character(1, {0, 0, 10}), ahead = Character(2, {0, 0, 10}), behind = Character(2, {0, 0, -10}),
                third = Character(2, {1, 0, 12});
  // The view has to be open before this, since it learns of characters through the event. Two of
  // the three opponents use up the pool.
  for (FakeCharacter* c : {&mate, &ahead, &behind, &third}) context().CharacterCreated.Raise(c);
  ASSERT_EQ(view->indicators().size(), 3u) << "none for the local side";
  EXPECT_EQ(view->poolSize(), 0u) << "the third is a new copy";
  Step();
  for (const auto& i : view->indicators()) EXPECT_FALSE(Shown(*i)) << "switched off: hidden but kept";

  vm.SendToView<View>(ViewArgs{true});
  Step();
  const EnemyIndicator& a = *view->indicators()[0];
  EXPECT_TRUE(Shown(a));
  EXPECT_NEAR(a.rect()->transform()->position().x, camera->WorldToScreenPoint({0, 0, 10}).x, 1e-3);
  EXPECT_FALSE(Shown(*view->indicators()[1])) << "behind the camera";

  // Being blocked drops the indicator and not just its display, so clearing the flag afterwards
  // does not bring it back.
  ahead.blocked = true;
  Step();
  Step();
  EXPECT_EQ(view->indicators().size(), 2u);
  ahead.blocked = false;
  Step();
  EXPECT_EQ(view->indicators().size(), 2u) << "lost for good";

  kestrel::testing::LogCapture log;
  // Neither an empty argument list nor an int in place of the bool is accepted. Both are reported
  // in a verbose build, and the switch stays on.
  vm.SendToView<View>(ViewArgs{});
  vm.SendToView<View>(ViewArgs{1});
  EXPECT_EQ(log.Count(engine::LogType::Warning, "enemy indicators"), Log::kVerbose ? 2u : 0u);
  EXPECT_TRUE(view->IsIndicating()) << "bad data changes nothing";
  // Closing the view must also remove its handler from the event, or a later character would be
  // raised to a closed view.
  vm.Close<View>();
  EXPECT_TRUE(context().CharacterCreated.Empty());
}

}  // namespace
}  // namespace kestrel::ui::testing
