// The unit, enemy-reveal and source markers over a fixture battle, opened
// through the view manager and stepped frame by frame.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "BattleHudFixture.h"
#include "ui/UIHelper.h"
#include "ui/battle/BattleHudViews.h"
#include "ui/battle/EnemyRevealView.h"
#include "ui/battle/SourceMarkerView.h"
#include "ui/battle/UnitMarkerView.h"

namespace kestrel::ui::testing {
namespace {

// Drives the unit, enemy-reveal and source marker views from outside: a test fills the fixture's
// battle context, opens a view by its id, sends it messages or raises context events, and steps
// frames before reading scales, texts, names and counts. Markers are placed and timed in those
// steps, so an event alone creates or restarts a marker, and the next step moves it. The unit
// markers also depend on the notice view being open and on phase 1, so the order of opening,
// messages and steps matters. The reveal and source tests check pool counts beside the active
// markers.
class BattleMarkers : public BattleHudTest {
 protected:
  BattleMarkers() { RegisterBattleHudViews(); }
  static float Scale(const engine::Ref<engine::Transform>& t) { return t->localScale().x; }
  // Visibility is judged from the transform's scale, the same value that carries the distance
  // factor, so a distance check on a marker has meaning while the marker is shown.
  static bool Shown(const engine::Ref<engine::Transform>& t) { return UIHelper::IsShownByScale(t); }
  ViewManager& vm = ViewManager::GetInstance();
};

TEST_F(BattleMarkers, UnitMarkersScaleByDistanceAndShowOnlyInPhaseOneBesideTheNoticeView) {
  AddPlayer(2, 1, "Ann");
  FakeUnit near, mid, far, enemy, gone;
  // The distances cover the scale range: 4.9 lies inside the near end and gives 1, 15 gives 1 -
  // 0.2 * (15 - 5) / 20 = 0.9, and 25 gives 0.8. The height of -0.2 is offset by the marker, which
  // is why the screen point further down is taken at height 0.
  near.id = ecs::PackedId(11), near.owner = 2, near.position = {0, -0.2f, 4.9f};
  mid.id = ecs::PackedId(12), mid.owner = 2, mid.position = {0, -0.2f, 15};
  far.id = ecs::PackedId(13), far.owner = 2, far.position = {0, -0.2f, 25};
  gone.id = ecs::PackedId(14), gone.owner = 2, gone.position = {0, -0.2f, 10};
  enemy.id = ecs::PackedId(15), enemy.team = 2;
  // Markers keep the order of this list with the enemy left out, so the indexes below mean near 0,
  // mid 1, far 2 and gone 3.
  context().GetUnits() = {&near, &mid, &far, &enemy, &gone};
  context().SetPhaseValue(1);

  kestrel::testing::OpenViewById<BattleNoticeView>(14, 0, std::any());
  kestrel::testing::OpenViewById<UnitMarkerView>(9, 0, std::any());
  auto* view = vm.GetView<UnitMarkerView>();
  ASSERT_EQ(view->markers().size(), 4u) << "own team only";
  const UnitMarker& first = *view->markers()[0];
  EXPECT_EQ(first.name->text(), "Rook unit") << "the owner's character text";
  EXPECT_EQ(first.object->name(), "Rook unit#11");
  EXPECT_FALSE(Shown(first.rect)) << "hidden until followed";
  Step();
  EXPECT_FALSE(Shown(first.rect)) << "nothing happens before a message names what the view follows";

  FakeUnit other;
  other.id = ecs::PackedId(99);
  // The cast decides which pointer type the argument carries; the view accepts a tracked object
  // here and a controllable unit further down. Id 99 belongs to none of the markers, so following
  // it hides none of them.
  vm.SendToView<UnitMarkerView>(ViewArgs{static_cast<battle::ITrackedObject*>(&other)});
  Step();
  const auto rects = [&] {
    std::vector<engine::Ref<engine::Transform>> r;
    for (const auto& m : view->markers()) r.push_back(m->rect);
    return r;
  };
  // A snapshot of the transforms, taken once, so the later checks by index do not depend on what
  // the view's own list does.
  auto r = rects();
  ASSERT_EQ(r.size(), 4u);
  EXPECT_FLOAT_EQ(Scale(r[0]), 1.0f);
  EXPECT_NEAR(Scale(r[1]), 0.9f, 1e-4);
  EXPECT_FLOAT_EQ(Scale(r[2]), 0.8f);
  const engine::Vector3 screen = camera->WorldToScreenPoint({0, 0, 15});
  EXPECT_NEAR(r[1]->position().x, screen.x, 1e-3);
  EXPECT_NEAR(r[1]->position().y, screen.y, 1e-3);

  vm.Hide<BattleNoticeView>();
  Step();
  for (auto& t : r) EXPECT_FALSE(Shown(t)) << "the notice view is hidden";
  kestrel::testing::OpenViewById<BattleNoticeView>(14, 0, std::any());
  context().SetPhaseValue(2);
  Step();
  for (auto& t : r) EXPECT_FALSE(Shown(t)) << "phase 2";
  EXPECT_EQ(view->markers().size(), 4u) << "kept";

  context().SetPhaseValue(1);
  // Following a unit hides that unit's own marker while the others stay, so mid's marker goes and
  // near's comes back now that phase 1 and the notice view are both restored.
  vm.SendToView<UnitMarkerView>(ViewArgs{static_cast<battle::IControllableUnit*>(&mid)});
  Step();
  EXPECT_TRUE(Shown(r[0]));
  EXPECT_FALSE(Shown(r[1])) << "the followed unit";
  vm.SendToView<UnitMarkerView>(ViewArgs{static_cast<battle::ITrackedObject*>(&near)});
  Step();
  EXPECT_TRUE(Shown(r[1])) << "following another shows it again";

  // Destroyed while the view is hidden: the marker is gone once it ticks again.
  gone.destroyed = true;
  // A hidden view does not tick, so the first step leaves four markers; the step after reopening
  // drops the destroyed unit.
  vm.Hide<UnitMarkerView>();
  Step();
  EXPECT_EQ(view->markers().size(), 4u);
  kestrel::testing::OpenViewById<UnitMarkerView>(9, 0, std::any());
  Step();
  EXPECT_EQ(view->markers().size(), 3u);
  // The marker is not rebuilt from the unit's present state: a unit that stops being destroyed
  // gets no second marker.
  gone.destroyed = false;
  Step();
  EXPECT_EQ(view->markers().size(), 3u) << "for good";

  // A message needs at least one argument, and an empty list throws instead of being ignored.
  EXPECT_THROW(view->OnMessage(nullptr, {}), std::out_of_range);
  vm.SendToView<UnitMarkerView>(ViewArgs{1});
  Step();
  EXPECT_FALSE(Shown(r[0])) << "not an object: follows nothing, nothing is placed";
}

TEST_F(BattleMarkers, RevealMarkersCountDownMoveOnRepeatsAndReturnToThePool) {
  AddPlayer(5, 2, "Enemy");
  AddPlayer(6, 1, "Mate");
  kestrel::testing::OpenViewById<EnemyRevealView>(10, 0, std::any());
  auto* view = vm.GetView<EnemyRevealView>();
  ASSERT_EQ(view->PoolCount(), 10u);

  battle::RevealReport report;
  report.playerIndex = 5;
  report.durationMs = 200;
  report.position = {0, 0, 5};
  context().RaiseEnemyRevealed(report);
  ASSERT_EQ(view->activeMarkers().size(), 1u);
  EXPECT_EQ(view->PoolCount(), 9u);
  RevealMarker* marker = view->MarkerOf(5);
  // The time is the reported duration plus 0.15 s: 200 ms gives 0.35, and 1000 ms below gives
  // 1.15.
  EXPECT_FLOAT_EQ(marker->GetRemaining(), 0.35f);
  EXPECT_EQ(marker->GetObject()->name(), "Rook unit#5");
  Step(0.1);
  EXPECT_FLOAT_EQ(Scale(marker->rect()), 1.0f) << "exactly 5 units";
  EXPECT_EQ(marker->distanceText()->text(), "5m");

  report.position = {0, 0, 25.0005f};
  report.durationMs = 1000;
  context().RaiseEnemyRevealed(report);
  EXPECT_EQ(view->activeMarkers().size(), 1u) << "a repeat reuses the marker";
  EXPECT_FLOAT_EQ(marker->GetRemaining(), 1.15f) << "and restarts its time";
  Step(0.1);
  EXPECT_FLOAT_EQ(Scale(marker->rect()), 0.8f);
  EXPECT_EQ(marker->distanceText()->text(), "25m");
  // A sentinel text: if the next step wrote the distance again it would replace this. The new
  // position differs by 0.0007, under the 0.001 threshold.
  marker->distanceText()->SetText("kept");
  report.position = {0, 0, 25.0012f};
  context().RaiseEnemyRevealed(report);
  Step(0.1);
  EXPECT_EQ(marker->distanceText()->text(), "kept") << "moved by less than 0.001";

  report.position = {0, 0, -10};  // behind the camera
  // This report restarts the time at 1.15 s, and two steps of 0.25 s bring it to 0.65 although
  // nothing is drawn.
  context().RaiseEnemyRevealed(report);
  Run(0.5, 0.25);
  EXPECT_FALSE(Shown(marker->rect()));
  EXPECT_NEAR(marker->GetRemaining(), 0.65f, 1e-4) << "the time runs off screen";
  // Moves the marker directly, because another report would restart its time. Two more steps leave
  // 0.15 s, and the next one takes it to -0.1.
  marker->SetPosition({0, 0, 12});
  Run(0.5, 0.25);
  EXPECT_TRUE(Shown(marker->rect())) << "back in view before the time is up";
  Step(0.25);
  EXPECT_LT(marker->GetRemaining(), 0);
  EXPECT_EQ(view->activeMarkers().size(), 1u) << "released in the next pass";
  Step(0.1);
  EXPECT_TRUE(view->activeMarkers().empty());
  EXPECT_EQ(view->PoolCount(), 10u);
  EXPECT_EQ(marker->GetObject()->name(), RevealMarker::kPoolName);

  // A team mate, a flagged report and an unknown player show nothing.
  kestrel::testing::LogCapture log;
  report.playerIndex = 6;
  context().RaiseEnemyRevealed(report);
  report.playerIndex = 5;
  report.flag = 1;
  context().RaiseEnemyRevealed(report);
  // The flag is cleared again so that the unknown index is the sole reason the last report shows
  // nothing.
  report.flag = 0;
  report.playerIndex = 77;
  context().RaiseEnemyRevealed(report);
  EXPECT_TRUE(view->activeMarkers().empty());
  EXPECT_EQ(log.Errors(), 1u) << log.Dump();

  // More at once than the pool holds: new markers, all pooled afterwards.
  for (uint8_t i = 20; i < 32; ++i) {
    AddPlayer(i, 2, "E");
    report.playerIndex = i;
    // A duration of zero still gives 0.15 s. The twelve different indexes, 20 to 31, each need a
    // marker of their own, two more than the pool's ten, and the 0.3 s run outlasts them and the
    // releasing pass.
    report.durationMs = 0;
    report.position = {0, 0, static_cast<float>(i)};
    context().RaiseEnemyRevealed(report);
  }
  EXPECT_EQ(view->activeMarkers().size(), 12u);
  Run(0.3);
  EXPECT_EQ(view->PoolCount(), 12u);
}

TEST_F(BattleMarkers, RevealListsHintTheLocalPlayerOfTheirSide) {
  kestrel::testing::OpenViewById<EnemyRevealView>(10, 0, std::any());
  battle::RevealList list;
  list.entries = {{3, {}}, {kLocal, {}}};
  struct Case {
    int team;
    bool sideTwo;
    std::vector<int> hints;
  };
  // A hint needs the list's side to match the local team: side two with team 2 gives 33, side one
  // with team 1 gives 61, and the crossed pairs give nothing.
  for (const Case& c : {Case{2, true, {33}}, Case{1, false, {61}}, Case{1, true, {}}, Case{2, false, {}}}) {
    hints->shown.clear();
    info().SetTeamId(c.team);
    if (c.sideTwo) {
      context().RaiseSideTwoRevealed(list);
    } else {
      context().RaiseSideOneRevealed(list);
    }
    EXPECT_EQ(hints->Ids(), c.hints) << c.team << c.sideTwo;
  }
  hints->shown.clear();
  // Team 2 matches the side of both lists below, so their contents alone decide that no hint
  // appears.
  info().SetTeamId(2);
  context().RaiseSideTwoRevealed(battle::RevealList{{{3, {}}}});
  context().RaiseSideTwoRevealed(battle::RevealList{});
  EXPECT_TRUE(hints->shown.empty()) << "not listed, or an empty list";
}

TEST_F(BattleMarkers, SourceMarkersStayTwoSecondsWhereThePlayerStood) {
  FakeCharacter& source = AddPlayer(4, 2, "Shooter", {0, 0, 15});
  kestrel::testing::OpenViewById<SourceMarkerView>(18, 0, std::any());
  auto* view = vm.GetView<SourceMarkerView>();
  EXPECT_EQ(view->SpareCount(), 2u);

  // The pair is source first, target second; a marker needs the local player as target and
  // somebody else as source.
  context().RaiseTargetReport({kLocal, kLocal});
  context().RaiseTargetReport({4, 9});
  EXPECT_TRUE(view->markers().empty()) << "the local player's own, or another target";

  context().RaiseTargetReport({4, kLocal});
  ASSERT_EQ(view->markers().size(), 1u);
  EXPECT_EQ(view->SpareCount(), 1u);
  auto marker = view->markers()[0];
  // The source moves after the report. A marker that followed it would no longer have the 0.9 that
  // belongs to distance 15.
  source.position = {0, 0, 30};
  Step(0.25);
  EXPECT_NEAR(marker->object()->transform()->localScale().x, 0.9f, 1e-4) << "the position of the report";
  // One step before and seven here make 8 * 0.25 = 2.0 s, which floats hold exactly. The next step
  // reaches 2.25 with the marker still listed, and the one after removes it.
  for (int i = 0; i < 7; ++i) Step(0.25);
  EXPECT_FLOAT_EQ(marker->GetElapsed(), 2.0f);
  Step(0.25);
  EXPECT_EQ(view->markers().size(), 1u) << "the frame that crosses 2 s still shows it";
  Step(0.25);
  EXPECT_TRUE(view->markers().empty());
  EXPECT_EQ(view->SpareCount(), 1u) << "expired objects are destroyed, not returned";

  // Two reports from one source make two markers, unlike reveal markers, which are reused per
  // player. The first takes the last spare object.
  for (int i = 0; i < 2; ++i) context().RaiseTargetReport({4, kLocal});
  EXPECT_EQ(view->SpareCount(), 0u);
  EXPECT_EQ(view->markers().size(), 2u) << "the second is a new copy";

  kestrel::testing::LogCapture log;
  context().RaiseTargetReport({8, kLocal});
  EXPECT_EQ(view->markers().size(), 2u) << "a source without a player entry is ignored";
  EXPECT_EQ(log.Errors(), 1u);
}

}  // namespace
}  // namespace kestrel::ui::testing
