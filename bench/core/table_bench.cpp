// Reading a synthetic 10 MB config table (header, then every cell of every
// row into ints, floats, strings and vectors) beside the same decode written
// as plain inline code over a raw pointer, both in bytes per second.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/TableReader.h"

namespace {

using kestrel::ByteStream;
using kestrel::StreamReadUtil;
using kestrel::TableReader;

// Writes the number of leading one bits in the first byte as the number of bytes that follow, high
// byte first: 5 is the single byte 05, 300 (0x12C) becomes 81 2C, and anything from 0x4000 up goes
// straight to F0 and four bytes. The three- and four-byte forms are not produced, though
// PlainCursor::Varint accepts them.
void PutVarint(std::vector<uint8_t>& out, uint32_t v) {
  if (v < 0x80) {
    out.push_back(static_cast<uint8_t>(v));
  } else if (v < 0x4000) {
    out.push_back(static_cast<uint8_t>(0x80 | (v >> 8)));
    out.push_back(static_cast<uint8_t>(v));
  } else {
    out.push_back(0xF0);
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
  }
}
void PutLe(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutString(std::vector<uint8_t>& out, const std::string& s) {
  PutVarint(out, static_cast<uint32_t>(s.size()));
  out.insert(out.end(), s.begin(), s.end());
}

// One type byte per column, in the order in which Table() writes the cells of a row; changing one
// without the other shifts every later read. The readers work with the type without its top bit,
// so 0x81 is read as 1.
constexpr uint8_t kColumns[] = {0x81, 0x01, 0x02, 0x03, 0x41, 0x42, 0x43, 0x01};
// Set while Table() builds its bytes, so it holds the row count only after the first call of
// Table().
uint32_t gRows = 0;

const std::vector<uint8_t>& Table() {
  static const std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> b = {0x54, 0x42, 0x4C, 0x00};
    PutVarint(b, sizeof kColumns);
    b.insert(b.end(), std::begin(kColumns), std::end(kColumns));
    PutLe(b, 0);
    for (size_t c = 0; c < sizeof kColumns; ++c) PutString(b, "column_" + std::to_string(c));
    const size_t rowCountAt = b.size();
    // The length of a varint depends on its value, and the value is known only after the last row.
    // Fixing five bytes here lets the count be filled in without moving the rows behind it.
    b.insert(b.end(), 5, 0);  // the row count, patched below in the 5-byte form
    uint32_t rows = 0;
    // The size is checked between rows, so the last row is always written whole and the table ends
    // slightly past 10 MB.
    while (b.size() < 10u * 1024 * 1024) {
      b.push_back(0);
      PutLe(b, rows);
      // The flag 1 marks a null and no value bytes follow it. Rows 0, 7, 14 and so on take that
      // path; row 1 writes flag 0 and then the value 3. The last column is null in every row.
      b.push_back(rows % 7 == 0 ? 1 : 0);
      if (rows % 7) PutLe(b, rows * 3);
      b.push_back(0);
      PutLe(b, 0x3F800000u);
      PutString(b, "item_name_" + std::to_string(rows));
      PutVarint(b, 4);
      for (uint32_t k = 0; k < 4; ++k) PutLe(b, rows + k);
      PutVarint(b, 2);
      PutLe(b, 0x40000000u);
      PutLe(b, 0x40400000u);
      PutVarint(b, 2);
      PutString(b, "tag");
      PutString(b, "a longer tag text");
      b.push_back(1);
      ++rows;
    }
    b[rowCountAt] = 0xF0;
    for (int i = 0; i < 4; ++i) b[rowCountAt + 1 + i] = static_cast<uint8_t>(rows >> (24 - 8 * i));
    gRows = rows;
    return b;
  }();
  return bytes;
}

// The same decode written plainly: a raw cursor with bounds checks, every cell
// made into the same ints, floats, strings and vectors, without the stream or
// the reader's helpers.
struct PlainCursor {
  const uint8_t* p;
  const uint8_t* end;
  // Once a check fails this stays false, and every later Has fails too, even for zero bytes. Reads
  // then return 0 or empty text without moving the cursor, so callers may test it once per row or
  // at the end.
  bool ok = true;
  bool Has(size_t n) {
    if (static_cast<size_t>(end - p) < n) ok = false;
    return ok;
  }
  uint32_t Varint() {
    if (!Has(1)) return 0;
    const uint8_t lead = *p++;
    if (lead < 0x80) return lead;
    const int n = std::countl_one(lead);
    if (!Has(static_cast<size_t>(n))) return 0;
    // The bits below the length marker start the value: for 81 2C, n is 1, the mask 0x3F leaves 1,
    // and the loop gives 1 * 256 + 0x2C = 300. From seven leading ones on the lead byte holds no
    // value bits, and at eight the shift count would be negative.
    uint32_t v = n >= 7 ? 0 : lead & ((1u << (7 - n)) - 1);
    for (int i = 0; i < n; ++i) v = (v << 8) | *p++;
    return v;
  }
  uint32_t Le32() {
    if (!Has(4)) return 0;
    const uint32_t v = p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
    p += 4;
    return v;
  }
  std::string String() {
    const uint32_t n = Varint();
    if (!Has(n)) return {};
    std::string out(reinterpret_cast<const char*>(p), n);
    p += n;
    return out;
  }
  // Consumes the null flag and tells whether a value is to be read. A null returns false with `ok`
  // untouched, while a missing flag or value clears `ok`; the caller counts both as zero.
  bool NumberFollows() { return Has(1) && *p++ != 1 && Has(4); }
};

void TableRead_Baseline(benchmark::State& state) {
  const auto& table = Table();
  int64_t sum = 0;
  for (auto _ : state) {
    PlainCursor c{table.data(), table.data() + table.size()};
    c.p += 4;
    std::vector<uint8_t> types(c.Varint());
    for (uint8_t& t : types) t = *c.p++ & 0x7F;
    c.p += 4;
    std::vector<std::string> names(types.size());
    // The names are not used later, but they have to be read through, since their lengths vary and
    // the row count starts right after the last one.
    for (std::string& n : names) n = c.String();
    const uint32_t rows = c.Varint();
    for (uint32_t r = 0; r < rows && c.ok; ++r) {
      for (const uint8_t t : types) {
        switch (t) {
          case 1:
            sum += c.NumberFollows() ? static_cast<int32_t>(c.Le32()) : 0;
            break;
          case 2: {
            float f = 0.0f;
            if (c.NumberFollows()) {
              const uint32_t bits = c.Le32();
              std::memcpy(&f, &bits, 4);
            }
            sum += static_cast<int64_t>(f);
            break;
          }
          case 3:
            sum += static_cast<int64_t>(c.String().size());
            break;
          case 0x41: {
            const uint32_t n = c.Varint();
            // Checked before the vector is sized, so a count larger than the remaining bytes
            // allocates nothing. The product is taken in size_t because 32 bits could wrap:
            // 0x40000000 * 4 would come out as 0 and pass. The break leaves only the switch; the
            // row loop stops on `ok`.
            if (!c.Has(size_t{n} * 4)) break;
            std::vector<int32_t> v(n);
            for (int32_t& x : v) x = static_cast<int32_t>(c.Le32());
            sum += static_cast<int64_t>(v.size());
            break;
          }
          case 0x42: {
            const uint32_t n = c.Varint();
            if (!c.Has(size_t{n} * 4)) break;
            std::vector<float> v(n);
            for (float& x : v) {
              const uint32_t bits = c.Le32();
              std::memcpy(&x, &bits, 4);
            }
            sum += static_cast<int64_t>(v.size());
            break;
          }
          default: {
            const uint32_t n = c.Varint();
            // Each text takes at least its one length byte, so a list of n texts cannot fit in
            // fewer than n bytes.
            if (!c.Has(n)) break;
            std::vector<std::string> v(n);
            for (std::string& x : v) x = c.String();
            sum += static_cast<int64_t>(v.size());
            break;
          }
        }
      }
    }
    if (!c.ok) state.SkipWithError("table cut short");
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * table.size()));
}
BENCHMARK(TableRead_Baseline)->Unit(benchmark::kMillisecond);

void TableRead(benchmark::State& state) {
  const auto& table = Table();
  int64_t sum = 0;
  for (auto _ : state) {
    // A new stream per iteration starts again at the first byte, so each pass decodes the whole
    // table, header included.
    ByteStream s(table.data(), table.size());
    if (TableReader::CheckMagic(s)) state.SkipWithError("bad magic");
    auto columns = TableReader::ReadHeader(s);
    const uint64_t rows = StreamReadUtil::ReadVarint(s);
    for (uint64_t r = 0; r < rows; ++r) {
      // Cells carry no offsets or column numbers, so they can only be read in header order, each
      // read leaving the stream at the next cell.
      for (const auto& c : columns) {
        switch (TableReader::GetBaseType(c.Type)) {
          case 1:
            sum += TableReader::ReadNullableInt(s);
            break;
          case 2:
            sum += static_cast<int64_t>(TableReader::ReadNullableFloat(s));
            break;
          case 3:
            sum += static_cast<int64_t>(TableReader::ReadStringColumn(s).size());
            break;
          case 0x41:
            sum += static_cast<int64_t>(TableReader::ReadIntArray(s).size());
            break;
          case 0x42:
            sum += static_cast<int64_t>(TableReader::ReadFloatArray(s).size());
            break;
          default:
            sum += static_cast<int64_t>(TableReader::ReadStringArray(s).size());
            break;
        }
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * table.size()));
  state.counters["rows"] = gRows;
}
BENCHMARK(TableRead)->Unit(benchmark::kMillisecond);

}  // namespace
