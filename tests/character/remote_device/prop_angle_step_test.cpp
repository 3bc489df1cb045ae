// A camera prop's look step: where the playback clock stands in the step
// decides the angles, the shorter way round, and nothing moves while the
// prop is driven here.

#include <gtest/gtest.h>

#include "character/remote_device/PropUseStates.h"

namespace kestrel::character {
namespace {

TEST(PropAngleStep, TheClockPlacesTheAnglesBetweenTheStartAndTheEndTheShorterWayRound) {
  const PropAngleStep step{1.0f, 2.0f, 10.0f, -20.0f};
  struct Case {
    float time;
    float a, b;
  } cases[] = {
      {0.5f, 350.0f, 20.0f},   // before the step: the start angles
      {1.5f, 360.0f, 0.0f},    // half way: 350 to 10 passes through 0
      {3.0f, 370.0f, -20.0f},  // after the step: the end angles (A as reached from 350)
  };
  for (const Case& c : cases) {
    PropAnglePlayback p{350.0f, 20.0f, 0, 0, true, c.time};
    step.Begin(p);
    step.Apply(p);
    EXPECT_FLOAT_EQ(p.angleA, c.a) << "at " << c.time;
    EXPECT_FLOAT_EQ(p.angleB, c.b) << "at " << c.time;
  }
  PropAnglePlayback p{350.0f, 20.0f, 0, 0, true, 0};
  step.Begin(p);
  step.End(p);
  EXPECT_EQ(p.angleA, 10.0f);
  EXPECT_EQ(p.angleB, -20.0f);
}

TEST(PropAngleStep, AStepOfNoLengthStaysAtItsStartAndAnInactivePlaybackIsLeftAlone) {
  const PropAngleStep instant{2.0f, 2.0f, 40.0f, 5.0f};
  PropAnglePlayback p{0.0f, 0.0f, 0, 0, true, 9.0f};
  instant.Begin(p);
  instant.Apply(p);
  EXPECT_EQ(p.angleA, 0.0f);

  PropAnglePlayback idle{30.0f, 4.0f, 0, 0, false, 9.0f};
  const PropAngleStep step{1.0f, 2.0f, 90.0f, 0.0f};
  step.Begin(idle);
  step.Apply(idle);
  EXPECT_EQ(idle.angleA, 30.0f);
  EXPECT_EQ(idle.angleB, 4.0f);
}

}  // namespace
}  // namespace kestrel::character
