/*
 * Turns a keyed curve into an evenly spaced table and reads it back by interpolating between two
 * neighbours. Create fills the table and sets Marker, Evaluate goes by the table's length alone,
 * and Dispose gives up both.
 */
#include "anim-jobs/SampledAnimationCurve.h"

#include <cmath>
#include <string>

#include "core/Log.h"

namespace kestrel {

bool SampledAnimationCurve::Create(const engine::AnimationCurve& curve, int sampleCount) {
  // Copies made from earlier samples keep theirs.
  mSampledFloat = {};
  // Cleared before the checks, so a failed Create also ends as not created.
  Marker = 0;
  const std::vector<engine::Keyframe>& keys = curve.keys();
  if (keys.empty() || sampleCount < 1) {
    Log::Error(keys.empty() ? std::string("sampled curve: the curve has no keys; not created")
                            : "sampled curve: " + std::to_string(sampleCount) + " samples; not created");
    return false;
  }
  Marker = kCreatedMarker;
  mSampledFloat = engine::NativeArray<float>(sampleCount, engine::Allocator::Persistent);
  const float t0 = keys.front().time;
  const float t1 = keys.back().time;
  // One sample has no step: it is the first key's value.
  const float step = sampleCount > 1 ? (t1 - t0) / static_cast<float>(sampleCount - 1) : 0.0f;
  for (int i = 0; i < sampleCount; ++i) mSampledFloat[i] = curve.Evaluate(t0 + step * static_cast<float>(i));
  return true;
}

float SampledAnimationCurve::Evaluate(float t) const {
  const int n = mSampledFloat.Length() - 1;
  if (n < 0) return 0.0f;  // not created: nothing to read
  if (!(t <= 1.0f)) t = 1.0f;  // NaN too
  if (t < 0.0f) t = 0.0f;
  // With 5 samples n is 4: t = 0.6 gives x = 2.4, so the result lies 0.4 of the way from sample 2
  // to sample 3.
  const float x = t * static_cast<float>(n);
  const float fl = std::floor(x);
  const int i = static_cast<int>(fl);
  // At t = 1, or with a single sample, i equals n and there is no sample i + 1 to read.
  if (i >= n) return mSampledFloat[n];
  const float a = mSampledFloat[i];
  return a + (mSampledFloat[i + 1] - a) * (x - fl);
}

void SampledAnimationCurve::Dispose() {
  mSampledFloat.Dispose();
  Marker = 0;
}

}  // namespace kestrel
