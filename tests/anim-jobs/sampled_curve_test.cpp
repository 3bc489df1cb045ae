// Sampled curves: evenly spaced samples between the first and last key, a
// clamped linear lookup, dispose and re-create, and curves that cannot be sampled.
#include "anim-jobs/SampledAnimationCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/LogCapture.h"

namespace kestrel {
namespace {

TEST(SampledCurveTest, FourSamplesOfALineClampAndNeverExtrapolate) {
  SampledAnimationCurve curve;
  EXPECT_FALSE(curve.IsCreated());
  ASSERT_TRUE(curve.Create(engine::AnimationCurve::Linear(0, 0, 1, 1), 4));
  EXPECT_TRUE(curve.IsCreated());
  EXPECT_EQ(curve.Marker, SampledAnimationCurve::kCreatedMarker);
  EXPECT_EQ(curve.mSampledFloat.Length(), 4);
  struct Case {
    float t, expected;
  };
  const Case cases[] = {{0.5f, 0.5f}, {1.0f, 1.0f}, {1.7f, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 1.0f},
                        {-0.2f, 0.0f}, {0.0f, 0.0f}};
  for (const Case& c : cases) EXPECT_NEAR(curve.Evaluate(c.t), c.expected, 1e-6f) << c.t;
  EXPECT_EQ(curve.Evaluate(1.0f), curve.mSampledFloat[3]) << "the last sample exactly";
}

TEST(SampledCurveTest, KeysAwayFromZeroAreSampledOverTheirOwnSpan) {
  // Values 10 + (t - 2)^2 at the keys' times: the samples are the curve at 2, 3, 4 and 5.
  engine::AnimationCurve curve({{2, 10, 0, 0}, {3, 11, 0, 0}, {4, 14, 0, 0}, {5, 19, 0, 0}});
  SampledAnimationCurve sampled;
  ASSERT_TRUE(sampled.Create(curve, 4));
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(sampled.mSampledFloat[i], curve.Evaluate(2.0f + i));
  EXPECT_FLOAT_EQ(sampled.Evaluate(0.5f), (11.0f + 14.0f) / 2) << "halfway between the samples at 3 and 4";

  // Dispose and create again: fresh samples; a copy made before keeps the old ones.
  SampledAnimationCurve jobCopy = sampled;
  sampled.Dispose();
  EXPECT_FALSE(sampled.IsCreated());
  EXPECT_FALSE(jobCopy.mSampledFloat.IsCreated()) << "copies share the one array";
  ASSERT_TRUE(sampled.Create(engine::AnimationCurve::Linear(0, 2, 1, 4), 4));
  EXPECT_FLOAT_EQ(sampled.Evaluate(0.5f), 3.0f);
  SampledAnimationCurve before = sampled;
  ASSERT_TRUE(sampled.Create(engine::AnimationCurve::Linear(0, 0, 1, 1), 4));
  EXPECT_FLOAT_EQ(before.Evaluate(0.5f), 3.0f) << "re-creating leaves earlier copies their samples";
}

TEST(SampledCurveTest, CurvesThatCannotBeSampledAreLeftNotCreated) {
  SampledAnimationCurve curve;
  kestrel::testing::LogCapture log;
  EXPECT_FALSE(curve.Create(engine::AnimationCurve(), 4));
  EXPECT_FALSE(curve.IsCreated());
  EXPECT_EQ(curve.Evaluate(0.5f), 0.0f);
  EXPECT_FALSE(curve.Create(engine::AnimationCurve::Linear(0, 0, 1, 1), 0));
  EXPECT_EQ(log.Errors(), 2u) << log.Dump();

  // One sample is the first key's value everywhere.
  ASSERT_TRUE(curve.Create(engine::AnimationCurve::Linear(0, 0.3f, 1, 1), 1));
  EXPECT_FLOAT_EQ(curve.Evaluate(0.0f), 0.3f);
  EXPECT_FLOAT_EQ(curve.Evaluate(1.0f), 0.3f);
}

}  // namespace
}  // namespace kestrel
