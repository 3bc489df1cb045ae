#pragma once
// The ChaCha20 block function and keystream position shared by the four
// ChaCha20 classes. Internal to net_crypto.
#include <cstddef>
#include <cstdint>
#include <span>

namespace kestrel::net::crypto::detail {

inline uint32_t Rotl(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

inline void QuarterRound(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d) {
  a += b; d ^= a; d = Rotl(d, 16);
  c += d; b ^= c; b = Rotl(b, 12);
  a += b; d ^= a; d = Rotl(d, 8);
  c += d; b ^= c; b = Rotl(b, 7);
}

enum class WordLoad {
  ByteByByte,  // assemble each word from its four bytes
  InPlace,     // reinterpret the bytes as words (swapped on big-endian targets)
};

/// Key, nonce, counter and the current 64-byte keystream block.
struct ChaChaState {
  static constexpr int BlockSize = 64;

  uint32_t key[8];
  uint32_t nonce[3];
  uint32_t counter;  // next block's counter; runs on modulo 2^32
  uint32_t state[16];
  uint32_t input[16];
  uint8_t block[BlockSize];
  int position;  // next unused byte of `block`; 64 when used up
  // Blocks made beforehand, several at once, for the counters from `counter`
  // on: a short tail of a few blocks costs one vector pass, not one pass each.
  static constexpr int AheadBlocks = 8;
  uint8_t ahead[AheadBlocks * BlockSize];
  int aheadNext;   // next block of `ahead` to use
  int aheadCount;  // blocks made into `ahead`

  /// Throws std::invalid_argument for a key that is not 32 bytes (tested
  /// first) or a nonce that is not 12 bytes.
  void Init(std::span<const uint8_t> keyBytes, int32_t startCounter, std::span<const uint8_t> nonceBytes,
            WordLoad load);
  /// Makes the next keystream block into `block` and resets the position.
  void NextBlock();
  /// Makes the next several blocks into `ahead` (none must be left there).
  void MakeAhead();
  /// The next `count` keystream bytes into `out`.
  void Fill(uint8_t* out, size_t count);
  /// The next `count` keystream bytes XORed into `data` (the same stream as Fill).
  void Apply(uint8_t* data, size_t count);
};

void XorInto(uint8_t* data, const uint8_t* keystream, size_t count);

}  // namespace kestrel::net::crypto::detail
