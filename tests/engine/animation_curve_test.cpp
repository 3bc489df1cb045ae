// Animation curves on worked numbers: Hermite spans, steps and wrap modes.

#include <gtest/gtest.h>

#include <limits>

#include "engine/AnimationCurve.h"

namespace kestrel::engine {
namespace {

TEST(AnimationCurveTest, HermiteSpansUseTheTangentsScaledByTheSpan) {
  // Flat tangents at both ends: at 0.25 the value is 3 x 0.0625 - 2 x 0.015625 = 0.15625.
  AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
  EXPECT_FLOAT_EQ(ease.Evaluate(0.25f), 0.15625f);  // 3t^2 - 2t^3
  EXPECT_FLOAT_EQ(ease.Evaluate(0.5f), 0.5f);
  AnimationCurve line = AnimationCurve::Linear(0, 0, 2, 4);
  EXPECT_FLOAT_EQ(line.Evaluate(0.5f), 1.0f);
  EXPECT_FLOAT_EQ(line.Evaluate(1.5f), 3.0f);
  AnimationCurve three({{1, 2, 0, 0}, {0, 0, 0, 0}, {2, 0, 0, 0}});  // sorted by time
  EXPECT_FLOAT_EQ(three.Evaluate(1), 2);
  // Halfway between 2 at time 1 and 0 at time 2, with flat tangents, gives 1.
  EXPECT_FLOAT_EQ(three.Evaluate(1.5f), 1);

  const float inf = std::numeric_limits<float>::infinity();
  // An infinite tangent makes the span hold its left value right up to the next key.
  AnimationCurve step({{0, 0, 0, inf}, {1, 1, 0, 0}});
  EXPECT_FLOAT_EQ(step.Evaluate(0.99f), 0);
  EXPECT_FLOAT_EQ(step.Evaluate(1), 1);

  EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(3), 0);
  // A single key gives its value at any time, even before its own.
  EXPECT_FLOAT_EQ(AnimationCurve({{5, 1.5f, 0, 0}}).Evaluate(-9), 1.5f);
}

TEST(AnimationCurveTest, WrapModesBeforeAndAfterTheKeys) {
  struct Case {
    WrapMode mode;
    float time, value;
  } cases[] = {
      {WrapMode::Clamp, 5, 1},        {WrapMode::Clamp, -1, 0},        {WrapMode::Loop, 1.25f, 0.25f},
      {WrapMode::Loop, -0.25f, 0.75f}, {WrapMode::PingPong, 1.25f, 0.75f}, {WrapMode::PingPong, 2.25f, 0.25f},
      {WrapMode::PingPong, -0.25f, 0.25f},
  };
  for (const Case& c : cases) {
    // On this line the value equals the wrapped time: Loop takes -0.25 to 0.75, PingPong mirrors
    // 1.25 to 0.75 and runs forward again at 2.25.
    AnimationCurve line = AnimationCurve::Linear(0, 0, 1, 1);
    line.preWrapMode = line.postWrapMode = c.mode;
    EXPECT_FLOAT_EQ(line.Evaluate(c.time), c.value) << static_cast<int>(c.mode) << " at " << c.time;
  }
  AnimationCurve added;
  EXPECT_EQ(added.AddKey({1, 1, 0, 0}), 0);
  // AddKey returns the index the key lands at: time 0 goes before time 1, so this is 0 again.
  EXPECT_EQ(added.AddKey({0, 0, 0, 0}), 0);
  EXPECT_EQ(added.length(), 2);
}

}  // namespace
}  // namespace kestrel::engine
