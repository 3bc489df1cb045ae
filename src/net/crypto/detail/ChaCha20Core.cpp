#include "net/crypto/detail/ChaCha20Core.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace kestrel::net::crypto::detail {

namespace {

constexpr uint32_t kSigma[4] = {0x61707865, 0x3320646e, 0x79622d32, 0x6b206574};

uint32_t LoadLE(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void StoreLE(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

void LoadWords(uint32_t* words, const uint8_t* bytes, size_t count, WordLoad load) {
  if (load == WordLoad::InPlace) {
    std::memcpy(words, bytes, count * 4);
    if constexpr (std::endian::native == std::endian::big) {
      for (size_t i = 0; i < count; ++i) words[i] = __builtin_bswap32(words[i]);
    }
  } else {
    for (size_t i = 0; i < count; ++i) words[i] = LoadLE(bytes + 4 * i);
  }
}

// Four consecutive blocks at once, one vector lane per block: the compiler maps
// the lanes to SIMD registers, which makes long runs several times faster than
// one block at a time.
typedef uint32_t V4 __attribute__((vector_size(16)));

inline V4 RotlV(V4 v, int n) { return (v << n) | (v >> (32 - n)); }

inline void QuarterRoundV(V4& a, V4& b, V4& c, V4& d) {
  a += b; d ^= a; d = RotlV(d, 16);
  c += d; b ^= c; b = RotlV(b, 12);
  a += b; d ^= a; d = RotlV(d, 8);
  c += d; b ^= c; b = RotlV(b, 7);
}

void FourBlocks(const ChaChaState& s, uint8_t* out) {
  V4 x[16], in[16];
  for (int i = 0; i < 4; ++i) in[i] = V4{kSigma[i], kSigma[i], kSigma[i], kSigma[i]};
  for (int i = 0; i < 8; ++i) in[4 + i] = V4{s.key[i], s.key[i], s.key[i], s.key[i]};
  in[12] = V4{s.counter, s.counter + 1, s.counter + 2, s.counter + 3};
  for (int i = 0; i < 3; ++i) in[13 + i] = V4{s.nonce[i], s.nonce[i], s.nonce[i], s.nonce[i]};
  for (int i = 0; i < 16; ++i) x[i] = in[i];
  for (int r = 0; r < 10; ++r) {
    QuarterRoundV(x[0], x[4], x[8], x[12]);
    QuarterRoundV(x[1], x[5], x[9], x[13]);
    QuarterRoundV(x[2], x[6], x[10], x[14]);
    QuarterRoundV(x[3], x[7], x[11], x[15]);
    QuarterRoundV(x[0], x[5], x[10], x[15]);
    QuarterRoundV(x[1], x[6], x[11], x[12]);
    QuarterRoundV(x[2], x[7], x[8], x[13]);
    QuarterRoundV(x[3], x[4], x[9], x[14]);
  }
  for (int i = 0; i < 16; ++i) {
    const V4 v = x[i] + in[i];
    for (int lane = 0; lane < 4; ++lane) StoreLE(out + 64 * lane + 4 * i, v[lane]);
  }
}

}  // namespace

void ChaChaState::Init(std::span<const uint8_t> keyBytes, int32_t startCounter,
                       std::span<const uint8_t> nonceBytes, WordLoad load) {
  if (keyBytes.size() != 32) throw std::invalid_argument("ChaCha20 key must be 32 bytes (parameter 'key')");
  if (nonceBytes.size() != 12) throw std::invalid_argument("ChaCha20 nonce must be 12 bytes (parameter 'nonce')");
  LoadWords(key, keyBytes.data(), 8, load);
  LoadWords(nonce, nonceBytes.data(), 3, load);
  counter = static_cast<uint32_t>(startCounter);
  std::memset(state, 0, sizeof state);
  std::memset(input, 0, sizeof input);
  std::memset(block, 0, sizeof block);
  position = BlockSize;
}

void ChaChaState::NextBlock() {
  for (int i = 0; i < 4; ++i) state[i] = kSigma[i];
  for (int i = 0; i < 8; ++i) state[4 + i] = key[i];
  state[12] = counter++;
  for (int i = 0; i < 3; ++i) state[13 + i] = nonce[i];
  std::memcpy(input, state, sizeof state);
  for (int r = 0; r < 10; ++r) {
    QuarterRound(state[0], state[4], state[8], state[12]);
    QuarterRound(state[1], state[5], state[9], state[13]);
    QuarterRound(state[2], state[6], state[10], state[14]);
    QuarterRound(state[3], state[7], state[11], state[15]);
    QuarterRound(state[0], state[5], state[10], state[15]);
    QuarterRound(state[1], state[6], state[11], state[12]);
    QuarterRound(state[2], state[7], state[8], state[13]);
    QuarterRound(state[3], state[4], state[9], state[14]);
  }
  for (int i = 0; i < 16; ++i) {
    state[i] += input[i];
    StoreLE(block + 4 * i, state[i]);
  }
  position = 0;
}

void ChaChaState::Fill(uint8_t* out, size_t count) {
  size_t done = 0;
  while (done < count) {
    if (position >= BlockSize) {
      // Whole blocks go straight to the output, four at a time.
      while (count - done >= 4 * BlockSize) {
        FourBlocks(*this, out + done);
        counter += 4;
        done += 4 * BlockSize;
      }
      if (done == count) break;
      NextBlock();
    }
    const size_t take = std::min(count - done, static_cast<size_t>(BlockSize - position));
    std::memcpy(out + done, block + position, take);
    position += static_cast<int>(take);
    done += take;
  }
}

void XorInto(uint8_t* data, const uint8_t* keystream, size_t count) {
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    uint64_t a, b;
    std::memcpy(&a, data + i, 8);
    std::memcpy(&b, keystream + i, 8);
    a ^= b;
    std::memcpy(data + i, &a, 8);
  }
  for (; i < count; ++i) data[i] ^= keystream[i];
}

}  // namespace kestrel::net::crypto::detail
