/*
 * Places boxes around a position and asks whether a body fits there, can move along a line or
 * overlaps something, and which battle objects lie in a box. Expected results come from obstacles
 * set a few centimetres either side of a computed limit. The layer argument is a bit mask: boxes
 * made without a layer are seen by mask 1 and not by 1 << 9.
 */
#include "world/queries/BodyQuery.h"

#include "battle/ObjectOwner.h"
#include "world/WorldFixture.h"

namespace kestrel::world::testing {
namespace {

struct Owned : battle::IBattleObject {
  ecs::PackedId GetId() const override { return {}; }
  battle::BuffSet* GetBuffSet() override { return nullptr; }
};

TEST_F(WorldTest, StandingRoomTestsAThinnerCapsuleFromAboveTheFeetToTheStandHeight) {
  struct Case {
    const char* what;
    Vector3 boxCenter, boxSize;
    float radius;
    bool room;
  };
  // Radius 0.4 with the stand height 1.8: radius 0.25 from 0.15 to 1.8 above the position.
  const Case cases[] = {
      {"ceiling just above", {0, 1.81f + 0.5f, 0}, {4, 1, 4}, 0.4f, true},
      {"ceiling just below the top", {0, 1.79f + 0.5f, 0}, {4, 1, 4}, 0.4f, false},
      {"ground just under the bottom", {0, 0.14f - 0.5f, 0}, {4, 1, 4}, 0.4f, true},
      {"ground just over the bottom", {0, 0.16f - 0.5f, 0}, {4, 1, 4}, 0.4f, false},
      {"a post beside the thinner capsule", {0.27f, 1, 0}, {0.02f, 4, 0.02f}, 0.4f, true},
      {"a post inside it", {0.23f, 1, 0}, {0.02f, 4, 0.02f}, 0.4f, false},
      // A large radius makes a sphere of radius 0.85 centred 1 above: it reaches 1.85.
      {"sphere under a ceiling at 1.86", {0, 1.86f + 0.5f, 0}, {4, 1, 4}, 1.0f, true},
      {"sphere under a ceiling at 1.84", {0, 1.84f + 0.5f, 0}, {4, 1, 4}, 1.0f, false},
  };
  for (const Case& c : cases) {
    // Obstacles must not carry over between cases: the ceiling at 1.79 would make the later cases
    // that expect room fail.
    NewPlayer();
    Box("obstacle", c.boxCenter, c.boxSize);
    EXPECT_EQ(BodyQuery::HasStandingRoom({0, 0, 0}, 1, c.radius), c.room) << c.what;
    // The same obstacle with another mask must leave room, which shows that the box and not the
    // position caused a refusal.
    EXPECT_TRUE(BodyQuery::HasStandingRoom({0, 0, 0}, 1 << 9, c.radius)) << c.what << ": other layers";
  }
}

TEST_F(WorldTest, CrouchingAndLyingRoom) {
  // The underside is at 1.4: below the stand height of 1.8, above the crouch height of 1.3.
  Box("ceiling", {0, 1.4f + 0.5f, 0}, {4, 1, 4});
  EXPECT_FALSE(BodyQuery::HasStandingRoom({0, 0, 0}, 1, 0.4f));
  EXPECT_TRUE(BodyQuery::HasCrouchingRoom({0, 0, 0}, 1, 0.4f)) << "1.3 fits under 1.4";

  // The post covers z from -0.35 to -0.25, behind a body that faces +z. Turning the body by 180
  // degrees puts the same post ahead of it.
  Box("post", {0, 0.4f, -0.3f}, {0.1f, 1, 0.1f});
  Ref<GameObject> body = Object("body", {0, 0, 0});
  EXPECT_TRUE(BodyQuery::HasProneRoomAhead(*body->transform(), 1, 0.3f));
  EXPECT_FALSE(BodyQuery::HasProneRoomBehind(*body->transform(), 1, 0.3f));
  body->transform()->SetRotation(Quaternion::Euler(0, 180, 0));
  EXPECT_FALSE(BodyQuery::HasProneRoomAhead(*body->transform(), 1, 0.3f));
}

TEST_F(WorldTest, BodyCastAndOverlapUseTheBodyLayersAndAThinnerRadius) {
  // The near face is at z = 2.9. With the thinner radius of 0.32, a body at z = 2.5 reaches 2.82
  // and stays clear, while one at 2.65 reaches 2.97 and overlaps.
  Box("wall", {0, 1, 3}, {4, 2, 0.2f});
  EXPECT_TRUE(BodyQuery::CapsuleCastBody({0, 0, 0}, {0, 0, 4}, 1.8f, 0.4f));
  EXPECT_FALSE(BodyQuery::CapsuleCastBody({0, 0, 0}, {0, 0, 2.5f}, 1.8f, 0.4f)) << "0.8 × 0.4 short of the wall";
  // At z = 2.8 the capsule already reaches into the wall, yet a cast without length reports
  // nothing. Use IsBodyOverlapping to test a resting body.
  EXPECT_FALSE(BodyQuery::CapsuleCastBody({0, 0, 2.8f}, {0, 0, 2.8f}, 1.8f, 0.4f)) << "a zero cast hits nothing";
  EXPECT_TRUE(BodyQuery::IsBodyOverlapping({0, 0, 2.65f}, 1.8f, 0.4f));
  EXPECT_FALSE(BodyQuery::IsBodyOverlapping({0, 0, 2.5f}, 1.8f, 0.4f));
}

TEST_F(WorldTest, ObjectsInABoxComeOncePerOwnerAndOwnerlessCollidersAreSkipped) {
  Owned a, b;
  Ref<GameObject> objectA = Object("a", {0, 0, 0});
  // The owner sits on the parent and the colliders on its children, so the lookup has to climb the
  // hierarchy. For b the owner is on the collider's own object.
  objectA->AddComponent<battle::ObjectOwner>()->SetObject(&a);
  Ref<BoxCollider> a1 = Box("a1", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
  Ref<BoxCollider> a2 = Box("a2", {0.5f, 0, 0}, {0.5f, 0.5f, 0.5f});
  a1->transform()->SetParent(objectA->transform());
  a2->transform()->SetParent(objectA->transform());
  Box("loose", {0, 0, 0.5f}, {0.5f, 0.5f, 0.5f});
  Ref<BoxCollider> bc = Box("b", {-0.5f, 0, 0}, {0.5f, 0.5f, 0.5f});
  bc->gameObject()->AddComponent<battle::ObjectOwner>()->SetObject(&b);

  // Filled beforehand with two entries, so that a call which appended instead of clearing would
  // give more than two.
  std::vector<battle::IBattleObject*> set{&b, &b};
  BodyQuery::CollectObjectsInBox(set, 1, nullptr, 16, {0, 0, 0}, {2, 2, 2}, Quaternion::identity());
  ASSERT_EQ(set.size(), 2u) << "cleared first; a once for its two colliders; the loose collider skipped";
  // Searched instead of compared by position, since the order of overlap results is not fixed.
  EXPECT_NE(std::find(set.begin(), set.end(), &a), set.end());
  EXPECT_NE(std::find(set.begin(), set.end(), &b), set.end());

  // The filter returns true for objects to keep; rejecting a leaves b alone.
  BodyQuery::CollectObjectsInBox(set, 1, [&](battle::IBattleObject* o) { return o != &a; }, 16, {0, 0, 0},
                                 {2, 2, 2}, Quaternion::identity());
  EXPECT_EQ(set, std::vector<battle::IBattleObject*>{&b}) << "the filter";
  BodyQuery::CollectObjectsInBox(set, 1, nullptr, 16, {0, 0, 0}, {2, 2, 2}, Quaternion::identity());
  // An empty collider reference is accepted and has no owner.
  EXPECT_EQ(battle::ObjectOwner::FromCollider(Ref<Collider>()), nullptr);

  // The check accepts a type that merely offers GetAttribute(id, fallback); no base class is
  // needed.
  struct Attr {
    float value;
    float GetAttribute(int id, float fallback) const { return id == 41 ? value : fallback; }
  };
  EXPECT_TRUE(BodyQuery::IsAttribute41Zero(Attr{0}));
  EXPECT_FALSE(BodyQuery::IsAttribute41Zero(Attr{2}));
}

}  // namespace
}  // namespace kestrel::world::testing
