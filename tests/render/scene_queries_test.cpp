// Small scene queries against real objects and colliders: named children, segment distance, level zones,
// rectangle borders, capsule overlaps and point-inside tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/PhysicsFixture.h"
#include "render/BoxEdgeMath.h"
#include "render/CollisionQuery.h"
#include "render/SceneQueryUtil.h"
#include "render/ZoneLocator.h"
#include "support/LogCapture.h"

namespace kestrel::render {
namespace {

using engine::BoxCollider;
using engine::GameObject;
using engine::Rect;
using engine::Ref;
using engine::Transform;
using engine::Vector3;

class SceneQueriesTest : public engine::testing::PhysicsTest {
 protected:
  static Ref<GameObject> Child(const Ref<GameObject>& parent, const std::string& name) {
    Ref<GameObject> go = GameObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    return go;
  }
  /// A zone box under the container: its origin at `origin`, its collider centred there.
  static Ref<GameObject> Zone(const Ref<GameObject>& zones, const std::string& name, Vector3 origin, Vector3 size,
                              int id) {
    Ref<BoxCollider> box = Box(name, origin, size);
    box->transform()->SetParent(zones->transform(), true);
    if (id >= 0) box->gameObject()->AddComponent<LevelZone>()->id = id;
    return box->gameObject();
  }
};

TEST_F(SceneQueriesTest, FindInChildrenByNameTakesTheFirstExactMatchInactiveIncluded) {
  Ref<GameObject> root = GameObject::Create("root");
  Ref<GameObject> a = Child(root, "Icon");
  Ref<GameObject> b = Child(root, "Icon");
  Ref<GameObject> hidden = Child(Child(root, "Panel"), "Label");
  hidden->SetActive(false);
  Ref<BoxCollider> first = a->AddComponent<BoxCollider>();
  b->AddComponent<BoxCollider>();
  Ref<BoxCollider> deep = hidden->AddComponent<BoxCollider>();

  EXPECT_EQ(SceneQueryUtil::FindInChildrenByName<BoxCollider>(root->transform().get(), "Icon"), first);
  EXPECT_EQ(SceneQueryUtil::FindInChildrenByName<BoxCollider>(root->transform().get(), "Label"), deep);
  EXPECT_FALSE(SceneQueryUtil::FindInChildrenByName<BoxCollider>(root->transform().get(), "icon"));
  EXPECT_FALSE(SceneQueryUtil::FindInChildrenByName<BoxCollider>(root->transform().get(), "Panel"));  // no such component

  kestrel::testing::LogCapture log;
  EXPECT_FALSE(SceneQueryUtil::FindInChildrenByName<BoxCollider>(nullptr, "Icon"));
  EXPECT_EQ(log.Errors(), 1u);
}

TEST(SceneQueryUtilTest, DistanceToSegment) {
  struct Case {
    Vector3 p, a, b;
    float d;
  };
  const Case cases[] = {
      {{-3, 4, 0}, {0, 0, 0}, {10, 0, 0}, 5},   // before a: distance to a
      {{13, 4, 0}, {0, 0, 0}, {10, 0, 0}, 5},   // beyond b: distance to b
      {{4, 0, 2}, {0, 0, 0}, {10, 0, 0}, 2},    // beside the segment
      {{5, 0, 0}, {0, 0, 0}, {10, 0, 0}, 0},    // on it
      {{1, 2, 2}, {1, 0, 0}, {1, 0, 0}, 2.828427f},  // a = b
  };
  for (const Case& c : cases) EXPECT_NEAR(SceneQueryUtil::DistanceToSegment(c.p, c.a, c.b), c.d, 1e-5f);
}

TEST_F(SceneQueriesTest, FindZoneIdPicksTheNearestContainingZone) {
  Ref<GameObject> level = GameObject::Create("level");
  const Transform* root = level->transform().get();
  EXPECT_EQ(ZoneLocator::FindZoneId(root, {0, 0, 0}), ZoneLocator::kNoZone);  // no container

  Ref<GameObject> zones = Child(level, ZoneLocator::kContainerName);
  Zone(zones, "wide", {0, 0, 0}, {20, 4, 20}, 7);
  Zone(zones, "room", {6, 0, 0}, {4, 4, 4}, 8);
  Zone(zones, "twin", {6, 0, 0}, {4, 4, 4}, 9);    // same origin as "room": the earlier stays
  Zone(zones, "bare", {-6, 0, 0}, {4, 4, 4}, -1);  // no id component
  Child(zones, "marker");                          // no collider

  EXPECT_EQ(ZoneLocator::FindZoneId(root, {1, 0, 0}), 7);
  EXPECT_EQ(ZoneLocator::FindZoneId(root, {5, 0, 0}), 8);
  EXPECT_EQ(ZoneLocator::FindZoneId(root, {-5, 0, 0}), ZoneLocator::kNoZone);
  EXPECT_EQ(ZoneLocator::FindZoneId(root, {0, 0, 30}), ZoneLocator::kNoZone);

  kestrel::testing::LogCapture log;
  EXPECT_EQ(ZoneLocator::FindZoneId(nullptr, {0, 0, 0}), ZoneLocator::kNoZone);
  EXPECT_EQ(log.Errors(), 1u);
}

TEST(BoxEdgeMathTest, PointOnBorder) {
  struct Case {
    float dx, dy;
    Vector3 at;
  };
  const Rect half(2, 1, 99, 99);  // width and height are not used
  const Case cases[] = {
      {1, 1, {1, 1, 0}},     {-1, 0, {-2, 0, 0}},  {1, 0, {2, 0, 0}},     {4, -1, {2, -0.5f, 0}},
      {1, -1, {1, -1, 0}},   {-1, -1, {-1, -1, 0}}, {-1, 1, {-1, 1, 0}},  {0, 3, {0, 1, 0}},
      {0, -3, {0, -1, 0}},   {0, 0, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    const Vector3 v = BoxEdgeMath::PointOnBorder(half, c.dx, c.dy);
    EXPECT_NEAR(v.x, c.at.x, 1e-6f) << c.dx << "," << c.dy;
    EXPECT_NEAR(v.y, c.at.y, 1e-6f) << c.dx << "," << c.dy;
    EXPECT_EQ(v.z, 0.0f);
  }
}

TEST_F(SceneQueriesTest, CapsuleOverlapsSpansExactlyTheSegment) {
  Box("ahead", {0, 0, 5.05f}, {1, 1, 0.1f});  // faces z = 5 .. 5.1
  const float r = 0.5f;
  // The caps end at the two points: a segment ending just short of the box misses, one reaching into it hits.
  EXPECT_FALSE(CollisionQuery::CapsuleOverlaps(~0, 16, {0, 0, 0}, {0, 0, 4.98f}, r));
  EXPECT_TRUE(CollisionQuery::CapsuleOverlaps(~0, 16, {0, 0, 0}, {0, 0, 5.02f}, r));
  // p0 = p1: a sphere of radius r there.
  EXPECT_TRUE(CollisionQuery::CapsuleOverlaps(~0, 16, {0, 0, 4.6f}, {0, 0, 4.6f}, r));
  EXPECT_FALSE(CollisionQuery::CapsuleOverlaps(~0, 16, {0, 0, 4.4f}, {0, 0, 4.4f}, r));
  // Between r and 2r long the ends cross over, so the capsule reaches past p1 (here to 5.2); longer than 2r it
  // stops at p1.
  EXPECT_TRUE(CollisionQuery::CapsuleOverlaps(~0, 16, {0, 0, 4.2f}, {0, 0, 4.98f}, r));
  EXPECT_FALSE(CollisionQuery::CapsuleOverlaps(~0, 16, {0, 0, 3.4f}, {0, 0, 4.98f}, r));
  // Shorter than r: a sphere at the midpoint (4.7 reaches 5.2; 4.3 reaches only 4.8, where crossed ends
  // would have reached 5.2).
  EXPECT_TRUE(CollisionQuery::CapsuleOverlaps(~0, 16, {0, 0, 4.6f}, {0, 0, 4.8f}, r));
  EXPECT_FALSE(CollisionQuery::CapsuleOverlaps(~0, 16, {0, 0, 4.2f}, {0, 0, 4.4f}, r));
  // The mask and the buffer.
  EXPECT_FALSE(CollisionQuery::CapsuleOverlaps(1 << 3, 16, {0, 0, 0}, {0, 0, 5.02f}, r));
  EXPECT_FALSE(CollisionQuery::CapsuleOverlaps(~0, 0, {0, 0, 0}, {0, 0, 5.02f}, r));
}

TEST_F(SceneQueriesTest, CapsuleOverlapsAnswersTrueBeyondItsBuffer) {
  for (int i = 0; i < 20; ++i) Sphere("s" + std::to_string(i), {static_cast<float>(i), 0, 0}, 0.4f);
  EXPECT_TRUE(CollisionQuery::CapsuleOverlaps(~0, 16, {-1, 0, 0}, {21, 0, 0}, 0.5f));
  EXPECT_TRUE(CollisionQuery::CapsuleOverlaps(~0, 1, {-1, 0, 0}, {21, 0, 0}, 0.5f));
}

TEST_F(SceneQueriesTest, ContainsPoint) {
  Ref<BoxCollider> box = Box("box", {0, 0, 0}, {2, 2, 2});
  EXPECT_TRUE(CollisionQuery::ContainsPoint(box.get(), {0.2f, -0.3f, 0.5f}));
  EXPECT_TRUE(CollisionQuery::ContainsPoint(box.get(), {1, 0.5f, 0}));     // on the surface
  EXPECT_FALSE(CollisionQuery::ContainsPoint(box.get(), {1.01f, 0.5f, 0}));  // just outside
  kestrel::testing::LogCapture log;
  EXPECT_FALSE(CollisionQuery::ContainsPoint(nullptr, {0, 0, 0}));
  EXPECT_EQ(log.Errors(), 1u);
}

}  // namespace
}  // namespace kestrel::render
