#pragma once
// Pushes bytes into a received-byte queue in pseudo-random slices (1 to
// `maxSlice` bytes, from a seed) and steps the decoder after each push, until
// it stops waiting or the bytes run out. With `cipherKey`, the bytes are
// enciphered the way a server sends them and the queue deciphers them.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "net/battle/runtime/CoroutineDecoder.h"
#include "net/crypto/ChaCha20.h"

namespace kestrel::net::fuzz {

struct Fed {
  CoroutineDecoder::Outcome outcome;
  size_t consumed;  // bytes the decoder took
};

inline Fed FeedInSlices(NetReader reader, std::vector<uint8_t> bytes, uint32_t seed, size_t maxSlice,
                        const uint8_t* cipherKey = nullptr) {
  NetByteQueue queue;
  if (cipherKey) {
    const uint8_t nonce[12] = {0, 0, 0, 9, 0, 0, 0, 0x4a, 0, 0, 0, 0};
    const std::span<const uint8_t> key(cipherKey, 32);
    crypto::ChaCha20Array sender(key, 1, nonce);
    sender.Process(bytes);
    queue.SetCipher(key, 1, nonce);
  }
  CoroutineDecoder decoder;
  decoder.Start(reader, queue);
  size_t at = 0;
  CoroutineDecoder::Outcome outcome;
  for (;;) {
    outcome = decoder.Step();
    if (outcome != CoroutineDecoder::Outcome::NeedMoreBytes || at == bytes.size()) break;
    seed = seed * 1103515245u + 12345u;
    const size_t n = std::min<size_t>(1 + (seed >> 16) % maxSlice, bytes.size() - at);
    queue.Append(bytes.data() + at, n);
    at += n;
  }
  return {outcome, at - queue.Count()};
}

}  // namespace kestrel::net::fuzz
