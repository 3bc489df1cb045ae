#include "world/rope/RopeTargetFinder.h"

#include "settings/BattleSettings.h"

#include "world/rope/RopeFixture.h"

namespace kestrel::world::testing {
namespace {

constexpr float kTol = 1e-3f;

struct Window : Behaviour, IRopeWindow {
  bool usable = false, passable = false;
  bool GetStateA() const override { return false; }
  bool GetStateB() const override { return false; }
  bool IsUsable() const override { return usable; }
  bool IsPassable() const override { return passable; }
};

TEST_F(RopeTest, BoxEndsLieAlongTheAxisThatRunsMostNearlyAlongTheWall) {
  Ref<RopeWall> wall = Wall({0, 0, 0}, 0);
  Ref<RopeTarget> t = Target(wall, RopeTargetKind::Ground, {3, 1, 0});
  t->transform()->SetLocalScale({2, 1, 1});
  Vector3 a, b;
  for (Vector3 normal : {Vector3(0, 0, -1), Vector3(0, 0, 1)}) {
    t->GetBoxEnds(a, b, normal);
    EXPECT_VEC_NEAR(a, Vector3(2, 1, 0), kTol);
    EXPECT_VEC_NEAR(b, Vector3(4, 1, 0), kTol);
  }
  // Turned 30 degrees x still weighs more along the wall; z weighing strictly more takes z.
  t->transform()->SetLocalScale({1, 1, 1});
  t->transform()->SetRotation(Quaternion::Euler(0, 30, 0));
  t->GetBoxEnds(a, b, {0, 0, 1});
  EXPECT_VEC_NEAR(b - a, Quaternion::Euler(0, 30, 0) * Vector3(1, 0, 0), kTol);
  t->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
  t->transform()->SetLocalScale({1, 1, 3});
  t->GetBoxEnds(a, b, {0, 0, 1});
  EXPECT_VEC_NEAR(b - a, Vector3(3, 0, 0), kTol);
}

TEST_F(RopeTest, WindowRoomAsksTheLinkedWindowOrAFreeJumpCapsule) {
  Ref<RopeWall> wall = Wall({0, 0, 0}, 0);
  Ref<RopeTarget> t = Target(wall, RopeTargetKind::Window, {0, 1, 0});
  t->firstPose.position = {0, 1, 1};
  t->secondPose.position = {0, 1, -1};
  EXPECT_TRUE(t->HasWindowRoom()) << "nothing in the way";
  Ref<BoxCollider> sill = Box("sill", {0, 1, -1.3f}, {1, 1, 0.2f});
  EXPECT_FALSE(t->HasWindowRoom()) << "the jump's end is extended past the second pose";
  t->secondPose.position = {0, 1.5f, 1};
  EXPECT_TRUE(t->HasWindowRoom()) << "poses at one horizontal place: no extension";

  Ref<Window> window = GameObject::Create("window")->AddComponent<Window>();
  t->linkedObject = window;
  t->secondPose.position = {0, 1, -1};
  EXPECT_FALSE(t->HasWindowRoom()) << "the capsule is not asked";
  EXPECT_FALSE(t->IsUsable());
  window->passable = true;
  EXPECT_TRUE(t->HasWindowRoom());
  window->usable = true;
  window->passable = false;
  EXPECT_TRUE(t->HasWindowRoom());
  EXPECT_TRUE(t->IsUsable());
  Object::DestroyImmediate(window->gameObject());
  EXPECT_FALSE(t->HasWindowRoom()) << "a destroyed window counts as absent";
  EXPECT_TRUE(t->IsUsable());

  int thrown = 0;
  const int id = t->AddRopeThrown([&] { ++thrown; });
  t->RaiseRopeThrown();
  t->RemoveRopeThrown(id);
  t->RaiseRopeThrown();
  t->RaiseWindowEntered();
  EXPECT_EQ(thrown, 1);
}

// A wall facing +z at z = 0 with a span from x = -2 to 2 at height 3, an eave at height 4 and a rail at
// height 2; the ground is a floor at y = 0 (in front of the wall) and a roof at y = 4 behind it.
class FinderScene : public RopeTest {
 protected:
  FinderScene() {
    wall = Wall({0, 0, 0}, 0);
    RopeWallData& d = wall->GetData();
    d.span = {{-2, 3, 0}, {2, 3, 0}};
    d.eave = {{-2, 4, -0.5f}, {2, 4, -0.5f}};
    d.rail = {{-2, 2, 0.2f}, {2, 2.4f, 0.2f}};
    Box("floor", {0, -0.5f, 10}, {20, 1, 20});
    Box("roof", {0, 3.5f, -10}, {20, 1, 19});
  }
  RopeTargetFinder Finder(const Ref<RopeTarget>& target, Vector3 position, Vector3 aim) {
    return RopeTargetFinder{position, aim, wall.get(), target.get()};
  }
  Ref<RopeWall> wall;
};

TEST_F(FinderScene, GroundThrowsFaceTheWallAimInsideTheSpanAndStandBeforeTheBox) {
  Ref<RopeTarget> t = Target(wall, RopeTargetKind::Ground, {0, 0, 0.5f}, {2, 1, 1});
  RopeThrowTarget out;
  ASSERT_TRUE(Finder(t, {0.5f, 0, 4}, {0, 0.3f, -1}).Find(out));
  EXPECT_EQ(out.throwKind, 1);
  // the wall distance out, on the ground.
  EXPECT_VEC_NEAR(out.standPoint, Vector3(0.5f, 0, 0.8f), kTol);
  EXPECT_VEC_NEAR(out.hangPoint, Vector3(0.5f, 0.7f, 0), kTol);
  EXPECT_VEC_NEAR(out.wallFacing, Vector3(0, 0, 1), kTol);
  EXPECT_NEAR(Quaternion::Angle(out.wallRotation, Quaternion::Euler(0, 180, 0)), 0, 0.01f);
  EXPECT_VEC_NEAR(out.spanEnd, Vector3(2, 3, 0), kTol);

  // Facing: exactly at the limit passes, beyond it not. The limit is 1.0472 rad.
  const float limit = kestrel::settings::BattleSettings::GetInstance().RopeSettings.MaxFacingAngle;
  const Vector3 atLimit(std::sin(limit), 0, -std::cos(limit));
  EXPECT_TRUE(Finder(t, {-1.5f, 0, 1.5f}, atLimit).Find(out));
  const Vector3 beyond(std::sin(limit + 0.01f), 0, -std::cos(limit + 0.01f));
  EXPECT_FALSE(Finder(t, {-1.5f, 0, 1.5f}, beyond).Find(out));
  EXPECT_EQ(out.throwKind, 1) << "written even on refusal";
  EXPECT_FALSE(Finder(t, {0, 0, 4}, {0, 0, 1}).Find(out)) << "aiming away";

  // Beyond the span's end: refused even though the box would reach.
  EXPECT_FALSE(Finder(t, {2.5f, 0, 4}, {0, 0, -1}).Find(out));

  // Past the box's second end (x = 1): the character stands in front of that end.
  ASSERT_TRUE(Finder(t, {1.5f, 0, 4}, {0, 0, -1}).Find(out));
  EXPECT_VEC_NEAR(out.standPoint, Vector3(1, 0, 0.8f), kTol);
  ASSERT_TRUE(Finder(t, {-1.5f, 0, 4}, {0, 0, -1}).Find(out));
  EXPECT_VEC_NEAR(out.standPoint, Vector3(-1, 0, 0.8f), kTol);

  // No ground within 100 below: the stand point keeps the character's height.
  ASSERT_TRUE(Finder(t, {0.5f, 200, 4}, {0, 0, -1}).Find(out));
  EXPECT_VEC_NEAR(out.standPoint, Vector3(0.5f, 200, 0.8f), kTol);
}

TEST_F(FinderScene, RoofRailingAndIndoorThrowsFaceAwayFromTheWall) {
  RopeThrowTarget out;
  Ref<RopeTarget> roof = Target(wall, RopeTargetKind::Roof, {0, 4, -0.5f}, {4, 1, 1});
  ASSERT_TRUE(Finder(roof, {0.5f, 4, -2}, {0, 0, 1}).Find(out));
  EXPECT_EQ(out.throwKind, 2);
  // on the eave line.
  EXPECT_VEC_NEAR(out.standPoint, Vector3(0.5f, 4, -0.5f), kTol);
  // below the span.
  EXPECT_VEC_NEAR(out.hangPoint, Vector3(0.5f, 3 - 0.7f, 0), kTol);
  EXPECT_FALSE(Finder(roof, {0.5f, 4, -2}, {0, 0, -1}).Find(out));

  Ref<RopeTarget> rail = Target(wall, RopeTargetKind::Railing, {0, 2, 0.2f}, {4, 1, 1});
  ASSERT_TRUE(Finder(rail, {1, 2, -2}, {0, 0, 1}).Find(out));
  EXPECT_EQ(out.throwKind, 4);
  // The aim's wall point (1, 2, 0) projected onto the sloping rail: t = 12 / 16.16.
  const float t = 12.0f / 16.16f;
  EXPECT_VEC_NEAR(out.standPoint, Vector3(-2 + 4 * t, 2 + 0.4f * t, 0.2f), kTol);
  // The rail's height there, less the railing depth.
  EXPECT_VEC_NEAR(out.hangPoint, Vector3(-2 + 4 * t, 2 + 0.4f * t - 0.7f, 0), kTol);

  Ref<RopeTarget> indoor = Target(wall, RopeTargetKind::Indoor, {0, 1, -1}, {4, 1, 1});
  indoor->standPose.position = {0, 1, -1};
  ASSERT_TRUE(Finder(indoor, {0, 1, -2}, {0, 0, 1}).Find(out));
  EXPECT_EQ(out.throwKind, 3);
  EXPECT_VEC_NEAR(out.standPoint, Vector3(0, 1, -1), kTol);
  EXPECT_VEC_NEAR(out.hangPoint, Vector3(0, 1.7f, 0), kTol);
  Box("curtain", {0, 2, -0.2f}, {1, 1, 0.1f});
  EXPECT_FALSE(Finder(indoor, {0, 1, -2}, {0, 0, 1}).Find(out)) << "the window capsule is blocked";
  Ref<Window> window = GameObject::Create("window")->AddComponent<Window>();
  indoor->linkedObject = window;
  EXPECT_FALSE(Finder(indoor, {0, 1, -2}, {0, 0, 1}).Find(out)) << "an unusable window";

  // A degenerate eave refuses the roof throw instead of dividing by its length.
  wall->GetData().eave = {{1, 4, -0.5f}, {1, 4, -0.5f}};
  EXPECT_FALSE(Finder(roof, {0.5f, 4, -2}, {0, 0, 1}).Find(out));
  Vector3 exit;
  EXPECT_FALSE(Finder(roof, {0.5f, 3, 1}, {0, 0, 1}).FindRoofExitPoint(exit));
}

TEST_F(FinderScene, WindowEntriesAndRoofExits) {
  Ref<RopeTarget> window = Target(wall, RopeTargetKind::Window, {0, 2, 0});
  window->firstPose = {{0, 2, 0.5f}, Quaternion::Euler(0, 180, 0)};
  window->secondPose = {{0, 2, -0.5f}, Quaternion::identity()};
  RopeThrowTarget thrown;
  EXPECT_FALSE(Finder(window, {0, 0, 4}, {0, 0, -1}).Find(thrown)) << "a window never answers Find";
  WindowEntry entry;
  ASSERT_TRUE(Finder(window, {0, 2, 1}, {0, 0, -1}).FindWindowEntry(entry));
  EXPECT_VEC_NEAR(entry.second.position, Vector3(0, 2, -0.5f), kTol);
  EXPECT_VEC_NEAR(entry.spanStart, Vector3(-2, 3, 0), kTol);
  Ref<RopeTarget> ground = Target(wall, RopeTargetKind::Ground, {0, 0, 0.5f});
  EXPECT_FALSE(Finder(ground, {0, 2, 1}, {0, 0, -1}).FindWindowEntry(entry));

  Vector3 exit;
  ASSERT_TRUE(Finder(window, {0.5f, 3, 1}, {0, 0, 1}).FindRoofExitPoint(exit));
  // the exit distance behind the eave, on the roof.
  EXPECT_VEC_NEAR(exit, Vector3(0.5f, 4, -1), kTol);
  EXPECT_FALSE(Finder(Ref<RopeTarget>(), {0, 0, 0}, {0, 0, 1}).Find(thrown));
}

TEST(RopeSpans, SpanTestsAndHorizontalProjection) {
  const Vector3 a(0, 0, 0), b(4, 2, 0);
  EXPECT_TRUE(RopeTargetFinder::IsWithinSpan({0, 0, 0}, a, b));
  EXPECT_TRUE(RopeTargetFinder::IsWithinSpan({4, 2, 5}, a, b)) << "off the line, at its end";
  EXPECT_FALSE(RopeTargetFinder::IsWithinSpan({4, 9, 0}, a, b)) << "measured in three dimensions";
  EXPECT_EQ(RopeTargetFinder::ClassifyAlongSpan({-1, 0, 0}, a, b), -1);
  EXPECT_EQ(RopeTargetFinder::ClassifyAlongSpan({6, 0, 0}, a, b), 1);
  EXPECT_EQ(RopeTargetFinder::ClassifyAlongSpan({1, 0, 0}, a, a), -2);
  EXPECT_FALSE(RopeTargetFinder::IsWithinSpan({0, 0, 0}, a, {0.000001f, 0, 0}));
  EXPECT_VEC_NEAR(RopeTargetFinder::PointAtHorizontalProjection({2, 9, 5}, a, b), Vector3(2, 1, 0), kTol);
  // Extrapolated past the end.
  EXPECT_VEC_NEAR(RopeTargetFinder::PointAtHorizontalProjection({6, 0, 0}, a, b), Vector3(6, 3, 0), kTol);
  EXPECT_VEC_NEAR(RopeTargetFinder::PointAtHorizontalProjection({6, 0, 0}, a, a), a, 0);
  // A vertical line has no horizontal projection.
  EXPECT_VEC_NEAR(RopeTargetFinder::PointAtHorizontalProjection({6, 0, 0}, a, {0, 5, 0}), a, 0);
}

}  // namespace
}  // namespace kestrel::world::testing
