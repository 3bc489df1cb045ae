#pragma once
// Zero-packing of lobby packets. Input is cut into 8-byte groups (the last one
// zero-padded); a group becomes a bitmap byte of its non-zero bytes followed by
// those bytes, and stretches of (nearly) zero-free groups are copied raw behind
// FF and a group count byte (at most 256 groups per run). The packed size of n
// bytes never exceeds n + 2 * ((n + 2047) / 2048) + 2. Unpacking restores the
// padding, so its result is a multiple of 8 bytes long.
//
// One packer serves one packet at a time and is reused; its output buffer is
// rewound, never shrunk. Not for use by two threads at once.

#include <cstdint>
#include <span>
#include <vector>

namespace kestrel::net {

class ZeroPacker {
 public:
  /// The largest packed size of n input bytes.
  static int64_t PackedBound(int64_t n) { return n + 2 * ((n + 2047) / 2048) + 2; }
  /// A packed message is refused when it would unpack to more than this.
  static constexpr int64_t MaxUnpackedSize = 16777216;

  ZeroPacker();

  // In every operation n selects the first n bytes of the input; 0 means all.
  std::vector<uint8_t> Pack(std::span<const uint8_t> input, int n = 0);
  void PackRetained(std::span<const uint8_t> input, int& packedLength, int n = 0);
  /// Copies count bytes of the packed output to target from offset; nothing without a target.
  void CopyPacked(std::span<uint8_t> target, int targetOffset, int count) const;
  /// Packs and copies the result to the start of target (when given).
  void PackInto(std::span<const uint8_t> input, std::span<uint8_t> target, int& packedLength, int n = 0);

  std::vector<uint8_t> Unpack(std::span<const uint8_t> input, int n = 0);
  void UnpackRetained(std::span<const uint8_t> input, int& unpackedLength, int n = 0);
  void CopyUnpacked(std::span<uint8_t> target, int count) const;

  /// The bytes of the last operation's result.
  std::span<const uint8_t> Output() const { return {output_.data(), static_cast<size_t>(position_)}; }

 private:
  void Reset();
  int64_t PackBytes(const uint8_t* input, int64_t n);
  int64_t UnpackBytes(const uint8_t* input, int64_t n);
  void Grow(int64_t size);
  void CopyOut(std::span<uint8_t> target, int targetOffset, int count) const;
  static int64_t Select(std::span<const uint8_t> input, int n);

  std::vector<uint8_t> output_;
  int64_t position_ = 0;
  uint8_t scratch_[8] = {};
};

}  // namespace kestrel::net
