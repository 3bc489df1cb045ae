#include "settings/RowOverrideCache.h"

#include <string>

#include "config/ConfigTables.h"
#include "config/tables/buff_tables.gen.h"
#include "config/tables/weapon_tables.gen.h"
#include "core/Log.h"

namespace kestrel::settings {

namespace {
using config::CellValue;
using config::FloatArray;

// Writes one column of a live row by its name; a name the row lacks is logged and skipped.
template <class Row>
void SetColumn(Row& row, std::string_view name, const CellValue& value) {
  if (!row.SetByName(name, value)) {
    Log::ErrorFormat("row override: {0} has no column '{1}' of that type; the value is skipped", Row::Layout().Table,
                     name);
  }
}

template <class Row>
std::optional<float> FloatOf(const Row& row, std::string_view name) {
  std::optional<CellValue> v = row.GetByName(name);
  if (!v || !std::holds_alternative<float>(*v)) return std::nullopt;
  return std::get<float>(*v);
}

// live.name = saved.name x factor.
template <class Row>
void Scale(Row& live, const Row& saved, std::string_view name, float factor) {
  std::optional<float> base = FloatOf(saved, name);
  if (!base) {
    Log::ErrorFormat("row override: {0} has no float column '{1}'; the value is skipped", Row::Layout().Table, name);
    return;
  }
  SetColumn(live, name, CellValue(*base * factor));
}

template <class Row>
void ScaleList(Row& live, const Row& saved, std::string_view name, float factor) {
  std::optional<CellValue> base = saved.GetByName(name);
  if (!base || !std::holds_alternative<FloatArray>(*base)) {
    Log::ErrorFormat("row override: {0} has no float list column '{1}'; the value is skipped", Row::Layout().Table,
                     name);
    return;
  }
  // Always a new list: the saved copy shares its lists with the loaded row.
  std::vector<float> scaled;
  for (float f : std::get<FloatArray>(*base)) scaled.push_back(f * factor);
  SetColumn(live, name, CellValue(FloatArray(std::move(scaled))));
}

template <class Row, class Table>
Row* Save(std::map<int32_t, std::unique_ptr<Row>>& saved, Table* table, int32_t id, const Row*& base) {
  Row* live = table ? table->GetRow(id) : nullptr;
  if (!live) return nullptr;
  auto& slot = saved[id];
  if (!slot) slot = std::make_unique<Row>(live->Clone());
  base = slot.get();
  return live;
}

template <class Row, class Table>
bool Restore(std::map<int32_t, std::unique_ptr<Row>>& saved, Table* table, int32_t id) {
  auto it = saved.find(id);
  if (it == saved.end()) return false;
  if (Row* live = table ? table->GetRow(id) : nullptr) *live = *it->second;
  saved.erase(it);
  return true;
}
}  // namespace

std::unique_ptr<RowOverrideCache>& RowOverrideCache::Instance() {
  static std::unique_ptr<RowOverrideCache> instance;
  return instance;
}

RowOverrideCache& RowOverrideCache::GetInstance() {
  auto& instance = Instance();
  if (!instance) instance.reset(new RowOverrideCache());
  return *instance;
}

bool RowOverrideCache::HasInstance() { return Instance() != nullptr; }

void RowOverrideCache::RestoreAll() {
  auto& instance = Instance();
  if (!instance) return;
  auto weapons = config::ConfigTables::GetWeaponTable();
  while (!instance->savedWeapons_.empty()) Restore(instance->savedWeapons_, weapons.get(), instance->savedWeapons_.begin()->first);
  auto buffs = config::ConfigTables::GetBuffTable();
  while (!instance->savedBuffs_.empty()) Restore(instance->savedBuffs_, buffs.get(), instance->savedBuffs_.begin()->first);
  instance.reset();
}

config::WeaponRow* RowOverrideCache::ApplyWeaponOverride(const WeaponOverride& o) {
  auto table = config::ConfigTables::GetWeaponTable();
  const config::WeaponRow* saved = nullptr;
  config::WeaponRow* live = Save(savedWeapons_, table.get(), o.WeaponId, saved);
  if (!live) return nullptr;
  if (o.SpreadGrowth) Scale(*live, *saved, "shot_spread_growth", *o.SpreadGrowth);
  if (o.Recoil) {
    for (std::string_view name : {"recoil_y_min", "recoil_y_max", "recoil_x_min", "recoil_x_max"}) {
      ScaleList(*live, *saved, name, *o.Recoil);
    }
  }
  if (o.BaseSpread) Scale(*live, *saved, "base_spread", *o.BaseSpread);
  if (o.MoveSpread) Scale(*live, *saved, "move_spread_factor", *o.MoveSpread);
  if (o.RecoilLimit) Scale(*live, *saved, "recoil_y_limit", *o.RecoilLimit);
  if (o.AimDuration) {
    Scale(*live, *saved, "aim_in_duration", *o.AimDuration);
    Scale(*live, *saved, "aim_out_duration", *o.AimDuration);
  }
  if (o.Magazine) SetColumn(*live, "magazine", CellValue(*o.Magazine));
  if (o.StatBar) {
    std::vector<float> values(o.StatBar->begin(), o.StatBar->end());
    SetColumn(*live, "stat_bar_a", CellValue(FloatArray(std::move(values))));
  }
  if (o.Range) SetColumn(*live, "range", CellValue(*o.Range));
  return live;
}

bool RowOverrideCache::RestoreWeapon(int32_t weaponId) {
  return Restore(savedWeapons_, config::ConfigTables::GetWeaponTable().get(), weaponId);
}

config::BuffRow* RowOverrideCache::ApplyBuffOverride(const BuffOverride& o) {
  auto table = config::ConfigTables::GetBuffTable();
  const config::BuffRow* saved = nullptr;
  config::BuffRow* live = Save(savedBuffs_, table.get(), o.BuffId, saved);
  if (!live) return nullptr;
  if (o.EffectParam) SetColumn(*live, "effect_param", CellValue(*o.EffectParam));
  if (o.ObjectValue) SetColumn(*live, "object_value", CellValue(*o.ObjectValue));
  if (o.TimerSeconds) SetColumn(*live, "timer_seconds", CellValue(*o.TimerSeconds));
  if (o.Value13) SetColumn(*live, "unused_13", CellValue(*o.Value13));
  if (o.ShownAmount) SetColumn(*live, "shown_amount", CellValue(*o.ShownAmount));
  if (o.GrowthRate) SetColumn(*live, "growth_rate", CellValue(*o.GrowthRate));
  return live;
}

bool RowOverrideCache::RestoreBuff(int32_t buffId) {
  return Restore(savedBuffs_, config::ConfigTables::GetBuffTable().get(), buffId);
}

int RowOverrideCache::AddOnOverridesChanged(std::function<void()> callback) {
  const int token = nextToken_++;
  subscribers_.emplace(token, std::move(callback));
  return token;
}

void RowOverrideCache::RemoveOnOverridesChanged(int token) { subscribers_.erase(token); }

void RowOverrideCache::RaiseOverridesChanged() {
  // A copy: a subscriber may unsubscribe while it is called.
  auto subscribers = subscribers_;
  for (auto& [token, callback] : subscribers) {
    if (callback) callback();
  }
}

}  // namespace kestrel::settings
