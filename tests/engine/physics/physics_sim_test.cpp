/*
 * Steps a physics world by hand and checks what came of falls, bounces, sleep, constraints,
 * collision filters and trigger or collision messages. A test builds its scene with the fixture's
 * helpers, advances it with Steps, then reads poses and velocities back or compares the strings
 * that recorders put into Events(). That list and the Physics settings are shared state, so a test
 * clears the list before a phase whose messages it counts or indexes. The last two tests use the
 * base fixture instead, to cover stepping driven by frames and the settings a new player starts
 * with.
 */
#include <algorithm>

#include "engine/physics/PhysicsFixture.h"
#include "support/LogCapture.h"

namespace kestrel::engine::testing {
namespace {

// The expected values hold only while this equals the step that Steps takes: 50 steps make one
// second, and a speed of 50 covers 1 unit a step.
constexpr float kStep = 0.02f;

// Puts every test on manual stepping with an empty event list, so that step counts are exact and
// Events()[0] is the test's own first message.
class SimulationTest : public PhysicsTest {
 protected:
  SimulationTest() {
    ManualStepping();
    Events().clear();
  }
  // A floor whose top is at y 0.
  Ref<BoxCollider> Floor(int layer = 0) { return Box("floor", {0, -0.5f, 0}, {20, 1, 20}, layer); }
};

// What the simulation holds: solid colliders, triggers and controllers apart, bodies with the kinematic
// ones apart; a disabled collider or an inactive object leaves it, and comes back with it.
TEST_F(SimulationTest, TheMembershipCountsWhatTheStepsSimulateAndFollowsEnablingAndActivation) {
  // Kept in a variable, as the ball is, because both are switched off and on again further down.
  Ref<BoxCollider> floor = Floor();
  Box("zone", {0, 1, 0}, {2, 2, 2}, 0, true);
  Ref<GameObject> walker = Object("walker", {3, 0, 0});
  walker->AddComponent<CharacterController>();
  Ref<Rigidbody> ball = Ball("ball", {0, 2, 0}, 0.2f);
  Ball("lift", {1, 2, 0}, 0.2f)->SetIsKinematic(true);
  Physics::Membership m = Physics::membership();
  // The walker's controller is counted under controllers alone, and the zone under triggers alone,
  // so neither raises this number.
  EXPECT_EQ(m.colliders, 3) << "the floor and the two balls' spheres";
  EXPECT_EQ(m.triggers, 1);
  EXPECT_EQ(m.controllers, 1);
  EXPECT_EQ(m.bodies, 2);
  EXPECT_EQ(m.dynamicBodies, 1);
  // Only the lift then remains: its sphere is the one collider and it is the one body, but being
  // kinematic it leaves no dynamic body.
  floor->SetEnabled(false);
  ball->gameObject()->SetActive(false);
  m = Physics::membership();
  EXPECT_EQ(m.colliders, 1);
  EXPECT_EQ(m.bodies, 1);
  EXPECT_EQ(m.dynamicBodies, 0);
  floor->SetEnabled(true);
  ball->gameObject()->SetActive(true);
  m = Physics::membership();
  EXPECT_EQ(m.colliders, 3);
  EXPECT_EQ(m.dynamicBodies, 1);
}

TEST_F(SimulationTest, ABodyFallsUnderGravityAndWritesItsPoseBack) {
  Ref<Rigidbody> ball = Ball("ball", {0, 10, 0}, 0.5f);
  Steps(10);
  // Velocity first, then position: after n steps y = y0 - g dt² n (n + 1) / 2.
  float expected = 10 - 9.81f * kStep * kStep * 55;
  // The sum 1 + 2 + ... + 10 is 55, so the drop is 9.81 * 0.0004 * 55 = 0.216 and y is about
  // 9.784. Moving the position before the velocity would sum to 45 and give 9.823, well outside
  // the tolerance.
  EXPECT_NEAR(ball->transform()->position().y, expected, 1e-3f);
  EXPECT_NEAR(ball->position().y, expected, 1e-3f);
  EXPECT_NEAR(ball->velocity().y, -9.81f * kStep * 10, 1e-3f);
  EXPECT_EQ(Physics::stepCount(), 10);

  // Moving the transform moves the body; rigid body setters move both.
  ball->transform()->SetPosition({5, 20, 0});
  // The transform's new position reaches the body by the next step; only x is compared, since
  // gravity goes on changing y.
  Steps(1);
  EXPECT_NEAR(ball->position().x, 5, 1e-4f);
  ball->SetPosition({-5, 30, 0});
  // No step lies between the setter and this check, so the transform must have been written at
  // once.
  EXPECT_NEAR(ball->transform()->position().x, -5, 1e-6f);
  EXPECT_NEAR(ball->position().y, 30, 1e-6f);

  ball->SetUseGravity(false);
  ball->SetVelocity({1, 0, 0});
  ball->SetDrag(5);
  Steps(1);
  // Drag takes off the fraction drag * dt in a step: 1 * (1 - 5 * 0.02) = 0.9. The velocity set
  // above also replaced the earlier falling speed, which is why y can stay at 30.
  EXPECT_NEAR(ball->velocity().x, 1 - 5 * kStep, 1e-5f);
  EXPECT_NEAR(ball->position().y, 30, 1e-5f);
}

TEST_F(SimulationTest, BouncinessFollowsTheMaterialsAndTheirCombineMode) {
  Floor();
  auto bouncy = std::make_shared<PhysicMaterial>();
  bouncy->bounciness = 1;
  // Maximum lets this ball's 1 win over whatever the floor brings, so the floor needs no material
  // of its own.
  bouncy->bounceCombine = PhysicMaterialCombine::Maximum;
  Ref<Rigidbody> springy = Ball("springy", {-3, 3, 0}, 0.25f);
  springy->GetComponent<Collider>()->SetSharedMaterial(bouncy);
  Ref<Rigidbody> dull = Ball("dull", {3, 3, 0}, 0.25f);
  // Minus one lies below any height reached here, so it marks a ball that has not bounced yet.
  float peakAfterBounce[2] = {-1, -1};
  bool bounced[2] = {false, false};
  Ref<Rigidbody> balls[2] = {springy, dull};
  // Falling 2.75 m takes about 0.75 s, or 37 steps, and rising again about as long, so 150 steps
  // leave room for the whole first bounce.
  for (int i = 0; i < 150; ++i) {
    Steps(1);
    for (int k = 0; k < 2; ++k) {
      // The peak is tracked only after a clear upward speed; otherwise the starting height of 3
      // would count as the peak. The margin of 0.5 keeps small contact corrections from passing
      // for a bounce.
      if (balls[k]->velocity().y > 0.5f) bounced[k] = true;
      if (bounced[k]) peakAfterBounce[k] = std::max(peakAfterBounce[k], balls[k]->position().y);
    }
  }
  EXPECT_TRUE(bounced[0]);
  EXPECT_GT(peakAfterBounce[0], 2.5f);  // back near the 3 m it fell from
  EXPECT_FALSE(bounced[1]);
  EXPECT_NEAR(dull->position().y, 0.25f, 0.02f);
}

TEST_F(SimulationTest, ConstraintsFreezeAxes) {
  // The numbers matter as well as the names, because prefab data stores constraints as a plain
  // integer.
  EXPECT_EQ(static_cast<int>(RigidbodyConstraints::FreezeAll), 126);
  EXPECT_EQ(static_cast<int>(RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionZ), 10);
  Ref<Rigidbody> held = Ball("held", {0, 5, 0}, 0.5f);
  held->SetConstraints(RigidbodyConstraints::FreezePositionY);
  held->SetVelocity({1, -3, 0});
  Ref<Rigidbody> frozen = Ball("frozen", {3, 5, 0}, 0.5f);
  frozen->SetConstraints(RigidbodyConstraints::FreezeAll);
  frozen->SetVelocity({1, 1, 1});
  frozen->SetAngularVelocity({0, 3, 0});
  // Half a second at speed 1 brings the held ball to x 0.5, while its frozen y must withstand both
  // gravity and the initial -3.
  Steps(25);
  EXPECT_NEAR(held->position().y, 5, 1e-5f);
  EXPECT_NEAR(held->position().x, 0.5f, 1e-3f);
  EXPECT_VEC_NEAR(frozen->position(), Vector3(3, 5, 0), 1e-6f);
  EXPECT_EQ(frozen->rotation(), Quaternion::identity());
}

TEST_F(SimulationTest, RestingBodiesFallAsleepAndWakeOnANewVelocity) {
  Floor();
  Ref<Rigidbody> ball = Ball("ball", {0, 0.6f, 0}, 0.5f);
  EXPECT_FALSE(ball->IsSleeping());
  int steps = 0;
  // The step limit ends the loop if the ball never falls asleep; the check after it then fails
  // instead of the test hanging.
  while (!ball->IsSleeping() && steps < 200) {
    Steps(1);
    ++steps;
  }
  EXPECT_TRUE(ball->IsSleeping());
  EXPECT_GT(steps, 10);
  ball->SetVelocity({0, 2, 0});
  // Checked before any step: setting a velocity must wake the body by itself.
  EXPECT_FALSE(ball->IsSleeping());
  Steps(1);
  EXPECT_GT(ball->position().y, 0.5f);
  ball->Sleep();
  EXPECT_TRUE(ball->IsSleeping());
  // Sleep also drops the velocity, so after WakeUp the ball starts falling from rest.
  EXPECT_EQ(ball->velocity(), Vector3());
  float y = ball->position().y;
  Steps(5);
  EXPECT_EQ(ball->position().y, y);  // asleep in mid-air: it stays
  ball->WakeUp();
  Steps(5);
  EXPECT_LT(ball->position().y, y);
}

TEST_F(SimulationTest, KinematicBodiesFollowTheirTransformAndCarryNoVelocity) {
  Ref<Rigidbody> platform = Box("platform", {0, 0, 0}, {4, 0.2f, 4})->gameObject()->AddComponent<Rigidbody>();
  platform->SetIsKinematic(true);
  platform->SetVelocity({0, 5, 0});
  // A velocity given to a kinematic body is not kept: it reads back as zero and the platform stays
  // where it is.
  EXPECT_EQ(platform->velocity(), Vector3());
  Ref<Rigidbody> ball = Ball("ball", {0, 1, 0}, 0.25f);
  Steps(50);
  EXPECT_NEAR(platform->position().y, 0, 1e-6f);
  EXPECT_NEAR(ball->position().y, 0.35f, 0.02f);  // resting on the platform's top at y 0.1

  // Made simulated, the platform falls; made kinematic again, it stops.
  platform->SetIsKinematic(false);
  Steps(5);
  EXPECT_LT(platform->position().y, 0);
  platform->SetIsKinematic(true);
  float y = platform->position().y;
  Steps(5);
  // Exact equality is meant: once kinematic, the body must keep none of the speed it gained while
  // falling.
  EXPECT_EQ(platform->position().y, y);
}

TEST_F(SimulationTest, TheWorldCentreOfMassFollowsTheBodysPose) {
  Ref<Rigidbody> body = Box("body", {1, 2, 3}, {1, 1, 1})->gameObject()->AddComponent<Rigidbody>();
  body->SetIsKinematic(true);
  EXPECT_EQ(body->worldCenterOfMass(), (Vector3{1, 2, 3}));
  body->SetCenterOfMass({0, 0, 1});
  // A quarter turn about y carries local +z to world +x, so the offset (0, 0, 1) puts the centre
  // at (1, 2, 3) + (1, 0, 0) = (2, 2, 3).
  body->transform()->SetRotation(Quaternion::AngleAxis(90, Vector3::up()));
  Steps(1);
  const Vector3 c = body->worldCenterOfMass();
  EXPECT_NEAR(c.x, 2, 1e-4f);
  EXPECT_NEAR(c.z, 3, 1e-4f);
  // A copy must carry the centre of mass that was set, not go back to one worked out from its
  // shapes.
  EXPECT_EQ(Object::Instantiate(body->gameObject())->GetComponent<Rigidbody>()->centerOfMass(), (Vector3{0, 0, 1}));
}

TEST_F(SimulationTest, LayerMatrixAndIgnoredPairsLetBodiesPassThrough) {
  // Ball b is let through by its layer and ball a by its collider pair, so each kind of filter is
  // tested on its own against the same floor.
  Ref<BoxCollider> floor = Floor(9);
  Ref<Rigidbody> a = Ball("a", {-2, 1, 0}, 0.25f);
  Ref<Rigidbody> b = Ball("b", {2, 1, 0}, 0.25f);
  b->gameObject()->SetLayer(8);
  Physics::IgnoreLayerCollision(8, 9);
  // The arguments are swapped here, and again for the collider pair, because an ignored pair has
  // no direction.
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
  Physics::IgnoreCollision(a->GetComponent<Collider>(), floor);
  EXPECT_TRUE(Physics::GetIgnoreCollision(floor, a->GetComponent<Collider>()));
  Steps(50);
  EXPECT_LT(a->position().y, -1);
  EXPECT_LT(b->position().y, -1);

  // Both filters are lifted before the balls go back up, so the same floor must now hold them at
  // their radius, 0.25.
  Physics::IgnoreLayerCollision(8, 9, false);
  Physics::IgnoreCollision(a->GetComponent<Collider>(), floor, false);
  a->SetPosition({-2, 1, 0});
  b->SetPosition({2, 1, 0});
  Steps(50);
  EXPECT_NEAR(a->position().y, 0.25f, 0.02f);
  EXPECT_NEAR(b->position().y, 0.25f, 0.02f);

  ::kestrel::testing::LogCapture log;
  // Layers run from 0 to 31, so 32 is the first index out of range and must be reported.
  Physics::IgnoreLayerCollision(32, 0);
  EXPECT_EQ(log.Errors(), 1u);
}

TEST_F(SimulationTest, BodiesThatDetectNoCollisionsFallThroughAndFastOnesCanAskForContinuousDetection) {
  Floor();
  Ref<Rigidbody> ghost = Ball("ghost", {0, 1, 0}, 0.25f);
  ghost->SetDetectCollisions(false);
  EXPECT_TRUE(Physics::CheckSphere({0, 1, 0}, 0.1f));  // queries still see it
  Steps(40);
  EXPECT_LT(ghost->position().y, -1);

  // A thin wall at x 5 and two small fast balls: 2 m a step jumps over it.
  Box("wall", {5, 3, 0}, {0.1f, 4, 4});
  // At 100 a second the centre stands at x 0, 2, 4, 6 and 8. The ball reaches 4.05 at most before
  // the wall, which begins at 4.95, and is past it a step later, so no step ends in an overlap.
  Ref<Rigidbody> discrete = Ball("discrete", {0, 3, -1}, 0.05f);
  Ref<Rigidbody> continuous = Ball("continuous", {0, 3, 1}, 0.05f);
  continuous->SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
  // Without gravity both balls stay at y 3, level with the middle of the wall.
  for (const Ref<Rigidbody>& b : {discrete, continuous}) {
    b->SetUseGravity(false);
    b->SetVelocity({100, 0, 0});
  }
  Steps(4);
  EXPECT_GT(discrete->position().x, 5);
  EXPECT_LT(continuous->position().x, 5);
}

TEST_F(SimulationTest, TriggerMessagesEnterOnceStayEachStepAndExitOnce) {
  Ref<BoxCollider> zone = Box("zone", {0, 0, 0}, {2, 2, 2}, 0, true);
  zone->gameObject()->AddComponent<PhysicsRecorder>()->label = "zone";
  Ref<Rigidbody> ball = Ball("ball", {-3, 0, 0}, 0.25f);
  ball->SetUseGravity(false);
  ball->gameObject()->AddComponent<PhysicsRecorder>()->label = "ball";
  // A static box in the zone has no body: no messages for that pair.
  Box("crate", {0.5f, 0.5f, 0}, {0.2f, 0.2f, 0.2f});

  ball->SetVelocity({50, 0, 0});  // 1 unit a step: x -2, -1 (inside), 0, 1, 2 (outside)
  Steps(5);
  // The zone spans -1 to 1 and the ball's radius is 0.25. At x -2 it is still outside, at -1 it
  // enters, at 0 and 1 it stays, and at 2 it has left. Within each step the zone, made first, is
  // told first.
  std::vector<std::string> want = {"zone.TriggerEnter(ball)", "ball.TriggerEnter(zone)", "zone.TriggerStay(ball)",
                                   "ball.TriggerStay(zone)",  "zone.TriggerStay(ball)",  "ball.TriggerStay(zone)",
                                   "zone.TriggerExit(ball)",  "ball.TriggerExit(zone)"};
  EXPECT_EQ(Events(), want);
  Events().clear();
  Steps(2);
  EXPECT_TRUE(Events().empty());

  // A pair whose collider goes away ends without an exit.
  ball->SetPosition({0, 0, 0});
  ball->SetVelocity({});
  Steps(1);
  EXPECT_EQ(Events().size(), 2u);
  zone->SetEnabled(false);
  Steps(1);
  zone->SetEnabled(true);
  Steps(1);
  // Two enters came before the zone was disabled and two after it returned. Exit messages for the
  // vanished pair would have made it six.
  EXPECT_EQ(Events().size(), 4u);
  EXPECT_EQ(Events()[3], "ball.TriggerEnter(zone)");
}

TEST_F(SimulationTest, CollisionEnterCarriesTheContactSeenFromEachSide) {
  Ref<BoxCollider> floor = Floor();
  auto* floorLog = floor->gameObject()->AddComponent<PhysicsRecorder>().get();
  floorLog->label = "floor";
  Ref<Rigidbody> ball = Ball("ball", {1, 2, 0}, 0.5f);
  auto* ballLog = ball->gameObject()->AddComponent<PhysicsRecorder>().get();
  ballLog->label = "ball";
  ballLog->SetEnabled(false);  // messages reach disabled behaviours too
  // The 1.5 m fall takes about 0.55 s, or 28 steps. Stopping at the first contact keeps stay
  // messages out of the checks below, and the limit of 60 ends the loop if none comes.
  for (int i = 0; i < 60 && ballLog->collisions.empty(); ++i) Steps(1);
  ASSERT_EQ(ballLog->collisions.size(), 1u);
  ASSERT_EQ(floorLog->collisions.size(), 1u);
  EXPECT_EQ(Events()[0], "floor.CollisionEnter(ball)");  // the floor was made first
  EXPECT_EQ(Events()[1], "ball.CollisionEnter(floor)");

  const Collision& seenByBall = ballLog->collisions[0];
  EXPECT_EQ(seenByBall.collider, floor);
  EXPECT_EQ(seenByBall.gameObject, floor->gameObject());
  EXPECT_FALSE(seenByBall.rigidbody);
  ASSERT_EQ(seenByBall.contactCount(), 1);
  // The normal points from the other collider toward the receiver: up for the ball and, below,
  // down for the floor.
  EXPECT_VEC_NEAR(seenByBall.GetContact(0).normal, Vector3(0, 1, 0), 1e-3f);
  EXPECT_VEC_NEAR(seenByBall.GetContact(0).point, Vector3(1, 0, 0), 0.05f);
  EXPECT_EQ(seenByBall.GetContact(0).thisCollider, ball->GetComponent<Collider>());
  EXPECT_EQ(seenByBall.GetContact(0).otherCollider, floor);
  // The velocity is the other object's minus the receiver's, so a resting floor less a falling
  // ball gives a positive y.
  EXPECT_GT(seenByBall.relativeVelocity.y, 1);  // the floor rises toward the falling ball

  const Collision& seenByFloor = floorLog->collisions[0];
  EXPECT_EQ(seenByFloor.rigidbody, ball);
  EXPECT_VEC_NEAR(seenByFloor.GetContact(0).normal, Vector3(0, -1, 0), 1e-3f);
  // The pair has a single contact, so index 1 is the first one out of range.
  EXPECT_THROW(seenByFloor.GetContact(1), std::out_of_range);

  Events().clear();
  Steps(3);
  EXPECT_EQ(Events().front(), "floor.CollisionStay(ball)");
  // Lifting the ball away is noticed only by the next step, which then sends the exit, to the
  // floor first and the ball last.
  ball->SetPosition({1, 5, 0});
  Steps(1);
  EXPECT_EQ(Events().back(), "ball.CollisionExit(floor)");
}

// A static trigger over static level shapes hears only what has a body or a
// controller, and not a body whose layer, pair or own switch refuses it.
TEST_F(SimulationTest, AStaticTriggerHearsOnlyTheBodiesAndControllersItMayTouch) {
  Ref<BoxCollider> zone = Box("zone", {0, 0, 0}, {4, 4, 4}, 9, true);
  zone->gameObject()->AddComponent<PhysicsRecorder>()->label = "zone";
  Quad("wall", {0, 0, 1});  // a mesh of the level, in the zone
  Box("crate", {1, 1, 0}, {0.2f, 0.2f, 0.2f});
  auto body = [](const std::string& name, Vector3 at, int layer = 0) {
    Ref<Rigidbody> b = Ball(name, at, 0.2f);
    b->gameObject()->SetLayer(layer);
    b->SetUseGravity(false);
    return b;
  };
  // Everything placed from here to the walker lies within the zone's reach of 2 on each axis, so
  // whatever goes unheard was refused by a filter and not missed by distance.
  body("plain", {-1, -1, 0});
  body("kinematic", {-1, 1, 0})->SetIsKinematic(true);
  body("off layer", {1, -1, 0}, 8);
  Ref<Rigidbody> ignored = body("ignored pair", {0, -1, -1});
  body("not detecting", {0, 1, -1})->SetDetectCollisions(false);
  Object("walker", {-1, 0, -1})->AddComponent<CharacterController>();
  Physics::IgnoreLayerCollision(8, 9);
  Physics::IgnoreCollision(ignored->GetComponent<Collider>(), zone);
  Steps(1);
  std::vector<std::string> heard;
  for (const std::string& e : Events()) {
    // A match at position 0 means the zone received the message; its name in the brackets would
    // mean someone else did.
    if (e.rfind("zone.", 0) == 0) heard.push_back(e);
  }
  // Sorted because the test is about who is heard, not in which order the pairs are found.
  std::sort(heard.begin(), heard.end());
  EXPECT_EQ(heard, (std::vector<std::string>{"zone.TriggerEnter(kinematic)", "zone.TriggerEnter(plain)",
                                             "zone.TriggerEnter(walker)"}));
  Physics::IgnoreLayerCollision(8, 9, false);

  // A trigger on a body that detects nothing touches nothing.
  Events().clear();
  Ref<Rigidbody> carrier = body("carrier", {3, 3, 3});
  Ref<BoxCollider> carried = Box("carried", {0, 0, 0}, {4, 4, 4}, 0, true);
  carried->transform()->SetParent(carrier->transform());
  carrier->SetDetectCollisions(false);
  Steps(2);
  for (const std::string& e : Events()) EXPECT_EQ(e.find("carried"), std::string::npos) << e;
}

TEST_F(SimulationTest, TriggerMessagesComeBeforeCollisionMessagesInAStep) {
  Floor();
  Box("zone", {0, 0.2f, 0}, {1, 0.4f, 1}, 0, true);
  // Resting on the floor inside the zone: both pairs begin in the first step.
  Ref<Rigidbody> ball = Ball("ball", {0, 0.25f, 0}, 0.25f);
  // Only the ball records, so each pair gives one message. Its lowest point is at y 0, touching
  // the floor, and the zone covers y 0 to 0.4.
  ball->gameObject()->AddComponent<PhysicsRecorder>()->label = "ball";
  Steps(1);
  ASSERT_GE(Events().size(), 2u);
  EXPECT_EQ(Events()[0], "ball.TriggerEnter(zone)");
  EXPECT_EQ(Events()[1], "ball.CollisionEnter(floor)");
}

TEST_F(PhysicsTest, AutomaticSimulationStepsAfterEachFixedUpdate) {
  Events().clear();
  Ref<Rigidbody> ball = Ball("ball", {0, 10, 0}, 0.5f);
  player->SetFixedDeltaTime(0.05);
  {
    ::kestrel::testing::LogCapture log;
    // A manual step is refused while automatic simulation is on: it logs one error, and the step
    // count below stays 0.
    Physics::Simulate(0.1f);
    EXPECT_EQ(log.Errors(), 1u);
  }
  EXPECT_EQ(Physics::stepCount(), 0);
  Frame(0.25);  // five fixed steps
  EXPECT_EQ(Physics::stepCount(), 5);
  EXPECT_LT(ball->position().y, 10);

  // With the switch off, a frame of the same length must add no steps, and manual calls are judged
  // by their step length instead.
  Physics::SetAutoSimulation(false);
  Frame(0.25);
  EXPECT_EQ(Physics::stepCount(), 5);
  ::kestrel::testing::LogCapture log;
  // Zero and NaN are both refused, each with its own error, and neither counts as a step.
  Physics::Simulate(0);
  Physics::Simulate(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(log.Errors(), 2u);
  EXPECT_EQ(Physics::stepCount(), 5);
}

TEST_F(PhysicsTest, ASecondPlayerStartsWithFreshPhysicsSettings) {
  // Each setting is first moved off its default, so reading the default after NewPlayer shows that
  // nothing carried over.
  Physics::SetGravity({0, -1, 0});
  Physics::SetAutoSimulation(false);
  Physics::IgnoreLayerCollision(3, 4);
  NewPlayer();
  EXPECT_EQ(Physics::gravity(), Vector3(0, -9.81f, 0));
  EXPECT_TRUE(Physics::autoSimulation());
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 4));
}

}  // namespace
}  // namespace kestrel::engine::testing
