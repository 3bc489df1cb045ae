#pragma once
// Decoder of one tagged-field message region. The data part is consumed
// strictly in slot order: every field whose value lies in the data part is
// read or skipped before the next ReadTag. Every length read from the wire is
// checked against the bytes left in the region before anything is allocated.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "net/lobby/TaggedCursor.h"
#include "net/lobby/TaggedFormat.h"

namespace kestrel::net {

class TaggedMessage;

class TaggedReader {
 public:
  TaggedReader() = default;
  explicit TaggedReader(std::span<uint8_t> array) { Init(array, 0); }
  explicit TaggedReader(const TaggedCursor& cursor) { Init(cursor); }

  /// Decodes the region [offset, end of array).
  void Init(std::span<uint8_t> array, int offset);
  /// Decodes the region [offset, offset + length).
  void Init(std::span<uint8_t> array, int length, int offset);
  /// Takes over a window that stands at its begin.
  void Init(const TaggedCursor& cursor);

  /// The tag of the next present field, or -1 when the slots are used up.
  int ReadTag();

  int64_t ReadInteger();
  bool ReadBoolean();
  double ReadDecimal(double scale);
  std::string ReadString();
  std::vector<uint8_t> ReadBytes();
  std::vector<int64_t> ReadIntegerList();
  std::vector<bool> ReadBooleanList();
  std::vector<double> ReadDecimalList(double scale);
  std::vector<std::string> ReadStringList();
  std::vector<std::vector<uint8_t>> ReadBytesList();

  /// One nested message of type T.
  template <class T>
  std::shared_ptr<T> ReadMessage() {
    TaggedCursor window = NestedWindow(ReadLength());
    auto message = std::make_shared<T>();
    DecodeNested(*message, window);
    return message;
  }

  /// A list of nested messages of type T.
  template <class T>
  std::vector<std::shared_ptr<T>> ReadMessageList() {
    int64_t left = ReadListLength();
    std::vector<std::shared_ptr<T>> list;
    while (left > 0) {
      auto element = std::make_shared<T>();
      left -= ReadElement(*element, left);
      list.push_back(std::move(element));
    }
    return list;
  }

  /// A map of nested messages; the wire holds only the values, keyed by keyOf.
  template <class Map, class KeyOf>
  Map ReadMessageMap(KeyOf keyOf) {
    using T = typename Map::mapped_type::element_type;
    int64_t left = ReadListLength();
    Map map;
    while (left > 0) {
      auto element = std::make_shared<T>();
      left -= ReadElement(*element, left);
      auto key = keyOf(*element);
      if (!map.emplace(std::move(key), std::move(element)).second) {
        TaggedFormat::Fail("message map holds a key twice");
      }
    }
    return map;
  }

  /// Decodes one length-prefixed list element into message; returns the bytes
  /// consumed (4 + its length). remaining is what is left of the list entry.
  int64_t ReadElement(TaggedMessage& message, int64_t remaining);

  /// Passes over the current field's value.
  void Skip();
  /// The 4-byte length of the current field's data entry; an inline field fails.
  int64_t ReadLength();

  uint16_t ReadUInt16() { return cursor_.ReadUInt16(); }
  uint32_t ReadUInt32() { return cursor_.ReadUInt32(); }
  static int64_t Widen(uint32_t value) { return static_cast<int32_t>(value); }

  /// Bytes of the region read so far: after a whole decode, the message size.
  int64_t Consumed() const { return cursor_.Offset(); }
  /// Forgets the header and rewinds to the region's begin.
  void Clear();
  /// Wipes the whole array it read from and lets go of it.
  void Release();

  const TaggedCursor* Cursor() const { return initialised_ ? &cursor_ : nullptr; }
  int CurrentTag() const { return currentTag_; }
  int SlotCount() const { return slotCount_; }

 private:
  void ReadHeader();
  int64_t ReadListLength();
  TaggedCursor NestedWindow(int64_t length);
  static void DecodeNested(TaggedMessage& message, const TaggedCursor& window);

  TaggedCursor cursor_;
  bool initialised_ = false;
  int dataOffset_ = 2;
  int slotPosition_ = 2;
  int slotCount_ = 0;
  int currentTag_ = -1;
  int currentValue_ = 0;  // inline value of the current field, -1 when in the data part
};

}  // namespace kestrel::net
