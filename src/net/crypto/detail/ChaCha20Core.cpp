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

inline void StoreLE(uint8_t* p, uint32_t v) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &v, 4);
    return;
  }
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

// Several consecutive blocks at once, one vector lane per block: the compiler
// maps the lanes to SIMD registers, which makes long runs several times faster
// than one block at a time. Lanes = 4 (baseline SSE2), 8 (AVX2) or 16 (AVX-512 when present).
// Everything on the vector types is inlined; no vector crosses a call.
#pragma GCC diagnostic ignored "-Wpsabi"

template <int Lanes>
struct Vec {
  typedef uint32_t Type __attribute__((vector_size(4 * Lanes)));
};

template <class V>
__attribute__((always_inline)) inline V RotlV(V v, int n) {
  return (v << n) | (v >> (32 - n));
}

// Rotations by whole bytes as one byte shuffle; only on the 8-lane (AVX2)
// vectors, where the shuffle is a single instruction.
template <int N, class V>
__attribute__((always_inline)) inline V RotlWholeBytes(V v) {
  if constexpr (sizeof(V) == 32 && std::endian::native == std::endian::little) {
    using B = uint8_t __attribute__((vector_size(32)));
    constexpr B kMask16 = {2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13,
                           18, 19, 16, 17, 22, 23, 20, 21, 26, 27, 24, 25, 30, 31, 28, 29};
    constexpr B kMask8 = {3, 0, 1, 2, 7, 4, 5, 6, 11, 8, 9, 10, 15, 12, 13, 14,
                          19, 16, 17, 18, 23, 20, 21, 22, 27, 24, 25, 26, 31, 28, 29, 30};
    return reinterpret_cast<V>(__builtin_shuffle(reinterpret_cast<B>(v), N == 16 ? kMask16 : kMask8));
  } else {
    return RotlV(v, N);
  }
}

template <class V>
__attribute__((always_inline)) inline void QuarterRoundV(V& a, V& b, V& c, V& d) {
  a += b; d ^= a; d = RotlWholeBytes<16>(d);
  c += d; b ^= c; b = RotlV(b, 12);
  a += b; d ^= a; d = RotlWholeBytes<8>(d);
  c += d; b ^= c; b = RotlV(b, 7);
}

// With Xor the blocks are XORed into `out` instead of written over it.
template <int Lanes, bool Xor = false>
__attribute__((always_inline)) inline void ManyBlocks(const ChaChaState& s, uint8_t* out) {
  using V = typename Vec<Lanes>::Type;
  uint32_t words[16];
  for (int i = 0; i < 4; ++i) words[i] = kSigma[i];
  for (int i = 0; i < 8; ++i) words[4 + i] = s.key[i];
  words[12] = s.counter;
  for (int i = 0; i < 3; ++i) words[13 + i] = s.nonce[i];
  V x[16];
  for (int i = 0; i < 16; ++i) {
    for (int lane = 0; lane < Lanes; ++lane) x[i][lane] = words[i];
  }
  for (int lane = 0; lane < Lanes; ++lane) x[12][lane] = s.counter + uint32_t(lane);
  const V counters = x[12];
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
  V final[16];
  for (int i = 0; i < 16; ++i) final[i] = x[i] + (i == 12 ? counters : V{} + words[i]);
  if constexpr (std::endian::native == std::endian::little) {
    // Four words of four blocks at a time: a 4x4 transpose in registers turns
    // "word i of blocks b..b+3" into "words i..i+3 of block b", 16 bytes to store.
    using V4 = uint32_t __attribute__((vector_size(16)));
    using M4 = int32_t __attribute__((vector_size(16)));
    for (int half = 0; half < Lanes / 4; ++half) {
      for (int i = 0; i < 16; i += 4) {
        V4 r[4];
        for (int k = 0; k < 4; ++k) std::memcpy(&r[k], reinterpret_cast<const uint32_t*>(&final[i + k]) + 4 * half, 16);
        const V4 t0 = __builtin_shuffle(r[0], r[1], M4{0, 4, 1, 5});
        const V4 t1 = __builtin_shuffle(r[0], r[1], M4{2, 6, 3, 7});
        const V4 t2 = __builtin_shuffle(r[2], r[3], M4{0, 4, 1, 5});
        const V4 t3 = __builtin_shuffle(r[2], r[3], M4{2, 6, 3, 7});
        const V4 rows[4] = {__builtin_shuffle(t0, t2, M4{0, 1, 4, 5}), __builtin_shuffle(t0, t2, M4{2, 3, 6, 7}),
                            __builtin_shuffle(t1, t3, M4{0, 1, 4, 5}), __builtin_shuffle(t1, t3, M4{2, 3, 6, 7})};
        for (int b = 0; b < 4; ++b) {
          uint8_t* p = out + 64 * (4 * half + b) + 4 * i;
          V4 v = rows[b];
          if constexpr (Xor) {
            V4 d;
            std::memcpy(&d, p, 16);
            v ^= d;
          }
          std::memcpy(p, &v, 16);
        }
      }
    }
    return;
  }
  alignas(64) uint32_t lanes[16][Lanes];
  for (int i = 0; i < 16; ++i) std::memcpy(lanes[i], &final[i], sizeof final[i]);
  for (int lane = 0; lane < Lanes; ++lane) {
    for (int i = 0; i < 16; ++i) {
      uint8_t* p = out + 64 * lane + 4 * i;
      if constexpr (Xor) {
        StoreLE(p, lanes[i][lane] ^ LoadLE(p));
      } else {
        StoreLE(p, lanes[i][lane]);
      }
    }
  }
}

void FourBlocks(const ChaChaState& s, uint8_t* out) { ManyBlocks<4>(s, out); }
void FourBlocksXor(const ChaChaState& s, uint8_t* data) { ManyBlocks<4, true>(s, data); }

#if defined(__x86_64__) && !defined(__clang__)
#define KESTREL_CHACHA_AVX2 1
__attribute__((target("avx2"))) void EightBlocksAvx2(const ChaChaState& s, uint8_t* out) { ManyBlocks<8>(s, out); }
__attribute__((target("avx2"))) void EightBlocksXorAvx2(const ChaChaState& s, uint8_t* data) {
  ManyBlocks<8, true>(s, data);
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

// Sixteen blocks at once where AVX-512 is there (its rotate is one instruction).
__attribute__((target("avx512f"))) void SixteenBlocksAvx512(const ChaChaState& s, uint8_t* out) {
  ManyBlocks<16>(s, out);
}
__attribute__((target("avx512f"))) void SixteenBlocksXorAvx512(const ChaChaState& s, uint8_t* data) {
  ManyBlocks<16, true>(s, data);
}

bool HasAvx512() {
  static const bool has = __builtin_cpu_supports("avx512f");
  return has;
}
#endif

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
  aheadNext = aheadCount = 0;
}

void ChaChaState::MakeAhead() {
#ifdef KESTREL_CHACHA_AVX2
  if (HasAvx2()) {
    EightBlocksAvx2(*this, ahead);
    aheadCount = 8;
    aheadNext = 0;
    return;
  }
#endif
  FourBlocks(*this, ahead);
  aheadCount = 4;
  aheadNext = 0;
}

void ChaChaState::NextBlock() {
  if (aheadNext < aheadCount) {
    std::memcpy(block, ahead + BlockSize * aheadNext++, BlockSize);
    ++counter;
    position = 0;
    return;
  }
  for (int i = 0; i < 4; ++i) state[i] = kSigma[i];
  for (int i = 0; i < 8; ++i) state[4 + i] = key[i];
  state[12] = counter++;
  for (int i = 0; i < 3; ++i) state[13 + i] = nonce[i];
  std::memcpy(input, state, sizeof state);
  // The rounds run on locals: through the members the compiler must assume
  // aliasing and keeps every word in memory.
  uint32_t x[16];
  std::memcpy(x, state, sizeof x);
  for (int r = 0; r < 10; ++r) {
    QuarterRound(x[0], x[4], x[8], x[12]);
    QuarterRound(x[1], x[5], x[9], x[13]);
    QuarterRound(x[2], x[6], x[10], x[14]);
    QuarterRound(x[3], x[7], x[11], x[15]);
    QuarterRound(x[0], x[5], x[10], x[15]);
    QuarterRound(x[1], x[6], x[11], x[12]);
    QuarterRound(x[2], x[7], x[8], x[13]);
    QuarterRound(x[3], x[4], x[9], x[14]);
  }
  for (int i = 0; i < 16; ++i) {
    state[i] = x[i] + input[i];
    StoreLE(block + 4 * i, state[i]);
  }
  position = 0;
}

void ChaChaState::Fill(uint8_t* out, size_t count) {
  size_t done = 0;
  while (done < count) {
    if (position >= BlockSize) {
      if (aheadNext == aheadCount) {
        // Whole blocks go straight to the output, several at a time.
#ifdef KESTREL_CHACHA_AVX2
        if (HasAvx512()) {
          while (count - done >= 16 * BlockSize) {
            SixteenBlocksAvx512(*this, out + done);
            counter += 16;
            done += 16 * BlockSize;
          }
        }
        if (HasAvx2()) {
          while (count - done >= 8 * BlockSize) {
            EightBlocksAvx2(*this, out + done);
            counter += 8;
            done += 8 * BlockSize;
          }
        }
#endif
        while (count - done >= 4 * BlockSize) {
          FourBlocks(*this, out + done);
          counter += 4;
          done += 4 * BlockSize;
        }
        if (done == count) break;
        // A tail longer than one block: its blocks, and the next call's first, in one pass.
        if (count - done > BlockSize) MakeAhead();
      }
      NextBlock();
    }
    const size_t take = std::min(count - done, static_cast<size_t>(BlockSize - position));
    std::memcpy(out + done, block + position, take);
    position += static_cast<int>(take);
    done += take;
  }
}

void ChaChaState::Apply(uint8_t* data, size_t count) {
  size_t done = 0;
  while (done < count) {
    if (position >= BlockSize) {
      if (aheadNext == aheadCount) {
        // Whole blocks are XORed straight into the data, several at a time.
#ifdef KESTREL_CHACHA_AVX2
        if (HasAvx512()) {
          while (count - done >= 16 * BlockSize) {
            SixteenBlocksXorAvx512(*this, data + done);
            counter += 16;
            done += 16 * BlockSize;
          }
        }
        if (HasAvx2()) {
          while (count - done >= 8 * BlockSize) {
            EightBlocksXorAvx2(*this, data + done);
            counter += 8;
            done += 8 * BlockSize;
          }
        }
#endif
        while (count - done >= 4 * BlockSize) {
          FourBlocksXor(*this, data + done);
          counter += 4;
          done += 4 * BlockSize;
        }
        if (done == count) break;
        if (count - done > BlockSize) MakeAhead();
      }
      NextBlock();
    }
    const size_t take = std::min(count - done, static_cast<size_t>(BlockSize - position));
    XorInto(data + done, block + position, take);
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
