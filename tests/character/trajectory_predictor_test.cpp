// The throw preview against real colliders: the stepped flight, its landing and line on the view, and the
// local character's throw of an item row.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "battle/manager/SceneEffects.h"
#include "character/SmallCharacterTables.h"
#include "character/items/TrajectoryPredictor.h"
#include "config/ConfigTables.h"
#include "config/tables/battle_tables.gen.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "settings/BattleSettings.h"
#include "support/LogCapture.h"

namespace kestrel::character {
namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Ref;
using engine::Vector3;

float stepInterval = 0.25f;
float TestStep() { return stepInterval; }

void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

class TrajectoryPredictorTest : public ::testing::Test {
 protected:
  TrajectoryPredictorTest() {
    stepInterval = 0.25f;
    TrajectoryPredictor::SetStepIntervalSource(&TestStep);
    view = GameObject::Create("trajectory")->AddComponent<battle::TrajectoryView>();
    anchor = GameObject::Create("camera")->transform();
    anchor->SetRotation(Quaternion::Euler(0, 90, 0));  // camera x is world -z
  }
  ~TrajectoryPredictorTest() override {
    TrajectoryPredictor::SetStepIntervalSource(nullptr);
    battle::TrajectoryView::SetDrawer(nullptr);
    config::ConfigTables::SetThrowableTable(nullptr);
    Lines() = saved;
  }
  static settings::BattleSettings::ThrowLineGroup& Lines() {
    return const_cast<settings::BattleSettings&>(settings::BattleSettings::GetInstance()).ThrowLineOffsets;
  }
  /// A wall across +x at `x` (1 thick), 20 high and wide.
  static void Wall(float x) {
    Ref<GameObject> go = GameObject::Create("wall");
    go->transform()->SetPosition({x + 0.5f, 0, 0});
    go->AddComponent<engine::BoxCollider>()->SetSize({1, 20, 20});
  }

  engine::Player player;
  settings::BattleSettings::ThrowLineGroup saved = Lines();
  Ref<battle::TrajectoryView> view;
  Ref<engine::Transform> anchor;  // the camera
};

TEST_F(TrajectoryPredictorTest, ZeroDragFollowsTheSteppedBallisticSum) {
  std::vector<Vector3> points;
  const Vector3 v0(3, 4, 1), g(0, -10, 0), start(1, 2, 3);
  EXPECT_FALSE(TrajectoryPredictor::Simulate(points, ~0, start, v0, g, 0, 0.08f, 2.0f));
  ASSERT_EQ(points.size(), 9u) << "eight steps of 0.25 s and the end point";
  const float dt = 0.25f;
  for (size_t k = 0; k < points.size(); ++k) {
    const float n = static_cast<float>(k);
    // Velocity first: after k steps the position has summed v0 + g j dt over j = 1..k.
    ExpectNear(points[k], start + v0 * (n * dt) + g * (dt * dt * n * (n + 1) / 2));
  }
}

TEST_F(TrajectoryPredictorTest, DegenerateFlightsStayAtTheStart) {
  struct Case {
    const char* what;
    Vector3 velocity, gravity;
    float drag;
  };
  const Case cases[] = {
      {"no velocity or gravity", {}, {}, 0},
      {"drag of 1/dt", {5, 5, 0}, {0, -10, 0}, 4},
      {"drag beyond 1/dt", {5, 5, 0}, {0, -10, 0}, 40},
  };
  for (const Case& c : cases) {
    std::vector<Vector3> points;
    EXPECT_FALSE(TrajectoryPredictor::Simulate(points, ~0, {1, 0, 0}, c.velocity, c.gravity, c.drag, 0.08f, 2.0f))
        << c.what;
    EXPECT_EQ(points.size(), 9u) << c.what;
    for (const Vector3& p : points) ExpectNear(p, {1, 0, 0}, 0);
  }
}

TEST_F(TrajectoryPredictorTest, ANonPositiveStepEndsTheFlightAtOnce) {
  for (float step : {0.0f, -0.1f, NAN}) {
    stepInterval = step;
    std::vector<Vector3> points{{9, 9, 9}};
    EXPECT_FALSE(TrajectoryPredictor::Simulate(points, ~0, {1, 2, 3}, {5, 0, 0}, {0, -10, 0}, 0, 0.08f, 2.0f));
    ASSERT_EQ(points.size(), 1u);
    ExpectNear(points[0], {1, 2, 3}, 0);
  }
}

TEST_F(TrajectoryPredictorTest, AFirstStepHitLandsOnTheProjectedContact) {
  Wall(2);
  Lines().StartOffsetX = 1;
  Lines().StartOffsetY = 0;
  Lines().LandingMarkerSize = 0.7f;
  // 8 units per second along x: the first 0.25 s segment, (0, 0, 0) to (2, -0.0625, 0), reaches the wall at
  // x = 2; the contact on the wall, projected onto the segment's line, is the landing point.
  TrajectoryPredictor::Show(anchor.get(), *view, true, {0, 0, 0}, {8, 0, 0}, {0, -1, 0}, 0, 0.5f);
  ASSERT_TRUE(view->IsLandingShown());
  const Vector3 landing = view->GetLandingPoint();
  EXPECT_NEAR(landing.x, 2, 0.01f);
  EXPECT_NEAR(landing.y / landing.x, -0.0625f / 2, 1e-4f) << "on the segment's line";
  EXPECT_EQ(landing.z, 0);
  EXPECT_EQ(view->GetMarkerSize(), 0.7f);
  EXPECT_EQ(view->GetRingScale(), 0.5f);
  EXPECT_FLOAT_EQ(Quaternion::Angle(view->GetLandingRotation(), anchor->rotation()), 0);
  // The line: the start moved by the whole camera-frame offset (world -z), the landing by half of it.
  ASSERT_TRUE(view->IsPathShown());
  ASSERT_EQ(view->GetPath().size(), 2u);
  ExpectNear(view->GetPath()[0], {0, 0, -1});
  ExpectNear(view->GetPath()[1], landing + Vector3(0, 0, -0.5f));
}

TEST_F(TrajectoryPredictorTest, WithoutAHitOrThePathFlagLessIsShown) {
  // No hit in 2 s: no marker, and the line ends where the time ran out.
  TrajectoryPredictor::Show(anchor.get(), *view, true, {0, 0, 0}, {1, 0, 0}, {}, 0, 0);
  EXPECT_FALSE(view->IsLandingShown());
  ASSERT_EQ(view->GetPath().size(), 9u);
  ExpectNear(view->GetPath().back(), {2, 0, 0});
  // Without the flag only the marker; a shown line is hidden first.
  Wall(1);
  TrajectoryPredictor::Show(anchor.get(), *view, false, {0, 0, 0}, {8, 0, 0}, {}, 0, 0);
  EXPECT_TRUE(view->IsLandingShown());
  EXPECT_FALSE(view->IsPathShown());
  EXPECT_TRUE(view->GetPath().empty());
}

TEST(TrajectoryStartOffsetTest, FadesFromTheWholeOffsetToOneNth) {
  std::vector<Vector3> points(4, Vector3(1, 1, 1));
  TrajectoryPredictor::ApplyStartOffset(points, {4, 0, -8});
  const Vector3 expected[] = {{5, 1, -7}, {4, 1, -5}, {3, 1, -3}, {2, 1, -1}};
  for (size_t i = 0; i < 4; ++i) ExpectNear(points[i], expected[i], 0);
  std::vector<Vector3> none;
  TrajectoryPredictor::ApplyStartOffset(none, {1, 1, 1});
  EXPECT_TRUE(none.empty());
}

TEST_F(TrajectoryPredictorTest, AnItemsThrowTakesItsRowAndTheViewOrigin) {
  std::vector<config::ThrowableRow> rows(2);
  rows[0].SetColumn0(5);
  rows[0].SetColumn9(8);   // launch speed
  rows[0].SetColumn11(0);  // drag
  rows[0].SetColumn15(0);  // no area ring: scale 0 whatever column 16 says
  rows[0].SetColumn16(3);
  rows[1] = rows[0];
  rows[1].SetColumn0(6);
  rows[1].SetColumn15(1);
  testing::InstallRows(&config::ConfigTables::SetThrowableTable, rows);
  Wall(3);
  Lines().StartDistance = 1;
  stepInterval = 0.05f;
  const Quaternion aim = Quaternion::Euler(0, 90, 0);  // along +x

  // No battle, so no local character: nothing happens.
  TrajectoryPredictor::ShowForItem(5, false, anchor.get(), *view);
  EXPECT_FALSE(view->IsShown());

  // From (0, 1, 0) the flight starts at (1, 1, 0) and meets the wall at x = 3, pulled down by the engine's gravity.
  TrajectoryPredictor::ShowThrow(5, false, {0, 1, 0}, aim * Vector3(0, 0, 2), aim, anchor.get(), *view);
  ASSERT_TRUE(view->IsLandingShown());
  EXPECT_NEAR(view->GetLandingPoint().x, 3, 0.02f);
  EXPECT_LT(view->GetLandingPoint().y, 1);
  EXPECT_EQ(view->GetRingScale(), 0);
  TrajectoryPredictor::ShowThrow(6, false, {0, 1, 0}, aim * Vector3(0, 0, 1), aim, anchor.get(), *view);
  EXPECT_EQ(view->GetRingScale(), 3);

  kestrel::testing::LogCapture log;
  TrajectoryPredictor::ShowThrow(7, false, {0, 1, 0}, aim * Vector3(0, 0, 1), aim, anchor.get(), *view);
  EXPECT_EQ(log.Errors(), 1u);
  EXPECT_TRUE(view->IsLandingShown()) << "the view is left as it was";

  // Installed, the predictor draws the view's requests (here without a local character: nothing).
  TrajectoryPredictor::Install();
  view->Draw(5, true, nullptr);
  EXPECT_EQ(view->GetDraws(), 1);
  EXPECT_TRUE(view->IsLandingShown()) << "left as it was";
  EXPECT_FALSE(view->IsPathShown());
}

}  // namespace
}  // namespace kestrel::character
