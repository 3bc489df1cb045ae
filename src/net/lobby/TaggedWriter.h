#pragma once
// Encoder of one tagged-field message onto a TaggedStream. Open reserves the
// largest header the type can need (2 + 2 x field count bytes); each field
// writer appends its data entry, then its slot; Close writes the slot count
// and moves the data part down over the unused header room in one block.
// Nested messages use their own writer on the same stream, so nesting works
// to any depth; their lengths are patched in afterwards.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/lobby/TaggedStream.h"

namespace kestrel::net {

class TaggedMessage;

class TaggedWriter {
 public:
  explicit TaggedWriter(int fieldCount);

  void Open(TaggedStream& stream);
  /// Finishes the message and returns its size; the stream stands right after it.
  int Close();
  void Reset();
  bool IsOpen() const { return stream_ != nullptr; }

  void WriteInteger(int64_t value, int tag);
  void WriteBoolean(bool value, int tag) { WriteInteger(value ? 1 : 0, tag); }
  /// value x scale rounded half away from zero.
  void WriteDecimal(double value, int tag, double scale);
  void WriteString(std::string_view value, int tag);
  void WriteBytes(std::span<const uint8_t> value, int tag);
  /// A null array cannot be written: the encode fails.
  void WriteBytes(const std::vector<uint8_t>* value, int tag);
  /// A null message cannot be written: the encode fails.
  void WriteMessage(TaggedMessage* message, int tag);

  // Lists that are empty are not written at all: no slot, no skip, no data.
  void WriteIntegerList(const std::vector<int64_t>& list, int tag);
  void WriteBooleanList(const std::vector<bool>& list, int tag);
  void WriteDecimalList(const std::vector<double>& list, int tag, double scale);
  void WriteStringList(const std::vector<std::string>& list, int tag);
  void WriteBytesList(const std::vector<std::vector<uint8_t>>& list, int tag);

  template <class T>
  void WriteMessageList(const std::vector<std::shared_ptr<T>>& list, int tag) {
    if (list.empty()) return;
    int start = BeginList();
    for (const auto& element : list) WriteMessageData(element.get());
    EndList(start, tag);
  }
  /// The map's values in its enumeration order, as a message list; keys are not written.
  template <class Map>
  void WriteMessageMap(const Map& map, int tag) {
    if (map.empty()) return;
    int start = BeginList();
    for (const auto& entry : map) WriteMessageData(entry.second.get());
    EndList(start, tag);
  }

  void WriteTag(int tag, uint16_t word);
  void WriteSlot(uint16_t word);
  void WriteHeaderCount(uint16_t count);
  void WriteUInt32(uint32_t value);
  void WriteUInt64(uint64_t value);
  void FillSign(bool negative);
  void WriteLength(int64_t length);

  // One length-prefixed data entry each; they return the bytes written.
  int WriteInt32Data(int32_t value);
  int WriteInt64Data(int64_t value);
  int WriteBytesData(std::span<const uint8_t> value);
  int WriteStringData(std::string_view value);
  int WriteMessageData(TaggedMessage* message);

  int HeaderCapacity() const { return headerCapacity_; }

 private:
  TaggedStream& Stream();
  int BeginList();
  void EndList(int start, int tag);

  int headerStart_ = 2;
  int headerCapacity_;
  int headerUsed_ = 2;
  TaggedStream* stream_ = nullptr;
  int dataStart_ = 0;
  int lastTag_ = -1;
  int slotCount_ = 0;
};

}  // namespace kestrel::net
