// Physics objects' bodies switched between simulated and driven, and placed.
#include "world/RigidbodyUtil.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "world/PhysicsStepper.h"
#include "world/WorldFixture.h"

namespace kestrel::world {
namespace {

class RigidbodyUtilTest : public testing::WorldTest {
 protected:
  RigidbodyUtilTest() { PhysicsStepper::GetInstance().Reset(); }
  ~RigidbodyUtilTest() override { PhysicsStepper::GetInstance().Reset(); }
};

TEST_F(RigidbodyUtilTest, ABodySwitchesBetweenSimulatedAndDrivenAndIsPlacedAsActive) {
  PhysicsStepper& stepper = PhysicsStepper::GetInstance();
  auto go = engine::GameObject::Create("Crate");
  auto body = go->AddComponent<engine::Rigidbody>();
  RigidbodyUtil::SetPhysical(body, true);
  RigidbodyUtil::SetPhysical(body, true);
  EXPECT_EQ(stepper.HolderCount(), 1) << "twice physical, once active";
  EXPECT_TRUE(RigidbodyUtil::IsPhysical(body));
  EXPECT_EQ(body->collisionDetectionMode(), engine::CollisionDetectionMode::Continuous);
  EXPECT_TRUE(body->detectCollisions());

  RigidbodyUtil::SetPhysical(body, false);
  EXPECT_EQ(stepper.HolderCount(), 0);
  EXPECT_FALSE(RigidbodyUtil::IsPhysical(body));
  EXPECT_EQ(body->collisionDetectionMode(), engine::CollisionDetectionMode::Discrete);
  EXPECT_FALSE(body->detectCollisions());

  // Placing a driven body makes it active, not physical; its transform follows at once.
  RigidbodyUtil::Place(body, {1, 2, 3}, engine::Quaternion::identity(), {0, 4, 0});
  EXPECT_EQ(stepper.HolderCount(), 1);
  EXPECT_FALSE(RigidbodyUtil::IsPhysical(body));
  EXPECT_EQ(go->transform()->position(), (engine::Vector3{1, 2, 3}));
  RigidbodyUtil::SetPhysical(nullptr, true);
  EXPECT_FALSE(RigidbodyUtil::IsPhysical(nullptr));
  engine::Object::DestroyImmediate(go);
}

// A body laid at rest on the floor while coarse steps had gathered most of a step: the gathered time passed
// before the placing, so the body starts from the pose it was given and settles on the floor, where a
// third of a second spent on it at once would carry it through the floor's slab.
TEST_F(RigidbodyUtilTest, ThePlacedBodyStartsFromItsPoseWhenTheGatheredTimeIsSpent) {
  PhysicsStepper& stepper = PhysicsStepper::GetInstance();
  engine::EnumeratorPtr init = stepper.Init();
  while (init->MoveNext()) {
  }
  Box("floor", {0, -0.5f, 0}, {20, 1, 20});
  auto go = engine::GameObject::Create("Dart");
  auto body = go->AddComponent<engine::Rigidbody>();
  go->AddComponent<engine::BoxCollider>()->SetSize({0.06f, 0.06f, 0.14f});
  for (int frame = 0; frame < 19; ++frame) {
    Frame(1.0 / 60);
    stepper.Update();
  }
  ASSERT_GT(stepper.GetAccumulator(), 0.3f);
  RigidbodyUtil::Place(body, {0, 0.05f, 0}, engine::Quaternion::identity(), {0, 0, 0});
  EXPECT_EQ(stepper.GetAccumulator(), 0);
  EXPECT_EQ(body->position().y, 0.05f) << "the gathered time is not spent on the placed body";
  for (int frame = 0; frame < 60; ++frame) {
    Frame(1.0 / 60);
    stepper.Update();
  }
  EXPECT_NEAR(body->position().y, 0.03f, 0.01f) << "it rests on the floor";
  engine::Object::DestroyImmediate(go);
}

}  // namespace
}  // namespace kestrel::world
