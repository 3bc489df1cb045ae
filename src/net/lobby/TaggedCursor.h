#pragma once
// A read window [begin, end) over a byte array that the caller owns. Every
// read is checked against the window and the array, so malformed input can
// never make a decoder read outside either.

#include <cstdint>
#include <span>

namespace kestrel::net {

class TaggedCursor {
 public:
  TaggedCursor() = default;
  TaggedCursor(std::span<uint8_t> array, int64_t offset, int64_t size) { Init(array, offset, size); }

  /// Points the cursor at [offset, offset + size) of the array; the first read checks it.
  void Init(std::span<uint8_t> array, int64_t offset, int64_t size) {
    array_ = array;
    begin_ = offset;
    position_ = offset;
    end_ = offset + size;
  }
  /// Back to the begin of the window, without a check.
  void Rewind() { position_ = begin_; }

  /// Raises the format error unless begin <= position <= end lies inside the array.
  void Check() const {
    if (begin_ < 0 || position_ < begin_ || position_ > end_ || end_ > static_cast<int64_t>(array_.size())) Fail();
  }
  uint8_t ReadByte() {
    if (begin_ < 0 || position_ < begin_ || position_ >= end_ || end_ > static_cast<int64_t>(array_.size())) Fail();
    return array_[static_cast<size_t>(position_++)];
  }
  void Seek(int64_t offset) {
    position_ = begin_ + offset;
    Check();
  }
  /// Passes over count bytes and copies them into target (when given).
  void Read(uint8_t* target, int offset, int64_t count);
  /// Passes over count bytes, returning where they start.
  const uint8_t* Take(int64_t count) {
    if (count < 0) Fail();
    int64_t at = position_;
    position_ += count;
    Check();
    return array_.data() + at;
  }
  uint16_t ReadUInt16() {
    const uint8_t* p = Take(2);
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
  }
  uint32_t ReadUInt32() {
    const uint8_t* p = Take(4);
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
  }

  int64_t Offset() const { return position_ - begin_; }
  int64_t Length() const { return end_ - begin_; }
  int64_t Remaining() const { return end_ - position_; }
  std::span<uint8_t> Buffer() const { return array_; }
  int64_t Position() const { return position_; }
  int64_t Begin() const { return begin_; }
  int64_t End() const { return end_; }
  bool HasArray() const { return array_.data() != nullptr; }

  /// Zero-fills the whole array (not only the window: the received packet is
  /// done with) and collapses the window to 0.
  void Clear();
  void Detach() { array_ = {}; }

 private:
  [[noreturn]] static void Fail();

  std::span<uint8_t> array_;
  int64_t begin_ = 0;
  int64_t position_ = 0;
  int64_t end_ = 0;
};

}  // namespace kestrel::net
