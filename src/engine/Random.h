#pragma once
// The process-wide random numbers of game code: one generator (xorshift128)
// that a test or a replay can seed. Main thread only.

#include <cstdint>

namespace kestrel::engine {

class Random {
 public:
  /// Restarts the sequence from the seed.
  static void InitState(int32_t seed);
  /// A whole number from min up to max, max excluded; min when max <= min.
  static int32_t Range(int32_t minInclusive, int32_t maxExclusive);
  /// A number from min to max, both included.
  static float Range(float minInclusive, float maxInclusive);
  /// A number from 0 to 1, both included.
  static float value();
};

}  // namespace kestrel::engine
