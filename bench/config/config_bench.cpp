// Loading every built table unit from a synthetic set the size of a real
// game's (about 24 MB, millions of cells, the weapon table at 5,000 rows of 88
// columns) beside a plain reader of the same files into plain rows, in bytes
// and rows per second;
// a row lookup beside a plain binary search; a weapon override applied and
// restored beside writing the same values through the setters; the item sound
// sets of a full match (10 characters, 5 items each) beside resolving the same
// lists with plain row lookups.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "config/ConfigTables.h"
#include "config/TableUnit.h"
#include "config/tables/character_tables.gen.h"
#include "config/tables/weapon_tables.gen.h"
#include "config/tables/sound_tables.gen.h"
#include "settings/EquipmentSoundSet.h"
#include "settings/RowOverrideCache.h"
#include "core/Log.h"

namespace {

using namespace kestrel::config;

constexpr size_t kTargetBytes = 24u << 20;

void Varint(std::vector<uint8_t>& out, uint64_t v) {
  int n = 0;
  while (n < 8 && v >= (uint64_t{1} << (7 + 7 * n))) ++n;
  out.push_back(static_cast<uint8_t>((0xFF00 >> n) | (v >> (8 * n))));
  for (int i = n - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Le(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Text(std::vector<uint8_t>& out, const std::string& s) {
  Varint(out, s.size());
  out.insert(out.end(), s.begin(), s.end());
}

// A table of `rows` rows with every known column of the layout, keys ascending.
std::vector<uint8_t> Synthesize(const RowLayout& layout, size_t rows, size_t& cells) {
  std::vector<uint8_t> out = {'T', 'B', 'L', 0};
  Varint(out, layout.Columns.size());
  for (const KnownColumn& c : layout.Columns) out.push_back(c.Type);
  Le(out, 0);
  for (const KnownColumn& c : layout.Columns) Text(out, c.Name);
  Varint(out, rows);
  const bool twoKeys = layout.Keys.size() == 2;
  char buf[32];
  for (size_t r = 0; r < rows; ++r) {
    for (size_t k = 0; k < layout.Columns.size(); ++k) {
      const uint8_t type = layout.Columns[k].Type;
      const bool key = type & 0x80;
      int32_t keyValue = static_cast<int32_t>(r);
      if (key && twoKeys) keyValue = k == layout.Keys[0] ? static_cast<int32_t>(r / 8) : static_cast<int32_t>(r % 8);
      switch (type & 0x7F) {
        case 0x01:
        case 0x02:
          out.push_back(0);
          Le(out, key ? static_cast<uint32_t>(keyValue) : static_cast<uint32_t>(r * 7 + k));
          break;
        case 0x03:
          std::snprintf(buf, sizeof buf, key ? "k%09zu" : "text %zu", r);
          Text(out, buf);
          break;
        case 0x41:
        case 0x42:
          Varint(out, 3);
          for (int i = 0; i < 3; ++i) Le(out, static_cast<uint32_t>(r + i));
          break;
        default:
          Varint(out, 2);
          Text(out, "alpha");
          Text(out, "beta");
      }
      ++cells;
    }
  }
  return out;
}

struct SyntheticSet {
  std::map<std::string, std::vector<uint8_t>> files;
  size_t bytes = 0, rows = 0, cells = 0;
};

constexpr size_t kWeaponRows = 5000;

// Each built unit gets a table of its own shape: the weapon table its game
// size, the rest of the target size split evenly between the others.
const SyntheticSet& Set() {
  static SyntheticSet set = [] {
    SyntheticSet s;
    size_t built = 0;
    for (const auto& slot : detail::RegistrySlots()) built += slot.Load != nullptr;
    size_t weaponCells = 0;
    const size_t weaponBytes = Synthesize(WeaponRow::Layout(), kWeaponRows, weaponCells).size();
    const size_t shared = (kTargetBytes - std::min(weaponBytes, kTargetBytes)) / (built - 1);
    for (const auto& slot : detail::RegistrySlots()) {
      if (!slot.Load) continue;
      const RowLayout& layout = *slot.Layout();
      size_t sample = 0;
      const size_t perRow = Synthesize(layout, 2, sample).size() - Synthesize(layout, 1, sample).size();
      const size_t rows = std::string_view(slot.Name) == "WeaponTable" ? kWeaponRows : shared / perRow;
      s.files[slot.File] = Synthesize(layout, rows, s.cells);
      s.bytes += s.files[slot.File].size();
      s.rows += rows;
    }
    return s;
  }();
  return set;
}

void Install() {
  ConfigTables::SetBytesLoader([](const std::string& name) -> std::optional<std::vector<uint8_t>> {
    auto it = Set().files.find(name);
    if (it == Set().files.end()) return std::nullopt;
    return it->second;
  });
}

// The same files read by a plain reader into plain rows: per table, the
// cells of each kind in one flat row-major vector (numbers, texts, number
// lists, text lists), with the same checks of lengths and counts, the file's
// columns matched to the known ones by name and type, and the key order of
// the first key column checked row by row.
struct PlainTable {
  size_t rows = 0;
  std::vector<int32_t> numbers;
  std::vector<std::string> texts;
  std::vector<std::vector<int32_t>> numberLists;
  std::vector<std::vector<std::string>> textLists;
  size_t outOfOrder = 0;
};

struct PlainReader {
  const uint8_t* p;
  const uint8_t* end;
  bool Need(size_t n) const { return size_t(end - p) >= n; }
  bool Varint(uint64_t& v) {
    if (!Need(1)) return false;
    const uint8_t lead = *p++;
    int n = 0;
    while (n < 8 && (lead & (0x80 >> n))) ++n;
    if (!Need(size_t(n))) return false;
    v = n >= 7 ? 0 : lead & ((1u << (7 - n)) - 1);
    for (int i = 0; i < n; ++i) v = (v << 8) | *p++;
    return true;
  }
  bool Le32(int32_t& v) {
    if (!Need(4)) return false;
    v = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    p += 4;
    return true;
  }
  bool Text(std::string& out) {
    uint64_t n = 0;
    if (!Varint(n) || !Need(n)) return false;
    out.assign(reinterpret_cast<const char*>(p), size_t(n));
    p += n;
    return true;
  }
};

enum class Kind : uint8_t { Skip, Number, Text, NumberList, TextList };

Kind KindOf(uint8_t type) {
  switch (type & 0x7F) {
    case 0x01:
    case 0x02: return Kind::Number;
    case 0x03: return Kind::Text;
    case 0x41:
    case 0x42: return Kind::NumberList;
    default: return Kind::TextList;
  }
}

bool PlainLoad(const RowLayout& layout, const std::vector<uint8_t>& bytes, PlainTable& t, size_t& cells) {
  PlainReader r{bytes.data(), bytes.data() + bytes.size()};
  if (!r.Need(4) || std::memcmp(r.p, "TBL", 4) != 0) return false;
  r.p += 4;
  uint64_t columns = 0;
  if (!r.Varint(columns) || !r.Need(columns * 2)) return false;
  std::vector<uint8_t> types(r.p, r.p + columns);
  r.p += columns;
  if (!r.Need(4)) return false;
  r.p += 4;
  // The file's columns by kind; unknown names and differing types are skipped.
  std::vector<Kind> kinds(columns, Kind::Skip);
  size_t perKind[5] = {};
  int keyColumn = -1;
  std::string name;
  for (size_t c = 0; c < columns; ++c) {
    if (!r.Text(name)) return false;
    for (size_t k = 0; k < layout.Columns.size(); ++k) {
      if (name != layout.Columns[k].Name) continue;
      if (layout.Columns[k].Type != types[c]) return false;
      kinds[c] = KindOf(types[c]);
      if (!layout.Keys.empty() && k == layout.Keys[0]) keyColumn = int(c);
      break;
    }
    ++perKind[size_t(kinds[c])];
  }
  uint64_t rows = 0;
  if (!r.Varint(rows) || rows > bytes.size()) return false;
  t.rows = size_t(rows);
  t.numbers.reserve(t.rows * perKind[size_t(Kind::Number)]);
  t.texts.reserve(t.rows * perKind[size_t(Kind::Text)]);
  t.numberLists.reserve(t.rows * perKind[size_t(Kind::NumberList)]);
  t.textLists.reserve(t.rows * perKind[size_t(Kind::TextList)]);
  int32_t lastKey = 0;
  std::string lastTextKey;
  for (size_t row = 0; row < t.rows; ++row) {
    for (size_t c = 0; c < columns; ++c) {
      const bool key = int(c) == keyColumn;
      switch (kinds[c] == Kind::Skip ? KindOf(types[c]) : kinds[c]) {
        case Kind::Number: {
          if (!r.Need(1)) return false;
          const bool null = *r.p++ == 1;
          int32_t v = 0;
          if (!null && !r.Le32(v)) return false;
          if (kinds[c] != Kind::Skip) t.numbers.push_back(v);
          if (key) {
            t.outOfOrder += row > 0 && v < lastKey;
            lastKey = v;
          }
          break;
        }
        case Kind::Text: {
          std::string v;
          if (!r.Text(v)) return false;
          if (key) {
            t.outOfOrder += row > 0 && v < lastTextKey;
            lastTextKey = v;
          }
          if (kinds[c] != Kind::Skip) t.texts.push_back(std::move(v));
          break;
        }
        case Kind::NumberList: {
          uint64_t n = 0;
          if (!r.Varint(n) || n > size_t(r.end - r.p) / 4) return false;
          std::vector<int32_t> v(static_cast<size_t>(n));
          for (int32_t& x : v) r.Le32(x);
          if (kinds[c] != Kind::Skip) t.numberLists.push_back(std::move(v));
          break;
        }
        default: {
          uint64_t n = 0;
          if (!r.Varint(n) || n > size_t(r.end - r.p)) return false;
          std::vector<std::string> v(static_cast<size_t>(n));
          for (std::string& x : v)
            if (!r.Text(x)) return false;
          if (kinds[c] != Kind::Skip) t.textLists.push_back(std::move(v));
        }
      }
      ++cells;
    }
  }
  return true;
}

// Every table's bytes as the loader hook hands them out, read by the plain reader.
void LoadAllTables_Baseline(benchmark::State& state) {
  const SyntheticSet& s = Set();
  auto loadAll = [&](std::vector<PlainTable>& tables, size_t& rows, size_t& cells) {
    tables.clear();
    for (const auto& slot : detail::RegistrySlots()) {
      if (!slot.Load) continue;
      const std::vector<uint8_t> copy = s.files.find(slot.File)->second;
      PlainTable& t = tables.emplace_back();
      if (!PlainLoad(*slot.Layout(), copy, t, cells)) return false;
      rows += t.rows;
    }
    return true;
  };
  std::vector<PlainTable> tables;
  size_t rows = 0, cells = 0;
  if (!loadAll(tables, rows, cells) || rows != s.rows || cells != s.cells) {
    state.SkipWithError("the plain reader did not read every row and cell of the set");
    return;
  }
  for (auto _ : state) {
    // Dropped before the next load, as the loaded tables are replaced.
    benchmark::DoNotOptimize(loadAll(tables, rows, cells));
    benchmark::DoNotOptimize(tables.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.bytes));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * s.rows));
}

// Every table: the bytes, the header match, every cell of every row.
void LoadAllTables(benchmark::State& state) {
  const SyntheticSet& s = Set();
  Install();
  for (auto _ : state) ConfigTables::LoadAllTables();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.bytes));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * s.rows));
  state.counters["cells"] = static_cast<double>(s.cells);
  state.counters["tables"] = static_cast<double>(ConfigTables::TableCount());
}

// A character table of `rows` rows, keys 0..rows-1, built once per size.
std::shared_ptr<CharacterTable> LookupTable(size_t rows) {
  static std::map<size_t, std::shared_ptr<CharacterTable>> tables;
  auto& table = tables[rows];
  if (!table) {
    size_t cells = 0;
    table = CharacterTable::Load(Synthesize(CharacterRow::Layout(), rows, cells));
  }
  return table;
}

// A plain binary search over the same rows for the same keys, ending in the
// row or null as GetRow does: the rows' layout in memory, not a dense array of
// keys, is what a lookup walks.
void GetRow_Baseline(benchmark::State& state) {
  const auto table = LookupTable(static_cast<size_t>(state.range(0)));
  const std::vector<CharacterRow>& rows = table->Rows();
  const uint32_t n = static_cast<uint32_t>(state.range(0));
  uint32_t k = 1;
  for (auto _ : state) {
    k = k * 1664525u + 1013904223u;
    const int32_t key = static_cast<int32_t>(k % n);
    auto it = std::lower_bound(rows.begin(), rows.end(), key,
                               [](const CharacterRow& r, int32_t v) { return r.GetColumn0() < v; });
    benchmark::DoNotOptimize(it != rows.end() && it->GetColumn0() == key ? &*it : nullptr);
  }
}

void GetRow(benchmark::State& state) {
  const auto table = LookupTable(static_cast<size_t>(state.range(0)));
  const uint32_t n = static_cast<uint32_t>(state.range(0));
  uint32_t k = 1;
  for (auto _ : state) {
    k = k * 1664525u + 1013904223u;
    benchmark::DoNotOptimize(table->GetRow(static_cast<int32_t>(k % n)));
  }
}

// The same writes an override makes, straight through the setters of a row
// and back from a copy kept beforehand.
void WeaponOverride_Baseline(benchmark::State& state) {
  WeaponRow row;
  row.SetRecoilYMin(FloatArray{0.5f, 0.6f});
  row.SetRecoilYMax(FloatArray{1.0f});
  row.SetRecoilXMin(FloatArray{-0.3f});
  row.SetRecoilXMax(FloatArray{0.3f});
  for (auto _ : state) {
    const WeaponRow saved = row.Clone();
    row.SetColumn67(saved.GetColumn67() * 2.0f);
    for (auto [get, set] : {std::pair{&WeaponRow::GetRecoilYMin, &WeaponRow::SetRecoilYMin},
                            std::pair{&WeaponRow::GetRecoilYMax, &WeaponRow::SetRecoilYMax},
                            std::pair{&WeaponRow::GetRecoilXMin, &WeaponRow::SetRecoilXMin},
                            std::pair{&WeaponRow::GetRecoilXMax, &WeaponRow::SetRecoilXMax}}) {
      std::vector<float> scaled;
      for (float f : (saved.*get)()) scaled.push_back(f * 1.5f);
      (row.*set)(FloatArray(std::move(scaled)));
    }
    row.SetBaseSpread(saved.GetBaseSpread() * 0.5f);
    row.SetColumn19(40);
    row = saved;
    benchmark::DoNotOptimize(row);
  }
}

// One override (spread growth, the four recoil lists, base spread, magazine)
// applied through the cache by column name, then restored.
void WeaponOverride(benchmark::State& state) {
  Install();
  ConfigTables::LoadAllTables();
  kestrel::settings::WeaponOverride o;
  o.WeaponId = 17;
  o.SpreadGrowth = 2.0f;
  o.Recoil = 1.5f;
  o.BaseSpread = 0.5f;
  o.Magazine = 40;
  auto& cache = kestrel::settings::RowOverrideCache::GetInstance();
  for (auto _ : state) {
    benchmark::DoNotOptimize(cache.ApplyWeaponOverride(o));
    cache.RestoreWeapon(o.WeaponId);
  }
  kestrel::settings::RowOverrideCache::RestoreAll();
  ConfigTables::Clear();
}

constexpr int kMatchSets = 10 * 5;

// The 96 action lists of each set, resolved into one flat list per set.
void MatchSoundSets_Baseline(benchmark::State& state) {
  Install();
  ConfigTables::LoadAllTables();
  auto sets = ConfigTables::GetConfigTable42();
  auto entries = ConfigTables::GetConfigTable80();
  std::vector<std::string> columns;
  for (const KnownColumn& c : ConfigRow42::Layout().Columns) {
    std::string_view name = c.Name;
    if (name.starts_with("action_") || name.starts_with("extra_")) columns.emplace_back(name);
  }
  for (auto _ : state) {
    size_t resolved = 0;
    for (int id = 0; id < kMatchSets; ++id) {
      const ConfigRow42* row = sets->GetRow(id);
      std::vector<const ConfigRow80*> lists;
      for (const std::string& column : columns) {
        const std::optional<CellValue> ids = row->GetByName(column);
        for (int32_t e : std::get<IntArray>(*ids)) lists.push_back(entries->GetRow(e));
      }
      resolved += lists.size();
    }
    benchmark::DoNotOptimize(resolved);
  }
  ConfigTables::Clear();
}

// The same sets built as items build them: both views' maps, every list resolved.
void MatchSoundSets(benchmark::State& state) {
  Install();
  ConfigTables::LoadAllTables();
  for (auto _ : state) {
    for (int id = 0; id < kMatchSets; ++id) {
      kestrel::settings::EquipmentSoundSet set(id);
      benchmark::DoNotOptimize(set.GetActionSounds(false, 0));
    }
  }
  ConfigTables::Clear();
}

BENCHMARK(LoadAllTables_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadAllTables)->Unit(benchmark::kMillisecond);
BENCHMARK(GetRow_Baseline)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(GetRow)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(WeaponOverride_Baseline);
BENCHMARK(WeaponOverride);
BENCHMARK(MatchSoundSets_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(MatchSoundSets)->Unit(benchmark::kMicrosecond);

}  // namespace
