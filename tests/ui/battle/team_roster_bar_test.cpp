// The battle's top bar opened through the view manager over a fixture battle:
// emblems by side, header colours by colour side, the right block by battle
// mode, the entry rows and the remaining time.
#include <gtest/gtest.h>

#include "BattleHudFixture.h"
#include "config/tables/battle_tables.gen.h"
#include "ui/UIHelper.h"
#include "ui/battle/BattleHudViews.h"
#include "ui/battle/TeamRosterBarView.h"
#include "ui/framework/UIColors.h"

namespace kestrel::ui::testing {
namespace {

using View = TeamRosterBarView;

// Opens the top bar with a side and a colour side chosen by the test. Both have to be set before
// Open, since the tests read emblems and colours straight after it with no frame in between.
class RosterBar : public BattleHudTest {
 protected:
  RosterBar() {
    RegisterBattleHudViews();
  }
  // Puts both sides back to 0 whatever the test chose.
  ~RosterBar() override {
    info().SetSide(0);
    info().SetColourSide(0);
  }
  View* Open() {
    kestrel::testing::OpenViewById<View>(38, 0, std::any());
    return vm.GetView<View>();
  }
  // Blocks, rows and entry parts are hidden by scale, so activeSelf would not tell whether they
  // show. The emblems are switched by activeSelf and are checked that way instead.
  static bool Shown(const engine::Ref<engine::Transform>& t) { return UIHelper::IsShownByScale(t); }
  // The colour is taken by value, so the shared constant keeps its own alpha.
  static engine::Color Alpha(engine::Color c, float a) {
    c.a = a;
    return c;
  }
  ViewManager& vm = ViewManager::GetInstance();
};

// The two settings differ on purpose. Side 2 puts emblem B on the left, while colour side 1 paints
// the left blue; a view that used one setting for both would fail one half of the checks.
TEST_F(RosterBar, TheEmblemsFollowTheSideWhileTheColoursFollowTheColourSide) {
  info().SetSide(2);
  info().SetColourSide(1);
  View* view = Open();
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->leftEmblemA()->gameObject()->activeSelf());
  EXPECT_TRUE(view->leftEmblemB()->gameObject()->activeSelf());
  EXPECT_TRUE(view->rightEmblemA()->gameObject()->activeSelf());
  EXPECT_FALSE(view->rightEmblemB()->gameObject()->activeSelf());
  EXPECT_EQ(view->firstHeader()->color(), Alpha(UIColors::PrimaryBlue, 0.63f)) << "blue left";
  EXPECT_EQ(view->secondHeader()->color(), Alpha(UIColors::AlertRed, 0.63f));
  EXPECT_EQ(view->leftHeader()->color(), UIColors::MutedBlue);
  EXPECT_EQ(view->rightHeader()->color(), UIColors::AlertRed2);
  EXPECT_TRUE(Shown(view->rightBlock()->transform())) << "no battle mode row: both blocks";

  for (int i = 0; i < View::kEntries; ++i) {
    ASSERT_NE(view->leftEntries()[i], nullptr);
    ASSERT_NE(view->rightEntries()[i], nullptr);
    EXPECT_TRUE(view->leftEntries()[i]->left());
    EXPECT_TRUE(Shown(view->leftEntries()[i]->leftPart()));
    EXPECT_FALSE(Shown(view->leftEntries()[i]->rightPart()));
    EXPECT_FALSE(Shown(view->rightEntries()[i]->leftPart()));
    EXPECT_TRUE(Shown(view->rightEntries()[i]->rightPart()));
  }
  // Finds the first entry of the left row by its path, so the width the view reports is compared
  // with the object itself.
  const auto first = view->GetTransform()->transform()->Find(std::string(View::kBarPath) + "/" + View::kLeftRowPath + "/" +
                                                             View::kEntryPrefix + "0");
  ASSERT_TRUE(first);
  EXPECT_GT(view->entryWidth(), 0);
  EXPECT_EQ(view->entryWidth(), engine::RectTransform::Of(first->gameObject())->sizeDelta().x)
      << "the first entry's width, read while the application level is low";
}

// The mirror of the case above: side 1 puts emblem A on the left and colour side 2 paints the left
// red.
TEST_F(RosterBar, TheOtherSidesAndAModeWithoutARightBlock) {
  info().SetSide(1);
  info().SetColourSide(2);
  config::BattleModeRow mode;
  // A 0 in column 12 hides the right block. The session is given a pointer to this local row, so
  // it is set before Open and taken back to null before the row goes out of scope.
  mode.SetColumn12(0);
  battle::ActiveBattle::GetSession()->SetBattleModeRow(&mode);
  View* view = Open();
  EXPECT_TRUE(view->leftEmblemA()->gameObject()->activeSelf());
  EXPECT_TRUE(view->rightEmblemB()->gameObject()->activeSelf());
  EXPECT_EQ(view->firstHeader()->color(), Alpha(UIColors::AlertRed, 0.63f)) << "red left";
  EXPECT_EQ(view->leftHeader()->color(), UIColors::AlertRed2);
  EXPECT_EQ(view->rightHeader()->color(), UIColors::MutedBlue);
  EXPECT_FALSE(Shown(view->rightBlock()->transform()));
  EXPECT_TRUE(Shown(view->rightEntries()[0]->object()->transform())) << "the right row still shows";
  battle::ActiveBattle::GetSession()->SetBattleModeRow(nullptr);
}

// Time is rounded up to whole seconds: 125.2 becomes 126, which is 2 minutes and 6 seconds. With
// rounding down it would read 02:05.
TEST_F(RosterBar, TheTimeShowsWholeSecondsLeft) {
  View* view = Open();
  context().SetPhaseEnd(125.2f);
  Step();
  EXPECT_EQ(view->timeText()->text(), "02:06");
  context().SetPhaseEnd(0);
  Step();
  EXPECT_EQ(view->timeText()->text(), "00:00");
}

}  // namespace
}  // namespace kestrel::ui::testing
