// The character markers over a fixture battle, opened through the view
// manager and stepped frame by frame: who shows when, where a marker goes on
// screen and on the edge, and the participant that leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "BattleHudFixture.h"
#include "core/PackedIdUtil.h"
#include "ui/UIHelper.h"
#include "ui/ViewCommands.h"
#include "ui/battle/BattleControlView.h"
#include "ui/battle/BattleHudViews.h"
#include "ui/battle/BattleWidgets.h"
#include "ui/battle/CharacterMarkerView.h"

namespace kestrel::ui::testing {
namespace {

using View = CharacterMarkerView;
using M = CharacterMarker;

// Checks which character markers show, and where, by feeding hand-set participants through the
// battle context into a view opened by the view manager. The fields are plain and mutable: a test
// changes state, position or gone, and the next Step lets the view read them again. The context's
// list holds raw pointers, so each test keeps its participants as locals while it steps. The
// geometry test needs no battle and calls the marker's edge and scale functions directly.
struct Participant final : battle::IBattleParticipant {
  int id = 1, side = 1, state = 1;
  bool gone = false, attention = false;
  engine::Vector3 position{0, 0, 10};
  // Composed from kind 10 and the id, so participants that share a list are given different ids.
  ecs::PackedId GetPackedId() const override { return ecs::PackedId(PackedIdUtil::ComposeKindOwner(10, id)); }
  std::string GetDisplayName() const override { return "P" + std::to_string(id); }
  int32_t GetCharacterId() const override { return 1; }
  int32_t GetSide() const override { return side; }
  std::pair<int32_t, int32_t> GetValues() const override { return {80, 20}; }
  int32_t GetValueMaximum() const override { return 100; }
  bool IsGone() const override { return gone; }
  int32_t GetStateCode() const override { return state; }
  engine::Vector3 GetPosition() const override { return position; }
  bool NeedsAttention() const override { return attention; }
};

class CharacterMarkers : public BattleHudTest {
 protected:
  CharacterMarkers() {
    info().SetSide(1);
    // A value has to be present, or the view leaves its markers as they are; the first battle test
    // ends by removing it to show this.
    context().SetOptionalInt(0);
  }
  ~CharacterMarkers() override {
    // Views close first, while the side, list and value they work with are still in place.
    vm.CloseAll();
    info().SetSide(0);
    context().GetListenerList().clear();
    context().SetOptionalInt(std::nullopt);
  }
  View* Open(std::vector<battle::IBattleParticipant*> list) {
    // Filled before the view opens, so the markers already exist when Open returns, without a
    // Step.
    context().GetListenerList() = std::move(list);
    View* view = kestrel::testing::OpenViewById<View>(23, 0);
    // The overlay's marker layer centred on the screen, as the canvas places it.
    if (view) view->GetTransform()->transform()->Find("Markers")->SetPosition({960, 540, 0});
    return view;
  }
  /// The view the program binds to the id the markers watch beside the map: the local player's controls.
  void OpenBesideView() { kestrel::testing::OpenViewById<BattleControlView>(View::kMapView, 0); }
  static bool Shown(const engine::Ref<engine::Transform>& t) { return UIHelper::IsShownByScale(t); }
  static bool Shown(const M& m) { return Shown(m.root()->transform()); }
  ViewManager& vm = ViewManager::GetInstance();
};

TEST(CharacterMarkerGeometry, EdgeClampsAndDistanceScales) {
  M marker(nullptr, nullptr);
  marker.SetEdgeExtents(100, 50);
  struct Case {
    engine::Vector2 in, out;
  };
  // A point moves along its line from the centre until it meets the 100 by 50 limits, outwards as
  // well as inwards. {10, 0} goes out to {100, 0}; {200, 200} is scaled by 50 / 200 to {50, 50},
  // as y meets its limit first; {-300, 30} is scaled by 100 / 300. {0, 0} has no direction and is
  // given {0, -50}.
  for (const Case& c : {Case{{10, 0}, {100, 0}}, Case{{200, 200}, {50, 50}}, Case{{-10, -100}, {-5, -50}},
                        Case{{-300, 30}, {-100, 10}}, Case{{0, 20}, {0, 50}}, Case{{0, 0}, {0, -50}}}) {
    const engine::Vector2 got = marker.ClampToEdge(c.in.x, c.in.y);
    EXPECT_NEAR(got.x, c.out.x, 1e-4) << c.in.x << ", " << c.in.y;
    EXPECT_NEAR(got.y, c.out.y, 1e-4) << c.in.x << ", " << c.in.y;
  }
  // The scale drops by 0.01 per unit beyond 5 and stops at 0.8: 15 units give 1 - 10 * 0.01 = 0.9.
  EXPECT_FLOAT_EQ(M::DistanceScale(5), 1.0f);
  EXPECT_FLOAT_EQ(M::DistanceScale(15), 0.9f);
  EXPECT_FLOAT_EQ(M::DistanceScale(25), 0.8f);
  EXPECT_FLOAT_EQ(M::DistanceScale(100), 0.8f);
}

TEST_F(CharacterMarkers, FriendsShowInStateThreeOrBesideTheMapAndEnemiesOnlyInStateThreeBesideIt) {
  Participant friendly, enemy;
  friendly.id = 2;
  enemy.id = 3, enemy.side = 2;
  View* view = Open({&friendly, &enemy});
  ASSERT_EQ(view->markers().size(), 2u);
  const M& f = *view->markers()[0];
  const M& e = *view->markers()[1];
  // The kind comes from comparing sides: the fixture's local side is 1, so side 1 gives kind 1 and
  // side 2 gives kind 2.
  EXPECT_EQ(f.kind(), 1);
  EXPECT_EQ(e.kind(), 2);
  ASSERT_NE(e.bar(), nullptr);
  EXPECT_EQ(e.bar()->count(), 6);

  Step();
  EXPECT_FALSE(Shown(f)) << "views closed, not in state 3";
  EXPECT_FALSE(Shown(e));
  friendly.state = enemy.state = 3;
  Step();
  EXPECT_TRUE(Shown(f));
  EXPECT_FLOAT_EQ(f.object()->transform()->localScale().x, 0.95f) << "10 units away";
  EXPECT_FALSE(Shown(e)) << "an enemy in state 3 needs the map open";

  OpenBesideView();
  Step();
  EXPECT_TRUE(Shown(e));
  EXPECT_TRUE(Shown(e.body())) << "on screen: its body";
  friendly.state = 1;
  Step();
  EXPECT_TRUE(Shown(f)) << "beside the map a friend shows in any state";
  vm.Hide<BattleControlView>();
  Step();
  EXPECT_FALSE(Shown(f));

  context().SetOptionalInt(std::nullopt);
  // State 3 showed this friend earlier, so its staying hidden proves that the update was skipped.
  friendly.state = 3;
  Step();
  EXPECT_FALSE(Shown(f)) << "no context value, no update: the last state stays";
}

TEST_F(CharacterMarkers, AnEnemyBehindTheCameraIsMirroredOntoTheEdgeWithItsArrow) {
  Participant enemy;
  enemy.id = 3, enemy.side = 2, enemy.state = 3, enemy.position = {0, 0, -10};
  View* view = Open({&enemy});
  OpenBesideView();
  Step();
  const M& e = *view->markers()[0];
  ASSERT_TRUE(Shown(e));
  EXPECT_TRUE(Shown(e.edge()));
  EXPECT_FALSE(Shown(e.body()));
  EXPECT_TRUE(Shown(e.arrow()));
  const engine::Vector3 p = e.object()->transform()->localPosition();
  // The enemy lies on the camera's axis, so its offset from the centre is about zero and dividing
  // by it could give infinity or NaN.
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  EXPECT_NEAR(std::abs(p.y), 480, 1e-3) << "on the top or bottom edge of 1920 × 1080 less the margin (480 = (1080 - 120) / 2)";
  // At 10 units a marker on screen would have 0.95; on the edge the distance is not applied.
  EXPECT_FLOAT_EQ(e.object()->transform()->localScale().x, 1.0f);
}

TEST_F(CharacterMarkers, TheFocusedCharacterIsHiddenBesideTheMapAndALeavingParticipantLosesItsMarker) {
  Participant focused, other;
  focused.id = 7, focused.state = 3;
  other.id = 8, other.state = 3;
  // Both are friends in state 3 and would show by the usual rule; only the 7, equal to focused.id,
  // sets them apart.
  context().SetObserverState({true, 1, 7});
  View* view = Open({&focused, &other});
  OpenBesideView();
  Step();
  EXPECT_FALSE(Shown(*view->markers()[0]));
  EXPECT_TRUE(Shown(*view->markers()[1]));
  // Taken while the marker is still in the list; the Ref turns false once the object is destroyed.
  engine::Ref<engine::GameObject> object = view->markers()[1]->object();

  other.gone = true;
  Step();
  EXPECT_EQ(view->markers().size(), 1u);
  // The object is checked one frame after the removal, so it need not die in the same frame.
  Step();
  EXPECT_FALSE(object) << "its object destroyed";
  EXPECT_EQ(view->markers().size(), 1u);
  // Reset here because this fixture's destructor does not touch the observer state.
  context().SetObserverState({});
}

}  // namespace
}  // namespace kestrel::ui::testing
