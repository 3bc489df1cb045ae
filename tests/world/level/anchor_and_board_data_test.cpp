// Traversal anchors, the swept-box check, board geometry and board approach points.

#include <gtest/gtest.h>

#include <cmath>

#include "battle/util/BoundsVolume.h"
#include "support/LogCapture.h"
#include "world/level/BoardApproachFinder.h"
#include "world/level/BodyTrigger.h"
#include "world/level/BoardFixture.h"
#include "world/level/SegmentBoxCheck.h"
#include "world/level/TraversalAnchor.h"

namespace kestrel::world::testing {
namespace {

// Entry 8 of Values, 60, is the limit in degrees that the angle checks below run into. The offset
// (0, 0, 1) at distance 0.5 accounts for the half unit before and behind the anchor in the
// expected points. The settings are written in the constructor so that they are there before an
// anchor starts.
class AnchorTest : public LevelTest {
 protected:
  AnchorTest() {
    WriteSettings(R"("TraversalGroup": {"Values": [0, 0, 0, 0, 0, 0, 0, 0, 60, 0], "AnchorOffset": [0, 0, 1],
                     "AnchorDistance": 0.5})");
  }
};

TEST_F(AnchorTest, StartCachesThePointsAndSwapsOwnBoxesForTriggers) {
  Ref<GameObject> go = GameObject::Create("anchor");
  Ref<BoxCollider> upper = go->AddComponent<BoxCollider>();
  upper->SetCenter({0, 2, 0});
  Ref<BoxCollider> lower = go->AddComponent<BoxCollider>();
  Ref<GameObject> child = GameObject::Create("child");
  child->transform()->SetParent(go->transform());
  Ref<BoxCollider> childBox = child->AddComponent<BoxCollider>();
  // Adding the anchor to an inactive object delays its enable, so the id and the own collider are
  // set before it registers and starts.
  go->SetActive(false);
  Ref<TraversalAnchor> anchor = go->AddComponent<TraversalAnchor>();
  anchor->SetId(12);
  anchor->ownCollider = upper;
  go->SetActive(true);
  Frame();

  EXPECT_VEC_NEAR(anchor->GetBasePoint(), Vector3(0, 0, -0.5f), 1e-5f);
  // The raised and exit points take height 2, where the upper box is centred, while the base point
  // stays at height 0.
  EXPECT_VEC_NEAR(anchor->GetRaisedPoint(), Vector3(0, 2, -0.5f), 1e-5f);
  EXPECT_VEC_NEAR(anchor->GetExitPoint(), Vector3(0, 2, 0.5f), 1e-5f);
  // Moving the object afterwards must not move the points; code that relocates an anchor at run
  // time cannot rely on them following.
  go->transform()->SetPosition({5, 0, 0});
  EXPECT_VEC_NEAR(anchor->GetBasePoint(), Vector3(0, 0, -0.5f), 1e-5f);  // cached once

  auto triggers = go->GetComponents<battle::BoundsVolume>();
  ASSERT_EQ(triggers.size(), 2u) << "one per own box; the child's is left";
  EXPECT_EQ(triggers[0]->GetCollider(), upper);
  EXPECT_TRUE(triggers[0]->HasTag(kCharacterBodyTag));
  EXPECT_VEC_NEAR(triggers[0]->GetLocalBounds().center, Vector3(0, 2, 0), 1e-6f);
  EXPECT_FALSE(upper->enabled());
  EXPECT_FALSE(lower->enabled());
  EXPECT_TRUE(childBox->enabled());
  EXPECT_EQ(Context().GetObject<TraversalAnchor>(12), anchor.get()) << "found among the scene props by id";

  EXPECT_TRUE(anchor->IsOwnCollider(upper));
  EXPECT_FALSE(anchor->IsOwnCollider(lower)) << "another own box is the lower side";
  // The lower side faces forward; 60 degrees exactly is refused.
  const float a = 60.0f * 3.14159265f / 180.0f;
  // The vector is a unit direction turned by the angle from forward, so 60 degrees hits the limit
  // itself, and the next line at 59.4 degrees falls just below it.
  EXPECT_FALSE(anchor->IsEntryAngleValid({std::sin(a), 0, std::cos(a)}, lower));
  EXPECT_TRUE(anchor->IsEntryAngleValid({std::sin(a * 0.99f), 0, std::cos(a * 0.99f)}, lower));
  EXPECT_FALSE(anchor->IsEntryAngleValid({0, 0, -1}, lower)) << "180 degrees";
  // Rounding in a dot product can give slightly more than 1, for which acos returns NaN; every
  // comparison with NaN is false, so an unclamped value would refuse a perfectly straight entry.
  EXPECT_TRUE(anchor->IsEntryAngleValid({0, 0, 1.0000001f}, lower)) << "a dot above 1 clamps to 0 degrees";
  // The upper side faces down and back.
  EXPECT_TRUE(anchor->IsEntryAngleValid(Vector3(0, -1, -1).normalized(), upper));
  EXPECT_FALSE(anchor->IsEntryAngleValid({0, 0, 1}, upper));
}

TEST_F(AnchorTest, AnAnchorWithoutBoxesGetsNoTrigger) {
  Ref<GameObject> go = GameObject::Create("anchor");
  go->AddComponent<TraversalAnchor>();
  Frame();
  EXPECT_TRUE(go->GetComponents<battle::BoundsVolume>().empty());
}

TEST_F(AnchorTest, TheSweptBoxClearsAFloorLevelWithItsPointsButNotAWall) {
  // The floor's top face is at y = 0, exactly the height of the two points, so a box swept at
  // ground level has to tolerate touching it.
  Box("floor", {0, -0.5f, 0}, {10, 1, 10});
  EXPECT_FALSE(SegmentBoxCheck::IsBlocked({0, 0, -2}, {0, 0, 2}, 1, 0.4f, 1.0f, SegmentBoxCheck::kWidthFactor));
  Box("wall", {0, 0.5f, 0}, {4, 1, 0.2f});
  EXPECT_TRUE(SegmentBoxCheck::IsBlocked({0, 0, -2}, {0, 0, 2}, 1, 0.4f, 1.0f, SegmentBoxCheck::kWidthFactor));
  // The third argument is a layer mask: 1 selects layer 0, where the floor and wall are, and 2
  // selects layer 1, so the same wall is ignored.
  EXPECT_FALSE(SegmentBoxCheck::IsBlocked({0, 0, -2}, {0, 0, 2}, 2, 0.4f, 1.0f, SegmentBoxCheck::kWidthFactor))
      << "another layer";
}

class BoardDataTest : public BoardTest {};

TEST_F(BoardDataTest, OneGeometryFromThePrefabsWithMirroredBackValues) {
  // The odd offsets make each term visible. The front anchor is the board's x of 0.2 with z = 0.1,
  // the front pivot adds the same 0.1 to its own 0.3, and the front centre is the anchor plus the
  // mesh centre (0, 1, 0). Back values negate x and z but keep the height, as a half turn about
  // the vertical axis does.
  Ref<BarricadeData> data = Data({1, 2, 0.05f}, {0, 1, 0}, {0.2f, 0, 0}, {0, 0.5f, 0.3f});
  const BarricadeGeometry* g = data->GetGeometry();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(data->GetGeometry(), g) << "built once";
  EXPECT_VEC_NEAR(data->GetFrontAnchor(), Vector3(0.2f, 0, 0.1f), 1e-6f);
  EXPECT_VEC_NEAR(data->GetBackAnchor(), Vector3(-0.2f, 0, -0.1f), 1e-6f);
  EXPECT_VEC_NEAR(data->GetFrontPivot(), Vector3(0, 0.5f, 0.4f), 1e-6f);
  EXPECT_VEC_NEAR(data->GetBackPivot(), Vector3(0, 0.5f, -0.4f), 1e-6f);
  EXPECT_VEC_NEAR(data->GetFrontCenter(), Vector3(0.2f, 1, 0.1f), 1e-6f);
  EXPECT_VEC_NEAR(data->GetBackCenter(), Vector3(-0.2f, 1, -0.1f), 1e-6f);
  EXPECT_VEC_NEAR(data->GetFrontCenterAtAnchor(), data->GetFrontCenter(), 1e-6f);  // no lift
  // Width and height are the mesh's own, but the depth is nine tenths of it: 0.05 becomes 0.045.
  EXPECT_VEC_NEAR(data->GetBoardSize(), Vector3(1, 2, 0.045f), 1e-6f);
  EXPECT_VEC_NEAR(data->GetTriggerSize(), Vector3(2, 1, 2.2f), 1e-6f);  // a 1 m mesh with the defaults
  EXPECT_VEC_NEAR(data->GetTriggerCenter(), Vector3(0, 0.5f, 0), 1e-6f);
  // The margins count on both sides: x is 1 + 2 x 0.3 = 1.6 and z is 2 x (0.1 + 0.5) = 1.2. The
  // height is taken as given, and the centre sits at half of it, so the trigger stands on the
  // slot's origin.
  const Bounds b = data->GetTriggerBounds({0.3f, 2, 0.5f});
  EXPECT_VEC_NEAR(b.center, Vector3(0, 1, 0), 1e-6f);
  EXPECT_VEC_NEAR(b.size(), Vector3(1.6f, 2, 1.2f), 1e-6f);
}

TEST_F(BoardDataTest, AMissingPrefabFailsCachesNothingAndIsTriedAgain) {
  Ref<BarricadeData> data = Data();
  Ref<GameObject> pivot = data->PivotPrefab;
  data->PivotPrefab = nullptr;
  {
    kestrel::testing::LogCapture capture;
    EXPECT_EQ(data->GetGeometry(), nullptr);
    // Without geometry the getters answer with a zero vector, so a caller that needs a real size
    // must check GetGeometry first.
    EXPECT_VEC_NEAR(data->GetBoardSize(), Vector3(), 0);
    EXPECT_GE(capture.Errors(), 1u);
  }
  data->PivotPrefab = pivot;
  EXPECT_NE(data->GetGeometry(), nullptr);
}

class ApproachTest : public BoardTest {
 protected:
  ApproachTest() {
    // The two distance limits are squares: 25 means 5 units of reach and 9 means 3 units aside.
    WriteSettings(R"("BoardInteractionSettings": {"ApproachHeightOuter": 1.2, "ApproachHeightInner": 0.4,
                     "MaxApproachDistanceSq": 25, "MaxLateralDistanceSq": 9, "MinApproachDot": 0.1})");
  }
  Ref<BoardApproachFinder> Finder(Ref<BarricadeSlot> slot) {
    Ref<BoardApproachFinder> f = slot->gameObject()->AddComponent<BoardApproachFinder>();
    f->slot = slot;
    return f;
  }
  BoardApproachFinder::Pool pool_{[] { return std::make_shared<BoardApproachPoint>(); }};
};

TEST_F(ApproachTest, CandidatesOnTheCharactersSideByKind) {
  Ref<BoardApproachFinder> odd = Finder(Slot(Data({1, 2, 0.05f}, {0, 1, 0}, {}, {}, 1), 7));
  std::vector<BoardApproachFinder::PointRef> results;
  int hint = -1;
  // In front, looking back at the opening: kind 1 offers 0 and 1 only, at the inner height.
  ASSERT_TRUE(odd->FindApproachPoints({0, 0.4f, 3}, {0, 0, -1}, hint, results, pool_));
  EXPECT_EQ(hint, 0);
  ASSERT_EQ(results.size(), 2u);
  // The points lie at half the board's width of 1 on either side of the middle, on the front plane
  // z = 0.1. The same plane is at z = -0.1 for a character behind the slot.
  EXPECT_VEC_NEAR(results[0]->point, Vector3(-0.5f, 0.4f, 0.1f), 1e-5f);
  EXPECT_VEC_NEAR(results[1]->point, Vector3(0.5f, 0.4f, 0.1f), 1e-5f);
  EXPECT_TRUE(results[0]->characterInFront);
  EXPECT_FALSE(results[0]->facing);
  EXPECT_TRUE(results[1]->facing);
  EXPECT_TRUE(results[1]->inner);

  Ref<BoardApproachFinder> even = Finder(Slot(Data(), 8));
  // Emptied so that the count of four belongs to the second search alone.
  results.clear();
  ASSERT_TRUE(even->FindApproachPoints({0, 0.8f, -3}, {0, 0, 1}, hint, results, pool_));
  ASSERT_EQ(results.size(), 4u) << "behind: 2, 3, 6 and 7";
  const float xs[] = {-0.5f, 0.5f, -0.5f, 0.5f};
  // The inner height 0.4 comes first, for 2 and 3, then the outer height 1.2 for 6 and 7; the
  // order of the results follows the candidate index.
  const float ys[] = {0.4f, 0.4f, 1.2f, 1.2f};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_VEC_NEAR(results[i]->point, Vector3(xs[i], ys[i], -0.1f), 1e-5f);  // i
    EXPECT_FALSE(results[i]->characterInFront);
  }
}

TEST_F(ApproachTest, VisibilityLimitsAndTheHints) {
  float d = 0, lateral = 0;
  EXPECT_FALSE(BoardApproachFinder::IsPointVisible({1, 0, 1}, {0, 0, 1}, {1, 0, 1}, d, lateral)) << "at the position";
  EXPECT_TRUE(BoardApproachFinder::IsPointVisible({0, 0, 0}, {0, 0, 1}, {0, 0, 2}, d, lateral));
  EXPECT_FLOAT_EQ(lateral, 0) << "straight ahead";
  // The distance comes back squared, 2 x 2 = 4, so it compares directly with the squared limit; a
  // point 6 away gives 36, above 25.
  EXPECT_FLOAT_EQ(d, 4);
  EXPECT_FALSE(BoardApproachFinder::IsPointVisible({0, 0, 0}, {0, 0, 1}, {0, 0, 6}, d, lateral)) << "too far";

  Ref<BoardApproachFinder> finder = Finder(Slot(Data(), 9));
  std::vector<BoardApproachFinder::PointRef> results;
  int hint = 0;
  EXPECT_FALSE(finder->FindApproachPoints({0, 0, 3}, {0, 0, 1}, hint, results, pool_)) << "looking away";
  EXPECT_EQ(hint, BoardApproachFinder::kHintNoCandidate);
  struct Target final : IApproachTarget {
    Vector3 GetApproachPoint() const override { return {0, 0, 1}; }
  } target;
  // The finder holds a plain pointer to this local object, so it must be cleared before the test
  // ends. With it set, the search for board points still fails, but the hint tells the caller to
  // ask FindTargetPoint instead.
  finder->alternativeTarget = &target;
  EXPECT_FALSE(finder->FindApproachPoints({0, 0, 3}, {0, 0, -1}, hint, results, pool_));
  EXPECT_EQ(hint, BoardApproachFinder::kHintAlternative);
  IApproachTarget* found = nullptr;
  EXPECT_TRUE(finder->FindTargetPoint({0, 0, 3}, {0, 0, -1}, found, d, lateral));
  EXPECT_EQ(found, &target);
  finder->alternativeTarget = nullptr;
  EXPECT_FALSE(finder->FindTargetPoint({0, 0, 3}, {0, 0, -1}, found, d, lateral));
  // A failed search leaves NaN in the distance, so the return value has to be checked before the
  // distance is compared with anything.
  EXPECT_TRUE(std::isnan(d));
}

}  // namespace
}  // namespace kestrel::world::testing
