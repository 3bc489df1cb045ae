// Arbitrary bytes loaded as a table of each key form (one int key, two int
// keys, one string key), as the map unit with its group rules, as the widest
// units (weapons, equipment, sound sets and groups, the 26-column table
// nothing reads) and as a type without a registry slot. A load either refuses the bytes or yields rows whose
// lookups and clones are safe; only an unknown column type code may raise.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "config/TableUnit.h"
#include "config/tables/battle_tables.gen.h"
#include "config/tables/character_tables.gen.h"
#include "config/tables/item_tables.gen.h"
#include "config/tables/LoadoutRules.h"
#include "config/tables/MapRules.h"
#include "config/tables/loadout_tables.gen.h"
#include "config/tables/map_tables.gen.h"
#include "config/tables/setup_tables.gen.h"
#include "config/tables/sound_tables.gen.h"
#include "config/tables/unread_tables.gen.h"
#include "config/tables/weapon_tables.gen.h"

namespace {
// Every element of every list cell, by column name.
template <class Row>
size_t WalkLists(const Row& row) {
  size_t n = 0;
  for (const kestrel::config::KnownColumn& c : Row::Layout().Columns) {
    std::optional<kestrel::config::CellValue> v = row.GetByName(c.Name);
    if (auto* ints = std::get_if<kestrel::config::IntArray>(&*v)) {
      for (int32_t x : *ints) n += static_cast<size_t>(x & 1);
    } else if (auto* floats = std::get_if<kestrel::config::FloatArray>(&*v)) {
      for (float x : *floats) n += x > 0;
    } else if (auto* words = std::get_if<kestrel::config::StringArray>(&*v)) {
      for (const std::string& x : *words) n += x.size();
    }
  }
  return n;
}

template <class Table, class Probe>
void Exercise(std::span<const uint8_t> bytes, Probe probe) {
  kestrel::config::LoadReport report;
  try {
    auto table = Table::Load(bytes, &report);
    if (!table) return;
    std::optional<typename Table::Row> last;
    for (const auto& row : *table) {
      auto copy = row.Clone();
      probe(*table, copy);
      last = std::move(copy);
    }
    // A row kept after its table is gone still holds its lists.
    table.reset();
    // Kept where the compiler must write it, so the walk is not folded away.
    static volatile size_t sink;
    if (last) sink = WalkLists(*last);
    (void)sink;
  } catch (const kestrel::InvalidColumnTypeError&) {
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  Exercise<kestrel::config::CharacterTable>(bytes, [](auto& t, auto& r) {
    (void)t.GetRow(r.GetColumn0());
    (void)r.GetLoadoutList1().size();
  });
  Exercise<kestrel::config::ConfigTable10>(bytes, [](auto& t, auto& r) {
    (void)t.GetRow(r.GetColumn0(), r.GetColumn1());
  });
  Exercise<kestrel::config::ConfigTable33>(bytes, [](auto& t, auto& r) { (void)t.GetRow(r.GetColumn1()); });
  // The widest unit, and the rules that index its lists by shot.
  Exercise<kestrel::config::WeaponTable>(bytes, [](auto& t, auto& r) {
    (void)t.GetRow(r.GetId());
    (void)kestrel::config::RecoilBoundsAt(r, 1 << 20);
    (void)kestrel::config::ThreeVector(r.GetAttachedEffectRotation());
    auto ammo = kestrel::config::InitialAmmunition(r);
    kestrel::config::Refill(r, ammo);
    (void)kestrel::config::WeaponStateTiming(r, 3);
  });
  Exercise<kestrel::config::ConfigTable52>(bytes, [](auto& t, auto& r) {
    (void)t.GetRow(r.GetModeId(), r.GetMapId());
  });
  // The map unit, whose group rules index its lists by group number.
  Exercise<kestrel::config::ConfigTable54>(bytes, [](auto& t, auto& r) {
    (void)t.GetRow(r.GetId());
    for (auto set : {kestrel::config::GroupColumns::KindOne, kestrel::config::GroupColumns::ModeFour,
                     kestrel::config::GroupColumns::Other}) {
      (void)kestrel::config::GroupCount(r, set);
      for (int group : {-1, 0, 1, 2, kestrel::config::kNoGroup}) {
        (void)kestrel::config::GroupPicture(r, set, group);
        (void)kestrel::config::GroupAreaText(&r, set, group, nullptr, nullptr);
      }
    }
  });
  // The widest list tables: 100 and 25 int lists per row.
  Exercise<kestrel::config::ConfigTable42>(bytes, [](auto& t, auto& r) {
    (void)t.GetRow(r.GetId());
    (void)r.GetExtraSoundsFirstPerson().size();
  });
  Exercise<kestrel::config::ConfigTable72>(bytes, [](auto& t, auto& r) {
    (void)t.GetRow(r.GetId());
    (void)r.GetKind15Sounds().size();
  });
  Exercise<kestrel::config::EquipmentTable>(bytes, [](auto& t, auto& r) {
    (void)t.GetRow(r.GetId());
    (void)kestrel::config::SlotIdOf(&r, true);
    (void)kestrel::config::FactorOf(&r);
  });
  // The widest table nothing reads, and a type that loads only when asked.
  Exercise<kestrel::config::ConfigTable69>(bytes, [](auto& t, auto& r) {
    (void)t.GetRow(r.GetId());
    (void)r.GetColumn20().size();
  });
  Exercise<kestrel::config::ConfigTable70>(bytes, [](auto& t, auto& r) {
    (void)t.GetRow(r.GetId());
    (void)r.GetColumn7().size();
  });
  return 0;
}
