#pragma once
// A curve carried into animation jobs: sampled once on the main thread at
// evenly spaced times between its first and last key, then read anywhere by
// a constant-time lookup with linear interpolation (no allocation, no
// extrapolation). Copies share the samples; Dispose frees them for all.

#include <cstdint>

#include "engine/AnimationCurve.h"
#include "engine/NativeArray.h"

namespace kestrel {

struct SampledAnimationCurve {
  /// The marker value of a created curve.
  static constexpr int32_t kCreatedMarker = 20200101;

  int32_t Marker = 0;
  engine::NativeArray<float> mSampledFloat;

  bool IsCreated() const { return Marker == kCreatedMarker; }
  /// Samples `sampleCount` values from the first key's time to the last's
  /// (one sample: the first key). A curve without keys, or a count below 1,
  /// is logged and leaves the curve not created (false).
  bool Create(const engine::AnimationCurve& curve, int sampleCount);
  /// The value at normalised time t: clamped to [0, 1] (NaN counts as 1); 0 when not created.
  float Evaluate(float t) const;
  /// Frees the samples; the curve counts as not created again.
  void Dispose();
};

}  // namespace kestrel
