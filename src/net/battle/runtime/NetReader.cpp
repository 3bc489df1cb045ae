/*
 * Decodes varints, counts and byte blocks from two kinds of source. ReadContext works over a queue
 * that may still be filling: a read that lacks bytes answers NeedMore and consumes nothing, so the
 * same step can simply run again later. DirectReader works over one contiguous buffer, where
 * missing bytes end the read with false. Both use the same varint decoding and the same count
 * limit rule.
 */
#include "net/battle/runtime/NetReader.h"

#include <mutex>

#include "core/CollectionErrors.h"
#include "net/battle/runtime/NetWriter.h"

namespace kestrel::net {

namespace {

std::mutex& DefaultsMutex() {
  static std::mutex m;
  return m;
}
NetReadLimits& DefaultLimits() {
  static NetReadLimits limits;
  return limits;
}

ReadStep StepReadBytes(NetReader& self, ReadContext& c) {
  auto& buffer = *static_cast<ReadBuffer*>(self.target);
  const uint8_t* p = c.Peek(self.count);
  // A block is taken whole or not at all, so the reader needs no record of partial progress.
  if (!p) return ReadStep::NeedMore;
  ReadBytesRequest::Fill(buffer, p, self.count);
  c.Consume(self.count);
  return ReadStep::Done;
}

}  // namespace

NetReadLimits NetReadLimits::Defaults() {
  std::lock_guard lock(DefaultsMutex());
  // The copy is made under the lock. A decoder takes its copy when it is constructed, so later
  // defaults reach only decoders made afterwards.
  return DefaultLimits();
}

void NetReadLimits::SetDefaults(const NetReadLimits& limits) {
  std::lock_guard lock(DefaultsMutex());
  DefaultLimits() = limits;
}

// Returns Error so that a caller can fail in one statement; the text reads like "items 300 above
// the limit 256".
ReadStep ReadContext::FailCount(const char* what, uint64_t value, uint32_t limit) {
  error_.assign(what);
  error_ += " ";
  error_ += std::to_string(value);
  error_ += " above the limit ";
  error_ += std::to_string(limit);
  return ReadStep::Error;
}

// The whole varint in place, or NeedMore while part of it is missing.
ReadStep ReadContext::PeekVarInt(const uint8_t*& bytes, int& length) {
  // The first byte alone gives the full length. If it says 3 and only 2 bytes are queued, the
  // second Peek is null and the first byte stays queued for the next try.
  const uint8_t* first = Peek(1);
  if (!first) return ReadStep::NeedMore;
  length = VarIntLength(*first);
  bytes = Peek(static_cast<size_t>(length));
  return bytes ? ReadStep::Done : ReadStep::NeedMore;
}

ReadStep ReadContext::ReadVarUInt(uint64_t& value) {
  const uint8_t* p = nullptr;
  int n = 0;
  if (PeekVarInt(p, n) != ReadStep::Done) return ReadStep::NeedMore;
  value = DecodeVarUIntPayload(p, n);
  Consume(static_cast<size_t>(n));
  return ReadStep::Done;
}

ReadStep ReadContext::ReadVarInt(int64_t& value) {
  const uint8_t* p = nullptr;
  int n = 0;
  if (PeekVarInt(p, n) != ReadStep::Done) return ReadStep::NeedMore;
  value = DecodeVarIntPayload(p, n);
  Consume(static_cast<size_t>(n));
  return ReadStep::Done;
}

ReadStep ReadContext::ReadCount(uint32_t& count, uint32_t limit, const char* what) {
  uint64_t value = 0;
  const ReadStep s = ReadVarUInt(value);
  if (s != ReadStep::Done) return s;
  // A count keeps the low 32 bits, as every varint of the protocol does.
  const auto low = static_cast<uint32_t>(value);
  // The limit itself is allowed. The test uses the cut value, so 4294967301 counts as 5. On
  // failure the varint is already consumed and count keeps its old value.
  if (low > limit) return FailCount(what, low, limit);
  count = low;
  return ReadStep::Done;
}

// An unfilled buffer and a filled one of zero length fail differently: the first has no bytes to
// index, the second has no valid index.
uint8_t ReadBuffer::ByteAt(size_t index) const {
  if (!filled_) throw NullReferenceError("ReadBuffer holds no bytes yet");
  if (index >= bytes_.size()) {
    throw IndexOutOfRangeError("ReadBuffer index " + std::to_string(index) + " past its " +
                               std::to_string(bytes_.size()) + " bytes");
  }
  return bytes_[index];
}

void ReadBytesRequest::Fill(ReadBuffer& buffer, const uint8_t* bytes, size_t n) {
  buffer.bytes_.assign(bytes, bytes + n);
  buffer.filled_ = true;
}

NetReader ReadBytesRequest::Create(ReadBuffer& buffer, uint32_t count) {
  NetReader r;
  r.step = &StepReadBytes;
  // The reader keeps a bare pointer, so the buffer must stay alive and in place until the step is
  // done.
  r.target = &buffer;
  r.name = "ReadBytesRequest";
  r.count = count;
  buffer.Reset();
  return r;
}

const uint8_t* DirectReader::TakeVarInt(int& length) {
  // Checked before the length byte is indexed, as the buffer may end exactly here.
  if (Remaining() < 1) {
    Fail("truncated");
    return nullptr;
  }
  length = VarIntLength(bytes_[position_]);
  return Take(static_cast<size_t>(length));
}

bool DirectReader::ReadVarUInt(uint64_t& value) {
  int n = 0;
  const uint8_t* p = TakeVarInt(n);
  // On failure value is left as it was.
  if (p) value = DecodeVarUIntPayload(p, n);
  return p != nullptr;
}

bool DirectReader::ReadVarInt(int64_t& value) {
  int n = 0;
  const uint8_t* p = TakeVarInt(n);
  if (p) value = DecodeVarIntPayload(p, n);
  return p != nullptr;
}

bool DirectReader::ReadCount(uint32_t& count, uint32_t limit, const char* what) {
  uint64_t value = 0;
  if (!ReadVarUInt(value)) return false;
  const auto low = static_cast<uint32_t>(value);
  if (low > limit) {
    // Same wording as FailCount, so both decoding paths report an excessive count alike.
    return Fail(std::string(what) + " " + std::to_string(low) + " above the limit " + std::to_string(limit));
  }
  count = low;
  return true;
}

}  // namespace kestrel::net
