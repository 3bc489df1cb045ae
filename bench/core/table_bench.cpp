// Reading a synthetic 10 MB config table (header, then every cell of every
// row) beside a memcpy of the same bytes, both in bytes per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/TableReader.h"

namespace {

using kestrel::ByteStream;
using kestrel::StreamReadUtil;
using kestrel::TableReader;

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

constexpr uint8_t kColumns[] = {0x81, 0x01, 0x02, 0x03, 0x41, 0x42, 0x43, 0x01};
uint32_t gRows = 0;

const std::vector<uint8_t>& Table() {
  static const std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> b = {0x54, 0x42, 0x4C, 0x00};
    PutVarint(b, sizeof kColumns);
    b.insert(b.end(), std::begin(kColumns), std::end(kColumns));
    PutLe(b, 0);
    for (size_t c = 0; c < sizeof kColumns; ++c) PutString(b, "column_" + std::to_string(c));
    const size_t rowCountAt = b.size();
    b.insert(b.end(), 5, 0);  // the row count, patched below in the 5-byte form
    uint32_t rows = 0;
    while (b.size() < 10u * 1024 * 1024) {
      b.push_back(0);
      PutLe(b, rows);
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

void TableRead_Baseline(benchmark::State& state) {
  const auto& table = Table();
  std::vector<uint8_t> copy(table.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), table.data(), table.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * table.size()));
}
BENCHMARK(TableRead_Baseline)->Unit(benchmark::kMillisecond);

void TableRead(benchmark::State& state) {
  const auto& table = Table();
  int64_t sum = 0;
  for (auto _ : state) {
    ByteStream s(table.data(), table.size());
    if (TableReader::CheckMagic(s)) state.SkipWithError("bad magic");
    auto columns = TableReader::ReadHeader(s);
    const uint64_t rows = StreamReadUtil::ReadVarint(s);
    for (uint64_t r = 0; r < rows; ++r) {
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
