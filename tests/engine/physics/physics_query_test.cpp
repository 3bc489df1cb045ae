#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/SerializedAsset.h"
#include "engine/physics/PhysicsFixture.h"
#include "support/LogCapture.h"

namespace kestrel::engine::testing {
namespace {

constexpr float kTol = 2e-3f;

// Along +z from the origin: a trigger (z 1.5..2.5), a box (4..6), a box on
// layer 8 (6.5..7.5), a sphere (9..11), an upright capsule (radius 0.5 at
// z 15) and a one-sided quad at z 20 facing the origin.
class QueryScene : public PhysicsTest {
 protected:
  QueryScene() {
    trigger = Box("trigger", {0, 0, 2}, {1, 1, 1}, 0, true);
    box = Box("box", {0, 0, 5}, {2, 2, 2});
    layered = Box("layered", {0, 0, 7}, {1, 1, 1}, 8);
    sphere = Sphere("sphere", {0, 0, 10}, 1);
    capsule = Capsule("capsule", {0, 0, 15}, 0.5f, 3);
    quad = Quad("quad", {0, 0, 20});
  }
  Ref<BoxCollider> trigger, box, layered;
  Ref<SphereCollider> sphere;
  Ref<CapsuleCollider> capsule;
  Ref<MeshCollider> quad;
};

TEST_F(QueryScene, RaycastReportsTheNearestHitWithItsPointNormalAndObjects) {
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, Physics::DefaultRaycastLayers,
                               QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.collider, box);
  EXPECT_NEAR(hit.distance, 4, kTol);
  EXPECT_VEC_NEAR(hit.point, Vector3(0, 0, 4), kTol);
  EXPECT_VEC_NEAR(hit.normal, Vector3(0, 0, -1), kTol);
  EXPECT_EQ(hit.transform(), box->transform());
  EXPECT_EQ(hit.gameObject(), box->gameObject());
  EXPECT_FALSE(hit.rigidbody());

  // An unnormalised direction and an oblique hit on the sphere: from (0, 3, 10)
  // straight down the top is at y 1.
  ASSERT_TRUE(Physics::Raycast({0, 3, 10}, {0, -7, 0}, hit));
  EXPECT_EQ(hit.collider, sphere);
  EXPECT_NEAR(hit.distance, 2, kTol);
  EXPECT_VEC_NEAR(hit.normal, Vector3(0, 1, 0), kTol);

  // Too short, pointing away, or with a zero direction: nothing.
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 3.9f, -1, QueryTriggerInteraction::Ignore));
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, -1}));
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}, hit));
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, -1.0f));
}

TEST_F(QueryScene, RaysTakeLayerMasksAndTheTriggerModes) {
  std::vector<RaycastHit> all = Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100, Physics::AllLayers,
                                                    QueryTriggerInteraction::Collide);
  ASSERT_EQ(all.size(), 6u);
  const float expected[] = {1.5f, 4, 6.5f, 9, 14.5f, 20};
  for (size_t i = 0; i < all.size(); ++i) EXPECT_NEAR(all[i].distance, expected[i], kTol) << i;
  EXPECT_EQ(all[0].collider, trigger);
  EXPECT_EQ(all[2].collider, layered);
  EXPECT_EQ(all[5].collider, quad);
  EXPECT_EQ(all[5].triangleIndex >= 0, true);

  EXPECT_EQ(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100, ~(1 << 8), QueryTriggerInteraction::Ignore).size(), 4u);
  EXPECT_EQ(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100, 1 << 8).size(), 1u);
  // The default mask leaves out "Ignore Raycast" (layer 2).
  box->gameObject()->SetLayer(2);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 3}, {0, 0, 1}, hit));
  EXPECT_EQ(hit.collider, layered);
  box->gameObject()->SetLayer(0);

  struct Case {
    QueryTriggerInteraction mode;
    bool global;
    bool hitsTrigger;
  };
  const Case cases[] = {{QueryTriggerInteraction::UseGlobal, true, true},
                        {QueryTriggerInteraction::UseGlobal, false, false},
                        {QueryTriggerInteraction::Ignore, true, false},
                        {QueryTriggerInteraction::Collide, false, true}};
  for (const Case& c : cases) {
    Physics::SetQueriesHitTriggers(c.global);
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, -1, c.mode));
    EXPECT_EQ(hit.collider == trigger, c.hitsTrigger) << static_cast<int>(c.mode) << " " << c.global;
    EXPECT_EQ(Physics::CheckSphere({0, 0, 2}, 0.1f, -1, c.mode), c.hitsTrigger);
  }
}

TEST_F(QueryScene, RaysStartingInsideAConvexColliderDoNotReportIt) {
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 5}, {0, 0, 1}, hit, 100, 1));
  EXPECT_EQ(hit.collider, sphere);
  EXPECT_NEAR(hit.distance, 4, kTol);
  std::vector<RaycastHit> all = Physics::RaycastAll({0, 0, 10}, {0, 0, 1}, 100, 1);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].collider, capsule);
}

TEST_F(QueryScene, NonAllocQueriesKeepTheNearestHitsThatFitAndNeverWritePastTheBuffer) {
  std::array<RaycastHit, 3> buffer;
  buffer[2].distance = -42;
  int n = Physics::RaycastNonAlloc({0, 0, 0}, {0, 0, 1}, std::span(buffer).first(2), 100, -1,
                                   QueryTriggerInteraction::Ignore);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(buffer[0].collider, box);
  EXPECT_EQ(buffer[1].collider, layered);
  EXPECT_EQ(buffer[2].distance, -42);
  EXPECT_EQ(Physics::RaycastNonAlloc({0, 0, 0}, {0, 0, 1}, std::span<RaycastHit>(), 100), 0);

  std::array<Ref<Collider>, 2> colliders;
  // A box reaching z 0..12 overlaps the trigger, both boxes and the sphere.
  n = Physics::OverlapBoxNonAlloc({0, 0, 6}, {0.2f, 0.2f, 6}, std::span(colliders).first(1));
  EXPECT_EQ(n, 1);
  EXPECT_EQ(colliders[0], trigger);  // the lowest instance id
  EXPECT_FALSE(colliders[1]);
  EXPECT_EQ(Physics::OverlapBoxNonAlloc({0, 0, 6}, {0.2f, 0.2f, 6}, colliders), 2);
  EXPECT_EQ(Physics::OverlapBox({0, 0, 6}, {0.2f, 0.2f, 6}).size(), 4u);
}

TEST_F(QueryScene, LinecastsSeeTheQuadOnlyFromItsFront) {
  RaycastHit hit;
  EXPECT_TRUE(Physics::Linecast({0, 0, 19}, {0, 0, 21}, hit));
  EXPECT_EQ(hit.collider, quad);
  EXPECT_VEC_NEAR(hit.point, Vector3(0, 0, 20), kTol);
  EXPECT_VEC_NEAR(hit.normal, Vector3(0, 0, -1), kTol);
  EXPECT_FALSE(Physics::Linecast({0, 0, 21}, {0, 0, 19}));
  EXPECT_FALSE(Physics::Linecast({0, 0, 19}, {0, 0, 19.9f}));
  Physics::SetQueriesHitBackfaces(true);
  EXPECT_TRUE(Physics::Linecast({0, 0, 21}, {0, 0, 19}));
}

TEST_F(QueryScene, SweepsReportWhereTheShapeFirstTouches) {
  RaycastHit hit;
  // A sphere of radius 0.5 from x -5 along +x at z 5 meets the box's -x face (x = -1).
  ASSERT_TRUE(Physics::SphereCast({-5, 0, 5}, 0.5f, {1, 0, 0}, hit, 20));
  EXPECT_EQ(hit.collider, box);
  EXPECT_NEAR(hit.distance, 3.5f, kTol);
  EXPECT_VEC_NEAR(hit.point, Vector3(-1, 0, 5), 0.01f);
  EXPECT_VEC_NEAR(hit.normal, Vector3(-1, 0, 0), kTol);

  // A 0.5 half-extent box turned 45 degrees about y reaches 0.707 along x.
  ASSERT_TRUE(Physics::BoxCast({-5, 0, 10}, {0.5f, 0.5f, 0.5f}, {1, 0, 0}, hit, Quaternion::Euler(0, 45, 0), 20));
  EXPECT_EQ(hit.collider, sphere);
  EXPECT_NEAR(hit.distance, 5 - 1 - 0.70711f, 0.01f);

  // A lying capsule (ends at x -0.5 and 0.5, radius 0.25) dropped onto the capsule's top (y 1.5).
  ASSERT_TRUE(Physics::CapsuleCast({-0.5f, 5, 15}, {0.5f, 5, 15}, 0.25f, {0, -1, 0}, hit, 10));
  EXPECT_EQ(hit.collider, capsule);
  EXPECT_NEAR(hit.distance, 5 - 1.5f - 0.25f, kTol);
  EXPECT_VEC_NEAR(hit.normal, Vector3(0, 1, 0), kTol);
  EXPECT_FALSE(Physics::CapsuleCast({-0.5f, 5, 15}, {0.5f, 5, 15}, 0.25f, {0, -1, 0}, 3.2f));
}

TEST_F(QueryScene, SweepsStartingInAColliderSkipItOrReportItAtDistanceZero) {
  RaycastHit hit;
  // Starting across the box's -x face: the single cast skips the box.
  EXPECT_FALSE(Physics::SphereCast({-1.2f, 0, 5}, 0.5f, {-1, 0, 0}, hit, 10));
  ASSERT_TRUE(Physics::SphereCast({-1.2f, 0, 5}, 0.5f, {0, 0, 1}, hit, 10, 1));
  EXPECT_EQ(hit.collider, sphere);

  std::array<RaycastHit, 4> hits;
  int n = Physics::SphereCastNonAlloc({-1.2f, 0, 5}, 0.5f, {0, 0, 1}, hits, 10, 1);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(hits[0].collider, box);
  EXPECT_EQ(hits[0].distance, 0);
  EXPECT_VEC_NEAR(hits[0].point, Vector3(), 0);
  EXPECT_VEC_NEAR(hits[0].normal, Vector3(0, 0, -1), kTol);
  EXPECT_EQ(hits[1].collider, sphere);
  EXPECT_EQ(Physics::SphereCastAll({-1.2f, 0, 5}, 0.5f, {0, 0, 1}, 10, 1).size(), 2u);
}

TEST_F(QueryScene, OverlapsAndChecksCountTouchingAndInside) {
  // A sphere just touching the box's -x face, one just short of it.
  EXPECT_TRUE(Physics::CheckSphere({-1.5f, 0, 5}, 0.5f));
  EXPECT_FALSE(Physics::CheckSphere({-1.51f, 0, 5}, 0.5f));
  // Fully inside the sphere.
  std::array<Ref<Collider>, 4> out;
  ASSERT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 10}, 0.1f, out), 1);
  EXPECT_EQ(out[0], sphere);
  // An upright capsule beside the lying one.
  EXPECT_TRUE(Physics::CheckCapsule({0.9f, 0, 15}, {0.9f, 1, 15}, 0.45f));
  EXPECT_FALSE(Physics::CheckCapsule({1.1f, 0, 15}, {1.1f, 1, 15}, 0.5f));
  EXPECT_EQ(Physics::OverlapCapsuleNonAlloc({0, -0.5f, 4}, {0, 0.5f, 20}, 0.1f, out, ~(1 << 8),
                                            QueryTriggerInteraction::Ignore),
            4);
  // A box on the quad's plane overlaps the mesh.
  EXPECT_TRUE(Physics::CheckBox({0, 0, 20}, {0.5f, 0.5f, 0.1f}));
  EXPECT_FALSE(Physics::CheckBox({0, 0, 20}, {0.5f, 0.5f, 0.1f}, Quaternion(), 1 << 8));
  EXPECT_TRUE(Physics::CheckBox({0, 0, 20}, {0.5f, 0.5f, 0.1f}, Quaternion::Euler(0, 0, 45)));
}

// A check stops at the first collider it finds; it answers what the overlap
// of the same shape finds some of, also where the first collider met is one
// the filter refuses (the trigger, the other layer) and another lies beyond.
TEST_F(QueryScene, ChecksAnswerWhatTheOverlapsFind) {
  constexpr auto Ignore = QueryTriggerInteraction::Ignore;
  constexpr auto Collide = QueryTriggerInteraction::Collide;
  struct Case {
    const char* what;
    Vector3 at;
    float size;
    int mask;
    QueryTriggerInteraction mode;
    bool expected;
  };
  const Case cases[] = {
      {"the trigger and the box, triggers ignored", {0, 0, 3}, 1.2f, -1, Ignore, true},
      {"the trigger alone, triggers ignored", {0, 0, 2}, 0.3f, -1, Ignore, false},
      {"the trigger alone, triggers taken", {0, 0, 2}, 0.3f, -1, Collide, true},
      {"the box and the other layer, that layer only", {0, 0, 6.2f}, 0.5f, 1 << 8, Ignore, true},
      {"the box alone, the other layer only", {0, 0, 5}, 0.3f, 1 << 8, Ignore, false},
      {"the quad's triangles", {0, 0, 20}, 0.3f, -1, Ignore, true},
      {"nothing", {0, 30, 0}, 0.5f, -1, Collide, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Vector3 half(c.size, c.size, c.size);
    EXPECT_EQ(Physics::CheckSphere(c.at, c.size, c.mask, c.mode), c.expected);
    EXPECT_EQ(Physics::OverlapSphere(c.at, c.size, c.mask, c.mode).empty(), !c.expected);
    EXPECT_EQ(Physics::CheckBox(c.at, half, Quaternion::identity(), c.mask, c.mode), c.expected);
    EXPECT_EQ(Physics::OverlapBox(c.at, half, Quaternion::identity(), c.mask, c.mode).empty(), !c.expected);
    const Vector3 a = c.at - Vector3(0, 0.1f, 0), b = c.at + Vector3(0, 0.1f, 0);
    EXPECT_EQ(Physics::CheckCapsule(a, b, c.size, c.mask, c.mode), c.expected);
    EXPECT_EQ(Physics::OverlapCapsule(a, b, c.size, c.mask, c.mode).empty(), !c.expected);
  }
}

TEST_F(QueryScene, ColliderClosestPointAndOwnRaycast) {
  EXPECT_VEC_NEAR(box->ClosestPoint({3, 0.5f, 5}), Vector3(1, 0.5f, 5), kTol);
  EXPECT_VEC_NEAR(box->ClosestPoint({3, 3, 7}), Vector3(1, 1, 6), kTol);
  EXPECT_VEC_NEAR(box->ClosestPoint({0.2f, 0.3f, 5}), Vector3(0.2f, 0.3f, 5), 0);
  EXPECT_VEC_NEAR(sphere->ClosestPoint({0, 4, 10}), Vector3(0, 1, 10), kTol);
  // Nearest the top sphere (centre y 1): along (1, 1) from it.
  EXPECT_VEC_NEAR(capsule->ClosestPoint({2, 3, 15}), Vector3(0.35355f, 1.35355f, 15), kTol);
  {
    ::kestrel::testing::LogCapture log;
    EXPECT_VEC_NEAR(quad->ClosestPoint({0, 0, 18}), Vector3(0, 0, 18), 0);
    EXPECT_EQ(log.Errors(), 1u);
  }

  // Only its own collider counts, whatever the layer or trigger flag.
  RaycastHit hit;
  ASSERT_TRUE(layered->Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit, 100));
  EXPECT_EQ(hit.collider, layered);
  EXPECT_NEAR(hit.distance, 6.5f, kTol);
  EXPECT_TRUE(trigger->Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit, 100));
  EXPECT_FALSE(layered->Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit, 6));
  EXPECT_FALSE(layered->Raycast(Ray({0, 3, 0}, {0, 0, 1}), hit, 100));
}

TEST_F(QueryScene, CollidersFollowTheirTransformsEnabledStateAndShape) {
  Bounds b = box->bounds();
  EXPECT_VEC_NEAR(b.center, Vector3(0, 0, 5), kTol);
  EXPECT_VEC_NEAR(b.extents, Vector3(1, 1, 1), kTol);
  box->transform()->SetLocalScale({2, 1, 1});
  box->transform()->SetRotation(Quaternion::Euler(0, 90, 0));  // the x extent now lies along z
  EXPECT_VEC_NEAR(box->bounds().extents, Vector3(1, 1, 2), kTol);
  RaycastHit hit;
  Physics::SetQueriesHitTriggers(false);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, 1));
  EXPECT_NEAR(hit.distance, 3, kTol);

  box->SetEnabled(false);
  EXPECT_EQ(box->bounds().extents, Vector3());
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, 1));
  EXPECT_EQ(hit.collider, sphere);
  box->SetEnabled(true);
  sphere->gameObject()->SetActive(false);
  box->SetSize({1, 1, 1});
  std::vector<RaycastHit> all = Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100, 1);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_NEAR(all[0].distance, 4, kTol);
  EXPECT_EQ(all[1].collider, capsule);

  // Without automatic sync a moved collider stays where the last step left it.
  Physics::SetAutoSyncTransforms(false);
  capsule->transform()->SetPosition({0, 0, 30});
  ASSERT_TRUE(Physics::Raycast({0, 0, 10}, {0, 0, 1}, hit, 100, 1));
  EXPECT_EQ(hit.collider, capsule);
  EXPECT_NEAR(hit.distance, 4.5f, kTol);
  Physics::SyncTransforms();
  ASSERT_TRUE(Physics::Raycast({0, 0, 10}, {0, 0, 1}, hit, 100, 1));
  EXPECT_EQ(hit.collider, quad);
}

// A sync looks only at the transforms that moved since the last one: what
// happens to a moved collider before the next query must not lose or break it.
TEST_F(PhysicsTest, MovedCollidersThatAreDestroyedOrReaddedBeforeTheNextQueryAreSeenRightly) {
  Ref<BoxCollider> gone = Box("gone", {0, 0, 5}, {1, 1, 1});
  Ref<BoxCollider> back = Box("back", {0, 0, 10}, {1, 1, 1});
  Ref<BoxCollider> moved = Box("moved", {0, 0, 15}, {1, 1, 1});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
  EXPECT_EQ(hit.collider, gone);

  // Moved, then destroyed: the query neither sees it nor reads the freed transform.
  gone->transform()->SetPosition({0, 0, 4});
  engine::Object::DestroyImmediate(gone->gameObject().get());
  // Moved while its collider is off, and moved again after it is back on.
  back->SetEnabled(false);
  back->transform()->SetPosition({0, 0, 20});
  back->SetEnabled(true);
  moved->transform()->SetPosition({0, 0, 30});
  std::vector<RaycastHit> all = Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100);
  std::sort(all.begin(), all.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].collider, back);
  EXPECT_NEAR(all[0].distance, 19.5f, kTol);
  back->transform()->SetPosition({0, 0, 40});
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100));
  EXPECT_EQ(hit.collider, moved);
  EXPECT_NEAR(hit.distance, 29.5f, kTol);
  // A child moved through its parent follows as well.
  moved->transform()->SetParent(back->transform(), true);
  back->transform()->SetPosition({0, 0, 50});
  all = Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100);
  std::sort(all.begin(), all.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].collider, moved);
  EXPECT_NEAR(all[0].distance, 39.5f, kTol);
  EXPECT_EQ(all[1].collider, back);
  EXPECT_NEAR(all[1].distance, 49.5f, kTol);
}

// A shape off its object's origin follows a moved and turned parent about its
// own centre, whatever the collider's class.
TEST_F(PhysicsTest, AShapesCentreFollowsItsMovedParentForEveryColliderClass) {
  const std::vector<std::pair<std::string, std::function<Ref<Collider>(GameObject&)>>> kinds = {
      {"box", [](GameObject& go) {
         Ref<BoxCollider> c = go.AddComponent<BoxCollider>();
         c->SetSize({1, 1, 1});
         c->SetCenter({0, 0, 2});
         return Ref<Collider>(c);
       }},
      {"sphere", [](GameObject& go) {
         Ref<SphereCollider> c = go.AddComponent<SphereCollider>();
         c->SetRadius(0.5f);
         c->SetCenter({0, 0, 2});
         return Ref<Collider>(c);
       }},
      {"capsule", [](GameObject& go) {
         Ref<CapsuleCollider> c = go.AddComponent<CapsuleCollider>();
         c->SetRadius(0.5f);
         c->SetHeight(1);
         c->SetCenter({0, 0, 2});
         return Ref<Collider>(c);
       }},
  };
  for (const auto& [name, make] : kinds) {
    SCOPED_TRACE(name);
    Ref<GameObject> parent = Object(name + "-parent", {0, 0, 0});
    Ref<GameObject> child = Object(name, {0, 0, 0});
    child->transform()->SetParent(parent->transform(), false);
    Ref<Collider> shape = make(*child);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 10, 2}, {0, -1, 0}, hit, 20));
    EXPECT_EQ(hit.collider, shape);
    EXPECT_NEAR(hit.distance, 9.5f, kTol);
    // Turned a quarter about y, the centre's local z lies along world x.
    parent->transform()->SetPositionAndRotation({10, 0, 0}, Quaternion::Euler(0, 90, 0));
    EXPECT_FALSE(Physics::Raycast({0, 10, 2}, {0, -1, 0}, hit, 20));
    EXPECT_FALSE(Physics::Raycast({10, 10, 0}, {0, -1, 0}, hit, 20)) << "the object's origin holds no shape";
    ASSERT_TRUE(Physics::Raycast({12, 10, 0}, {0, -1, 0}, hit, 20));
    EXPECT_EQ(hit.collider, shape);
    EXPECT_NEAR(hit.distance, 9.5f, kTol);
    engine::Object::DestroyImmediate(parent.get());
  }
}

TEST_F(PhysicsTest, PrefabFilesBuildCollidersAndBodiesAndChildCollidersJoinTheBodyAbove) {
  RegisterPhysicsComponents();
  auto asset = SerializedAsset::Parse(R"({"kind": "prefab", "name": "Crate", "root": {
      "name": "crate", "position": [0, 3, 0], "layer": 8,
      "components": [
        {"type": "Rigidbody", "fields": {"mass": 4, "drag": 0.5, "isKinematic": true, "constraints": 126,
                                         "collisionDetectionMode": 1}},
        {"type": "BoxCollider", "fields": {"center": [0, 0.5, 0], "size": [2, 1, 2], "isTrigger": false,
                                           "material": {"bounciness": 0.5, "bounceCombine": 3}}},
        {"type": "CapsuleCollider", "enabled": false, "fields": {"radius": 0.2, "height": 1, "direction": 2}}],
      "children": [{"name": "part", "position": [0, 1, 0], "components": [
        {"type": "SphereCollider", "fields": {"radius": 0.5}},
        {"type": "CharacterController", "fields": {"radius": 0.3, "height": 1.5, "stepOffset": 0.2,
                                                   "slopeLimit": 30, "enableOverlapRecovery": false}}]}]}})",
                                      "crate.prefab");
  ASSERT_NE(asset, nullptr);
  ::kestrel::testing::LogCapture log;
  Ref<GameObject> crate = asset->Instantiate().at(0);
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();
  Ref<Rigidbody> body = crate->GetComponent<Rigidbody>();
  ASSERT_TRUE(body);
  EXPECT_EQ(body->mass(), 4);
  EXPECT_TRUE(body->isKinematic());
  EXPECT_EQ(body->constraints(), RigidbodyConstraints::FreezeAll);
  EXPECT_EQ(body->collisionDetectionMode(), CollisionDetectionMode::Continuous);
  Ref<BoxCollider> box = crate->GetComponent<BoxCollider>();
  EXPECT_EQ(box->size(), Vector3(2, 1, 2));
  ASSERT_TRUE(box->sharedMaterial());
  EXPECT_EQ(box->sharedMaterial()->bounceCombine, PhysicMaterialCombine::Maximum);
  EXPECT_FALSE(crate->GetComponent<CapsuleCollider>()->enabled());
  EXPECT_EQ(crate->GetComponent<CapsuleCollider>()->direction(), 2);
  Ref<CharacterController> cc = crate->transform()->Find("part")->GetComponent<CharacterController>();
  EXPECT_EQ(cc->stepOffset(), 0.2f);
  EXPECT_FALSE(cc->enableOverlapRecovery());
  EXPECT_FALSE(cc->attachedRigidbody());

  // The child's sphere belongs to the body above it; the box sits on its centre.
  Ref<SphereCollider> part = crate->transform()->Find("part")->GetComponent<SphereCollider>();
  EXPECT_EQ(part->attachedRigidbody(), body);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({3, 3.5f, 0}, {-1, 0, 0}, hit, 10, 1 << 8));
  EXPECT_EQ(hit.collider, box);
  EXPECT_NEAR(hit.distance, 2, 2e-3f);
  EXPECT_EQ(hit.rigidbody(), body);
}

}  // namespace
}  // namespace kestrel::engine::testing
