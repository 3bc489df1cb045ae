/*
 * Packs and unpacks byte packets eight bytes at a time, in a buffer that outlives the call.
 * PackBytes and UnpackBytes do the work: each rewinds the state, grows the buffer, fills it and
 * stores the result's length in position_. The public calls check the requested length, run one of
 * the two, and then return a copy of the result or leave it in the buffer to be copied out or
 * viewed. A retained result lasts until the next pack or unpack overwrites it.
 */
#include "net/lobby/ZeroPacker.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "engine/Debug.h"
#include "net/lobby/TaggedFormat.h"

namespace kestrel::net {

namespace {

// Clearing each top bit before adding 0x7F keeps a byte's sum at 0xFE or less, so no carry reaches
// its neighbour. OR-ing the word back in catches 0x80, whose low seven bits are all zero.
constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
constexpr uint64_t kHigh = 0x8080808080808080ULL;
constexpr int kRunLimit = 256;  // groups per raw run

inline uint64_t Load64(const uint8_t* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

// High bit of each byte set exactly when that byte is non-zero (little-endian
// byte order, so byte j of the group is byte j of the word).
inline uint64_t NonZeroBytes(uint64_t w) { return (((w & kLow7) + kLow7) | w) & kHigh; }

// The multiplication moves the flag of byte j to bit 56 + j, so the top byte collects all eight. A
// group 05 00 00 07 00 00 00 00 has flags for bytes 0 and 3 and gives 0x09.
inline uint8_t Bitmap(uint64_t nonZero) { return static_cast<uint8_t>(((nonZero >> 7) * 0x0102040810204080ULL) >> 56); }

[[noreturn]] void UnpackFail() { TaggedFormat::Fail("packed lobby data is truncated or malformed"); }

}  // namespace

ZeroPacker::ZeroPacker() = default;

void ZeroPacker::Reset() {
  position_ = 0;
  std::memset(scratch_, 0, sizeof scratch_);
}

void ZeroPacker::Grow(int64_t size) {
  if (static_cast<int64_t>(output_.size()) >= size) return;
  output_.resize(static_cast<size_t>(std::max<int64_t>(size, static_cast<int64_t>(output_.size()) * 2)));
}

int64_t ZeroPacker::Select(std::span<const uint8_t> input, int n) {
  if (n < 0 || static_cast<size_t>(n) > input.size()) {
    throw std::out_of_range("packer length " + std::to_string(n) + " outside an input of " +
                            std::to_string(input.size()) + " bytes");
  }
  return n == 0 ? static_cast<int64_t>(input.size()) : n;
}

int64_t ZeroPacker::PackBytes(const uint8_t* input, int64_t n) {
  Reset();
  const int64_t bound = PackedBound(n);
  Grow(bound + 16);  // slack: a group's bytes are stored before its size is known
  uint8_t* out = output_.data();
  int64_t pos = 0;
  int64_t runGroups = 0, runOffset = 0, runDest = 0;

  // A raw run: FF, group count - 1, then its bytes from the input; bytes past
  // the end of the input (the padding of the last group) are zeros.
  auto writeRun = [&](int64_t bytes) {
    int64_t groups = (bytes + 7) / 8;
    out[runDest] = 0xFF;
    out[runDest + 1] = static_cast<uint8_t>(groups - 1);
    // Only the last group can reach past n. With n = 22 and a run from offset 0, 24 bytes are
    // stored: 22 from the input and 2 zeros.
    int64_t have = std::min(bytes, n - runOffset);
    std::memcpy(out + runDest + 2, input + runOffset, static_cast<size_t>(have));
    std::memset(out + runDest + 2 + have, 0, static_cast<size_t>(groups * 8 - have));
    runGroups = 0;
  };

  for (int64_t i = 0; i < n; i += 8) {
    const uint8_t* src;
    if (i + 8 > n) {
      std::memset(scratch_, 0, sizeof scratch_);
      std::memcpy(scratch_, input + i, static_cast<size_t>(n - i));
      src = scratch_;
    } else {
      src = input + i;
    }
    uint64_t w = Load64(src);
    uint64_t nz = NonZeroBytes(w);
    int count = __builtin_popcountll(nz);
    // Nearly full groups continue an open run but never open one.
    if (count >= 6 && runGroups > 0) count = 8;
    // An 8 here means "goes raw", not a count of non-zero bytes. A group without a zero always
    // takes this branch, so the bitmap code below never emits 0xFF and UnpackBytes can read that
    // byte as the run marker.
    if (count == 8) {
      if (runGroups == 0) {
        runOffset = i;
        runDest = pos;
        runGroups = 1;
        pos += 10;  // marker, count byte and the group's 8 bytes
      } else {
        pos += 8;
        if (++runGroups == kRunLimit) writeRun(kRunLimit * 8);
      }
      continue;
    }
    if (runGroups > 0) writeRun(runGroups * 8);
    if (w == 0) {
      out[pos++] = 0;
      continue;
    }
    out[pos] = Bitmap(nz);
    uint8_t* o = out + pos + 1;
    for (int j = 0; j < 8; ++j) {
      uint8_t b = src[j];
      *o = b;
      // Every byte is stored, but the cursor moves on only past a non-zero one, so the next byte
      // overwrites a zero.
      o += b != 0;
    }
    pos += count + 1;
  }
  if (runGroups == 1) {
    writeRun(8);
  } else if (runGroups > 1) {
    writeRun(n - runOffset);
  }
  position_ = pos;
  // The bound can be met exactly: 2046 bytes without a zero form one run of 256 groups, 2 + 2048 =
  // 2050 bytes, which is PackedBound(2046).
  if (pos > bound) TaggedFormat::Fail("packed size " + std::to_string(pos) + " exceeds its bound");
  return pos;
}

int64_t ZeroPacker::UnpackBytes(const uint8_t* input, int64_t n) {
  Reset();
  int64_t pos = 0;
  int64_t i = 0;
  Grow(std::min<int64_t>(n * 2 + 64, MaxUnpackedSize));
  while (i < n) {
    uint8_t b = input[i++];
    if (b == 0xFF) {
      if (i >= n) UnpackFail();
      int64_t bytes = (static_cast<int64_t>(input[i++]) + 1) * 8;
      if (n - i < bytes) UnpackFail();
      if (pos + bytes > MaxUnpackedSize) TaggedFormat::Fail("unpacked lobby data exceeds 16777216 bytes");
      Grow(pos + bytes);
      std::memcpy(output_.data() + pos, input + i, static_cast<size_t>(bytes));
      pos += bytes;
      i += bytes;
      continue;
    }
    // 2097152 zero bytes unpack to exactly the limit and pass; one group more is refused before
    // the buffer grows for it.
    if (pos + 8 > MaxUnpackedSize) TaggedFormat::Fail("unpacked lobby data exceeds 16777216 bytes");
    Grow(pos + 8);
    uint8_t* o = output_.data() + pos;
    pos += 8;
    if (b == 0) {
      std::memset(o, 0, 8);
      continue;
    }
    if (n - i < __builtin_popcount(b)) UnpackFail();
    for (int j = 0; j < 8; ++j) {
      if (b & (1u << j)) {
        o[j] = input[i++];
      } else {
        o[j] = 0;
      }
    }
  }
  position_ = pos;
  return pos;
}

std::vector<uint8_t> ZeroPacker::Pack(std::span<const uint8_t> input, int n) {
  int64_t size = PackBytes(input.data(), Select(input, n));
  return std::vector<uint8_t>(output_.begin(), output_.begin() + size);
}

void ZeroPacker::PackRetained(std::span<const uint8_t> input, int& packedLength, int n) {
  packedLength = static_cast<int>(PackBytes(input.data(), Select(input, n)));
}

// packedLength is set before the copy, so when the target is too small and CopyOut throws, the
// result can still be fetched with CopyPacked.
void ZeroPacker::PackInto(std::span<const uint8_t> input, std::span<uint8_t> target, int& packedLength, int n) {
  PackRetained(input, packedLength, n);
  if (packedLength > 1000) engine::Debug::Log("lobby packet packed to " + std::to_string(packedLength) + " bytes");
  CopyOut(target, 0, packedLength);
}

void ZeroPacker::CopyPacked(std::span<uint8_t> target, int targetOffset, int count) const {
  CopyOut(target, targetOffset, count);
}

std::vector<uint8_t> ZeroPacker::Unpack(std::span<const uint8_t> input, int n) {
  int64_t size = UnpackBytes(input.data(), Select(input, n));
  return std::vector<uint8_t>(output_.begin(), output_.begin() + size);
}

void ZeroPacker::UnpackRetained(std::span<const uint8_t> input, int& unpackedLength, int n) {
  unpackedLength = static_cast<int>(UnpackBytes(input.data(), Select(input, n)));
}

void ZeroPacker::CopyUnpacked(std::span<uint8_t> target, int count) const { CopyOut(target, 0, count); }

void ZeroPacker::CopyOut(std::span<uint8_t> target, int targetOffset, int count) const {
  // This test comes first, so a span without data skips the range checks too. Below, the limit of
  // position_ keeps leftovers of an earlier, longer result from being copied out.
  if (target.data() == nullptr) return;
  if (count < 0 || targetOffset < 0 || count > position_ ||
      static_cast<size_t>(targetOffset) + static_cast<size_t>(count) > target.size()) {
    throw std::out_of_range("packer copy of " + std::to_string(count) + " bytes does not fit");
  }
  if (count) std::memcpy(target.data() + targetOffset, output_.data(), static_cast<size_t>(count));
}

}  // namespace kestrel::net
