// The test model's animator driver following its first-person controller.
#include <gtest/gtest.h>

#include "app/boot/TestControllerAnimator.h"
#include "engine/AnimatorController.h"
#include "engine/EngineFixture.h"
#include "engine/GameObject.h"

namespace kestrel::app {
namespace {

// The driver sits on a model below the player and reads the controller on the root. Tests write
// the controller's fields by hand, step with Frame, and then look at the animator's parameters.
class TestControllerAnimatorTest : public engine::testing::EngineTest {
 protected:
  TestControllerAnimatorTest() {
    controllerAsset = engine::AnimatorController::Create("TestModel");
    controllerAsset->AddParameter("State", engine::AnimatorControllerParameterType::Int);
    for (const char* name : {"VelX", "VelY", "SpeedRatio"})
      controllerAsset->AddParameter(name, engine::AnimatorControllerParameterType::Float);
    controllerAsset->AddState(controllerAsset->AddLayer("Base"), "Idle");
    engine::Ref<engine::GameObject> root = engine::GameObject::Create("Player");
    controller = root->AddComponent<FirstPersonTestController>();
    controller->SetEnabled(false);  // the driver reads it; it does not walk here
    engine::Ref<engine::GameObject> model = engine::GameObject::Create("Model");
    model->transform()->SetParent(root->transform(), false);
    animator = model->AddComponent<engine::Animator>();
    animator->SetRuntimeAnimatorController(engine::Ref<engine::RuntimeAnimatorController>(controllerAsset.get()));
    // Added last, once the model has its parent and its animator. No test assigns
    // driver->controller; the driver finds it by itself.
    driver = model->AddComponent<TestControllerAnimator>();
  }
  int State() const { return animator->GetInteger("State"); }

  // Held by the fixture so that the asset outlives every frame in which the animator uses it.
  std::shared_ptr<engine::AnimatorController> controllerAsset;
  engine::Ref<FirstPersonTestController> controller;
  engine::Ref<engine::Animator> animator;
  engine::Ref<TestControllerAnimator> driver;
};

TEST_F(TestControllerAnimatorTest, StateThreeIsStandingUntilTheControllerMovesAndIsSetOnce) {
  ASSERT_EQ(driver->controller, controller);
  controller->postureType = 3;
  controller->pitch = 10;
  controller->eyeHeight = 1.5f;
  Frame();
  // Posture 3 with zero velocity gives state 0; the same posture gives 3 once there is velocity.
  EXPECT_EQ(State(), 0);
  EXPECT_NEAR(driver->transform()->localPosition().y, 1.5f, 1e-6);
  EXPECT_NEAR(driver->transform()->localEulerAngles().x, 10, 1e-3);
  controller->velocity = {0, 0, 2};
  Frame();
  EXPECT_EQ(State(), 3);
  // Overwrites the value behind the driver's back. A driver that wrote State every frame would put
  // 3 back.
  animator->SetInteger("State", 99);
  Frame();
  EXPECT_EQ(State(), 99) << "a repeated state is not set again";
}

TEST_F(TestControllerAnimatorTest, ParametersUseThePreviousFramesSmoothedVelocityAndTheStatesFactor) {
  controller->postureType = 19;
  controller->velocity = {1, 0, 0};
  // Each frame writes the parameters first and smooths afterwards. From 0 towards 1 at factor 0.5,
  // smoothed becomes 0.5, then 0.75, so the second frame writes 0.8 * 0.5 = 0.4 and the third 2.0
  // * 0.75 = 1.5.
  Frame(0.05);  // smoothing factor 0.5
  EXPECT_EQ(animator->GetFloat("VelX"), 0) << "the first frame's parameters use the zero of before";
  EXPECT_NEAR(driver->smoothed.x, 0.5f, 1e-5);
  Frame(0.05);
  EXPECT_NEAR(animator->GetFloat("VelX"), 0.8f * 0.5f, 1e-5) << "state 19 uses 0.8";
  controller->postureType = 22;
  Frame(0.05);
  EXPECT_NEAR(animator->GetFloat("VelX"), 2.0f * 0.75f, 1e-5) << "state 22 uses 2.0";
  EXPECT_EQ(TestControllerAnimator::FactorFor(27), 0.8f);
}

TEST_F(TestControllerAnimatorTest, MotionStatesMapToTheLocomotionStates) {
  struct Case {
    int motion;
    bool moving;
    int state;
  };
  // StateFor is static, so no frame is needed. Motion 46 appears twice because moving decides its
  // result: 19 at rest, 20 in motion. Motions 6, 36 and 49 give state 0.
  for (Case c : {Case{1, false, 2}, Case{26, false, 2}, Case{2, false, 1}, Case{4, true, 4}, Case{36, false, 0},
                 Case{8, false, 6}, Case{12, false, 12}, Case{17, false, 11}, Case{20, false, 10}, Case{29, false, 22},
                 Case{41, false, 17}, Case{44, false, 18}, Case{46, false, 19}, Case{46, true, 20}, Case{48, true, 19},
                 Case{6, false, 0}, Case{49, true, 0}})
    EXPECT_EQ(TestControllerAnimator::StateFor(c.motion, c.moving), c.state) << c.motion << " " << c.moving;
}

}  // namespace
}  // namespace kestrel::app
