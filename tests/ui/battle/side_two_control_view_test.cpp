// Team 2's unit control view over a fixture battle with a recording side
// object: the current unit's switch and its message order, a used unit, the
// layout rows, the reveal reports it answers and the timed event.
#include <gtest/gtest.h>

#include "BattleHudFixture.h"
#include "UnitHudFixture.h"
#include "battle/session/InputState.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "support/LogCapture.h"
#include "ui/UIHelper.h"
#include "ui/battle/BattleControlView.h"
#include "ui/battle/BattleHudViews.h"

namespace kestrel::ui::testing {
namespace {

using View = SideTwoControlView;

// Lends its own side object and units to the global battle context by pointer, so the destructor
// has to take them all back before the members go.
class SideTwo : public BattleHudTest {
 protected:
  SideTwo() {
    RegisterBattleHudViews();
    info().SetTeamId(2);
    context().SetModePanels(nullptr, &side);
    // The same Callback member is passed to add and remove, so that the listener capturing this
    // does not stay registered after the test.
    EventMessenger::AddListener<int>(EventIds::At(View::kBroadcastEvent), broadcast);
  }
  ~SideTwo() override {
    EventMessenger::RemoveListener<int>(EventIds::At(View::kBroadcastEvent), broadcast);
    ViewManager::GetInstance().CloseAll();
    // The context would otherwise keep pointers to side, a and b, which are destroyed right after
    // this body. The views are closed first, while those objects still exist.
    context().SetModePanels(nullptr, nullptr);
    context().GetUnits().clear();
    info().SetTeamId(1);
    battle::InputState::GetInstance().ResetAll();
  }
  View* Open() {
    // Sets the unit list before the view opens, so the view finds both units on its first step.
    context().GetUnits() = {&a, &b};
    return kestrel::testing::OpenViewById<View>(25, 0, std::any());
  }
  static bool Shown(const engine::Ref<engine::Transform>& t) { return UIHelper::IsShownByScale(t); }
  // Sets the session clock to an absolute time, letting a test jump straight to either side of a
  // deadline without running the frames between.
  static void At(float t) { battle::ActiveBattle::GetSession()->GetClock().Reset(t); }

  ViewManager& vm = ViewManager::GetInstance();
  HudSideTwo side;
  HudUnit a{10, 2}, b{20, 3};
  int broadcasts = 0;
  Callback<int> broadcast{[this](const int&) { ++broadcasts; }};
};

TEST_F(SideTwo, NoCurrentUnitChangesNothingAndASwitchDeselectsFirst) {
  View* view = Open();
  ASSERT_NE(view, nullptr);
  // Nothing has set side.current yet. The view then selects no entry and its unit id stays at -1
  // rather than taking the 0.
  Step();
  EXPECT_EQ(view->currentEntry(), nullptr);
  EXPECT_EQ(view->currentUnitId(), ecs::PackedId::FromInt64(-1)) << "id 0 leaves names alone";

  side.current = a.id;
  Step();
  EXPECT_EQ(view->currentEntry()->unit(), &a);
  // Compare 0x11 here with 0x01 for the same entry after the switch: bit 0x10 is set while the
  // entry is the current one.
  EXPECT_EQ(view->currentEntry()->flags(), 0x11);
  // The tip is shown by hand so that its hiding on the switch can be seen; it is the deselect of
  // the old unit that hides it.
  UIHelper::SetShownByScale(view->tip(), true);
  side.current = b.id;
  Step();
  EXPECT_EQ(view->currentEntry()->unit(), &b);
  EXPECT_FALSE(Shown(view->tip())) << "the deselect hides the tip";
  EXPECT_EQ(view->FindEntry(a.id)->flags(), 0x01);
  EXPECT_EQ(view->currentUnitId(), b.id);
}

TEST_F(SideTwo, AUsedDrivenUnitHidesTheControlsShowsTheAlertAndMarksItsEntry) {
  side.current = a.id;
  View* view = Open();
  Step();
  Step();
  EXPECT_TRUE(view->button(View::kHoldAPath)->IsShown());
  a.used = true;
  Step();
  EXPECT_TRUE(view->currentUsed());
  EXPECT_TRUE(view->alert()->activeSelf());
  // Being used adds bit 0x20 to the current entry's 0x11, giving 0x31.
  EXPECT_EQ(view->currentEntry()->flags(), 0x31);
  EXPECT_TRUE(Shown(view->currentEntry()->marker(1)));
  EXPECT_FALSE(view->button(View::kHoldAPath)->IsShown());
  EXPECT_FALSE(view->button(View::kHoldBPath)->IsShown());
  EXPECT_FALSE(view->lookPadObject()->activeSelf());
  Step();
  EXPECT_FALSE(view->button(View::kHoldAPath)->IsShown()) << "every frame";
}

TEST_F(SideTwo, AMissingLayoutRowLogsOncePerKeyAndKeepsTheButtons) {
  View* view = Open();
  // Layout 6 has a row that hides the toggle but keeps the side button, so the next lookup starts
  // from a known arrangement.
  battle::ActiveBattle::GetSession()->SetSideTwoLayoutId(6);
  Step();
  EXPECT_FALSE(view->button(View::kTogglePath)->IsShown());
  EXPECT_TRUE(view->button(View::kSideAPath)->IsShown());
  kestrel::testing::LogCapture log;
  // Id 42 has no row. Two steps with the same id must give one log line, and the buttons stay as
  // layout 6 left them.
  battle::ActiveBattle::GetSession()->SetSideTwoLayoutId(42);
  Step();
  Step();
  EXPECT_EQ(log.Count("no layout row 42"), 1u);
  EXPECT_TRUE(view->button(View::kSideAPath)->IsShown());
  battle::ActiveBattle::GetSession()->SetSideTwoLayoutId(std::nullopt);
}

TEST_F(SideTwo, OnlyTheLocalPlayersReportMovesTheTip) {
  View* view = Open();
  Step();
  struct Case {
    int team;
    uint8_t reporter;
    bool hidden;
  };
  // The first case fails on the reporter and the second on the team, so the tip stays. In the
  // third, team 2 and the local reporter match, and an empty list hides it.
  for (const Case& c : {Case{2, 9, false}, Case{1, kLocal, false}, Case{2, kLocal, true}}) {
    info().SetTeamId(c.team);
    UIHelper::SetShownByScale(view->tip(), true);
    battle::RevealList empty;
    empty.reporter = c.reporter;
    context().RaiseSideOneRevealed(empty);
    EXPECT_EQ(Shown(view->tip()), !c.hidden) << c.team << " " << int(c.reporter);
  }
  battle::RevealList some;
  some.reporter = kLocal;
  some.entries = {{3, {}}};
  // Starting from an inactive object proves that the report with an entry activates it. Within 0.2
  // s the tip is hidden again, this time by scale, which is why the last check uses Shown.
  view->tip()->gameObject()->SetActive(false);
  context().RaiseSideOneRevealed(some);
  EXPECT_TRUE(view->tip()->gameObject()->activeSelf()) << "shown for a moment";
  Run(0.2);
  EXPECT_FALSE(Shown(view->tip()));
}

TEST_F(SideTwo, TheTimedEventFiresOnceSevenSecondsAfterEachShow) {
  // Opened at 100, the event is due at 107: 106.9 is too early, 107.1 fires it, and 130 must not
  // fire it again.
  At(100);
  Open();
  At(106.9f);
  Step();
  EXPECT_EQ(broadcasts, 0);
  At(107.1f);
  Step();
  EXPECT_EQ(broadcasts, 1);
  At(130);
  Step();
  EXPECT_EQ(broadcasts, 1);
  vm.Hide<View>();
  // Showing the view again at 130 starts a new seven-second wait, due at 137, so 137.5 brings the
  // second broadcast.
  kestrel::testing::OpenViewById<View>(25, 0, std::any());
  At(137.5f);
  Step();
  EXPECT_EQ(broadcasts, 2);
}

}  // namespace
}  // namespace kestrel::ui::testing
