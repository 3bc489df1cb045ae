#pragma once
// Readers of the config table file layout: the magic, the column header, one
// reader per cell type and one skipper per column type.
//
//   "TBL" 0x00 | varint C | C type bytes | 4 reserved | C names | varint R | rows
//
// A type byte's bit 7 marks a key column; its low 7 bits are the base code:
// 1 nullable int, 2 nullable float, 3 string, 0x41 int array, 0x42 float array,
// 0x43 string array. Nullable cells carry a flag byte (1 = empty, reads 0).
// Errors are TableFormatError (InvalidColumnTypeError for a bad base code); the
// readers neither log nor catch.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/StreamReadUtil.h"

namespace kestrel {

/// A header naming a base type code the readers do not know.
class InvalidColumnTypeError : public TableFormatError {
 public:
  explicit InvalidColumnTypeError(uint8_t code);
  uint8_t code() const { return code_; }

 private:
  uint8_t code_;
};

enum class ColumnType : uint8_t {
  Int = 1,
  Float = 2,
  String = 3,
  IntArray = 0x41,
  FloatArray = 0x42,
  StringArray = 0x43,
};

using ColumnSkipper = void (*)(ByteStream&);

struct TableColumnInfo {
  uint8_t Type = 0;  ///< the type byte as read, key bit included
  std::string Name;
  ColumnSkipper Skip = nullptr;
};

class TableReader {
 public:
  static constexpr uint8_t kKeyBit = 0x80;

  /// True when the stream is to be refused: its first bytes are not "TBL" 0.
  /// Stops at the first byte that differs; on success the stream is at the column count.
  static bool CheckMagic(ByteStream& s);
  /// The columns in file order (empty for 0 columns).
  static std::vector<TableColumnInfo> ReadHeader(ByteStream& s);
  /// The skipper of a base code; raises InvalidColumnTypeError for any other code.
  static ColumnSkipper CreateColumnSkipper(uint8_t baseCode);

  static bool IsKeyColumn(uint8_t type) { return (type & kKeyBit) != 0; }
  static uint8_t GetBaseType(uint8_t type) { return type & 0x7F; }

  // Inline: most cells of a table are numbers.
  static int32_t ReadNullableInt(ByteStream& s) {
    return NumberFollows(s, "int cell") ? StreamReadUtil::ReadInt32(s) : 0;
  }
  static float ReadNullableFloat(ByteStream& s) {
    return NumberFollows(s, "float cell") ? StreamReadUtil::ReadFloat(s) : 0.0f;
  }
  static std::string ReadStringColumn(ByteStream& s) { return StreamReadUtil::ReadString(s); }
  static std::vector<int32_t> ReadIntArray(ByteStream& s);
  static std::vector<float> ReadFloatArray(ByteStream& s);
  static std::vector<std::string> ReadStringArray(ByteStream& s);
  /// An int or float array's element count, checked against the bytes left.
  static size_t ReadNumberArrayCount(ByteStream& s, const char* what);
  /// A string array's element count (each string takes at least its length byte).
  static size_t ReadStringArrayCount(ByteStream& s);
  /// Reads `n` four-byte little-endian cells (int32_t or float) whose count was checked.
  template <class T>
  static void ReadNumbers(ByteStream& s, T* out, size_t n) {
    static_assert(sizeof(T) == 4);
    const uint8_t* p = s.Here();
    for (size_t i = 0; i < n; ++i, p += 4) {
      const uint32_t bits = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                            static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
      std::memcpy(out + i, &bits, 4);
    }
    s.Skip(n * 4);
  }

  static void SkipNullableInt(ByteStream& s);
  static void SkipNullableFloat(ByteStream& s);
  static void SkipString(ByteStream& s) { StreamReadUtil::SkipString(s); }
  static void SkipIntArray(ByteStream& s);
  static void SkipFloatArray(ByteStream& s);
  static void SkipStringArray(ByteStream& s);
  /// Advances n bytes; raises when fewer are left.
  static void SkipBytes(ByteStream& s, size_t n);

 private:
  /// Reads a nullable cell's flag: true when its four bytes follow (the flag is not 1).
  static bool NumberFollows(ByteStream& s, const char* what) {
    const int flag = s.ReadByte();
    if (flag == ByteStream::kEnd) StreamReadUtil::Truncated(s, 1, what);
    if (flag == 1) return false;
    StreamReadUtil::Require(s, 4, what);
    return true;
  }
};

}  // namespace kestrel
