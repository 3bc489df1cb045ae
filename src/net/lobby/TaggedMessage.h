#pragma once
// Base of every generated lobby message type. Each message owns its has-bits,
// one writer and one reader for its whole life, so a pooled message encodes
// and decodes without allocating codec state.
//
// A field is present only when its has-bit is set. Clear drops the has-bits
// but keeps stored values; MakeFresh also gives every field a fresh message's
// value, which the receive path does before it decodes into a pooled message,
// so an absent field never shows what the previous message carried.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "net/lobby/FieldBitSet.h"
#include "net/lobby/TaggedReader.h"
#include "net/lobby/TaggedWriter.h"

namespace kestrel::net {

class TaggedMessage {
 public:
  explicit TaggedMessage(int fieldCount);
  virtual ~TaggedMessage();
  TaggedMessage(const TaggedMessage&) = delete;
  TaggedMessage& operator=(const TaggedMessage&) = delete;

  /// A readable text of every field value in tag order.
  virtual std::string ToString() const = 0;
  /// Writes the present fields onto the stream at its position; returns the size.
  virtual int Encode(TaggedStream& stream) = 0;
  /// Reads the region the reader was placed on.
  virtual void Decode() = 0;

  /// Decodes [offset, end of bytes) and returns the bytes consumed. The bytes
  /// must stay alive while Cursor() or Release() may still be used.
  int DecodeFrom(std::span<uint8_t> bytes, int offset = 0);
  /// Decodes [offset, offset + length).
  int DecodeFrom(std::span<uint8_t> bytes, int length, int offset);
  /// Decodes the window of a cursor that stands at its begin.
  int DecodeFrom(const TaggedCursor& cursor);

  std::vector<uint8_t> EncodeToBytes();
  /// Every has-bit cleared and the reader rewound; stored values stay.
  void Clear();
  /// Clear, and every field back to a fresh message's value (0, false, empty,
  /// no nested message); buffers keep their capacity.
  virtual void MakeFresh() { Clear(); }
  /// Wipes the bytes the last decode read and lets go of them.
  void Release();
  /// The reader's window, or null before the first decode.
  const TaggedCursor* Cursor() const { return reader_.Cursor(); }
  FieldBitSet& HasBits() { return hasBits_; }
  const FieldBitSet& HasBits() const { return hasBits_; }

  /// Text of a list of nested messages: each element's text between list marks.
  template <class T>
  static std::string ListToText(const std::vector<std::shared_ptr<T>>& list) {
    std::string text = "[";
    for (const auto& e : list) text += e ? e->ToString() : std::string("null");
    text += "]";
    return text;
  }
  static std::string ListToText(const std::vector<int64_t>& list);
  static std::string ListToText(const std::vector<std::string>& list);
  static std::string ListToText(const std::vector<bool>& list);
  static std::string MessageToText(const TaggedMessage* message);
  static std::string BytesToText(const std::vector<uint8_t>* bytes);

 protected:
  TaggedWriter& Writer() { return writer_; }
  TaggedReader& Reader() { return reader_; }

 private:
  int Decoded();

  FieldBitSet hasBits_;
  TaggedWriter writer_;
  TaggedReader reader_;
};

}  // namespace kestrel::net
