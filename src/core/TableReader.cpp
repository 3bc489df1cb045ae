/*
 * Decodes the table header and the array cells from a ByteStream, and steps over cells without
 * building their values. ReadHeader maps each column's base code to a skipper, so a caller can
 * pass by a cell through the column's function pointer. Array counts are compared with the bytes
 * left before they size a vector or a skip. The functions keep no state of their own: the stream
 * position carries it, so calls must follow the order of the file.
 */
#include "core/TableReader.h"

#include <cstring>

namespace kestrel {

namespace {
constexpr uint8_t kMagic[4] = {0x54, 0x42, 0x4C, 0x00};

// A count of fixed-width elements must fit in what is left.
size_t ReadFixedCount(ByteStream& s, size_t elementSize, const char* what) {
  auto count = static_cast<size_t>(StreamReadUtil::ReadCount(s, what));
  // Dividing the bytes left keeps the comparison free of overflow: with 10 left and 4-byte
  // elements, 10 / 4 gives 2, so a count of 3 is refused.
  if (count > s.Remaining() / elementSize) StreamReadUtil::Truncated(s, count * elementSize, what);
  return count;
}

// Every string takes at least its one-byte length, so a string count larger
// than the bytes left cannot be honest (and must not size an allocation).
size_t ReadStringCount(ByteStream& s) {
  auto count = static_cast<size_t>(StreamReadUtil::ReadCount(s, "string array count"));
  if (count > s.Remaining()) StreamReadUtil::Truncated(s, count, "string array");
  return count;
}

}  // namespace

InvalidColumnTypeError::InvalidColumnTypeError(uint8_t code)
    : TableFormatError("table column type code " + std::to_string(code) + " is not known"), code_(code) {}

bool TableReader::CheckMagic(ByteStream& s) {
  for (uint8_t expected : kMagic) {
    if (s.ReadByte() != expected) return true;
  }
  return false;
}

std::vector<TableColumnInfo> TableReader::ReadHeader(ByteStream& s) {
  auto count = static_cast<size_t>(StreamReadUtil::ReadCount(s, "column count"));
  // Each column needs a type byte and at least a one-byte name.
  if (count > s.Remaining() / 2) StreamReadUtil::Truncated(s, count * 2, "column header");
  std::vector<TableColumnInfo> columns(count);
  for (TableColumnInfo& c : columns) {
    int type = s.ReadByte();
    if (type == ByteStream::kEnd) StreamReadUtil::Truncated(s, 1, "column type");
    c.Type = static_cast<uint8_t>(type);
    // The key bit is masked off first: 0x81 becomes 1 and gets the nullable int skipper. An
    // unknown code raises here, before any name is read.
    c.Skip = CreateColumnSkipper(GetBaseType(c.Type));
  }
  SkipBytes(s, 4);
  // The names form a second run after all the type bytes, hence the second loop over the same
  // columns.
  for (TableColumnInfo& c : columns) c.Name = StreamReadUtil::ReadString(s);
  return columns;
}

ColumnSkipper TableReader::CreateColumnSkipper(uint8_t baseCode) {
  switch (baseCode) {
    case static_cast<uint8_t>(ColumnType::Int):
      return &SkipNullableInt;
    case static_cast<uint8_t>(ColumnType::Float):
      return &SkipNullableFloat;
    case static_cast<uint8_t>(ColumnType::String):
      return &SkipString;
    case static_cast<uint8_t>(ColumnType::IntArray):
      return &SkipIntArray;
    case static_cast<uint8_t>(ColumnType::FloatArray):
      return &SkipFloatArray;
    case static_cast<uint8_t>(ColumnType::StringArray):
      return &SkipStringArray;
    default:
      throw InvalidColumnTypeError(baseCode);
  }
}

std::vector<int32_t> TableReader::ReadIntArray(ByteStream& s) {
  std::vector<int32_t> out(ReadNumberArrayCount(s, "int array"));
  ReadNumbers(s, out.data(), out.size());
  return out;
}

std::vector<float> TableReader::ReadFloatArray(ByteStream& s) {
  std::vector<float> out(ReadNumberArrayCount(s, "float array"));
  ReadNumbers(s, out.data(), out.size());
  return out;
}

std::vector<std::string> TableReader::ReadStringArray(ByteStream& s) {
  std::vector<std::string> out(ReadStringCount(s));
  for (std::string& v : out) v = StreamReadUtil::ReadString(s);
  return out;
}

size_t TableReader::ReadNumberArrayCount(ByteStream& s, const char* what) { return ReadFixedCount(s, 4, what); }

size_t TableReader::ReadStringArrayCount(ByteStream& s) { return ReadStringCount(s); }

void TableReader::SkipNullableInt(ByteStream& s) {
  // An empty cell is the flag byte alone; otherwise NumberFollows has already required the four
  // bytes.
  if (NumberFollows(s, "int cell")) s.Skip(4);
}

void TableReader::SkipNullableFloat(ByteStream& s) {
  if (NumberFollows(s, "float cell")) s.Skip(4);
}

// The argument is evaluated before the call, so the skip starts behind the count: a count of 3
// moves 12 bytes.
void TableReader::SkipIntArray(ByteStream& s) { s.Skip(ReadFixedCount(s, 4, "int array") * 4); }

void TableReader::SkipFloatArray(ByteStream& s) { s.Skip(ReadFixedCount(s, 4, "float array") * 4); }

void TableReader::SkipStringArray(ByteStream& s) {
  // Strings differ in length, so each one has to be stepped over on its own.
  for (size_t n = ReadStringCount(s); n > 0; --n) StreamReadUtil::SkipString(s);
}

void TableReader::SkipBytes(ByteStream& s, size_t n) {
  StreamReadUtil::Require(s, n, "skipped bytes");
  s.Skip(n);
}

}  // namespace kestrel
