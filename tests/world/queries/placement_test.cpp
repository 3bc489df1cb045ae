/*
 * Checks how the placement search finds, pushes aside or refuses a box among walls and floors, and
 * the arithmetic of its push-out helpers. Request and Resolve supply the same cube at the origin,
 * so a test varies the scene, the position or the number of passes. A pass that pushes the box
 * does not report it found, so a blocked but movable box needs two.
 */
#include "world/queries/PhysicsQuery.h"

#include "world/WorldFixture.h"

namespace kestrel::world::testing {
namespace {

// A 1 m cube placed at the origin on a floor (top at y = 0); walls stand where a test puts them.
class PlacementScene : public WorldTest {
 protected:
  PlacementRequest Request() const {
    PlacementRequest r;
    r.position = {0, 0, 0};
    r.rotation = Quaternion::identity();
    r.halfHeight = 0.9f;
    // The centre is 0.5 up, so the box spans y 0 to 1, and -0.5 to 0.5 in x and z.
    r.boxes = std::vector<PlacementCheckBox>{{Bounds(Vector3(0, 0.5f, 0), Vector3(1, 1, 1)), 1}};
    return r;
  }
  void Floor() { Box("floor", {0, -0.5f, 0}, {20, 1, 20}); }
  // x is the near face: the 2 m wide wall is centred 1 m farther out, so 0.4 gives a span of 0.4
  // to 2.4.
  void WallAt(float x) { Box("wall", {x + (x > 0 ? 1 : -1), 1, 0}, {2, 2, 4}); }
  PlacementResult Resolve(const PlacementRequest& r, int passes) {
    PlacementResult result;
    // Neither 0 nor 1, so a test that reads either knows the query wrote it, even with zero
    // passes.
    result.found = 7;
    PhysicsQuery::ResolvePlacement(r, result, passes);
    return result;
  }
};

TEST_F(PlacementScene, NoBoxesPlacesAtOnceAndNoListPlacesNothing) {
  PlacementRequest r = Request();
  r.position = {3, 4, 5};
  r.boxes = std::vector<PlacementCheckBox>{};
  PlacementResult result = Resolve(r, 1);
  EXPECT_EQ(result.found, 1) << "without a floor: no physics test runs";
  EXPECT_VEC_NEAR(result.position, Vector3(3, 4, 5), 1e-6f);
  EXPECT_EQ(result.hintTextId, 0);

  r.boxes.reset();
  result = Resolve(r, 1);
  EXPECT_EQ(result.found, 0);
  EXPECT_EQ(result.hintTextId, 39) << "no room to place";
}

TEST_F(PlacementScene, AFreeGroundedBoxIsFoundWhereAsked) {
  Floor();
  const PlacementResult result = Resolve(Request(), 1);
  EXPECT_EQ(result.found, 1);
  EXPECT_VEC_NEAR(result.position, Vector3::zero(), 1e-5f);
  EXPECT_EQ(Resolve(Request(), 0).found, 0) << "no pass leaves the result unfound";
}

TEST_F(PlacementScene, AWallOnTheRightPushesTheBoxLeftTo2cmFromIt) {
  Floor();
  WallAt(0.4f);
  // Taken by value: the counts run on between searches, so the checks compare differences with
  // this copy.
  const PhysicsQuery::PushOutCounts before = PhysicsQuery::GetPushOutCounts();
  EXPECT_EQ(Resolve(Request(), 1).found, 0) << "one pass only pushes";
  const PhysicsQuery::PushOutCounts& counts = PhysicsQuery::GetPushOutCounts();
  EXPECT_EQ(counts.searches - before.searches, 1);
  EXPECT_EQ(counts.moved - before.moved, 1) << "the summary counts the box moved aside";
  EXPECT_EQ(counts.pinched, before.pinched);
  const PlacementResult result = Resolve(Request(), 2);
  ASSERT_EQ(result.found, 1) << "the pushed box is found in pass 2";
  EXPECT_NEAR(result.position.x + 0.5f, 0.38f, 1e-3f) << "its right face 0.02 from the wall";
  EXPECT_NEAR(result.position.z, 0, 1e-5f);

  // With the right wall still there, the faces at 0.4 and -0.4 would leave 0.8 m for a 1 m box.
  NewPlayer();
  Floor();
  WallAt(-0.4f);
  const PlacementResult left = Resolve(Request(), 2);
  ASSERT_EQ(left.found, 1);
  EXPECT_NEAR(left.position.x - 0.5f, -0.38f, 1e-3f);
}

TEST_F(PlacementScene, APinchedBoxStaysAndAnUngroundedOneIsNeverFound) {
  Floor();
  WallAt(0.45f);
  WallAt(-0.45f);
  const PhysicsQuery::PushOutCounts before = PhysicsQuery::GetPushOutCounts();
  EXPECT_EQ(Resolve(Request(), 1).found, 0);
  EXPECT_EQ(PhysicsQuery::GetPushOutCounts().pinched - before.pinched, 1) << "pinched, not moved";
  EXPECT_EQ(PhysicsQuery::GetPushOutCounts().moved, before.moved);
  EXPECT_EQ(Resolve(Request(), 2).found, 0);

  NewPlayer();
  Box("shelf", {0, -0.5f, 3}, {2, 1, 2});
  const PlacementResult result = Resolve(Request(), 2);
  EXPECT_EQ(result.found, 0);
  EXPECT_EQ(result.hintTextId, 39);
  PlacementRequest onShelf = Request();
  onShelf.position = {0, 0, 3};
  EXPECT_EQ(Resolve(onShelf, 1).found, 1) << "grounded on the shelf";
  // The shelf begins at z = 2, while the box now spans 1.7 to 2.7 and hangs 0.3 over the edge.
  onShelf.position = {0, 0, 2.2f};
  EXPECT_EQ(Resolve(onShelf, 2).found, 0) << "two probes over the edge";
}

TEST_F(PlacementScene, SidePushOutsSeeBothSidesAndTheNegativeSideFirst) {
  WallAt(0.3f);
  std::optional<Vector3> out;
  const Vector3 a(0, 0, 1), b(1, 0, 0), e(0.5f, 0.5f, 0.5f);
  PhysicsQuery::FindSidePushOut({0, 0, 0}, {0, 0.5f, 0}, 1, out, 10, a, b, e);
  ASSERT_TRUE(out);
  // Half extent 0.5 plus a 0.02 gap reaches 0.22 past the wall face at 0.3.
  EXPECT_NEAR(out->x, -(0.52f - 0.3f), 1e-3f);
  // out still holds the last correction, so the zero read below was written by this call.
  PhysicsQuery::FindSidePushOut({0, 0, 0}, {0, 0.5f, 0}, 1 << 9, out, 10, a, b, e);
  ASSERT_TRUE(out);
  // nothing seen: the position stays.
  EXPECT_VEC_NEAR(*out, Vector3::zero(), 1e-6f);

  PhysicsQuery::FindSidePushOutFourRays({0, 0, 0}, {0, 0.5f, 0}, a, b, Bounds(Vector3(), Vector3(1, 1, 1)), 1, out);
  ASSERT_TRUE(out);
  EXPECT_NEAR(out->x, -(0.51f - 0.3f), 1e-3f);
  WallAt(-0.3f);
  // An empty result means neither side is open, unlike the engaged zero above.
  PhysicsQuery::FindSidePushOutFourRays({0, 0, 0}, {0, 0.5f, 0}, a, b, Bounds(Vector3(), Vector3(1, 1, 1)), 1, out);
  EXPECT_FALSE(out) << "both sides";

  // A wall on the negative side beyond reach still wins: a negative correction moves toward it.
  NewPlayer();
  WallAt(-0.8f);
  PhysicsQuery::FindSidePushOut({0, 0, 0}, {0, 0.5f, 0}, 1, out, 10, a, b, e);
  ASSERT_TRUE(out);
  EXPECT_NEAR(out->x, 0.52f - 0.8f, 1e-3f);
}

TEST(PlacementMath, CornerDistanceInClosedForm) {
  EXPECT_NEAR(PhysicsQuery::CornerDistance(45, 45, 1, 1, 0.5f), 0.75f, 1e-5f);
  // tan 60 = 1.7320508, tan 30 = 0.5773503.
  EXPECT_NEAR(PhysicsQuery::CornerDistance(60, 30, 0.2f, 0.4f, 0.1f),
              std::fabs((1.7320508f * 0.4f + 0.5773503f * 0.2f - 0.1f) / (1.7320508f + 0.5773503f)), 1e-5f);
}

}  // namespace
}  // namespace kestrel::world::testing
