// Posture heights and blend times over the battle settings; the presented pose blend.

#include <gtest/gtest.h>

#include "battle/motion/PoseBlend.h"
#include "battle/motion/PostureTiming.h"
#include "settings/BattleSettings.h"

namespace kestrel::battle {
namespace {

// Pins the numbers behind a posture change and the easing of a presented pose. The shared settings
// give standing, crouching, prone and the alternative pose different heights, so a wrong lookup
// shows up as a wrong number. The blend keeps its progress between calls and writes into a pose
// the caller owns: Start sets the duration, then Update runs once a frame until IsActive turns
// false.
settings::BattleSettings Heights() {
  settings::BattleSettings s;
  s.StandHeight = 1.6f;
  s.CrouchHeight = 1.0f;
  s.ProneHeight = 0.4f;
  s.AltPoseHeight = 1.2f;
  s.CharacterCore.StandCrouchTime = 0.3f;
  s.CharacterCore.StandProneTime = 0.6f;
  s.CharacterCore.CrouchProneTime = 0.4f;
  return s;
}

TEST(PostureTiming, HeightsAndTimes) {
  const settings::BattleSettings s = Heights();
  const std::pair<int, float> heights[] = {{1, 1.6f}, {3, 1.0f}, {32, 1.0f}, {36, 0.4f}, {20, 0},
                                           {38, 1.2f}, {42, 0},   {0, 0},     {40, 1.6f}};
  for (auto [id, h] : heights) EXPECT_FLOAT_EQ(PostureTiming::GetPostureHeight(s, id), h) << id;
  // Speed is the height difference over the pair's blend time: (1.6 - 1.0) / 0.3 = 2. The full
  // rise at that speed then takes 0.6 / 2 = 0.3 s.
  EXPECT_FLOAT_EQ(PostureTiming::GetTransitionSpeed(s, 3, 1), 2.0f);
  EXPECT_FLOAT_EQ(PostureTiming::GetTransitionTime(s, 3, 1, 1.0f, 1.6f), 0.3f);
  EXPECT_FLOAT_EQ(PostureTiming::GetTransitionSpeed(s, 2, 3), 10.0f) << "no pair rule";
  EXPECT_FLOAT_EQ(PostureTiming::GetTransitionSpeed(s, 1, 4), 2.0f);
  // This is the crouch to prone rate: (1.0 - 0.4) / 0.4 = 1.5.
  EXPECT_FLOAT_EQ(PostureTiming::GetTransitionSpeed(s, 9, 24), 1.5f);
  EXPECT_EQ(PostureTiming::GetTransitionTime(s, 3, 1, 1.0f, 1.0f), 0) << "equal heights";

  settings::BattleSettings instant = Heights();
  instant.CharacterCore.StandCrouchTime = 0;
  EXPECT_EQ(PostureTiming::GetTransitionTime(instant, 3, 1, 1.0f, 1.6f), 0) << "a 0 s blend changes at once";
  // Height difference and blend time are now both zero, where a plain division would give 0 / 0.
  instant.CrouchHeight = instant.StandHeight;
  EXPECT_EQ(PostureTiming::GetTransitionTime(instant, 3, 1, 1.6f, 1.6f), 0) << "never NaN";
}

TEST(PoseBlend, EasesOutAndLandsOnTheTarget) {
  PoseBlend blend;
  PresentedPose pose;
  const engine::Vector3 target(4, 0, 0);
  blend.Start(0.25f);
  const float expected[] = {1.0f, 2.5f, 3.625f};  // t = 0.25, 0.5, 0.75 from the moved pose
  // Each update starts from where the last one left the pose: 4 * 0.25 = 1, then 1 + 3 * 0.5 =
  // 2.5, then 2.5 + 1.5 * 0.75 = 3.625.
  for (float x : expected) {
    blend.Update(pose, target, engine::Quaternion::identity(), 0.0625f);
    EXPECT_NEAR(pose.Position.x, x, 1e-5f);
    EXPECT_TRUE(blend.IsActive());
  }
  blend.Update(pose, target, engine::Quaternion::identity(), 0.0625f);
  EXPECT_EQ(pose.Position.x, 4);
  EXPECT_FALSE(blend.IsActive());

  blend.Start(0.2f);
  pose.Position = {};
  // The frame is longer than the blend: 0.25 / 0.2 = 1.25, which without a clamp would overshoot
  // to x = 5.
  blend.Update(pose, target, engine::Quaternion::Euler(0, 90, 0), 0.25f);
  EXPECT_EQ(pose.Position.x, 4) << "one long frame lands at once";
  EXPECT_FALSE(blend.IsActive());
  blend.Start(0);
  blend.Update(pose, {}, engine::Quaternion::identity(), 0);
  EXPECT_FALSE(blend.IsActive()) << "duration 0 finishes on the first update";
}

}  // namespace
}  // namespace kestrel::battle
