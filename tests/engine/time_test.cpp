/*
 * Moves a manual clock frame by frame and checks the times that Time reports for frames, fixed
 * steps and real time. Frame(seconds) stands for one frame of that length, while advancing the
 * clock alone moves real time but not game time. Stepper records what Time says inside the
 * callbacks, where a fixed step has its own time and delta.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/Time.h"
#include "support/LogCapture.h"

namespace kestrel::engine::testing {
namespace {

class Stepper : public Behaviour {
 public:
  std::vector<std::pair<float, float>> fixed;  // (time, deltaTime) seen in FixedUpdate
  std::vector<int> updateFrames;

 protected:
  // Reads Time inside the step; the same calls after the frame give the frame's values instead.
  void FixedUpdate() override { fixed.emplace_back(Time::time(), Time::deltaTime()); }
  void Update() override { updateFrames.push_back(Time::frameCount()); }
};

using TimeTest = EngineTest;

TEST_F(TimeTest, SmoothDeltaTimeStartsAtTheFirstFrameAndFollowsAFifthOfEachChange) {
  Frame(0.25);
  EXPECT_FLOAT_EQ(Time::smoothDeltaTime(), 0.25f);
  Frame(0.25);
  EXPECT_FLOAT_EQ(Time::smoothDeltaTime(), 0.25f);
  Frame(0.125);
  // A fifth of the change from 0.25 to 0.125 is -0.025, which gives 0.225.
  EXPECT_FLOAT_EQ(Time::smoothDeltaTime(), 0.225f);
  Time::SetTimeScale(0);
  Frame(0.25);
  // With a scale of 0 the frame's delta is 0, so the value falls by a fifth, from 0.225 to 0.18:
  // the average follows scaled time.
  EXPECT_FLOAT_EQ(Time::smoothDeltaTime(), 0.18f);
  Time::SetTimeScale(1);
}

TEST_F(TimeTest, FrameTimesFromManualClock) {
  EXPECT_EQ(Time::frameCount(), 0);
  Frame(0.25);
  Frame(0.125);
  EXPECT_EQ(Time::frameCount(), 2);
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.125f);
  EXPECT_FLOAT_EQ(Time::time(), 0.375f);
  EXPECT_FLOAT_EQ(Time::unscaledTime(), 0.375f);
  clock->AdvanceSeconds(0.125);
  EXPECT_FLOAT_EQ(Time::realtimeSinceStartup(), 0.5f) << "real time is read live";
  EXPECT_FLOAT_EQ(Time::time(), 0.375f) << "game time moves only per frame";
}

TEST_F(TimeTest, ScaleAndMaximumDeltaTime) {
  Time::SetTimeScale(2);
  Frame(0.125);
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.25f);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.125f);
  Time::SetTimeScale(1);
  // Game time is capped at a third of a second by default, but the unscaled delta keeps the full 2
  // seconds, and real time reaches 0.125 + 2 = 2.125.
  Frame(2.0);  // a hitch
  EXPECT_NEAR(Time::deltaTime(), 1.0f / 3.0f, 1e-6f);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 2.0f);
  EXPECT_FLOAT_EQ(Time::realtimeSinceStartup(), 2.125f);

  kestrel::testing::LogCapture log;
  // Each of the three values is refused with one error, and the earlier setting stays in force.
  Time::SetTimeScale(-1);
  Time::SetTimeScale(NAN);
  Time::SetFixedDeltaTime(0);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
  EXPECT_EQ(log.Count(LogType::Error), 3u);
}

TEST_F(TimeTest, FixedStepsCatchUpWithFixedTimeInside) {
  Time::SetFixedDeltaTime(0.25f);
  // Raised because the default cap of a third of a second would cut each 0.6 frame short and lose
  // steps.
  Time::SetMaximumDeltaTime(1.0f);
  Ref<Stepper> s = GameObject::Create("s")->AddComponent<Stepper>();
  Frame(0.6);  // steps at 0.25, 0.5
  Frame(0.6);  // 0.75, 1.0
  Frame(0.6);  // 1.25, 1.5, 1.75
  ASSERT_EQ(s->fixed.size(), 7u);
  for (size_t i = 0; i < s->fixed.size(); ++i) {
    // The first step already reads 0.25, not 0: time inside a step is the end of that step.
    EXPECT_FLOAT_EQ(s->fixed[i].first, 0.25f * (i + 1));
    EXPECT_FLOAT_EQ(s->fixed[i].second, 0.25f);
  }
  EXPECT_EQ(s->updateFrames, (std::vector<int>{1, 2, 3}));
  EXPECT_FLOAT_EQ(Time::time(), 1.8f) << "outside FixedUpdate time is the frame's";
  EXPECT_FALSE(Time::inFixedTimeStep());
}

TEST_F(TimeTest, ClockSteppingBackDoesNotRunTimeBackwards) {
  Frame(1.0 / 3.0);
  // Puts the clock behind the last frame. The tick must take this as a delta of 0, so game time
  // stands still at a third of a second.
  clock->AdvanceSeconds(-0.25);
  player->Tick();
  EXPECT_EQ(Time::deltaTime(), 0.0f);
  EXPECT_NEAR(Time::time(), 1.0f / 3.0f, 1e-6f);
}

}  // namespace
}  // namespace kestrel::engine::testing
