// The test-scene walker on a character controller over box floors: speeds,
// stopping, turning back, sprint, look limits and stepping down.

#include <gtest/gtest.h>

#include <memory>

#include "app/walker/FirstPersonTestController.h"
#include "battle/session/InputState.h"
#include "config/tables/motion_tables.gen.h"
#include "engine/Input.h"
#include "engine/physics/PhysicsFixture.h"
#include "settings/BattleSettings.h"

namespace kestrel::app {
namespace {

using engine::Input;
using Walker = FirstPersonTestController;

// Sets the walker on two floors with an acceleration of 10, so each 0.1 second step adds 1 to its
// speed and the expected speeds can be counted in steps. The setting and the input are shared by
// the whole process and are put back in the destructor.
class WalkerTest : public engine::testing::PhysicsTest {
 protected:
  WalkerTest() {
    Input::Reset();
    battle::InputState::GetInstance().ResetAll();
    accel_ = settings::BattleSettings::GetInstance().AccelerationSettings.Acceleration;
    // The settings are handed out as const, so the cast is needed to write this one value. accel_
    // keeps the old one for the destructor.
    const_cast<settings::BattleSettings&>(settings::BattleSettings::GetInstance()).AccelerationSettings.Acceleration = 10;
    // Centred at y -0.5 and 1 high, the floor has its top at y 0 and covers x from -5 to 5.
    objects.push_back(Box("floor", {0, -0.5f, 0}, {10, 1, 40})->gameObject());
    objects.push_back(Box("lower", {10, -0.7f, 0}, {10, 1, 40})->gameObject());  // top 0.2 lower, from x 5
    auto go = Object("walker", {0, 1.05f, 0});
    objects.push_back(go);
    go->AddComponent<engine::CharacterController>();
    walker = go->AddComponent<Walker>().get();
    row.SetId(3);
    row.SetColumn2(4);   // stand
    row.SetColumn3(6);   // sprint
    for (int i = 0; i < 5; ++i) Frame(0.1);  // the start coroutine and the landing
    // Given only after the landing, so no test starts with speed left over. The walker gets a
    // pointer, so the row has to live as long as the walker does.
    walker->SetSpeedRow(&row);
  }
  void Unload() { walker->SetSpeedRow(nullptr); }
  ~WalkerTest() override {
    // The walker goes here, in the destructor's body, while the row it points to still exists.
    for (auto& o : objects) engine::Object::DestroyImmediate(o.get());
    const_cast<settings::BattleSettings&>(settings::BattleSettings::GetInstance()).AccelerationSettings.Acceleration = accel_;
    Input::Reset();
    battle::InputState::GetInstance().ResetAll();
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) Frame(0.1);
  }
  config::MotionSpeedRow row;
  Walker* walker = nullptr;
  std::vector<engine::Ref<engine::GameObject>> objects;
  float accel_ = 0;
};

TEST_F(WalkerTest, ItAcceleratesToItsSpeedAndStopsAtOnceWhenReleased) {
  ASSERT_TRUE(walker->GetState(Walker::kStand)) << "states";
  ASSERT_EQ(walker->GetPostureType(), 1);
  Input::SetAxis(Walker::kMoveY, 1);
  Steps(2);
  EXPECT_NEAR(walker->speed, 2, 1e-4f);
  // Seven steps would give 7 without the limit.
  Steps(5);
  EXPECT_NEAR(walker->speed, 4, 1e-4f);  // the row's standing speed (and the cap of 4)
  const float z = walker->transform()->position().z;
  EXPECT_GT(z, 1.0f);
  Input::SetAxis(Walker::kMoveY, 0);
  Steps(1);
  EXPECT_EQ(walker->speed, 0);
  Steps(2);
  // z was taken before the release, so this shows that the releasing step did not move the walker
  // either.
  EXPECT_NEAR(walker->transform()->position().z, z, 1e-3f);
}

TEST_F(WalkerTest, TurningBackStartsAgainFromZero) {
  Input::SetAxis(Walker::kMoveY, 1);
  Steps(3);
  ASSERT_NEAR(walker->speed, 3, 1e-4f);
  // The first step back gives 0 + 1 = 1. Braking from 3 would have given 2.
  Input::SetAxis(Walker::kMoveY, -1);
  Steps(1);
  EXPECT_NEAR(walker->speed, 1, 1e-4f);
  EXPECT_LT(walker->GetLocalVelocity().z, 0);
}

TEST_F(WalkerTest, SprintNeedsLeftShiftAndAForwardStick) {
  Input::SetKey(Walker::kKeyLeftShift, true);
  Input::SetAxis(Walker::kMoveX, 1);  // sideways: no sprint
  Steps(2);
  EXPECT_EQ(walker->GetPostureType(), 1);
  // Half sideways and fully forward still counts as forward, so the sprint does not need a
  // straight stick.
  Input::SetAxis(Walker::kMoveX, 0.5f);
  Input::SetAxis(Walker::kMoveY, 1);
  Steps(2);
  EXPECT_EQ(walker->GetPostureType(), 2);
  EXPECT_FLOAT_EQ(walker->GetReferenceSpeed(), walker->GetMotionSettings().sprintSpeed);
  Input::SetKey(Walker::kKeyLeftShift, false);
  Steps(1);
  EXPECT_EQ(walker->GetPostureType(), 1);
}

TEST_F(WalkerTest, ThePitchStaysWithinEightyDegrees) {
  Input::SetMouseButton(Walker::kMouse0, true);
  // Looking down on the axis raises the pitch, so -100 ends at the upper limit of 80 and 300 at
  // the lower limit of -80.
  Input::SetAxis(Walker::kLookY, -100);
  Steps(2);
  EXPECT_FLOAT_EQ(walker->pitch, 80);
  Input::SetAxis(Walker::kLookY, 300);
  Input::SetAxis(Walker::kLookX, 10);
  Steps(1);
  EXPECT_FLOAT_EQ(walker->pitch, -80);
  // One step at 10 on the axis turns by 20.
  EXPECT_FLOAT_EQ(walker->yaw, 20);
  Input::SetKey(Walker::kKeyEscape, true);
  Input::SetMouseButton(Walker::kMouse0, false);
  // The look axis is still at 10 here; a locked cursor would have taken the yaw on to 40.
  Steps(1);
  EXPECT_FALSE(walker->cursorLocked);
  EXPECT_FLOAT_EQ(walker->yaw, 20);  // unlocked: the mouse no longer looks
}

TEST_F(WalkerTest, SteppingDownLessThanTheProbeStaysGroundedAndCrouchIsKeyed) {
  Input::SetAxis(Walker::kMoveX, 1);
  // Speeds of 1, 2 and 3 and then 22 steps at 4 cover about 9.4 units, past the edge at 5 and
  // short of the lower floor's end at 15.
  Steps(25);  // across the 0.2 m step at x 5
  EXPECT_GT(walker->transform()->position().x, 6);
  EXPECT_EQ(walker->GetPostureType(), 1);  // never airborne
  EXPECT_EQ(walker->fallSpeed, 0);
  // A key counts as pressed in the frame it went down: the walker's own step of that frame.
  Input::SetKey(Walker::kKeyC, true);
  walker->Update();
  EXPECT_EQ(walker->GetPostureType(), 3);
  Input::SetKey(Walker::kKeyC, false);
  Input::SetKey(Walker::kKeyQ, true);
  walker->Update();
  EXPECT_EQ(walker->leanState, 2);
  // C was released above, yet the eye still comes down to the crouching height: the crouch is
  // switched by the press and not held.
  Steps(3);
  EXPECT_NEAR(walker->eyeHeight, Walker::kCrouchEye, 1e-3f);
}

TEST_F(WalkerTest, WithoutItsSpeedRowItDoesNotMove) {
  // With a row, three steps would bring the speed to 3; with a null row it stays at 0.
  Unload();
  const engine::Vector3 at = walker->transform()->position();
  Input::SetAxis(Walker::kMoveY, 1);
  Steps(3);
  EXPECT_EQ(walker->speed, 0);
  EXPECT_NEAR(walker->transform()->position().z, at.z, 1e-4f);
}

}  // namespace
}  // namespace kestrel::app
