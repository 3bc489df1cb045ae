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

/// A generator of its own (xorshift32), for job code that must not share the
/// game's sequence: the same seed gives the same numbers on any thread.
class RandomGenerator {
 public:
  /// Seed 0 would stay 0 for ever, so it is replaced by a fixed word.
  explicit RandomGenerator(uint32_t seed) : state_(seed != 0 ? seed : 0x6E624EB7u) { NextUInt(); }
  uint32_t NextUInt() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  /// From 0 up to 1, 1 excluded.
  float NextFloat() { return static_cast<float>(NextUInt() >> 8) * (1.0f / 16777216.0f); }
  /// From min up to max, max excluded.
  float NextFloat(float minInclusive, float maxExclusive) {
    return minInclusive + (maxExclusive - minInclusive) * NextFloat();
  }
  uint32_t state() const { return state_; }

 private:
  uint32_t state_;
};

}  // namespace kestrel::engine
