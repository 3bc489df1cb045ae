#pragma once
// The growable output buffer of the lobby codec. One per user, rewound and
// reused for every packet. Capacity doubles from 128 and is refused at
// TaggedFormat::MaxStreamSize, so the largest capacity is 8 MiB.

#include <cstdint>
#include <vector>

#include "net/lobby/TaggedFormat.h"

namespace kestrel::net {

class TaggedStream {
 public:
  static constexpr int InitialCapacity = 128;

  TaggedStream();

  int Position() const { return position_; }
  int Capacity() const { return capacity_; }
  /// The whole buffer; it may be longer than what was written, so callers use
  /// the size an encode returned.
  uint8_t* Buffer() { return buffer_.data(); }
  const uint8_t* Buffer() const { return buffer_.data(); }

  /// Capacity back to 128, position 0 and every byte zero; the buffer keeps its memory.
  void Reset();
  /// Grows so that Capacity() - Position() >= count.
  void EnsureRoom(int count);
  void WriteByte(uint8_t value);
  void Write(const uint8_t* source, int offset, int count);
  int Seek(int offset, StreamOrigin origin);
  void Read(uint8_t* target, int offset, int count);
  /// Moves [from, Position()) down by distance and pulls the position back with it.
  void MoveDown(int from, int distance);
  uint8_t GetByte(int index) const;
  void SetByte(int index, uint8_t value);

  /// Room for count bytes at the position, then the position moves past them;
  /// the caller fills the bytes returned.
  uint8_t* Advance(int count);

 private:
  void Touch(int end) {
    if (end > dirty_) dirty_ = end;
  }

  std::vector<uint8_t> buffer_;
  int capacity_ = InitialCapacity;
  int position_ = 0;
  int dirty_ = 0;  // bytes below this may be non-zero; Reset wipes only those
};

}  // namespace kestrel::net
