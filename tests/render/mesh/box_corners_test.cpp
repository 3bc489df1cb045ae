// Box corners, their triangle list, and payload handles.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

#include "render/mesh/BoxCorners.h"

namespace kestrel::render {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

TEST(BoxCornersTest, CornersComeInTheirFixedOrderAndZeroSizesCollapse) {
  // The first three arguments are the centre and the last three are half sizes: x runs 1 - 0.5 to
  // 1 + 0.5, y 1 to 3, z 1 to 5. In the corner index, bit 0 selects the larger x, bit 1 the
  // smaller y and bit 2 the larger z, so corner 5 is (1.5, 3, 5).
  const BoxCorners b = BoxCorners::Make(1, 2, 3, 0.5f, 1, 2);
  const Vector3 expected[8] = {{0.5f, 3, 1}, {1.5f, 3, 1}, {0.5f, 1, 1}, {1.5f, 1, 1},
                               {0.5f, 3, 5}, {1.5f, 3, 5}, {0.5f, 1, 5}, {1.5f, 1, 5}};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(b.corners[i], expected[i]) << i;
  for (const Vector3& c : BoxCorners::Make(4, 5, 6, 0, 0, 0).corners) EXPECT_EQ(c, Vector3(4, 5, 6));
}

TEST(BoxCornersTest, TrianglesFaceOutwardTwicePerSide) {
  // The box is centred on the origin, so a triangle's centroid points away from the inside, and a
  // positive dot product with the normal means the winding faces outward.
  const BoxCorners b = BoxCorners::Make(0, 0, 0, 1, 2, 3);
  const auto& t = BoxCorners::Triangles();
  std::map<std::tuple<int, int, int>, int> perSide;
  for (size_t i = 0; i < t.size(); i += 3) {
    const Vector3 a = b.corners[t[i]], p = b.corners[t[i + 1]], q = b.corners[t[i + 2]];
    const Vector3 normal = Vector3::Cross(p - a, q - a).normalized();
    const Vector3 centroid = (a + p + q) / 3.0f;
    EXPECT_GT(Vector3::Dot(normal, centroid), 0) << "triangle " << i / 3;
    // Rounding makes the two triangles of a side share one integer key despite float noise; six
    // keys with two each make twelve triangles.
    ++perSide[{static_cast<int>(std::round(normal.x)), static_cast<int>(std::round(normal.y)),
               static_cast<int>(std::round(normal.z))}];
  }
  EXPECT_EQ(perSide.size(), 6u);
  for (const auto& [side, count] : perSide) EXPECT_EQ(count, 2);
}

TEST(BoxCornersTest, TransformAppliesTheMatrixAsAPoint) {
  BoxCorners b = BoxCorners::Make(0, 0, 0, 1, 1, 1);
  const BoxCorners before = b;
  b.Transform(Matrix4x4::identity());
  for (int i = 0; i < 8; ++i) EXPECT_EQ(b.corners[i], before.corners[i]);
  b.Transform(Matrix4x4::TRS(Vector3(10, 0, 0), Quaternion::Euler(0, 90, 0), Vector3(2, 2, 2)));
  for (int i = 0; i < 8; ++i) {
    // Scale comes first, then rotation, then the move by 10. Treating the corners as directions
    // would drop that move.
    const Vector3 want = Vector3(10, 0, 0) + Quaternion::Euler(0, 90, 0) * (before.corners[i] * 2.0f);
    EXPECT_NEAR((b.corners[i] - want).magnitude(), 0, 1e-5f) << i;
  }
}

TEST(PayloadHandleTest, AFactoryHandleIsAliveUntilReleased) {
  auto first = std::make_shared<int>(1);
  auto second = std::make_shared<int>(2);
  const Matrix4x4 m = Matrix4x4::Translate(Vector3(1, 2, 3));
  std::unique_ptr<PayloadHandle> h = PayloadFactory().Create(first, m, second);
  ASSERT_TRUE(h);
  EXPECT_TRUE(h->IsAlive());
  EXPECT_EQ(h->GetPayload().matrix, m);
  EXPECT_EQ(h->GetPayload().first, first);
  EXPECT_EQ(h->GetPayload().second, second);
  // The two numbers are set after creation and read back through the handle, negative values
  // included.
  h->SetFirstNumber(-4);
  h->SetSecondNumber(9);
  EXPECT_EQ(h->GetFirstNumber(), -4);
  EXPECT_EQ(h->GetSecondNumber(), 9);
  h->Release();
  EXPECT_FALSE(h->IsAlive());
  // A handle that did not come from the factory holds no payload and starts out not alive.
  EXPECT_FALSE(PayloadHandle().IsAlive());
}

}  // namespace
}  // namespace kestrel::render
