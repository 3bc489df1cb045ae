/*
 * Checks the physics queries for walking, free paths, ground, sight, reach, throwing arcs and
 * anchor poses against small scenes of boxes. Most expected values lie just either side of a
 * limit, so a changed comparison or margin shows at once. As the mask argument, 1 sees boxes made
 * without a layer, and 1 << 9 does not. The arc and probe tests are plain arithmetic and need no
 * world.
 */
#include "world/queries/PhysicsQuery.h"

#include "core/CollectionErrors.h"
#include "support/LogCapture.h"
#include "world/WorldFixture.h"

namespace kestrel::world::testing {
namespace {

// An absolute tolerance for results that went through float arithmetic.
constexpr float kTol = 1e-4f;

// A floor whose top is at y = 0, reaching from z = -5 to z = `end`, with an
// optional gap across the path between z = gapStart and gapEnd.
class PathScene : public WorldTest {
 protected:
  void Floor(float end, float gapStart = 0, float gapEnd = 0) {
    // The default arguments 0 and 0 fail this test, so a call without a gap gives one unbroken
    // slab.
    if (gapEnd > gapStart) {
      // Centre and length follow from the two ends. With a gap from 1.8 to 2.2 and end 10, this
      // slab has centre -1.6 and length 6.8, so it covers -5 to 1.8; the second has centre 6.1 and
      // length 7.8 and covers 2.2 to 10.
      Box("floorA", {0, -0.5f, (gapStart - 5) / 2}, {10, 1, gapStart + 5});
      Box("floorB", {0, -0.5f, (gapEnd + end) / 2}, {10, 1, end - gapEnd});
    } else {
      Box("floor", {0, -0.5f, (end - 5) / 2}, {10, 1, end + 5});
    }
  }
};

// The largest step is 0.3 and still allowed. A move that changes just the height passes even at 5,
// so the step limit does not apply without horizontal movement.
TEST_F(PathScene, WalkingNeedsAnAllowedStepAndGroundUnderEveryProbe) {
  struct Case {
    const char* what;
    float floorEnd, gapStart, gapEnd;
    Vector3 target;
    bool walkable;
  };
  const Case cases[] = {
      {"a step above the largest", 10, 0, 0, {0, 0.31f, 2}, false},
      {"a step of exactly the largest, ground everywhere", 10, 0, 0, {0, 0.3f, 2}, true},
      {"a hole narrower than a probe box", 10, 1.8f, 2.2f, {0, 0, 2}, true},
      {"no floor under the far probes", 1.5f, 0, 0, {0, 0, 2}, false},
      {"a height-only step", 10, 0, 0, {0, 5, 0}, true},
  };
  for (const Case& c : cases) {
    // A floor left over from an earlier case reaches z = 10 and would hide the missing ground of
    // the case that ends at 1.5.
    NewPlayer();
    Floor(c.floorEnd, c.gapStart, c.gapEnd);
    EXPECT_EQ(PhysicsQuery::CanWalkTo({0, 0, 0}, c.target, 1.8f, 1.0f), c.walkable) << c.what;
  }
}

TEST_F(PathScene, APathBoxStartsAboveTheGroundUnevenness) {
  Floor(10);
  // The top of the kerb is at exactly 0.05. The path box starts at 0.051, the unevenness plus a
  // lift of 0.001, and so passes over it without touching.
  Box("kerb", {0, 0.025f, 1}, {4, 0.05f, 0.2f});
  Bounds box;
  EXPECT_TRUE(PhysicsQuery::TryPathBox({0, 0, 0}, {0, 0, 2}, 1, box, 0.9f, 1.0f)) << "a 0.05 kerb does not block";
  EXPECT_NEAR(box.center.y - box.extents.y, 0.051f, kTol);
  EXPECT_NEAR(box.center.y + box.extents.y, 0.9f, kTol);
  // Halfway between the start at 0 and the target at 2.
  EXPECT_NEAR(box.center.z, 1.0f, kTol);
  EXPECT_NEAR(box.extents.x, 0.4f, kTol) << "half of twice the controller radius";
  EXPECT_TRUE(PhysicsQuery::CanMoveTo({0, 0, 0}, {0, 0, 2}, 0.9f, 1.0f));

  // The top at 0.2 rises above the box's lower edge of 0.051, so the path is blocked.
  Box("step", {0, 0.1f, 1}, {4, 0.2f, 0.2f});
  EXPECT_FALSE(PhysicsQuery::IsPathFree({0, 0, 0}, {0, 0, 2}, 0.9f, 1.0f));
  EXPECT_FALSE(PhysicsQuery::CanMoveTo({0, 0, 0}, {0, 0, 2}, 0.9f, 1.0f));
  EXPECT_TRUE(PhysicsQuery::IsBoxPathFree({0, 0, 0}, {0, 0, 2}, 1 << 9, 0.9f, 1.0f)) << "other layers";

  // Only height differs: free, and the written box is all zero.
  EXPECT_TRUE(PhysicsQuery::TryPathBox({0, 0, 1}, {0, 3, 1}, 1, box, 0.9f, 1.0f));
  // The box still held the values of the first call, so this shows that it is overwritten and not
  // just left alone.
  EXPECT_EQ(box, Bounds());
}

TEST_F(PathScene, GroundAlongAcceptsDegenerateSizesAndTestsNoStep) {
  // The floor stops at 1.5, so a path to z = 2 lacks ground at its far end and a path to z = 1
  // does not.
  Floor(1.5f);
  EXPECT_FALSE(PhysicsQuery::HasGroundAlong({0, 0, 0}, {0, 0, 2}, 1, 0.8f, 0.3f, 0.3f));
  // A size of 0.0005 counts as none, and the answer is then true without ground being found. The
  // same path with a size of 1 has just failed.
  EXPECT_TRUE(PhysicsQuery::HasGroundAlong({0, 0, 0}, {0, 0, 2}, 0.0005f, 0.8f, 0.3f, 0.3f));
  EXPECT_TRUE(PhysicsQuery::HasGroundAlong({0, 0, 0}, {0, 0, 2}, 1, 0.0005f, 0.3f, 0.3f));
  EXPECT_TRUE(PhysicsQuery::HasGroundAlong({0, 0, 0}, {0, 0, 1}, 1, 0.8f, 0.3f, 0.3f));
}

TEST(GroundProbes, ClearanceAndProbePoints) {
  Bounds box(Vector3(0, 0.5f, 0), Vector3(1, 1, 1));
  // This box reaches from 0.01 to 0.03. Raising its bottom to 0.051 would turn it inside out, so
  // it must stay unchanged.
  Bounds low(Vector3(0, 0.02f, 0), Vector3(1, 0.02f, 1));
  const Bounds lowBefore = low;
  // Without the settings asset the defaults serve: unevenness 0.05, lift 0.001.
  kestrel::testing::LogCapture quiet;
  // Only the bottom moves: the box from 0 to 1 becomes 0.051 to 1, so both its centre and its
  // extents change.
  PhysicsQuery::ApplyGroundClearance(box, 0.05f);
  EXPECT_NEAR(box.center.y - box.extents.y, 0.051f, kTol);
  EXPECT_NEAR(box.center.y + box.extents.y, 1.0f, kTol);
  PhysicsQuery::ApplyGroundClearance(low, 0.05f);
  EXPECT_EQ(low, lowBefore) << "a box whose top is within the unevenness is left alone";

  GroundProbeSet probes;
  Bounds path(Vector3(0, 0, 1), Vector3(0.7f, 1, 2));
  // The offset (1, 2, 3) is added to the centre (0, 0, 1), giving probe 0 at (1, 2, 4). Probes 1
  // and 4 are corners at the box's top, half a size away: 1 - 0.35 = 0.65 and 4 + 1 = 5 for the
  // first of them.
  PhysicsQuery::BuildGroundProbes(path, probes, {1, 2, 3}, Quaternion::identity());
  EXPECT_VEC_NEAR(probes.Get(0), Vector3(1, 2, 4), kTol);
  EXPECT_VEC_NEAR(probes.Get(1), Vector3(0.65f, 2.5f, 5), kTol);
  EXPECT_VEC_NEAR(probes.Get(4), Vector3(1.35f, 2.5f, 3), kTol);
  // There are five probes, 0 to 4; both ends of the range are checked.
  EXPECT_THROW(probes.Get(5), IndexOutOfRangeError);
  EXPECT_THROW(probes.Get(-1), IndexOutOfRangeError);
}

TEST_F(PathScene, SightLinesDifferByDirectionWhenOneEndIsInsideACollider) {
  Box("crate", {0, 0, 0}, {2, 2, 2});
  // A cast does not see the collider it starts in.
  EXPECT_FALSE(PhysicsQuery::HasLineOfSight({0, 0, 0}, {0, 0, 5}));
  // This cast starts inside the crate and so misses it, although the crate lies around the start.
  EXPECT_TRUE(PhysicsQuery::IsSightLineClear({0, 0, 0}, {0, 0, 5}));
  // The outer end comes first here and the line still counts as clear, so the cast must run from
  // the second point. Swapping the arguments changes the answer.
  EXPECT_TRUE(PhysicsQuery::IsLineClear({0, 0, 5}, {0, 0, 0}, 1));
  RaycastHit hit;
  // The result tells whether the line is clear, so false means a hit, and the hit record is then
  // filled: the crate's face at z = 1.
  EXPECT_FALSE(PhysicsQuery::LinecastHit({0, 0, 5}, {0, 0, 0}, 1, hit));
  EXPECT_NEAR(hit.point.z, 1, 2e-3f);
  // The line starts at z = 1.5, outside the crate, so the glass is the one thing it crosses.
  Box("glass", {0, 0, 3}, {2, 2, 0.1f}, 9);
  EXPECT_TRUE(PhysicsQuery::IsSightLineClear({0, 0, 1.5f}, {0, 0, 5})) << "not a sight-blocking layer";

  // Records the order of the callbacks that the two sight queries make around their cast.
  struct Toggle : ISightToggle, ISightExclusion {
    std::vector<std::string> calls;
    void SetQueryFlag(bool on) override { calls.push_back(on ? "on" : "off"); }
    void EnterQuery() override { calls.push_back("enter"); }
    void LeaveQuery() override { calls.push_back("leave"); }
  } object;
  EXPECT_TRUE(PhysicsQuery::HasLineOfSightToggled({0, 0, 0}, {0, 0, 5}, object));
  EXPECT_FALSE(PhysicsQuery::HasLineOfSightIgnoring({0, 0, 5}, {0, 0, 0}, object));
  // Each query closes what it opened before returning, also when the answer is false, as for the
  // second one. A missing closing call would leave the object in its query state.
  EXPECT_EQ(object.calls, (std::vector<std::string>{"on", "off", "enter", "leave"}));
}

TEST_F(WorldTest, ReachTestsDistanceLineDistanceFacingAndTheEdgeAngle) {
  Ref<GameObject> target = Object("target", {0, 0, 2});
  const Bounds bounds(Vector3::zero(), Vector3(0.2f, 0.2f, 0.2f));
  const Transform& t = *target->transform();
  const Vector3 eye, ahead(0, 0, 1);
  // The limits are squared distances: the target is 2 away, which gives 4.
  EXPECT_TRUE(PhysicsQuery::IsTargetInReach(eye, ahead, t, bounds, std::nullopt, 4, 1, 5)) << "exactly the maximum";
  EXPECT_FALSE(PhysicsQuery::IsTargetInReach(eye, ahead, t, bounds, std::nullopt, 3.99f, 1, 5));
  // The optional vector is the target's facing. It has to point back towards the eye, so +z fails
  // and -z passes.
  EXPECT_FALSE(PhysicsQuery::IsTargetInReach(eye, ahead, t, bounds, Vector3(0, 0, 1), 4, 1, 5)) << "faces away";
  EXPECT_TRUE(PhysicsQuery::IsTargetInReach(eye, ahead, t, bounds, Vector3(0, 0, -1), 4, 1, 5));
  // The target lies 1.6 along this direction, which leaves 4 - 2.56 = 1.44 as the squared distance
  // from the line, above the limit of 0.5.
  EXPECT_FALSE(PhysicsQuery::IsTargetInReach(eye, Vector3(0, 0.6f, 0.8f), t, bounds, std::nullopt, 4, 0.5f, 90))
      << "too far from the eye line";

  // Looking up and back: the target lies at the edge angle exactly. Only a
  // smaller angle is taken directly; the fallback ray then points backwards.
  const Vector3 back(0, 0.8f, -0.6f);
  // About 126.9 degrees. The squared line distance is 4 - 1.44 = 2.56, within the limit of 4, so
  // the angle alone decides the next two checks.
  const float angle = Vector3::Angle(Vector3(0, 0, 2), back);
  EXPECT_FALSE(PhysicsQuery::IsTargetInReach(eye, back, t, bounds, std::nullopt, 4, 4, angle));
  EXPECT_TRUE(PhysicsQuery::IsTargetInReach(eye, back, t, bounds, std::nullopt, 4, 4, angle + 0.01f));

  // The point is 3 to the side of the line and 5 from the eye, both reported squared. No target
  // takes part, so the id stays empty.
  const ReachCandidate c = PhysicsQuery::GetRayPointDistance(eye, ahead, {3, 0, 4});
  EXPECT_FALSE(c.targetId);
  EXPECT_NEAR(c.lineDistanceSq, 9, kTol);
  EXPECT_NEAR(c.distanceSq, 25, kTol);
  // The direction to (0, 1, 1) is 45 degrees from straight ahead, and the limits lie either side
  // of it.
  EXPECT_TRUE(PhysicsQuery::IsWithinAngle(eye, {0, 1, 1}, ahead, 45.01f));
  EXPECT_FALSE(PhysicsQuery::IsWithinAngle(eye, {0, 1, 1}, ahead, 44.99f));
}

TEST_F(WorldTest, LocalBoxRaysUseTheTransformsFrame) {
  Ref<GameObject> box = Object("box", {5, 0, 0});
  // The turn lays local z along world x and local x along world z. The thin box is therefore 0.1
  // deep for a ray along x and reaches from -1 to 1 in z, which a ray at z = 1.2 misses.
  box->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
  const Transform& t = *box->transform();
  const Bounds thin(Vector3::zero(), Vector3(2, 2, 0.1f));
  EXPECT_TRUE(PhysicsQuery::RayHitsLocalBounds(t, thin, {0, 0, 0}, {1, 0, 0}));
  EXPECT_FALSE(PhysicsQuery::RayHitsLocalBounds(t, thin, {0, 0, 1.2f}, {1, 0, 0}))
      << "the wide side lies along world z";
  // The box lies behind the origin of this ray; a ray, unlike an endless line, must not hit it.
  EXPECT_FALSE(PhysicsQuery::RayHitsLocalBounds(t, thin, {0, 0, 0}, {-1, 0, 0}));
  // A point outside on local +z: the box grows toward it by the margin.
  EXPECT_TRUE(PhysicsQuery::RayHitsGrownLocalBox(t, {1, 1, 1}, {5, 0, 0}, {0, 0, 1}, 0.5f));
  // The ray stays at x = 0 while the box is around x = 5, so a margin of 0.5 cannot bring them
  // together.
  EXPECT_FALSE(PhysicsQuery::RayHitsGrownLocalBox(t, {1, 1, 1}, {0, 0, 2}, {0, 0, 1}, 0.5f));
}

TEST(PhysicsQueryMath, ArcInClosedForm) {
  ArcSolution arc;
  // d = (3, 0, 4): flight time min(sqrt(2 * 5 / 10), 5 / 10) = 0.5.
  PhysicsQuery::ComputeArc(arc, {0, 0, 0}, {3, 0, 4}, 10, 5, 10);
  EXPECT_NEAR(arc.flightTime, 0.5f, kTol);
  EXPECT_NEAR(arc.horizontalSpeed, 10, kTol);
  // No height is gained, so the vertical speed just makes up for gravity over half the flight: 10
  // * 0.5 / 2 = 2.5.
  EXPECT_NEAR(arc.verticalSpeed, 2.5f, kTol);
  // Rising 2 over 2: the height limit gives t = sqrt(2 * 0.2 / 10) = 0.2.
  PhysicsQuery::ComputeArc(arc, {1, 1, 1}, {3, 3, 1}, 10, 0.2f, 1);
  EXPECT_NEAR(arc.flightTime, 0.2f, kTol);
  // The other candidate time is 2 / 1 = 2, so the height limit wins. Covering 2 in 0.2 s needs a
  // speed of 10, well above the 1 passed in: that argument does not cap the result.
  EXPECT_NEAR(arc.horizontalSpeed, 10, kTol);
  EXPECT_NEAR(arc.verticalSpeed, 2 / 0.2f + 1, kTol);
  EXPECT_VEC_NEAR(arc.start, Vector3(1, 1, 1), kTol);
  EXPECT_VEC_NEAR(arc.end, Vector3(3, 3, 1), kTol);

  bool ran = false;
  PhysicsQuery::RunIf([] { return false; }, [&] { ran = true; });
  EXPECT_FALSE(ran);
  PhysicsQuery::RunIf([] { return true; }, [&] { ran = true; });
  EXPECT_TRUE(ran);
  // A missing action is tolerated even when the condition holds; a missing condition throws.
  PhysicsQuery::RunIf([] { return true; }, nullptr);
  EXPECT_THROW(PhysicsQuery::RunIf(nullptr, [] {}), NullReferenceError);
}

TEST_F(WorldTest, PointInFrontAndAnchorPoses) {
  Ref<GameObject> prop = Object("prop", {1, 0, 1});
  Ref<AnchorSet> set = prop->AddComponent<AnchorSet>();
  // The comparison is strict: a point with no distance along the forward axis is not in front.
  EXPECT_FALSE(PhysicsQuery::IsPointInFront(*set, {1, 0, 1})) << "its own position";
  EXPECT_TRUE(PhysicsQuery::IsPointInFront(*set, {1, 0, 2}));
  EXPECT_FALSE(PhysicsQuery::IsPointInFront(*set, {1, 0, 0}));

  Ref<GameObject> root = Object("root", {1, 0, 1});
  Ref<GameObject> anchor = Object("anchor", {1, 0, 2});
  anchor->transform()->SetParent(root->transform());
  set->root = root->transform();
  // The empty second entry still counts, so index 1 is in range but has no anchor, while index 2
  // is already past the end.
  set->anchors = {anchor->transform(), Ref<Transform>()};
  // Values that differ from each expected result, so an output left unwritten would be noticed.
  Vector3 position(9, 9, 9);
  Quaternion rotation = Quaternion::Euler(10, 0, 0);

  // The root is turned for the moment, the anchor read, and the root turned back. The anchor's
  // offset (0, 0, 1) becomes (1, 0, 0) under 90 degrees, which gives (2, 0, 1).
  PhysicsQuery::GetAnchorPose(*set, 0, position, rotation, Quaternion::Euler(0, 90, 0));
  // turned with the root.
  EXPECT_VEC_NEAR(position, Vector3(2, 0, 1), kTol);
  EXPECT_NEAR(Quaternion::Angle(rotation, Quaternion::Euler(0, 90, 0)), 0, 0.01f);
  EXPECT_NEAR(Quaternion::Angle(root->transform()->localRotation(), Quaternion::identity()), 0, 0.01f)
      << "the root is turned back";

  struct Bad {
    const char* what;
    int index;
    bool rootless;
    const char* text;
  };
  for (const Bad& b : {Bad{"index = count", 2, false, "index 2"}, Bad{"negative", -1, false, "index -1"},
                       Bad{"missing anchor", 1, false, "anchor 1 is missing"},
                       Bad{"override without a root", 0, true, "no root"}}) {
    // The rootless case uses the valid index 0, so the missing root is its one possible error; the
    // other cases get the root back.
    set->root = b.rootless ? Ref<Transform>() : root->transform();
    kestrel::testing::LogCapture log;
    // Set again for each case, because the failed call before has left zeros that would hide a
    // missing write.
    position = Vector3(9, 9, 9);
    rotation = Quaternion::Euler(10, 0, 0);
    PhysicsQuery::GetAnchorPose(*set, b.index, position, rotation, Quaternion::Euler(0, 45, 0));
    EXPECT_EQ(log.Count(LogType::Error, b.text), 1u) << b.what << log.Dump();
    // A failed call resets both outputs to zero and identity, so callers do not go on with an old
    // pose.
    EXPECT_VEC_NEAR(position, Vector3::zero(), kTol);
    EXPECT_EQ(rotation, Quaternion::identity()) << b.what;
  }
}

TEST_F(WorldTest, TheLyingBodyCapsuleFollowsThePose) {
  // The top is at y = 0, level with the body's position, and must not count as an obstacle.
  Box("floor", {0, -0.5f, 0}, {10, 1, 10});
  EXPECT_TRUE(PhysicsQuery::IsBodyCapsuleFree({0, 0, 0}, Quaternion::identity()));
  // The post stands from z = -1.1 to -0.9, in the way of a body lying along -z. Turned by 180
  // degrees the body lies along +z and is free.
  Box("post", {0, 0.5f, -1}, {0.2f, 1, 0.2f});
  EXPECT_FALSE(PhysicsQuery::IsBodyCapsuleFree({0, 0, 0}, Quaternion::identity())) << "the body lies along -z";
  EXPECT_TRUE(PhysicsQuery::IsBodyCapsuleFree({0, 0, 0}, Quaternion::Euler(0, 180, 0)));
}

}  // namespace
}  // namespace kestrel::world::testing
