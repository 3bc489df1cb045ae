/*
 * Draws every number from one shared four-word state, so each call to Next moves the sequence on
 * for all callers.
 */
#include "engine/Random.h"

#include <initializer_list>

namespace kestrel::engine {

namespace {

struct State {
  uint32_t x = 123456789u, y = 362436069u, z = 521288629u, w = 88675123u;
};

State& Generator() {
  static State state;
  return state;
}

uint32_t Next() {
  State& s = Generator();
  const uint32_t t = s.x ^ (s.x << 11);
  s.x = s.y;
  s.y = s.z;
  s.z = s.w;
  s.w = s.w ^ (s.w >> 19) ^ t ^ (t >> 8);
  return s.w;
}

}  // namespace

void Random::InitState(int32_t seed) {
  State& s = Generator();
  // Spread the seed over the four words; none of them may stay zero together.
  uint32_t v = static_cast<uint32_t>(seed);
  for (uint32_t* word : {&s.x, &s.y, &s.z, &s.w}) {
    v = 1812433253u * (v ^ (v >> 30)) + 1u;
    *word = v;
  }
}

int32_t Random::Range(int32_t minInclusive, int32_t maxExclusive) {
  // An empty range returns before drawing, so it does not advance the sequence.
  if (maxExclusive <= minInclusive) return minInclusive;
  // Taken in 64 bits because the full int32 range spans 4294967295, too much for int32.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  return static_cast<int32_t>(minInclusive + static_cast<int64_t>(Next() % span));
}

// 24 bits fit a float exactly, so the largest draw gives exactly 1.
float Random::value() { return static_cast<float>(Next() & 0xFFFFFFu) / static_cast<float>(0xFFFFFFu); }

float Random::Range(float minInclusive, float maxInclusive) {
  return minInclusive + (maxInclusive - minInclusive) * value();
}

}  // namespace kestrel::engine
