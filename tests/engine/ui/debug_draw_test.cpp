/*
 * Checks the lines and labels that DebugDraw's shape calls append to shared lists. Those lists
 * outlive a single test, so the fixture clears them before each one and the exact counts hold.
 * Shapes are checked by segment count and end points, labels by the rect and colour they store.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/DebugDraw.h"

namespace kestrel::engine {
namespace {

class DebugDrawTest : public ::testing::Test {
 protected:
  void SetUp() override { DebugDraw::Clear(); }
};

TEST_F(DebugDrawTest, BoxDrawsTwelveEdgesOnItsExtents) {
  DebugDraw::Box({0, 0, 0}, {1, 2, 3}, Quaternion::identity(), Color::green());
  const auto& lines = DebugDraw::Lines();
  ASSERT_EQ(lines.size(), 12u);
  // The second argument is half the size, so both ends of an edge must sit on a corner: ±1, ±2,
  // ±3.
  for (const DebugLine& l : lines) {
    for (Vector3 p : {l.start, l.end}) {
      EXPECT_FLOAT_EQ(std::fabs(p.x), 1);
      EXPECT_FLOAT_EQ(std::fabs(p.y), 2);
      EXPECT_FLOAT_EQ(std::fabs(p.z), 3);
    }
    EXPECT_EQ(l.color, Color::green());
  }
  // First group along x, then z, then y.
  EXPECT_EQ(lines[0].start, Vector3(1, 2, 3));
  EXPECT_EQ(lines[0].end, Vector3(-1, 2, 3));
  EXPECT_EQ(lines[4].start, Vector3(1, 2, 3));
  EXPECT_EQ(lines[4].end, Vector3(1, 2, -3));
  EXPECT_EQ(lines[8].end, Vector3(1, -2, 3));
}

TEST_F(DebugDrawTest, ArcSegmentsFollowAngleTimesRadius) {
  DebugDraw::Arc({0, 0, 0}, Vector3::up(), Vector3::forward(), 90, 0.5f, Color::red());
  const auto& lines = DebugDraw::Lines();
  // One segment per unit of angle times radius: 90 * 0.5 = 45.
  ASSERT_EQ(lines.size(), 45u);
  EXPECT_EQ(lines.front().start, Vector3(0, 0, 0.5f));
  EXPECT_EQ(lines.back().end, Vector3(0.5f, 0, 0));  // a quarter turn clockwise seen from above
  // Exact equality, not nearness: the segments share their end points, so the arc has no gaps.
  for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].start, lines[i - 1].end);

  DebugDraw::Clear();
  // A zero radius, a negative angle and a NaN angle draw nothing.
  DebugDraw::Arc({0, 0, 0}, Vector3::up(), Vector3::forward(), 90, 0, Color::red());
  DebugDraw::Arc({0, 0, 0}, Vector3::up(), Vector3::forward(), -90, 1, Color::red());
  DebugDraw::Arc({0, 0, 0}, Vector3::up(), Vector3::forward(), std::nanf(""), 1, Color::red());
  EXPECT_TRUE(DebugDraw::Lines().empty());

  // A huge angle is drawn with a capped number of segments, not one per unit.
  DebugDraw::Arc({0, 0, 0}, Vector3::up(), Vector3::forward(), 1e9f, 10, Color::red());
  EXPECT_EQ(DebugDraw::Lines().size(), 100000u);
}

TEST_F(DebugDrawTest, TubeDrawsFourOffsetParallels) {
  DebugDraw::Tube({0, 0, 0}, {0, 0, 0}, 0.5f, Color::white());  // zero segment: along up
  const auto& lines = DebugDraw::Lines();
  ASSERT_EQ(lines.size(), 4u);
  for (const DebugLine& l : lines) {
    // Equal ends have no direction to offset from, yet the four lines still stand 0.5 away from
    // the axis.
    EXPECT_FLOAT_EQ((l.start - Vector3::zero()).magnitude(), 0.5f);
    EXPECT_EQ(l.end, l.start);
  }
}

TEST_F(DebugDrawTest, WorldLabelCentresOnTheScreenPointAndRestoresColour) {
  // The projection hands the point back unchanged, so labels are placed directly in viewport units
  // with z as depth. On the 1000 x 500 screen (0.5, 0.25) is x = 500 and, as y is flipped, 500 -
  // 125 = 375.
  DebugDraw::SetView({[](Vector3 p) { return p; }, 1000, 500});
  DebugDraw::SetGuiColor(Color::white());
  DebugDraw::WorldLabel("abcd", Color::yellow(), {0.5f, 0.25f, 3});
  ASSERT_EQ(DebugDraw::Labels().size(), 1u);
  const DebugLabel& l = DebugDraw::Labels()[0];
  EXPECT_EQ(l.text, "abcd");
  EXPECT_EQ(l.color, Color::yellow());
  EXPECT_EQ(l.rect, Rect(500 - 14, 375 - 8, 28, 16));
  EXPECT_EQ(DebugDraw::guiColor(), Color::white());

  // Behind the camera or off screen: nothing, and the colour untouched.
  DebugDraw::WorldLabel("x", Color::red(), {0.5f, 0.5f, -1});
  DebugDraw::WorldLabel("x", Color::red(), {1.5f, 0.5f, 1});
  EXPECT_EQ(DebugDraw::Labels().size(), 1u);
  EXPECT_EQ(DebugDraw::guiColor(), Color::white());
}

}  // namespace
}  // namespace kestrel::engine
