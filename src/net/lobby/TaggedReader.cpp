/*
 * Decodes one message region: a 16-bit slot count, that many 16-bit slots, then the data entries.
 * Init places the cursor and reads the header; the caller then alternates ReadTag, which walks the
 * slots, with one Read method or Skip, which takes that field's value. slotPosition_ moves through
 * the slots and cursor_ through the data independently, so a data entry left unread would shift
 * later reads onto the wrong entry. Nested messages are decoded by their own reader, on a window
 * over the same buffer.
 */
#include "net/lobby/TaggedReader.h"

#include <cmath>

#include "net/lobby/TaggedMessage.h"

namespace kestrel::net {

void TaggedReader::Init(std::span<uint8_t> array, int offset) {
  // Widened before the subtraction, so an offset past the end gives a negative length here instead
  // of a huge unsigned one.
  int64_t length = static_cast<int64_t>(array.size()) - offset;
  if (offset < 0 || length < 0) TaggedFormat::Fail("tagged message offset outside the array");
  cursor_.Init(array, offset, length);
  initialised_ = true;
  ReadHeader();
}

void TaggedReader::Init(std::span<uint8_t> array, int length, int offset) {
  // The cursor takes offset before length, the reverse of this method's parameters; both are
  // integers, so a swap would still compile.
  cursor_.Init(array, offset, length);
  initialised_ = true;
  ReadHeader();
}

void TaggedReader::Init(const TaggedCursor& cursor) {
  // ReadHeader reads the count at the cursor's position while ReadTag finds the slots from
  // Begin(), so the two must coincide.
  if (cursor.Position() != cursor.Begin()) TaggedFormat::Fail("nested cursor does not stand at its begin");
  cursor_ = cursor;
  initialised_ = true;
  ReadHeader();
}

void TaggedReader::ReadHeader() {
  // Reset before anything can fail: after a bad header slotPosition_ still equals dataOffset_, so
  // ReadTag returns -1 rather than walking old slots.
  slotCount_ = 0;
  currentTag_ = -1;
  currentValue_ = 0;
  dataOffset_ = 2;
  slotPosition_ = 2;
  cursor_.Check();
  int n = cursor_.ReadUInt16();
  // With n = 3 the data part starts at 2 + 6 = 8. A region of exactly 8 bytes passes, because all
  // three fields may be inline.
  int64_t dataOffset = 2 + 2 * static_cast<int64_t>(n);
  if (cursor_.Length() < dataOffset) TaggedFormat::Fail("tagged message region shorter than its slots");
  slotCount_ = n;
  dataOffset_ = static_cast<int>(dataOffset);
  slotPosition_ = 2;
  cursor_.Seek(dataOffset_);
}

int TaggedReader::ReadTag() {
  // The header was checked to lie inside the region, so slots read directly.
  const uint8_t* base = cursor_.Buffer().data() + cursor_.Begin();
  while (slotPosition_ < dataOffset_) {
    unsigned v = base[slotPosition_] | (base[slotPosition_ + 1] << 8);
    slotPosition_ += 2;
    ++currentTag_;
    // An odd word skips (v + 1) / 2 absent tags, one of them through the increment above. From tag
    // 1, v = 5 gives 2 + 2 = 4, and the next slot then names tag 5.
    if (v & 1u) {
      currentTag_ += static_cast<int>((v - 1) / 2);
      continue;
    }
    // An even word names a present field: 14 holds the inline value 6, 2 holds 0, and 0 gives -1,
    // which sends the value readers to the data part.
    currentValue_ = static_cast<int>(v / 2) - 1;
    return currentTag_;
  }
  return -1;
}

int64_t TaggedReader::ReadLength() {
  if (currentValue_ >= 0) TaggedFormat::Fail("data entry expected for tag " + std::to_string(currentTag_) + ", found an inline value");
  return cursor_.ReadUInt32();
}

// List readers size or count down by this length, so it is checked against the region here;
// ReadLength by itself does not check.
int64_t TaggedReader::ReadListLength() {
  int64_t length = ReadLength();
  if (length > cursor_.Remaining()) TaggedFormat::Fail("list entry runs past its message");
  return length;
}

int64_t TaggedReader::ReadInteger() {
  if (currentValue_ >= 0) return currentValue_;
  uint32_t size = cursor_.ReadUInt32();
  if (size == 8) {
    uint64_t lo = cursor_.ReadUInt32();
    uint64_t hi = cursor_.ReadUInt32();
    return static_cast<int64_t>(hi << 32 | lo);
  }
  // Four bytes are sign-extended, so FF FF FF FF comes back as -1 and not 4294967295.
  if (size == 4) return Widen(cursor_.ReadUInt32());
  TaggedFormat::Fail("integer data of size " + std::to_string(size));
}

bool TaggedReader::ReadBoolean() {
  // WriteBoolean produces just 0 or 1, which fit inline, so a data entry here means the field
  // types disagree.
  if (currentValue_ < 0) TaggedFormat::Fail("boolean field with a data-part value");
  return currentValue_ != 0;
}

double TaggedReader::ReadDecimal(double scale) { return static_cast<double>(ReadInteger()) / scale; }

std::vector<uint8_t> TaggedReader::ReadBytes() {
  int64_t length = ReadLength();
  const uint8_t* p = cursor_.Take(length);
  return std::vector<uint8_t>(p, p + length);
}

std::string TaggedReader::ReadString() {
  int64_t length = ReadLength();
  const uint8_t* p = cursor_.Take(length);
  return std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(length));
}

// The entry is one width byte, then the elements, all of that width. Three 4-byte elements give
// length 13: 12 element bytes, count 3. Length 0 has no width byte and yields an empty list;
// length 1 has the width and no elements.
std::vector<int64_t> TaggedReader::ReadIntegerList() {
  int64_t length = ReadListLength();
  std::vector<int64_t> list;
  if (length == 0) return list;
  int width = cursor_.ReadByte();
  int64_t bytes = length - 1;
  if (width != 4 && width != 8) TaggedFormat::Fail("integer list of width " + std::to_string(width));
  if (bytes % width != 0) TaggedFormat::Fail("integer list of " + std::to_string(bytes) + " element bytes");
  const uint8_t* p = cursor_.Take(bytes);
  size_t count = static_cast<size_t>(bytes / width);
  list.resize(count);
  for (size_t i = 0; i < count; ++i, p += width) {
    uint32_t lo = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                  (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    if (width == 4) {
      list[i] = Widen(lo);
    } else {
      uint32_t hi = static_cast<uint32_t>(p[4]) | (static_cast<uint32_t>(p[5]) << 8) |
                    (static_cast<uint32_t>(p[6]) << 16) | (static_cast<uint32_t>(p[7]) << 24);
      list[i] = static_cast<int64_t>(static_cast<uint64_t>(hi) << 32 | lo);
    }
  }
  return list;
}

// One byte per element with no width byte, unlike integer lists; any non-zero byte reads as true.
std::vector<bool> TaggedReader::ReadBooleanList() {
  int64_t length = ReadListLength();
  const uint8_t* p = cursor_.Take(length);
  std::vector<bool> list(static_cast<size_t>(length));
  for (int64_t i = 0; i < length; ++i) list[static_cast<size_t>(i)] = p[i] != 0;
  return list;
}

std::vector<double> TaggedReader::ReadDecimalList(double scale) {
  std::vector<int64_t> raw = ReadIntegerList();
  std::vector<double> list(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) list[i] = static_cast<double>(raw[i]) / scale;
  return list;
}

namespace {

// Takes the cursor by reference, so it continues right behind the list length the caller just
// read. left drops by at least 4 per element, which ends the loop even when the elements are
// empty.
template <class Element, class Make>
std::vector<Element> ReadLengthPrefixedList(TaggedCursor& cursor, int64_t left, Make make) {
  std::vector<Element> list;
  while (left > 0) {
    if (left < 4) TaggedFormat::Fail("list element length cut short");
    int64_t length = cursor.ReadUInt32();
    left -= 4;
    // Take only guards the region, so this check is what keeps an element out of the next field's
    // entry. With left = 9, an element may hold 5 bytes but not 6.
    if (length > left) TaggedFormat::Fail("list element longer than its list");
    const uint8_t* p = cursor.Take(length);
    list.push_back(make(p, length));
    left -= length;
  }
  return list;
}

}  // namespace

std::vector<std::string> TaggedReader::ReadStringList() {
  return ReadLengthPrefixedList<std::string>(cursor_, ReadListLength(), [](const uint8_t* p, int64_t n) {
    return std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(n));
  });
}

std::vector<std::vector<uint8_t>> TaggedReader::ReadBytesList() {
  return ReadLengthPrefixedList<std::vector<uint8_t>>(
      cursor_, ReadListLength(), [](const uint8_t* p, int64_t n) { return std::vector<uint8_t>(p, p + n); });
}

TaggedCursor TaggedReader::NestedWindow(int64_t length) {
  // Noted before Take moves the cursor, so the window begins at the nested message's first byte
  // while this reader already stands behind its last.
  int64_t at = cursor_.Position();
  cursor_.Take(length);  // fails when the nested message runs past this region
  return TaggedCursor(cursor_.Buffer(), at, length);
}

// The caller subtracts the result from its remaining count, so the 4 length bytes are included: a
// 10-byte element returns 14.
int64_t TaggedReader::ReadElement(TaggedMessage& message, int64_t remaining) {
  if (remaining < 4) TaggedFormat::Fail("list element length cut short");
  int64_t length = cursor_.ReadUInt32();
  if (length > remaining - 4) TaggedFormat::Fail("list element longer than its list");
  DecodeNested(message, NestedWindow(length));
  return 4 + length;
}

void TaggedReader::DecodeNested(TaggedMessage& message, const TaggedCursor& window) {
  int64_t used = message.DecodeFrom(window);
  // A nested message states its own extent; bytes of its entry beyond it are
  // not part of any field, so they are passed over like the sender meant.
  (void)used;
}

// Works without knowing the field's type, because integers, strings, lists and nested messages in
// the data part all start with a 4-byte length.
void TaggedReader::Skip() {
  if (currentValue_ >= 0) return;
  int64_t length = cursor_.ReadUInt32();
  cursor_.Take(length);
}

// The window stays attached and Cursor() still returns it, but ReadTag finds no slots until the
// next Init.
void TaggedReader::Clear() {
  slotCount_ = 0;
  currentTag_ = -1;
  currentValue_ = 0;
  dataOffset_ = 2;
  slotPosition_ = 2;
  cursor_.Rewind();
}

void TaggedReader::Release() {
  // The wipe needs the buffer, so it comes before Detach.
  cursor_.Clear();
  cursor_.Detach();
  initialised_ = false;
  dataOffset_ = 2;
  slotPosition_ = 2;
  slotCount_ = 0;
  currentTag_ = -1;
  currentValue_ = 0;
}

}  // namespace kestrel::net
