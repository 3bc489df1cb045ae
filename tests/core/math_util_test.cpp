/*
 * Checks the numeric helpers against values worked out by hand: quadratic roots, wrapped angle
 * differences, matrix blending, exact vector equality, ordering by distance and a hashable 2D
 * vector.
 */
#include "core/MathUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>
#include <vector>

namespace kestrel {
namespace {

using engine::Matrix4x4;
using engine::Vector3;

TEST(MathUtilTest, SolveQuadraticWorkedRoots) {
  // The root with the plus sign comes first, which is not always the larger one. For {1, -3, 2} it
  // is (3 + 1) / 2 = 2, but for {-1, 0, 4} it is 4 / -2 = -2.
  struct Case {
    float a, b, c, first, second;
  } cases[] = {{1, -3, 2, 2, 1}, {1, 2, 1, -1, -1}, {-1, 0, 4, -2, 2}};
  for (const Case& k : cases) {
    auto [first, second] = MathUtil::SolveQuadratic(k.a, k.b, k.c);
    EXPECT_FLOAT_EQ(first, k.first) << k.a << " " << k.b << " " << k.c;
    EXPECT_FLOAT_EQ(second, k.second) << k.a << " " << k.b << " " << k.c;
  }
  // The discriminant is -4, and its square root makes both results NaN instead of an error.
  auto [n1, n2] = MathUtil::SolveQuadratic(1, 0, 1);
  EXPECT_TRUE(std::isnan(n1) && std::isnan(n2));
  auto [i1, i2] = MathUtil::SolveQuadratic(0, 2, 1);  // a = 0 is not special-cased
  EXPECT_TRUE(std::isinf(i1) || std::isnan(i1));
  EXPECT_TRUE(std::isinf(i2) || std::isnan(i2));
}

TEST(MathUtilTest, DeltaAnglesPerAxis) {
  // First minus second, wrapped by whole turns: 10 - 350 = -340 becomes 20, and 350 - 10 = 340
  // becomes -20.
  Vector3 d = MathUtil::DeltaAngles(Vector3(10, 350, 180), Vector3(350, 10, 0));
  EXPECT_FLOAT_EQ(d.x, 20);
  EXPECT_FLOAT_EQ(d.y, -20);
  EXPECT_FLOAT_EQ(d.z, 180);
  Vector3 e = MathUtil::DeltaAngles(Vector3(0, 720, -190), Vector3(180, 0, 0));
  EXPECT_FLOAT_EQ(e.x, 180);  // (-180, 180]: -180 maps to 180
  EXPECT_FLOAT_EQ(e.y, 0);
  EXPECT_FLOAT_EQ(e.z, 170);
}

TEST(MathUtilTest, LerpMatrixIsElementwiseAndUnclamped) {
  Matrix4x4 a = Matrix4x4::identity();
  Matrix4x4 b = Matrix4x4::TRS(Vector3(2, 4, 6), engine::Quaternion::identity(), Vector3(3, 3, 3));
  Matrix4x4 at0 = MathUtil::LerpMatrix(a, b, 0);
  EXPECT_TRUE(at0 == a);
  Matrix4x4 at2 = MathUtil::LerpMatrix(a, b, 2);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(at2[i], a[i] + (b[i] - a[i]) * 2) << i;
  // 0 + (2 - 0) * 2 = 4, where a factor clamped to 1 would stop at 2.
  EXPECT_FLOAT_EQ(at2(0, 3), 4);
  EXPECT_FLOAT_EQ(at2(0, 0), 5);
}

TEST(MathUtilTest, ExactComparisonsHaveNoTolerance) {
  EXPECT_FALSE(Vector3EqualityComparer::Equals(Vector3(0, 0, 0), Vector3(0, 0, 1e-7f)));
  EXPECT_TRUE(Vector3EqualityComparer::Equals(Vector3(-0.0f, 0, 0), Vector3(0.0f, 0, 0)));
  float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(Vector3EqualityComparer::Equals(Vector3(nan, 0, 0), Vector3(nan, 0, 0)));
  // 2.0000002f is the next float above 2, so even the smallest step counts as different.
  EXPECT_FALSE(Vector2EqualityComparer::Equals(engine::Vector2(1, 2), engine::Vector2(1, 2.0000002f)));
  EXPECT_TRUE(Vector4EqualityComparer::Equals(engine::Vector4(1, 2, 3, 4), engine::Vector4(1, 2, 3, 4)));
}

TEST(MathUtilTest, HitsSortNearestFirst) {
  struct Hit {
    float distance;
    int id;
  };
  std::vector<Hit> hits{{3, 0}, {1, 1}, {2, 2}, {1, 3}};
  // Ids 1 and 3 share distance 1, and a stable sort keeps them in input order; std::sort could
  // swap them.
  std::stable_sort(hits.begin(), hits.end(), RaycastHitDistanceComparer::Instance());
  EXPECT_EQ(hits[0].id, 1);
  EXPECT_EQ(hits[1].id, 3);
  EXPECT_EQ(hits[3].id, 0);
  EXPECT_EQ(RaycastHitDistanceComparer::Instance().Compare(hits[0], hits[1]), 0);
  EXPECT_EQ(RaycastHitDistanceComparer::Instance().Compare(hits[3], hits[0]), 1);
}

TEST(MathUtilTest, Vec2EqualityHashAndConversion) {
  Vec2 a(1.5f, -2), b(1.5f, -2);
  EXPECT_TRUE(a == b);
  EXPECT_FALSE(a != b);
  EXPECT_EQ(a.Hash(), b.Hash());
  // The two zeros differ in their bits, so a hash of the raw bits would break lookups in the set
  // below.
  EXPECT_EQ(Vec2(0.0f, 1).Hash(), Vec2(-0.0f, 1).Hash());  // equal values hash alike
  engine::Vector2 v = a;
  EXPECT_EQ(Vec2(v), a);
  std::unordered_set<Vec2, Vec2Hash> set{a, b, Vec2(2, 1)};
  EXPECT_EQ(set.size(), 2u);
}

}  // namespace
}  // namespace kestrel
