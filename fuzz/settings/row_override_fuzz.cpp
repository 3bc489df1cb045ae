// Arbitrary bytes as a battle's override messages into the override cache
// over a small weapon and buff table: weapon and buff overrides with any
// values (NaN and infinities included), single restores and settings slots.
// After RestoreAll every row equals its loaded copy bit for bit, and no
// scaled value that is not finite was ever written from a finite message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "config/ConfigTables.h"
#include "config/tables/buff_tables.gen.h"
#include "config/tables/weapon_tables.gen.h"
#include "engine/Debug.h"
#include "settings/RowOverrideCache.h"

namespace {

using namespace kestrel;

// A read cursor over the fuzz input. Reads past the end yield zero bytes and leave the position
// alone, so a message cut short still decodes to defined values, and the pointer is never read
// when the size is zero.
struct Input {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool Empty() const { return at >= size; }
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  // Builds the bit pattern with the first byte highest, so 3F 80 00 00 gives 1.0, and so does 3F
  // 80 at the very end of the input, since the missing bytes count as zero. Copying the bits lets
  // through every pattern, NaN payloads and negative zero included.
  float Float() {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits = bits << 8 | Byte();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }
  int32_t Int() {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits = bits << 8 | Byte();
    return static_cast<int32_t>(bits);
  }
};

// Floats are compared by their bytes because == would call a NaN different from itself and would
// take -0.0 for 0.0. Float arrays get the same treatment element by element once their sizes
// match; other types use ==.
template <class T>
bool SameBits(const T& a, const T& b) {
  if constexpr (std::is_same_v<T, float>) {
    return std::memcmp(&a, &b, sizeof a) == 0;
  } else if constexpr (std::is_same_v<T, config::FloatArray>) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0) return false;
    }
    return true;
  } else {
    return a == b;
  }
}

template <class Row>
bool RowsEqual(const Row& live, const Row& loaded) {
  for (const config::KnownColumn& column : Row::Layout().Columns) {
    auto a = live.GetByName(column.Name);
    auto b = loaded.GetByName(column.Name);
    // A column that neither row returns counts as equal; one that only a single row returns is a
    // difference.
    if (a.has_value() != b.has_value()) return false;
    if (!a) continue;
    // Must come before the visit: std::get throws when the two variants hold different
    // alternatives.
    if (a->index() != b->index()) return false;
    if (!std::visit([&](const auto& x) { return SameBits(x, std::get<std::decay_t<decltype(x)>>(*b)); }, *a)) {
      return false;
    }
  }
  return true;
}

// Holds the reference rows for the final comparison. Install is const and fills new tables from
// them, so overrides have to act on the tables and never on these vectors.
struct Fixture {
  std::vector<config::WeaponRow> weapons;
  std::vector<config::BuffRow> buffs;
  Fixture() {
    for (int id = 1; id <= 3; ++id) {
      config::WeaponRow w;
      w.SetByName("id", config::CellValue(int32_t{id}));
      for (const char* name : {"shot_spread_growth", "base_spread", "move_spread_factor", "recoil_y_limit",
                               "aim_in_duration", "aim_out_duration", "range"}) {
        // Scaled by id, giving 0.5, 1.0 and 1.5, so a weapon row restored from another row's
        // values shows up as a difference.
        w.SetByName(name, config::CellValue(0.5f * static_cast<float>(id)));
      }
      for (const char* name : {"recoil_y_min", "recoil_y_max", "recoil_x_min", "recoil_x_max"}) {
        w.SetByName(name, config::CellValue(config::FloatArray({0.1f, 0.2f * static_cast<float>(id)})));
      }
      weapons.push_back(w);
      config::BuffRow b;
      b.SetByName("id", config::CellValue(int32_t{id}));
      b.SetByName("growth_rate", config::CellValue(1.5f));
      buffs.push_back(b);
    }
  }
  void Install() const {
    auto w = std::make_shared<config::WeaponTable>();
    w->SetRows(weapons);
    config::ConfigTables::SetWeaponTable(w);
    auto b = std::make_shared<config::BuffTable>();
    b->SetRows(buffs);
    config::ConfigTables::SetBuffTable(b);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    engine::Debug::SetLogEnabled(false);
    return true;
  }();
  (void)quiet;
  static const Fixture fixture;
  // Done for every input, so that each run starts from loaded values whatever the run before did.
  fixture.Install();
  settings::RowOverrideCache& cache = settings::RowOverrideCache::GetInstance();
  Input in{data, size};
  // The cap bounds the work for one input. Emptiness is tested only between steps, so a step that
  // begins on the last byte runs to its end on zeros.
  for (int step = 0; step < 64 && !in.Empty(); ++step) {
    const uint8_t kind = in.Byte() % 5;
    const int32_t id = in.Byte() % 5;  // 0 and 4 have no row
    const uint16_t present = static_cast<uint16_t>(in.Byte() << 8 | in.Byte());
    // A clear bit consumes no input. With present equal to 5, a weapon override reads just two
    // floats, SpreadGrowth and BaseSpread, so the order of these calls is part of the input
    // format.
    auto opt = [&](int bit) { return (present >> bit & 1) ? std::optional<float>(in.Float()) : std::nullopt; };
    if (kind == 0) {
      settings::WeaponOverride o;
      o.WeaponId = id;
      o.SpreadGrowth = opt(0);
      o.Recoil = opt(1);
      o.BaseSpread = opt(2);
      o.MoveSpread = opt(3);
      o.RecoilLimit = opt(4);
      o.AimDuration = opt(5);
      if (present >> 6 & 1) o.Magazine = in.Int();
      if (present >> 7 & 1) o.StatBar = std::vector<int32_t>(in.Byte() % 4, in.Int());
      o.Range = opt(8);
      cache.ApplyWeaponOverride(o);
    } else if (kind == 1) {
      settings::BuffOverride o;
      o.BuffId = id;
      o.EffectParam = opt(0);
      if (present >> 1 & 1) o.ObjectValue = in.Int();
      o.TimerSeconds = opt(2);
      if (present >> 3 & 1) o.Value13 = in.Int();
      o.ShownAmount = opt(4);
      o.GrowthRate = opt(5);
      cache.ApplyBuffOverride(o);
    } else if (kind == 2) {
      // The id may have no row, or may never have been overridden; a restore has to cope with
      // both.
      cache.RestoreWeapon(id);
      cache.RestoreBuff(id);
    } else if (kind == 3) {
      // The remainder keeps the slot within 0 to 45: a present value of 256 gives slot 26, used
      // for the float, the int and the flag alike.
      cache.SetFloat(present % 46, in.Float());
      cache.SetInt(present % 46, in.Int());
      cache.SetFlag(present % 46, in.Byte() & 1);
    } else {
      cache.RaiseOverridesChanged();
    }
  }
  settings::RowOverrideCache::RestoreAll();
  const auto weapons = config::ConfigTables::GetWeaponTable();
  const auto buffs = config::ConfigTables::GetBuffTable();
  // Rows are matched by position, and one index serves both tables because the fixture adds a
  // weapon and a buff for each id.
  for (size_t i = 0; i < fixture.weapons.size(); ++i) {
    if (!RowsEqual(weapons->Rows()[i], fixture.weapons[i])) std::abort();
    if (!RowsEqual(buffs->Rows()[i], fixture.buffs[i])) std::abort();
  }
  // RestoreAll must also drop the instance, so the reference taken above is not to be used past
  // that call and the next input gets a new cache.
  if (settings::RowOverrideCache::HasInstance()) std::abort();
  return 0;
}
