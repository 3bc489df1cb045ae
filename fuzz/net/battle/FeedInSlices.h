#pragma once
// Pushes bytes into a received-byte queue in pseudo-random slices (1 to
// `maxSlice` bytes, from a seed) and steps the decoder after each push, until
// it stops waiting or the bytes run out.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "net/battle/runtime/CoroutineDecoder.h"

namespace kestrel::net::fuzz {

struct Fed {
  CoroutineDecoder::Outcome outcome;
  size_t consumed;  // bytes the decoder took
};

inline Fed FeedInSlices(NetReader reader, const std::vector<uint8_t>& bytes, uint32_t seed, size_t maxSlice) {
  NetByteQueue queue;
  CoroutineDecoder decoder;
  decoder.Start(reader, queue);
  size_t at = 0;
  CoroutineDecoder::Outcome outcome;
  for (;;) {
    outcome = decoder.Step();
    if (outcome != CoroutineDecoder::Outcome::NeedMoreBytes || at == bytes.size()) break;
    seed = seed * 1103515245u + 12345u;
    const size_t n = std::min<size_t>(1 + (seed >> 16) % maxSlice, bytes.size() - at);
    queue.Push(bytes.data() + at, n);
    at += n;
  }
  return {outcome, at - queue.Count()};
}

}  // namespace kestrel::net::fuzz
