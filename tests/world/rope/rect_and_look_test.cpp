// Ray tests against a vertical rectangle, and the look rotator with no input.

#include <gtest/gtest.h>

#include "engine/EngineFixture.h"
#include "engine/GameObject.h"
#include "world/rope/LookRotator.h"
#include "world/rope/RectRaycaster.h"

namespace kestrel::world {
namespace {

using engine::Vector3;

TEST(RectRaycasterTest, RaysMeetTheRectangleAheadAndItsBordersCountAsInside) {
  const RectPlane rect;  // 2 x 2 at the origin, facing +z
  struct Case {
    Vector3 origin, direction;
    bool hit;
    Vector3 point;
  };
  const Case cases[] = {
      {{0.5f, 0.5f, -3}, {0, 0, 1}, true, {0.5f, 0.5f, 0}},
      {{1.5f, 0, -3}, {0, 0, 1}, false, {1.5f, 0, 0}},  // beside: the point is still written
      {{1, 1, -3}, {0, 0, 1}, true, {1, 1, 0}},         // on the corner
      {{0, 0, 3}, {0, 0, 1}, false, {0, 0, 0}},         // the plane is behind
      {{0, 0, -3}, {1, 0, 0}, false, {0, 0, 0}},        // parallel
  };
  for (const Case& c : cases) {
    Vector3 hit{9, 9, 9};
    EXPECT_EQ(RectRaycaster::RaycastRect(rect, hit, c.origin, c.direction), c.hit) << c.origin.x << "," << c.origin.z;
    if (c.direction.x == 1) {
      EXPECT_EQ(RectRaycaster::IntersectRayDistance(rect, c.origin, c.direction), -1);
      continue;
    }
    EXPECT_NEAR((hit - c.point).magnitude(), 0, 1e-5f) << c.origin.x << "," << c.origin.z;
  }
  RectPlane moved;
  moved.centre = {0, 0, 5};
  moved.distance = -5;
  EXPECT_FLOAT_EQ(RectRaycaster::IntersectRayDistance(moved, {0, 0, -3}, {0, 0, 2}), 4);
}

class LookRotatorTest : public engine::testing::EngineTest {};

TEST_F(LookRotatorTest, NoInputLeavesTheRotationAndEnablingTwiceListsItOnce) {
  const size_t before = LookRotator::Active().size();
  auto go = engine::GameObject::Create("head");
  go->transform()->SetRotation(engine::Quaternion::Euler(0, 30, 0));
  auto rotator = go->AddComponent<LookRotator>();
  rotator->settings = engine::Ref<LookRotatorSettings>(new LookRotatorSettings());
  Frame();
  rotator->SetEnabled(false);
  rotator->SetEnabled(true);
  rotator->SetEnabled(true);
  EXPECT_EQ(LookRotator::Active().size(), before + 1);
  rotator->Rotate(0.01f, 0.02f);  // below the threshold
  Frame();
  EXPECT_NEAR(go->transform()->eulerAngles().y, 30, 1e-3f);
  EXPECT_EQ(rotator->GetYaw(), 0);

  rotator->Rotate(1, 0);  // 20 degrees per second over a 0.25 s frame
  EXPECT_FLOAT_EQ(rotator->GetYaw(), 5);
  EXPECT_NEAR(go->transform()->eulerAngles().y, 35, 1e-2f);
  rotator->SetEnabled(false);
  EXPECT_EQ(LookRotator::Active().size(), before);
}

}  // namespace
}  // namespace kestrel::world
