#include <algorithm>
#include <string>
#include <vector>

#include "engine/physics/PhysicsFixture.h"
#include "support/CountingAllocator.h"
#include "support/LogCapture.h"

namespace kestrel::engine::testing {
namespace {

constexpr float kSkin = 0.08f;

// A floor with its top at y 0 and a controller (radius 0.5, height 2, its
// transform at the feet) standing on it.
class ControllerTest : public PhysicsTest {
 protected:
  ControllerTest() {
    Events().clear();
    Box("floor", {0, -0.5f, 0}, {40, 1, 40});
    cc = Object("walker", {0, 1, 0})->AddComponent<CharacterController>();
    cc->SetCenter({0, 1, 0});
    log = cc->gameObject()->AddComponent<PhysicsRecorder>().get();
    log->label = "walker";
    Frame(0.1);  // a frame time for the controller's velocity
    Settle();
  }
  void Settle() {
    for (int i = 0; i < 30 && !cc->isGrounded(); ++i) cc->Move({0, -0.1f, 0});
  }
  /// Walks along +x with a little gravity each move.
  void Walk(int moves, float stepLength = 0.1f) {
    for (int i = 0; i < moves; ++i) flags = flags | cc->Move({stepLength, -0.02f, 0});
  }
  /// A ramp whose surface rises along +x from (x0, 0) at `degrees`.
  Ref<BoxCollider> Ramp(float degrees, float x0) {
    Quaternion q = Quaternion::Euler(0, 0, degrees);
    if ((q * Vector3::up()).x > 0) q = Quaternion::Euler(0, 0, -degrees);
    Vector3 normal = q * Vector3::up();
    Ref<BoxCollider> ramp = Box("ramp", Vector3(x0 + 3 * (q * Vector3::right()).x, 3 * (q * Vector3::right()).y, 0) -
                                            normal * 0.1f,
                                {6, 0.2f, 4});
    ramp->transform()->SetRotation(q);
    return ramp;
  }
  float Feet() const { return cc->transform()->position().y; }
  float X() const { return cc->transform()->position().x; }

  Ref<CharacterController> cc;
  PhysicsRecorder* log = nullptr;
  CollisionFlags flags = CollisionFlags::None;
};

TEST_F(ControllerTest, FallsLandsAndKeepsItsSkinAboveTheGround) {
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_NEAR(Feet(), kSkin, 1e-3f);
  cc->transform()->SetPosition({0, 3, 0});
  EXPECT_EQ(cc->Move({0, -0.5f, 0}), CollisionFlags::None);
  EXPECT_FALSE(cc->isGrounded());
  EXPECT_NEAR(Feet(), 2.5f, 1e-4f);
  EXPECT_VEC_NEAR(cc->velocity(), Vector3(0, -5, 0), 1e-3f);
  CollisionFlags last = CollisionFlags::None;
  for (int i = 0; i < 10; ++i) last = cc->Move({0, -0.5f, 0});
  EXPECT_EQ(last, CollisionFlags::Below);
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_NEAR(Feet(), kSkin, 1e-3f);
  EXPECT_EQ(cc->velocity(), Vector3());
  // Standing still without a downward push is not a ground contact.
  EXPECT_EQ(cc->Move({0, 0, 0}), CollisionFlags::None);
  EXPECT_FALSE(cc->isGrounded());
}

TEST_F(ControllerTest, AWallStopsItAtItsSkinAndReportsTheSides) {
  Box("wall", {2, 1, 0}, {1, 2, 4});  // face at x 1.5
  Walk(20);
  EXPECT_TRUE(HasFlag(flags, CollisionFlags::Sides));
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_NEAR(X(), 1.5f - kSkin - 0.5f, 2e-3f);
  EXPECT_NEAR(Feet(), kSkin, 2e-3f);

  // It slides along the wall instead of stopping.
  CollisionFlags f = cc->Move({0.1f, -0.02f, 0.1f});
  EXPECT_TRUE(HasFlag(f, CollisionFlags::Sides));
  EXPECT_NEAR(cc->transform()->position().z, 0.1f, 2e-3f);

  // Each collider touched is reported once per move, wall and floor alike.
  log->hits.clear();
  cc->Move({0.1f, -0.02f, 0});
  ASSERT_EQ(log->hits.size(), 2u);
  const ControllerColliderHit* wall = log->hits[0].collider->name() == "wall" ? &log->hits[0] : &log->hits[1];
  EXPECT_EQ(wall->controller, cc);
  EXPECT_VEC_NEAR(wall->normal, Vector3(-1, 0, 0), 1e-3f);
  EXPECT_NEAR(wall->point.x, 1.5f, 2e-3f);
  EXPECT_NEAR(wall->moveLength, Vector3(0.1f, -0.02f, 0).magnitude(), 1e-6f);
  EXPECT_EQ(wall->gameObject()->name(), "wall");
}

TEST_F(ControllerTest, ACeilingStopsAnUpwardMoveAndReportsAbove) {
  Box("ceiling", {0, 3, 0}, {4, 1, 4});  // underside at y 2.5
  CollisionFlags f = cc->Move({0, 1, 0});
  EXPECT_EQ(f, CollisionFlags::Above);
  EXPECT_NEAR(Feet() + 2, 2.5f - kSkin, 2e-3f);
  EXPECT_FALSE(cc->isGrounded());
}

TEST_F(ControllerTest, ClimbsAStepWithinItsOffsetButNotAHigherOne) {
  Box("step", {3, 0.1f, -2}, {2, 0.2f, 2});    // 0.2 high, from x 2, at z -2
  Box("ledge", {3, 0.25f, 2}, {2, 0.5f, 2});   // 0.5 high, from x 2, at z 2
  cc->transform()->SetPosition({0, kSkin, -2});
  Walk(30);
  EXPECT_NEAR(Feet(), 0.2f + kSkin, 5e-3f);
  EXPECT_GT(X(), 2.5f);
  EXPECT_TRUE(cc->isGrounded());

  cc->transform()->SetPosition({0, kSkin, 2});
  flags = CollisionFlags::None;
  Settle();
  Walk(30);
  EXPECT_NEAR(Feet(), kSkin, 5e-3f);
  // Blocked by the ledge's top edge while stepped up, so a little short of the skin.
  EXPECT_NEAR(X(), 2 - kSkin - 0.5f, 0.01f);
  EXPECT_TRUE(HasFlag(flags, CollisionFlags::Sides));
}

TEST_F(ControllerTest, WalksUpSlopesWithinItsLimitOnly) {
  const float rad = 3.14159265f / 180;
  Ramp(30, 2);
  Walk(40);
  EXPECT_NEAR(X(), 4, 1e-3f);  // not slowed
  // The bottom sphere rests skin off the slope: its centre is (r + skin) / cos 30 above it.
  EXPECT_NEAR(Feet(), (X() - 2) * std::tan(30 * rad) + (0.5f + kSkin) / std::cos(30 * rad) - 0.5f, 0.01f);
  EXPECT_TRUE(cc->isGrounded());

  NewPlayer();
  Box("floor", {0, -0.5f, 0}, {40, 1, 40});
  cc = Object("walker", {0, 1, 0})->AddComponent<CharacterController>();
  cc->SetCenter({0, 1, 0});
  Settle();
  Ramp(60, 2);
  flags = CollisionFlags::None;
  float highest = 0;
  for (int i = 0; i < 40; ++i) {
    Walk(1);
    highest = std::max(highest, Feet());
  }
  EXPECT_LT(highest, 0.35f);  // never more than the step offset up the ramp
  EXPECT_LT(X(), 2.2f);
  EXPECT_TRUE(HasFlag(flags, CollisionFlags::Sides));
}

TEST_F(ControllerTest, OverlapRecoveryPushesItOutAndOffLetsItThrough) {
  Box("block", {0.8f, 1, 0}, {1, 2, 2});  // from x 0.3: 0.2 into the capsule
  cc->Move({0, -0.01f, 0});
  EXPECT_NEAR(X(), 0.3f - 0.5f, 2e-3f);

  cc->transform()->SetPosition({0, kSkin, 0});
  cc->SetEnableOverlapRecovery(false);
  cc->Move({0.5f, -0.01f, 0});
  EXPECT_NEAR(X(), 0.5f, 1e-4f);  // the block it started in does not hold it
  EXPECT_TRUE(cc->isGrounded());  // while the floor, which it only touches, still does
}

TEST_F(ControllerTest, IgnoredPairsAndLayersLetItPass) {
  Ref<BoxCollider> wall = Box("wall", {2, 1, 0}, {1, 2, 4});
  Physics::IgnoreCollision(cc, wall);
  Walk(30);
  EXPECT_NEAR(X(), 3, 1e-3f);
  Physics::IgnoreCollision(cc, wall, false);
  cc->transform()->SetPosition({0, kSkin, 0});
  wall->gameObject()->SetLayer(9);
  Physics::IgnoreLayerCollision(0, 9);
  Walk(30);
  EXPECT_NEAR(X(), 3, 1e-3f);
  Physics::IgnoreLayerCollision(0, 9, false);
  cc->transform()->SetPosition({0, kSkin, 0});
  Walk(30);
  EXPECT_LT(X(), 1);

  // Triggers never block it; queries see the controller like any collider.
  Box("zone", {-2, 1, 0}, {1, 2, 4}, 0, true);
  cc->transform()->SetPosition({0, kSkin, 0});
  for (int i = 0; i < 30; ++i) cc->Move({-0.1f, -0.02f, 0});
  EXPECT_NEAR(X(), -3, 1e-3f);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({-3, 5, 0}, {0, -1, 0}, hit, 10, -1, QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.collider, cc);
  EXPECT_NEAR(hit.point.y, kSkin + 2, 2e-3f);
}

TEST_F(ControllerTest, QueriesAfterAMoveSeeWhatMovedWithTheController) {
  // A trigger box on the walker's own object and a sphere on a child of it
  // move with every move; queries between moves find them where the walker
  // went. A second controller alone on its object is found where it went too.
  Ref<BoxCollider> own = cc->gameObject()->AddComponent<BoxCollider>();
  own->SetIsTrigger(true);
  own->SetCenter({0, 3, 0});
  own->SetSize({1.2f, 0.5f, 1.2f});
  Ref<GameObject> child = Object("sensor", {0, 4 + kSkin, 0});
  child->transform()->SetParent(cc->transform());
  child->AddComponent<SphereCollider>()->SetRadius(0.25f);
  Ref<CharacterController> lone = Object("lone", {0, 1, 10})->AddComponent<CharacterController>();
  lone->SetCenter({0, 1, 0});
  for (int i = 0; i < 30 && !lone->isGrounded(); ++i) lone->Move({0, -0.1f, 0});
  struct Probe {
    Vector3 from;
    QueryTriggerInteraction triggers;
    std::string expected;
    float y;
  };
  for (int step = 1; step <= 5; ++step) {
    cc->Move({-0.2f, -0.02f, 0});
    lone->Move({0.2f, -0.02f, 0});
    const float x = X(), lx = lone->transform()->position().x;
    EXPECT_NEAR(lx, 0.2f * static_cast<float>(step), 2e-3f);
    for (const Probe& p : {Probe{{x, 10, 0}, QueryTriggerInteraction::Ignore, "sensor", 4.25f + kSkin},
                           Probe{{x + 0.4f, 10, 0}, QueryTriggerInteraction::Collide, "walker", 3.25f + kSkin},
                           Probe{{lx, 10, 10}, QueryTriggerInteraction::Ignore, "lone", 2 + kSkin}}) {
      RaycastHit hit;
      ASSERT_TRUE(Physics::Raycast(p.from, {0, -1, 0}, hit, 20, -1, p.triggers)) << "step " << step;
      EXPECT_EQ(hit.collider->name(), p.expected) << "step " << step;
      EXPECT_NEAR(hit.point.y, p.y, 2e-3f) << "step " << step << ", " << p.expected;
    }
  }
}

/// On each hit it receives, moves another controller (a push passed on).
class PassOnHits final : public Behaviour {
 public:
  void OnControllerColliderHit(const ControllerColliderHit& h) override {
    names.push_back(h.collider->name());
    if (other) other->Move({0, -0.02f, 0.05f});
  }
  Ref<CharacterController> other;
  std::vector<std::string> names;
};

TEST_F(ControllerTest, AMoveFromInsideAHitCallbackKeepsBothMovesHits) {
  Box("wall", {2, 1, 0}, {1, 2, 4});
  Walk(20);  // against the wall, on the floor
  Ref<CharacterController> second = Object("second", {10, 1, 0})->AddComponent<CharacterController>();
  second->SetCenter({0, 1, 0});
  auto* secondLog = second->gameObject()->AddComponent<PassOnHits>().get();
  for (int i = 0; i < 30 && !second->isGrounded(); ++i) second->Move({0, -0.1f, 0});
  auto* pass = cc->gameObject()->AddComponent<PassOnHits>().get();
  pass->other = second;
  secondLog->names.clear();
  const float z = second->transform()->position().z;

  cc->Move({0.1f, -0.02f, 0});
  // The walker's two contacts both arrive although each started a move of its own,
  // and each of those moves reported its own floor contact.
  std::vector<std::string> walker = pass->names;
  std::sort(walker.begin(), walker.end());
  EXPECT_EQ(walker, (std::vector<std::string>{"floor", "wall"}));
  EXPECT_EQ(secondLog->names, (std::vector<std::string>{"floor", "floor"}));
  EXPECT_NEAR(second->transform()->position().z, z + 0.1f, 2e-3f);
}

TEST_F(ControllerTest, AWarmMoveAgainstAWallAllocatesNothing) {
  // Without behaviours to tell: the hit delivery's lookup of them is not the move's.
  Box("wall", {12, 1, 0}, {1, 2, 4});  // face at x 11.5
  Ref<CharacterController> quiet = Object("quiet", {10, 1, 0})->AddComponent<CharacterController>();
  quiet->SetCenter({0, 1, 0});
  for (int i = 0; i < 30; ++i) quiet->Move({0.1f, -0.1f, 0});  // settled against the wall
  const long before = ::kestrel::testing::AllocationCount();
  CollisionFlags f = CollisionFlags::None;
  for (int i = 0; i < 10; ++i) f = f | quiet->Move({0.1f, -0.02f, 0.01f});
  EXPECT_EQ(::kestrel::testing::AllocationCount() - before, 0);
  EXPECT_TRUE(HasFlag(f, CollisionFlags::Sides));
  EXPECT_TRUE(HasFlag(f, CollisionFlags::Below));
}

TEST_F(ControllerTest, AnInactiveControllerDoesNotMove) {
  cc->SetEnabled(false);
  ::kestrel::testing::LogCapture capture;
  EXPECT_EQ(cc->Move({1, 0, 0}), CollisionFlags::None);
  EXPECT_EQ(capture.Errors(), 1u);
  EXPECT_NEAR(X(), 0, 0);
}

}  // namespace
}  // namespace kestrel::engine::testing
