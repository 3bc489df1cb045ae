/*
 * Drives decoding and encoding for tagged messages and renders field values as text. Each decode
 * overload clears the old state, points the reader at the input and runs the shared decode step,
 * which returns the bytes consumed.
 */
#include "net/lobby/TaggedMessage.h"

namespace kestrel::net {

TaggedMessage::TaggedMessage(int fieldCount) : hasBits_(fieldCount), writer_(fieldCount) {}

TaggedMessage::~TaggedMessage() = default;

int TaggedMessage::Decoded() {
  // A failed decode must not leave a half-filled message that reports fields.
  try {
    Decode();
  } catch (...) {
    // Clears the presence bits and the reader, then rethrows, so the caller still sees the
    // original error.
    Clear();
    throw;
  }
  return static_cast<int>(reader_.Consumed());
}

int TaggedMessage::DecodeFrom(std::span<uint8_t> bytes, int offset) {
  Clear();
  reader_.Init(bytes, offset);
  return Decoded();
}

int TaggedMessage::DecodeFrom(std::span<uint8_t> bytes, int length, int offset) {
  Clear();
  reader_.Init(bytes, length, offset);
  return Decoded();
}

int TaggedMessage::DecodeFrom(const TaggedCursor& cursor) {
  Clear();
  reader_.Init(cursor);
  return Decoded();
}

std::vector<uint8_t> TaggedMessage::EncodeToBytes() {
  TaggedStream stream;
  int size = Encode(stream);
  // The stream position stands just after the written message, so stepping back by its size finds
  // the start: position 12 with size 12 gives offset 0.
  const uint8_t* p = stream.Buffer() + stream.Position() - size;
  return std::vector<uint8_t>(p, p + size);
}

void TaggedMessage::Clear() {
  hasBits_.ClearAll();
  reader_.Clear();
}

void TaggedMessage::Release() { reader_.Release(); }

// Values are bracketed without separators: 1 and 2 give "[<1><2>]", an empty list "[]".
std::string TaggedMessage::ListToText(const std::vector<int64_t>& list) {
  std::string text = "[";
  for (int64_t v : list) text += "<" + std::to_string(v) + ">";
  return text + "]";
}

// Strings go in unescaped, so the text cannot be parsed back reliably.
std::string TaggedMessage::ListToText(const std::vector<std::string>& list) {
  std::string text = "[";
  for (const std::string& v : list) text += "<" + v + ">";
  return text + "]";
}

std::string TaggedMessage::ListToText(const std::vector<bool>& list) {
  std::string text = "[";
  for (bool v : list) text += v ? "<true>" : "<false>";
  return text + "]";
}

std::string TaggedMessage::MessageToText(const TaggedMessage* message) {
  return message ? message->ToString() : std::string("null");
}

// Shows only the size, so three bytes read "bytes(3)" and the content stays out of the text.
std::string TaggedMessage::BytesToText(const std::vector<uint8_t>* bytes) {
  if (!bytes) return "null";
  return "bytes(" + std::to_string(bytes->size()) + ")";
}

}  // namespace kestrel::net
