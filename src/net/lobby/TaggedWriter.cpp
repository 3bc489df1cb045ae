/*
 * Encodes one message in a single pass, with slots filling a reserved header while data entries
 * are appended behind it. Open must come first; the field writers then run in ascending tag order,
 * and Close joins the two parts and returns the size. An inline value lives in its slot alone,
 * while other values append a length-prefixed entry and a zero slot. A nested message runs the
 * same cycle with its own writer on the shared stream, which may reallocate, so places to patch
 * are kept as offsets.
 */
#include "net/lobby/TaggedWriter.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "net/lobby/TaggedMessage.h"

namespace kestrel::net {

namespace {

bool FitsInt32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

void Put32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

void Put64(uint8_t* p, uint64_t v) {
  Put32(p, static_cast<uint32_t>(v));
  Put32(p + 4, static_cast<uint32_t>(v >> 32));
}

int64_t Scale(double value, double scale) {
  double scaled = std::round(value * scale);  // half away from zero
  // 2^63 is exactly representable; anything at or beyond it cannot be stored.
  if (!std::isfinite(scaled) || scaled >= 9223372036854775808.0 || scaled < -9223372036854775808.0) {
    TaggedFormat::Fail("decimal value out of the 64-bit range");
  }
  return static_cast<int64_t>(scaled);
}

}  // namespace

// The slot count is stored in 16 bits, which limits a type to 65535 fields.
TaggedWriter::TaggedWriter(int fieldCount) : headerCapacity_(2 + 2 * fieldCount) {
  if (fieldCount < 0 || fieldCount > 65535) throw std::invalid_argument("field count out of range");
}

TaggedStream& TaggedWriter::Stream() {
  if (!stream_) TaggedFormat::Fail("tagged writer used while not open");
  return *stream_;
}

void TaggedWriter::Reset() {
  headerStart_ = 2;
  headerUsed_ = 2;
  slotCount_ = 0;
  lastTag_ = -1;
  stream_ = nullptr;
}

void TaggedWriter::Open(TaggedStream& stream) {
  Reset();
  // headerStart_ points at the first slot, just behind the 2-byte count, and is absolute because a
  // nested message opens in the middle of the stream.
  headerStart_ = stream.Position() + 2;
  stream.Seek(headerCapacity_, StreamOrigin::Current);
  // Set only after the Seek has succeeded, so a failed Open leaves the writer closed.
  stream_ = &stream;
  dataStart_ = stream.Position();
}

// With 4 fields the reserved header is 10 bytes. If two slots were used it needs 6, so 8 data
// bytes move down by 4 and a message opened at 0 ends at 14.
int TaggedWriter::Close() {
  TaggedStream& s = Stream();
  WriteHeaderCount(static_cast<uint16_t>(slotCount_));
  s.MoveDown(dataStart_, headerCapacity_ - headerUsed_);
  // Taken before Reset, which puts headerStart_ back to 2.
  int size = s.Position() - (headerStart_ - 2);
  Reset();
  return size;
}

void TaggedWriter::WriteTag(int tag, uint16_t word) {
  // The header room is sized for ascending tags below the field count; a tag
  // out of order would overwrite slots or run into the data part.
  if (tag <= lastTag_) TaggedFormat::Fail("tags written out of order: " + std::to_string(tag));
  int64_t gap = static_cast<int64_t>(tag) - lastTag_ - 1;
  if (gap > 0) {
    if (gap > TaggedFormat::MaxSkip) TaggedFormat::Fail("a gap of " + std::to_string(gap) + " tags cannot be skipped");
    // One skip slot covers the whole gap: from tag 1 to tag 5 the gap is 3 and the word is 5. It
    // replaces at least one absent tag, so slots never outnumber fields.
    WriteSlot(static_cast<uint16_t>(2 * gap - 1));
  }
  WriteSlot(word);
  lastTag_ = tag;
}

void TaggedWriter::WriteSlot(uint16_t word) {
  TaggedStream& s = Stream();
  if (headerUsed_ + 2 > headerCapacity_) TaggedFormat::Fail("more slots than the message type has room for");
  // headerUsed_ includes the 2 count bytes but headerStart_ lies behind them, hence the -2; the
  // first slot lands exactly on headerStart_.
  int at = headerStart_ + headerUsed_ - 2;
  s.SetByte(at, static_cast<uint8_t>(word));
  s.SetByte(at + 1, static_cast<uint8_t>(word >> 8));
  headerUsed_ += 2;
  ++slotCount_;
}

void TaggedWriter::WriteHeaderCount(uint16_t count) {
  TaggedStream& s = Stream();
  s.SetByte(headerStart_ - 2, static_cast<uint8_t>(count));
  s.SetByte(headerStart_ - 1, static_cast<uint8_t>(count >> 8));
}

void TaggedWriter::WriteUInt32(uint32_t value) { Put32(Stream().Advance(4), value); }
void TaggedWriter::WriteUInt64(uint64_t value) { Put64(Stream().Advance(8), value); }
void TaggedWriter::FillSign(bool negative) { WriteUInt32(negative ? 0xFFFFFFFFu : 0u); }

void TaggedWriter::WriteLength(int64_t length) {
  if (length < 0 || length > UINT32_MAX) TaggedFormat::Fail("length out of range: " + std::to_string(length));
  WriteUInt32(static_cast<uint32_t>(length));
}

int TaggedWriter::WriteInt32Data(int32_t value) {
  uint8_t* p = Stream().Advance(8);
  Put32(p, 4);
  Put32(p + 4, static_cast<uint32_t>(value));
  return 8;
}

int TaggedWriter::WriteInt64Data(int64_t value) {
  uint8_t* p = Stream().Advance(12);
  Put32(p, 8);
  Put64(p + 4, static_cast<uint64_t>(value));
  return 12;
}

int TaggedWriter::WriteBytesData(std::span<const uint8_t> value) {
  // Compared before the size is narrowed to int, where a huge value would change.
  if (value.size() >= static_cast<size_t>(TaggedFormat::MaxStreamSize)) {
    TaggedFormat::Fail("data entry larger than a stream can hold");
  }
  int n = static_cast<int>(value.size());
  uint8_t* p = Stream().Advance(4 + n);
  Put32(p, static_cast<uint32_t>(n));
  // An empty span may have a null data pointer, which memcpy must not be given.
  if (n) std::memcpy(p + 4, value.data(), value.size());
  return 4 + n;
}

int TaggedWriter::WriteStringData(std::string_view value) {
  return WriteBytesData({reinterpret_cast<const uint8_t*>(value.data()), value.size()});
}

int TaggedWriter::WriteMessageData(TaggedMessage* message) {
  if (!message) TaggedFormat::Fail("a present nested message holds no value");
  TaggedStream& s = Stream();
  int at = s.Position();
  s.Advance(4);
  int size = message->Encode(s);
  // Encoding the nested message may have moved the buffer, so the address is formed again from the
  // offset. size is final here, because the nested Close has already removed its unused header
  // room.
  Put32(s.Buffer() + at, static_cast<uint32_t>(size));
  return size + 4;
}

void TaggedWriter::WriteInteger(int64_t value, int tag) {
  if (value >= 0 && value <= TaggedFormat::MaxInlineValue) {
    // Adding 1 keeps word 0 free to mean "in the data part", and doubling keeps the word even,
    // apart from skip slots: 0 becomes 2 and 6 becomes 14.
    WriteTag(tag, static_cast<uint16_t>((value + 1) * 2));
    return;
  }
  // Negative numbers also come here, so -1 costs 8 data bytes: the length 4, then FF FF FF FF.
  if (FitsInt32(value)) {
    WriteInt32Data(static_cast<int32_t>(value));
  } else {
    WriteInt64Data(value);
  }
  WriteTag(tag, 0);
}

void TaggedWriter::WriteDecimal(double value, int tag, double scale) { WriteInteger(Scale(value, scale), tag); }

void TaggedWriter::WriteString(std::string_view value, int tag) {
  WriteStringData(value);
  WriteTag(tag, 0);
}

void TaggedWriter::WriteBytes(std::span<const uint8_t> value, int tag) {
  WriteBytesData(value);
  WriteTag(tag, 0);
}

void TaggedWriter::WriteBytes(const std::vector<uint8_t>* value, int tag) {
  if (!value) TaggedFormat::Fail("a present bytes field holds no array");
  WriteBytes(std::span<const uint8_t>(*value), tag);
}

void TaggedWriter::WriteMessage(TaggedMessage* message, int tag) {
  WriteMessageData(message);
  WriteTag(tag, 0);
}

void TaggedWriter::WriteIntegerList(const std::vector<int64_t>& list, int tag) {
  if (list.empty()) return;
  // A single value outside 32 bits widens the whole list. {1, 2, 3} takes length 1 + 12 = 13,
  // while {1, 2^40} takes 1 + 16 = 17.
  int width = 4;
  for (int64_t v : list) {
    if (!FitsInt32(v)) {
      width = 8;
      break;
    }
  }
  int64_t length = 1 + static_cast<int64_t>(list.size()) * width;
  if (length >= TaggedFormat::MaxStreamSize) TaggedFormat::Fail("integer list larger than a stream can hold");
  uint8_t* p = Stream().Advance(static_cast<int>(4 + length));
  Put32(p, static_cast<uint32_t>(length));
  p[4] = static_cast<uint8_t>(width);
  p += 5;
  if (width == 4) {
    for (int64_t v : list) {
      Put32(p, static_cast<uint32_t>(v));
      p += 4;
    }
  } else {
    for (int64_t v : list) {
      Put64(p, static_cast<uint64_t>(v));  // sign-extended by the conversion
      p += 8;
    }
  }
  WriteTag(tag, 0);
}

void TaggedWriter::WriteBooleanList(const std::vector<bool>& list, int tag) {
  if (list.empty()) return;
  if (list.size() >= static_cast<size_t>(TaggedFormat::MaxStreamSize)) TaggedFormat::Fail("boolean list too large");
  uint8_t* p = Stream().Advance(static_cast<int>(4 + list.size()));
  Put32(p, static_cast<uint32_t>(list.size()));
  for (size_t i = 0; i < list.size(); ++i) p[4 + i] = list[i] ? 1 : 0;
  WriteTag(tag, 0);
}

void TaggedWriter::WriteDecimalList(const std::vector<double>& list, int tag, double scale) {
  if (list.empty()) return;
  std::vector<int64_t> scaled(list.size());
  // Everything is scaled before anything is written, so an out-of-range element fails with the
  // stream untouched. The width is then chosen from the scaled values.
  for (size_t i = 0; i < list.size(); ++i) scaled[i] = Scale(list[i], scale);
  WriteIntegerList(scaled, tag);
}

void TaggedWriter::WriteStringList(const std::vector<std::string>& list, int tag) {
  if (list.empty()) return;
  int start = BeginList();
  // An empty string still writes its 4 length bytes, so the element count survives.
  for (const std::string& s : list) WriteStringData(s);
  EndList(start, tag);
}

void TaggedWriter::WriteBytesList(const std::vector<std::vector<uint8_t>>& list, int tag) {
  if (list.empty()) return;
  int start = BeginList();
  for (const auto& b : list) WriteBytesData(b);
  EndList(start, tag);
}

// Leaves 4 bytes for the list length and returns their offset for EndList; an element may be
// written only between the two calls.
int TaggedWriter::BeginList() {
  TaggedStream& s = Stream();
  int start = s.Position();
  s.Advance(4);
  return start;
}

void TaggedWriter::EndList(int start, int tag) {
  TaggedStream& s = Stream();
  // The length excludes its own 4 bytes. For "ab" and "c" started at 10 the position is 25, which
  // gives 25 - 10 - 4 = 11.
  Put32(s.Buffer() + start, static_cast<uint32_t>(s.Position() - start - 4));
  WriteTag(tag, 0);
}

}  // namespace kestrel::net
