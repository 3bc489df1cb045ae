// Arbitrary bytes into the table header and cell readers, driven the way the
// table loader drives them: magic, header, row count, then every cell of every
// row by its column's reader (odd rows by the column's skipper). Any input must
// end in a result or a TableFormatError.
#include <cstddef>
#include <cstdint>

#include "core/TableReader.h"

using namespace kestrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteStream s(data, size);
  try {
    if (TableReader::CheckMagic(s)) {
      // Refused tables still exercise the primitive readers from the start.
      ByteStream raw(data, size);
      while (!raw.AtEnd()) {
        StreamReadUtil::ReadSignedVarint(raw);
        StreamReadUtil::ReadString(raw);
      }
      return 0;
    }
    auto columns = TableReader::ReadHeader(s);
    uint64_t rows = StreamReadUtil::ReadVarint(s);
    for (uint64_t r = 0; r < rows && !columns.empty(); ++r) {
      for (const TableColumnInfo& c : columns) {
        if (r % 2) {
          c.Skip(s);
          continue;
        }
        switch (TableReader::GetBaseType(c.Type)) {
          case 0x01:
            TableReader::ReadNullableInt(s);
            break;
          case 0x02:
            TableReader::ReadNullableFloat(s);
            break;
          case 0x03:
            TableReader::ReadStringColumn(s);
            break;
          case 0x41:
            TableReader::ReadIntArray(s);
            break;
          case 0x42:
            TableReader::ReadFloatArray(s);
            break;
          case 0x43:
            TableReader::ReadStringArray(s);
            break;
          default:
            __builtin_trap();  // the header admitted a code it has no reader for
        }
      }
    }
  } catch (const TableFormatError&) {
  }
  return 0;
}
