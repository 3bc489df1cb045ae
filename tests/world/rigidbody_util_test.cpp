// Physics objects' bodies switched between simulated and driven, and placed.
#include "world/RigidbodyUtil.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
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

}  // namespace
}  // namespace kestrel::world
