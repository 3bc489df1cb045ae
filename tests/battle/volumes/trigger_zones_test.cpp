// Pooled collider volumes and the zones that block lines: point and ray tests
// on real colliders, the pool by collider type, the zone set's ids, its switch
// and the zone shape made from a zone config.

#include <gtest/gtest.h>

#include <memory>

#include "battle/volumes/ColliderVolumes.h"
#include "battle/volumes/TriggerZoneSet.h"
#include "config/ConfigTables.h"
#include "config/tables/scene_object_tables.gen.h"
#include "engine/Clock.h"
#include "engine/DebugDraw.h"
#include "engine/Gizmos.h"
#include "engine/Player.h"
#include "engine/Transform.h"
#include "support/LogCapture.h"

namespace kestrel::battle {
namespace {

using engine::Ray;
using engine::Ref;
using engine::Vector3;

// The colliders come from the pool rather than being built directly, so whatever a test releases
// shows up in the pool's counts by type.
class VolumesTest : public ::testing::Test {
 protected:
  // Takes out the table a test may have installed, so its zone rows do not reach the next test.
  // Tests that install none just set null again.
  ~VolumesTest() override { config::ConfigTables::SetConfigTable68(nullptr); }
  /// A pooled box of `size` at `centre`.
  Ref<engine::Collider> Box(Vector3 centre, Vector3 size) {
    // The pool can hand back a collider released earlier, so position and size are both set on
    // each call.
    auto box = ColliderPool::Get<engine::BoxCollider>();
    box->transform()->SetPosition(centre);
    box->SetSize(size);
    return box;
  }
  Ref<engine::Collider> Sphere(Vector3 centre, float radius) {
    auto sphere = ColliderPool::Get<engine::SphereCollider>();
    sphere->transform()->SetPosition(centre);
    sphere->SetRadius(radius);
    return sphere;
  }
  /// Two overlapping boxes: x from -1 to 1 and from 0 to 2 (y and z from -1 to 1).
  std::unique_ptr<CompositeVolume> TwoBoxes() {
    auto v = std::make_unique<CompositeVolume>();
    // Sizes are full edge lengths: 2 around x 0 gives -1 to 1, and 2 around x 1 gives 0 to 2. Both
    // boxes cover only x from 0 to 1, which is what the point tests rely on.
    v->AddPart(Box({0, 0, 0}, {2, 2, 2}));
    v->AddPart(Box({1, 0, 0}, {2, 2, 2}));
    return v;
  }
  // The entry takes the volume over; the caller's pointer is empty afterwards.
  std::unique_ptr<TriggerZoneEntry> Zone(uint64_t id, std::unique_ptr<CompositeVolume> volume) {
    return std::make_unique<TriggerZoneEntry>(ecs::PackedId{id}, std::move(volume));
  }

  // Declared before player_ because members are built in this order and the player's initializer
  // takes the clock.
  std::shared_ptr<engine::ManualClock> clock_ = std::make_shared<engine::ManualClock>();
  engine::Player player_{clock_};
};

TEST_F(VolumesTest, APointIsInsideWhenInsideOrOnEveryPart) {
  auto v = TwoBoxes();
  struct Case {
    Vector3 point;
    bool inside;
  };
  // x -0.5 lies in the first box only and x 1.5 in the second only, so one part is not enough. y
  // 1.01 is just above both.
  const Case cases[] = {
      {{0.5f, 0, 0}, true},
      {{0, 0, 0}, true},    // on the second box's face
      {{1, 0.5f, 0}, true},  // on the first box's face
      {{-0.5f, 0, 0}, false},
      {{1.5f, 0, 0}, false},
      {{0.5f, 1.01f, 0}, false},
  };
  for (const Case& k : cases) EXPECT_EQ(v->ContainsPoint(k.point), k.inside) << k.point.x << "," << k.point.y;

  // With no parts, "inside every part" would hold for any point; an empty volume must answer no
  // instead, to points and to rays.
  CompositeVolume empty;
  EXPECT_FALSE(empty.ContainsPoint({0, 0, 0}));
  EXPECT_FALSE(empty.TestRay(Ray({-5, 0, 0}, {1, 0, 0}), 10));
  SingleColliderVolume one(Sphere({0, 0, 0}, 1));
  EXPECT_TRUE(one.ContainsPoint({0, 1, 0}));
  EXPECT_FALSE(one.ContainsPoint({0, 1.1f, 0}));
}

TEST_F(VolumesTest, ARayMustReachEveryPartOrStartInsideIt) {
  auto v = TwoBoxes();
  // From x -5 the near faces lie at -1 and 0, so the ray needs 4 to reach the first box and 5 to
  // reach the second. A length of 10 covers both, 4.5 only the first.
  EXPECT_TRUE(v->TestRay(Ray({-5, 0, 0}, {1, 0, 0}), 10));
  EXPECT_FALSE(v->TestRay(Ray({-5, 0, 0}, {1, 0, 0}), 4.5f)) << "reaches the first box only";
  EXPECT_FALSE(v->TestRay(Ray({-5, 5, 0}, {1, 0, 0}), 10)) << "passes above";
  // From inside the first box pointing away from it: passes that part, and reaches the second from inside too.
  EXPECT_TRUE(v->TestRay(Ray({0.5f, 0, 0}, {-1, 0, 0}), 0.1f));
  EXPECT_FALSE(v->TestRay(Ray({-0.5f, 0, 0}, {-1, 0, 0}), 0.1f)) << "inside the first, away from the second";
  // A ray of length 0 still passes, because its start is inside the part.
  EXPECT_TRUE(CompositeVolume::TestPart(*Box({10, 0, 0}, {1, 1, 1}), Ray({10, 0, 0}, {0, 1, 0}), 0));
  // The sphere's near side is at z 4, so 4.5 reaches it and 3.5 does not.
  SingleColliderVolume one(Sphere({0, 0, 5}, 1));
  EXPECT_TRUE(one.TestRay(Ray({0, 0, 0}, {0, 0, 1}), 4.5f));
  EXPECT_FALSE(one.TestRay(Ray({0, 0, 0}, {0, 0, 1}), 3.5f));
}

TEST_F(VolumesTest, ReleasedCollidersWaitInactiveByTypeAndComeBack) {
  auto box = Box({0, 0, 0}, {1, 1, 1});
  auto pool = ColliderPool::GetInstance();
  // Asking for a type with nothing released yet answers 0.
  EXPECT_EQ(pool->Pooled(typeid(engine::SphereCollider)), 0u);
  ColliderPool::Release(Sphere({0, 0, 0}, 1));
  EXPECT_EQ(pool->Pooled(typeid(engine::SphereCollider)), 1u) << "the first sphere makes its stack";
  ColliderPool::Release(box);
  EXPECT_FALSE(box->gameObject()->activeSelf());
  EXPECT_EQ(pool->Pooled(typeid(engine::BoxCollider)), 1u);
  auto again = ColliderPool::Get<engine::BoxCollider>();
  EXPECT_EQ(again.get(), box.get());
  EXPECT_TRUE(again->gameObject()->activeSelf());
  EXPECT_EQ(pool->Pooled(typeid(engine::BoxCollider)), 0u);

  kestrel::testing::LogCapture log;
  ColliderPool::Release(nullptr);
  // The collider's object is destroyed while the reference is still held. Such a collider must not
  // enter the pool, or a later Get would hand out a dead one.
  auto dead = Box({0, 0, 0}, {1, 1, 1});
  engine::Object::DestroyImmediate(dead->gameObject().get());
  ColliderPool::Release(dead);
  EXPECT_EQ(log.Errors(), 2u);
  EXPECT_EQ(pool->Pooled(typeid(engine::BoxCollider)), 0u);

  // A volume's release returns every part, once; a single volume drops its collider.
  auto v = TwoBoxes();
  v->ReleaseParts();
  // The first call has already given the parts up, so the second adds nothing: the pool holds 2
  // boxes, not 4.
  v->ReleaseParts();
  EXPECT_EQ(pool->Pooled(typeid(engine::BoxCollider)), 2u);
  EXPECT_EQ(v->PartCount(), 0u);
  // Takes out the sphere pooled above, so the count goes from 1 to 0 and back to 1. A second
  // release that pooled it twice would show as 2.
  SingleColliderVolume one(Sphere({0, 0, 0}, 1));
  one.Release();
  one.Release();
  EXPECT_EQ(pool->Pooled(typeid(engine::SphereCollider)), 1u);
  EXPECT_EQ(log.Errors(), 2u);
}

TEST_F(VolumesTest, AGizmoIsDrawnSolidInTheColliderFrameAndTheStateRestored) {
  engine::DebugDraw::Clear();
  auto box = Box({1, 2, 3}, {2, 1, 3});
  // Differs from the red drawn with, so a colour left unrestored would be seen.
  const engine::Color before(0.1f, 0.2f, 0.3f, 1);
  engine::Gizmos::SetColor(before);
  ColliderPool::DrawColliderGizmo(box, engine::Color::red());
  ColliderPool::DrawColliderGizmo(nullptr, engine::Color::red());
  const auto& shapes = engine::DebugDraw::GizmoShapes();
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0].kind, engine::GizmoShape::Kind::Cube);
  EXPECT_EQ(shapes[0].size, (Vector3{2, 1, 3}));
  EXPECT_EQ(shapes[0].color, engine::Color::red());
  // The frame's origin lands on the box's centre, while the size stays in the shape itself.
  EXPECT_EQ(shapes[0].matrix.MultiplyPoint({0, 0, 0}), (Vector3{1, 2, 3}));
  EXPECT_EQ(engine::Gizmos::color(), before);
  EXPECT_EQ(engine::Gizmos::matrix().MultiplyPoint({0, 0, 0}), Vector3());
  engine::DebugDraw::Clear();
}

// Stands in for the unit asking: it ignores the segment and answers with the flag, so a test can
// tell its answer from a zone hit.
struct OwnZone : IZoneBlocker {
  bool IsInsideOwnZone(Vector3, Vector3) const override { return inside; }
  bool inside = false;
};

TEST_F(VolumesTest, ZonesBlockSegmentsThroughThemUntilRemovedOrSwitchedOff) {
  TriggerZoneSet set;
  kestrel::testing::LogCapture log;
  set.Add(Zone(7, TwoBoxes()));
  auto second = std::make_unique<CompositeVolume>();
  second->AddPart(Box({50, 0, 0}, {2, 2, 2}));
  // Same id 7 with a box at x 50: the set refuses it and keeps the first. The hits below tell the
  // two apart by place.
  set.Add(Zone(7, std::move(second)));
  EXPECT_EQ(set.Count(), 1u);
  EXPECT_EQ(log.Count("registered already"), 1u);
  set.Add(nullptr);
  EXPECT_EQ(log.Errors(), 2u);

  EXPECT_TRUE(set.AnyZoneHit({-5, 0, 0}, {5, 0, 0})) << "the first zone stays";
  EXPECT_FALSE(set.AnyZoneHit({45, 0, 0}, {55, 0, 0}));
  // The segment's own length is the limit: it ends at x -3, 2 short of the first box.
  EXPECT_FALSE(set.AnyZoneHit({-5, 0, 0}, {-3, 0, 0})) << "stops short";
  EXPECT_TRUE(set.AnyZoneHit({0.5f, 0, 0}, {0.5f, 0, 0})) << "a point segment inside";

  OwnZone own;
  // Without a blocker nothing is blocked, though the same segment hits a zone.
  EXPECT_FALSE(set.IsBlocked(nullptr, {-5, 0, 0}, {5, 0, 0}));
  EXPECT_TRUE(set.IsBlocked(&own, {-5, 0, 0}, {5, 0, 0}));
  EXPECT_FALSE(set.IsBlocked(&own, {-5, 5, 0}, {5, 5, 0}));
  own.inside = true;
  // At y 5 the segment misses the zone, so only the blocker's own answer can block here.
  EXPECT_TRUE(set.IsBlocked(&own, {-5, 5, 0}, {5, 5, 0}));
  set.SetEnabled(false);
  // own.inside is still true, so the switch overrules the blocker's answer as well as the zones.
  EXPECT_FALSE(set.IsBlocked(&own, {-5, 0, 0}, {5, 0, 0}));
  EXPECT_FALSE(set.AnyZoneHit({-5, 0, 0}, {5, 0, 0}));
  set.SetEnabled(true);

  set.Remove(ecs::PackedId{8});
  set.Remove(ecs::PackedId{7});
  EXPECT_EQ(set.Count(), 0u);
  EXPECT_FALSE(set.AnyZoneHit({-5, 0, 0}, {5, 0, 0}));
  // One box from the refused zone and two from the removed one.
  EXPECT_EQ(ColliderPool::GetInstance()->Pooled(typeid(engine::BoxCollider)), 3u)
      << "the refused zone's and the removed zone's parts";
}

TEST_F(VolumesTest, AZoneShapeIsASphereUnderAFlatBoxOfTheConfigRadius) {
  // Zone 10 has two radii, zone 11 a row without radii, and zone 12, asked for below, no row at
  // all.
  std::vector<config::ConfigRow68> rows(2);
  rows[0].SetZoneId(10);
  rows[0].SetRadii({2, 9});
  rows[1].SetZoneId(11);
  auto table = std::make_shared<config::ConfigTable68>();
  table->SetRows(std::move(rows));
  config::ConfigTables::SetConfigTable68(table);

  const engine::Quaternion turned = engine::Quaternion::Euler(90, 0, 0);
  auto v = TriggerZoneSet::CreateVolume(10, {0, 0, 0}, turned);
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(v->PartCount(), 2u);
  const auto* sphere = dynamic_cast<const engine::SphereCollider*>(v->Part(0));
  const auto* box = dynamic_cast<const engine::BoxCollider*>(v->Part(1));
  ASSERT_TRUE(sphere && box);
  EXPECT_FLOAT_EQ(sphere->radius(), 2);
  // From the first radius, 2, the box is 4 by 2 by 4, with its centre 1 along the up direction.
  // Since a point must be in both parts, the zone is the half of the sphere on that side.
  EXPECT_EQ(box->size(), (Vector3{4, 2, 4}));
  EXPECT_EQ(box->transform()->position(), turned * Vector3::up()) << "half a radius along the rotated up";
  EXPECT_EQ(box->transform()->rotation(), turned);

  kestrel::testing::LogCapture log;
  EXPECT_EQ(TriggerZoneSet::CreateVolume(11, {}, engine::Quaternion::identity()), nullptr);
  EXPECT_EQ(TriggerZoneSet::CreateVolume(12, {}, engine::Quaternion::identity()), nullptr);
  // One error for the row without radii and one for the missing row.
  EXPECT_EQ(log.Errors(), 2u);
}

}  // namespace
}  // namespace kestrel::battle
