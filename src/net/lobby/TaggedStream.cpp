/*
 * Keeps one buffer that encoders append to at position_ and patch by index. capacity_ is the
 * logical size and can be smaller than buffer_, since Reset shrinks it without freeing memory.
 * Each write raises dirty_, the mark up to which Reset must wipe, and EnsureRoom relies on that
 * wipe to hand out zero bytes when the capacity grows again.
 */
#include "net/lobby/TaggedStream.h"

#include <cstring>
#include <string>

namespace kestrel::net {

TaggedStream::TaggedStream() : buffer_(InitialCapacity, 0) {}

void TaggedStream::Reset() {
  std::memset(buffer_.data(), 0, static_cast<size_t>(dirty_));
  dirty_ = 0;
  capacity_ = InitialCapacity;
  position_ = 0;
}

void TaggedStream::EnsureRoom(int count) {
  // A count of zero or less still checks the position itself, which Seek relies on. For a need of
  // 300 the capacity goes 128, 256, 512.
  int64_t need = static_cast<int64_t>(position_) + (count > 0 ? count : 0);
  if (need <= capacity_) return;
  int64_t capacity = capacity_;
  while (capacity < need) capacity *= 2;
  if (capacity >= TaggedFormat::MaxStreamSize) {
    TaggedFormat::Fail("tagged stream would reach the limit of " +
                       std::to_string(TaggedFormat::MaxStreamSize) + " bytes");
  }
  // Bytes between the old and new capacity are zero: either fresh memory or
  // memory that Reset wiped.
  if (static_cast<int64_t>(buffer_.size()) < capacity) buffer_.resize(static_cast<size_t>(capacity), 0);
  capacity_ = static_cast<int>(capacity);
}

void TaggedStream::WriteByte(uint8_t value) {
  EnsureRoom(1);
  buffer_[position_++] = value;
  Touch(position_);
}

void TaggedStream::Write(const uint8_t* source, int offset, int count) {
  if (count < 0 || offset < 0) TaggedFormat::Fail("tagged stream write with a negative count or offset");
  if (count == 0) return;
  EnsureRoom(count);
  std::memcpy(buffer_.data() + position_, source + offset, static_cast<size_t>(count));
  position_ += count;
  Touch(position_);
}

// The returned bytes are not necessarily zero, as MoveDown leaves old data above the position.
uint8_t* TaggedStream::Advance(int count) {
  EnsureRoom(count);
  uint8_t* p = buffer_.data() + position_;
  position_ += count;
  Touch(position_);
  return p;
}

int TaggedStream::Seek(int offset, StreamOrigin origin) {
  // An origin other than Start or Current counts from the capacity, not from the last written
  // byte: -8 on a fresh stream lands on 120.
  int64_t base = origin == StreamOrigin::Start ? 0 : origin == StreamOrigin::Current ? position_ : capacity_;
  int64_t target = base + offset;
  if (target < 0) TaggedFormat::Fail("tagged stream seek before the start: " + std::to_string(target));
  if (target >= TaggedFormat::MaxStreamSize) {
    TaggedFormat::Fail("tagged stream would reach the limit of " +
                       std::to_string(TaggedFormat::MaxStreamSize) + " bytes");
  }
  int old = position_;
  // EnsureRoom measures from position_, so the new position is set first and put back if growing
  // fails.
  position_ = static_cast<int>(target);
  try {
    EnsureRoom(0);
  } catch (...) {
    position_ = old;
    throw;
  }
  return position_;
}

void TaggedStream::Read(uint8_t* target, int offset, int count) {
  if (count < 0 || offset < 0) TaggedFormat::Fail("tagged stream read with a negative count or offset");
  if (static_cast<int64_t>(position_) + count > capacity_) {
    TaggedFormat::Fail("tagged stream read past its capacity");
  }
  if (count == 0) return;
  std::memcpy(target + offset, buffer_.data() + position_, static_cast<size_t>(count));
  position_ += count;
}

// With from = 10, distance = 6 and position 25, bytes 10 to 24 land on 4 to 18 and the position
// becomes 19. The ranges may overlap, hence memmove. dirty_ stays, so Reset still wipes the
// leftover tail.
void TaggedStream::MoveDown(int from, int distance) {
  if (distance <= 0) return;
  if (from - distance < 0 || from > position_) TaggedFormat::Fail("tagged stream move outside the buffer");
  std::memmove(buffer_.data() + from - distance, buffer_.data() + from, static_cast<size_t>(position_ - from));
  position_ -= distance;
}

uint8_t TaggedStream::GetByte(int index) const {
  if (index < 0 || index >= capacity_) TaggedFormat::Fail("tagged stream index out of range: " + std::to_string(index));
  return buffer_[index];
}

void TaggedStream::SetByte(int index, uint8_t value) {
  if (index < 0 || index >= capacity_) TaggedFormat::Fail("tagged stream index out of range: " + std::to_string(index));
  buffer_[index] = value;
  // The position does not move, but the byte may lie beyond anything written so far, and Reset
  // must know of it.
  Touch(index + 1);
}

}  // namespace kestrel::net
