#pragma once
// The resumable reading protocol of battle values. A reader is a small frame
// (a step function, its target and a few counters) that the decoder keeps on
// its own stack, so reading needs no coroutine frame and no allocation per
// field. Each step of a reader ends in one of:
//   Done      the value is read; the reader is popped and the one below resumes
//   NeedMore  too few bytes are queued; the same reader resumes later
//   Error     a format error; decoding stops and the connection closes
//   Nested    the reader handed a nested reader to the context; it runs first
// Fixed-width values are read in place from the queue; only arrays and
// records of variable size get frames of their own.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/battle/runtime/NetByteQueue.h"

namespace kestrel::net {

enum class ReadStep : uint8_t { Done, NeedMore, Error, Nested };

/// Bounds on what the wire may ask for before anything is allocated or waited
/// for; a larger count or length is a format error.
struct NetReadLimits {
  uint32_t maxArrayCount = 1u << 16;
  uint32_t maxStringBytes = 1u << 20;

  /// The limits every new decoder starts with.
  static NetReadLimits Defaults();
  static void SetDefaults(const NetReadLimits& limits);
};

class ReadContext;

struct NetReader {
  using StepFn = ReadStep (*)(NetReader& self, ReadContext& context);

  StepFn step = nullptr;
  void* target = nullptr;
  const char* name = "";
  uint32_t state = 0;
  uint32_t index = 0;
  uint32_t count = 0;
  uint8_t mask[4] = {0, 0, 0, 0};

  explicit operator bool() const { return step != nullptr; }
};

/// What a reader's step sees: the queued bytes, the limits and the slot for a
/// nested reader.
class ReadContext {
 public:
  ReadContext(NetByteQueue::Access& queue, const NetReadLimits& limits) : queue_(queue), limits_(limits) {}

  const uint8_t* Peek(size_t n) const { return queue_.Peek(n); }
  void Consume(size_t n) { queue_.Consume(n); }
  size_t Available() const { return queue_.Available(); }
  const NetReadLimits& Limits() const { return limits_; }

  /// Runs `reader` before the current one resumes (an empty reader is done at once).
  ReadStep Nested(NetReader reader) {
    nested_ = reader;
    return ReadStep::Nested;
  }
  NetReader TakeNested() { return nested_; }

  /// Records what went wrong for the decoder's log line.
  ReadStep Fail(std::string_view what) {
    error_.assign(what);
    return ReadStep::Error;
  }
  ReadStep FailCount(const char* what, uint64_t value, uint32_t limit);
  const std::string& Error() const { return error_; }

  /// An unsigned varint in place: NeedMore until all its bytes are queued.
  ReadStep ReadVarUInt(uint64_t& value);
  ReadStep ReadVarInt(int64_t& value);
  /// A varint count, refused above `limit` as soon as the count is known.
  ReadStep ReadCount(uint32_t& count, uint32_t limit, const char* what);
  /// Points at a whole queued varint without taking it; NeedMore while part is missing.
  ReadStep PeekVarInt(const uint8_t*& bytes, int& length);

 private:

  NetByteQueue::Access& queue_;
  const NetReadLimits& limits_;
  NetReader nested_{};
  std::string error_;
};

/// Holds the bytes one ReadBytesRequest took.
class ReadBuffer {
 public:
  /// The bytes taken; null before the request has run.
  const std::vector<uint8_t>* Bytes() const { return filled_ ? &bytes_ : nullptr; }
  /// Byte `index`; IndexOutOfRangeError past the end, NullReferenceError while empty.
  uint8_t ByteAt(size_t index) const;
  void Reset() { filled_ = false; }

 private:
  friend struct ReadBytesRequest;
  std::vector<uint8_t> bytes_;
  bool filled_ = false;
};

/// A reader that takes exactly `count` bytes into `buffer`, waiting while fewer are queued.
struct ReadBytesRequest {
  static NetReader Create(ReadBuffer& buffer, uint32_t count);
  /// Stores n bytes in the buffer (what the request does once they are queued).
  static void Fill(ReadBuffer& buffer, const uint8_t* bytes, size_t n);
};

/// The direct form of reading: a value from one contiguous buffer, all at once.
class DirectReader {
 public:
  explicit DirectReader(std::span<const uint8_t> bytes, const NetReadLimits& limits = NetReadLimits::Defaults())
      : bytes_(bytes), limits_(limits) {}
  /// The reader only looks at the bytes; they must outlive it.
  DirectReader(std::vector<uint8_t>&&, const NetReadLimits& = NetReadLimits::Defaults()) = delete;

  /// The next n bytes, or null (and the reader failed) when fewer remain.
  const uint8_t* Take(size_t n) {
    if (bytes_.size() - position_ < n) {
      Fail("truncated");
      return nullptr;
    }
    const uint8_t* p = bytes_.data() + position_;
    position_ += n;
    return p;
  }
  bool ReadVarUInt(uint64_t& value);
  bool ReadVarInt(int64_t& value);
  bool ReadCount(uint32_t& count, uint32_t limit, const char* what);

  bool Fail(std::string_view what) {
    if (error_.empty()) error_.assign(what);
    return false;
  }
  const std::string& Error() const { return error_; }
  size_t Position() const { return position_; }
  size_t Remaining() const { return bytes_.size() - position_; }
  const NetReadLimits& Limits() const { return limits_; }

 private:
  const uint8_t* TakeVarInt(int& length);

  std::span<const uint8_t> bytes_;
  size_t position_ = 0;
  NetReadLimits limits_;
  std::string error_;
};

}  // namespace kestrel::net
