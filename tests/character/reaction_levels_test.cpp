// Distance reaction levels of reactive bodies on hand-made shake settings.

#include <gtest/gtest.h>

#include "battle/manager/CameraShakeSettings.h"
#include "character/core/MotionBody.h"
#include "engine/AnimationClip.h"
#include "support/FrameDriver.h"

namespace kestrel::character {
namespace {

// Each test gets its own frame driver, settings and body, with thresholds at 5, 10 and 20 and
// clips for the first two levels alone, so a distance that reaches the third level can be told
// from one that reaches none.
class ReactionLevelsTest : public ::testing::Test {
 protected:
  ReactionLevelsTest() {
    driver.NewPlayer();
    settings.NearDistance = 5;
    settings.MiddleDistance = 10;
    settings.FarDistance = 20;
    // A level's clip sits at the level minus one, so level 1 plays ShakeClips[0]. Both clips last
    // 0.5 s, which the timer test counts on.
    settings.ShakeClips[0] = engine::AnimationClip::Create("near", 0.5f);
    settings.ShakeClips[1] = engine::AnimationClip::Create("middle", 0.5f);
    // no clip for level 3
  }
  kestrel::testing::FrameDriver driver;
  battle::CameraShakeSettings settings;
  ReactiveBody body;
};

TEST_F(ReactionLevelsTest, DistancesGiveLevelsStrictlyBetweenTheThresholds) {
  struct Case {
    float distance;
    int level;
  };
  // 4.9 lies under the near threshold and gives 1, and 7 lies between 5 and 10 and gives 2.
  // Exactly 5 and exactly 10 belong to neither side, and 25 is past the far threshold.
  for (const Case c : {Case{4.9f, 1}, Case{5, 0}, Case{7, 2}, Case{10, 0}, Case{15, 0}, Case{25, 0}}) {
    // Clears the level of the previous case, so the 1 taken at 4.9 can't still be there when 5 is
    // tried.
    body.SetReactionIndex(0);
    body.UpdateDistanceLevel({c.distance, 0, 0}, &settings);
    EXPECT_EQ(body.GetReactionIndex(), c.level) << c.distance;  // 15 would be 3, which has no clip
  }
}

TEST_F(ReactionLevelsTest, ANewLevelRestartsTheTimerAndTheClipEndsIt) {
  // The tally is shared by all bodies, other tests' included, so the checks below compare
  // differences and not totals.
  const ReactiveBody::Tally before = ReactiveBody::GetTally();
  body.SetReactionLevel(1, &settings);
  driver.Frame(0.3);
  body.UpdateReaction(&settings);
  EXPECT_NEAR(body.GetReactionTime(), 0.3f, 1e-5f);
  body.SetReactionLevel(2, &settings);
  EXPECT_EQ(body.GetReactionIndex(), 2);
  EXPECT_EQ(body.GetReactionTime(), 0);
  body.SetReactionLevel(3, &settings);  // no clip: ignored
  EXPECT_EQ(body.GetReactionIndex(), 2);
  // One frame of 0.3 s would still be inside the clip; the second brings the timer to 0.6 s and
  // ends it.
  for (int i = 0; i < 2; ++i) {
    driver.Frame(0.3);
    body.UpdateReaction(&settings);
  }
  EXPECT_EQ(body.GetReactionIndex(), 0);  // 0.6 s is past the 0.5 s clip
  EXPECT_EQ(body.GetReactionTime(), 0);
  // Two levels taken (the second cut the first short), one played to its end.
  EXPECT_EQ(ReactiveBody::GetTally().started - before.started, 2);
  EXPECT_EQ(ReactiveBody::GetTally().finished - before.finished, 1);
  EXPECT_EQ(ReactiveBody::GetTally().lastLevel, 2);
}

TEST_F(ReactionLevelsTest, TheBodyIsAShakeTargetWhoseLevelIsItsReaction) {
  battle::IShakeTarget& target = body;
  body.SetPosition({3, 0, 4});
  EXPECT_TRUE(target.HasStrictDistanceLevels());
  EXPECT_EQ(target.GetShakePosition(), engine::Vector3(3, 0, 4));
  body.SetReactionLevel(2, &settings);
  EXPECT_EQ(target.GetShakeState().level, 2);
}

TEST_F(ReactionLevelsTest, AnOwnedBodyTellsItsOwnerOfTheFrame) {
  struct Owner final : ISessionObject {
    battle::ICameraTarget* GetCameraTarget() override { return nullptr; }
    void OnFrame() override { ++frames; }
    int frames = 0;
  } owner;
  OwnedMotionBody owned(&owner);
  EXPECT_EQ(owned.GetOwner(), &owner);
  EXPECT_EQ(owned.GetRotation(), engine::Quaternion::identity());
  owned.Update();
  EXPECT_EQ(owner.frames, 1);
}

}  // namespace
}  // namespace kestrel::character
