#include "world/rope/PlanarMover.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "world/rope/RopeFixture.h"

namespace kestrel::world::testing {
namespace {

constexpr float kTol = 1e-4f;

// A world with one horizontal line along y = 0 from x = -5 to 5: a closed two-point outline, so two
// coincident edges (or other outlines).
struct EdgeWorld {
  explicit EdgeWorld(std::vector<std::vector<Vector2>> outlines = {{{-5, 0}, {5, 0}}})
      : world(std::make_shared<PlanarWorld>()) {
    world->AddOutlineEdges(outlines);
  }
  std::shared_ptr<PlanarWorld> world;
};

// Puts the mover at (x, y) and makes one small move there so that its contact records are current.
void Settle(PlanarMover& m, float x, float y) {
  m.SetPosition(x, y + 0.001f);
  m.Move(0, -0.001f);
}

TEST(PlanarMoverTest, AZeroMoveChangesNothingAndAMoveIntoAnEdgeStopsJustOffIt) {
  EdgeWorld w;
  PlanarMover m(w.world, {0, 1});
  m.Move(0, 0);
  EXPECT_EQ(m.GetPosition(), Vector2(0, 1));
  EXPECT_EQ(m.CandidateCount(), 0) << "nothing near";

  Settle(m, 0, 0.205f);
  ASSERT_EQ(m.GetContacts().size(), 2u) << "the line's two edges";
  EXPECT_NEAR(m.GetContacts()[0].normal.y, 1, kTol);
  EXPECT_NEAR(m.GetContacts()[0].depth, -0.005f, kTol);
  m.Move(0, -0.5f);
  EXPECT_EQ(m.GetPlanes().size(), 1u) << "contacts within the skin give one plane";
  EXPECT_NEAR(m.GetPosition().y, 0.201f, kTol) << "radius plus skin from the edge line";
  EXPECT_NEAR(m.GetPosition().x, 0, kTol);

  // At an angle the part along the edge stays: it slides.
  m.Move(0.3f, -0.3f);
  EXPECT_NEAR(m.GetPosition().x, 0.3f, kTol);
  EXPECT_NEAR(m.GetPosition().y, 0.201f, kTol);
  m.MoveAlong(0, 1, 0.5f);
  EXPECT_NEAR(m.GetPosition().y, 0.701f, kTol) << "away from the edge: free";
}

TEST(PlanarMoverTest, CorrectionsThatDoNotSettleOrTurnBackCancelTheMove) {
  // A narrow wedge opening upward: the two sides push the move back and forth.
  EdgeWorld wedge({{{-0.3f, 3}, {0, 0}, {0.3f, 3}}});
  PlanarMover m(wedge.world, {0, 2.1f});
  Settle(m, 0, 2.05f);
  ASSERT_EQ(m.GetContacts().size(), 2u) << "touching both sides";
  const Vector2 before = m.GetPosition();
  m.Move(0, -0.5f);
  EXPECT_EQ(m.GetPosition(), before) << "still changing in the third pass";
  EXPECT_EQ(m.GetContacts().size(), 2u) << "records restored";

  // Deep in an edge, straight into it: the correction points back against the move.
  EdgeWorld w;
  PlanarMover deep(w.world, {0, 0.05f});
  deep.Move(0.001f, 0);  // no records yet: moves, and finds itself 0.15 deep
  ASSERT_EQ(deep.GetContacts().size(), 2u);
  EXPECT_NEAR(deep.GetContacts()[0].depth, 0.15f, kTol);
  EXPECT_TRUE(deep.IsBlocked({0, 0})) << "not moving";
  EXPECT_TRUE(deep.IsBlocked({0, -0.1f})) << "further in";
  EXPECT_FALSE(deep.IsBlocked({0, 0.1f}));
  EXPECT_FALSE(deep.IsBlocked({0.1f, 0})) << "along the edge";
  const Vector2 at = deep.GetPosition();
  deep.Move(0, -0.01f);
  EXPECT_EQ(deep.GetPosition(), at);
}

// One move of each size from 1 m above the edge, straight at it: short ones land short of it, long ones
// stop on its near side however long they are (no deeper than a blocking overlap).
TEST(PlanarMoverTest, AMoveOfAnySizeStopsAtTheEdgeOnItsOwnSide) {
  constexpr float kDeepest = PlanarMover::kRadius - 0.011f;
  constexpr float kHighest = PlanarMover::kRadius + 2 * PlanarMover::kSkin;
  for (const float size : {0.05f, 0.3f, 0.79f, 0.81f, 1.2f, 2.5f, 10.0f, 1000.0f, 1e30f}) {
    EdgeWorld w;
    PlanarMover m(w.world, {0, 1});
    m.Move(0, -size);
    const float y = m.GetPosition().y;
    if (1 - size > kHighest) {
      EXPECT_NEAR(y, 1 - size, 1e-4f) << "a free move of " << size;
    } else {
      EXPECT_GE(y, kDeepest) << "a move of " << size;
      EXPECT_LE(y, kHighest) << "a move of " << size;
    }
    EXPECT_NEAR(m.GetPosition().x, 0, kTol) << "a move of " << size;
    // At a slant the circle ends on the near side too.
    PlanarMover slant(w.world, {-2, 1});
    slant.Move(size * 0.001f, -size);
    EXPECT_GE(slant.GetPosition().y, kDeepest) << "a slanted move of " << size;
  }
  EdgeWorld w;
  PlanarMover m(w.world, {0, 1});
  m.Move(std::nanf(""), -1);
  m.Move(0, -std::numeric_limits<float>::infinity());
  EXPECT_EQ(m.GetPosition(), Vector2(0, 1)) << "a move that is not a number moves nothing";
}

TEST(PlanarMoverTest, ContactsWithinTheSkinGiveOnePlane) {
  EdgeWorld twice({{{-5, 0}, {5, 0}}, {{-5, 0.0005f}, {5, 0.0005f}}});
  PlanarMover m(twice.world, {0, 1});
  Settle(m, 0, 0.205f);
  ASSERT_EQ(m.GetContacts().size(), 4u) << "each closed two-point outline is two edges";
  m.Move(0, -0.1f);
  EXPECT_EQ(m.GetPlanes().size(), 1u);
  EXPECT_NEAR(m.GetPosition().y, 0.2015f, 1e-3f);
}

TEST(PlanarMoverTest, ACentreExactlyOnAnEdgeTakesThePerpendicularOnTheStartSide) {
  // One edge along y = 0 running +x, whose own normal (to its right) points down; the triangle's
  // other sides are far away.
  EdgeWorld w({{{-5, 0}, {5, 0}, {0, -5}}});
  PlanarMover m(w.world, {0, 0.1f});
  m.Move(0, -0.1f);  // would end exactly on the edge line
  EXPECT_EQ(m.GetPosition(), Vector2(0, 0.1f)) << "seen from above, landing on the line is 0.2 deep: cancelled";
  EXPECT_TRUE(m.GetContacts().empty());

  m.SetPosition(-1, 0);
  m.Move(1, 0);  // along the line: the start gives no side, the edge's own normal serves
  EXPECT_EQ(m.GetPosition(), Vector2(0, 0));
  ASSERT_EQ(m.GetContacts().size(), 1u);
  EXPECT_NEAR(m.GetContacts()[0].depth, 0.2f, kTol);
  EXPECT_NEAR(m.GetContacts()[0].normal.y, -1, kTol);
}

TEST(PlanarMoverTest, HelpersAndAClearedWorld) {
  EXPECT_TRUE(PlanarMover::NearlyEqual(1, 1.0005f, 0.001f));
  EXPECT_FALSE(PlanarMover::NearlyEqual(1, 1.002f, 0.001f));
  EXPECT_THROW(PlanarMover::NearlyEqual(1, 1, 0), std::invalid_argument);
  EXPECT_TRUE(PlanarMover::BoxesOverlap({0, 0}, {1, 1}, {1, 1}, {2, 2}));
  EXPECT_FALSE(PlanarMover::BoxesOverlap({0, 0}, {1, 1}, {1.1f, 0}, {2, 1}));
  const SlidePlane a{{1.5f, 2.25f}, {0, 1}};
  EXPECT_EQ(a.Hash(), (3 * 397) ^ 1);
  EXPECT_EQ(a, (SlidePlane{{1.5f, 2.25f}, {0, 1}}));
  EXPECT_FALSE(a == (SlidePlane{{1.5f, 2.25f}, {0, 0.9999f}}));
  EXPECT_EQ((SlidePlane{{3e38f, 3e38f}, {0, 0}}).Hash(), static_cast<int32_t>(0x7fffffffu * 397u));

  EdgeWorld w;
  auto m = std::make_unique<PlanarMover>(w.world, Vector2(0, 1));
  EXPECT_EQ(w.world->BodyCount(), 2);
  w.world->Clear();
  EXPECT_EQ(w.world->BodyCount(), 0);
  m->Move(1, 0);
  EXPECT_EQ(m->GetPosition(), Vector2(0, 1)) << "a mover of a cleared world moves nothing";
  m.reset();
}

}  // namespace
}  // namespace kestrel::world::testing
