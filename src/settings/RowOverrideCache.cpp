/*
 * Rewrites config rows in place and puts them back later. An Apply call saves a copy of the row on
 * its first change, then writes the values the override carries into the live row by column name;
 * the restore calls copy the saved row back and forget it. The settings slots are a separate
 * store: setters go through Writable, which checks number and kind, and reads go through Readable,
 * which yields nothing for an unset slot. Subscribers sit in an unchanging list that is swapped
 * under a mutex, so a notice can run its callbacks unlocked.
 */
#include "settings/RowOverrideCache.h"

#include <mutex>

#include <climits>
#include <cmath>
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
bool SetColumn(Row& row, std::string_view name, const CellValue& value) {
  if (row.SetByName(name, value)) return true;
  Log::ErrorFormat("row override: {0} has no column '{1}' of that type; the value is skipped", Row::Layout().Table,
                   name);
  return false;
}

template <class Row>
std::optional<float> FloatOf(const Row& row, std::string_view name) {
  std::optional<CellValue> v = row.GetByName(name);
  // A column of another type counts as missing, so the caller logs and skips it instead of
  // std::get throwing.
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
  // The factor meets the saved value, not the live one: with 2.0 loaded, a factor of 1.5 writes
  // 3.0 and a later factor of 0.5 writes 1.0, not 1.5.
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

// A server value that is not finite would spread through every reader of the shared row.
bool Finite(std::string_view table, int32_t id, std::string_view value, const std::optional<float>& v) {
  // An absent value passes, since there is nothing to refuse; the callers test for presence
  // themselves.
  if (!v || std::isfinite(*v)) return true;
  Log::ErrorFormat("row override: {0} row {1}: the value for '{2}' is not finite; it is refused", table, id, value);
  return false;
}

// Finds the live row and makes sure its loaded state is kept. On success base points at the saved
// copy; when the table or the row is missing it returns null, leaves base alone and adds no entry
// to the map.
template <class Row, class Table>
Row* Save(std::map<int32_t, std::unique_ptr<Row>>& saved, Table* table, int32_t id, const Row*& base) {
  Row* live = table ? table->GetRow(id) : nullptr;
  if (!live) return nullptr;
  auto& slot = saved[id];
  // Cloned only while the slot is empty. A second override finds the row already changed, and
  // cloning it then would lose the loaded values for both scaling and restoring.
  if (!slot) slot = std::make_unique<Row>(live->Clone());
  base = slot.get();
  return live;
}

// Returns whether a copy was kept for the id, not whether a row was written: with the table or row
// gone, the copy is still dropped and the result is true.
template <class Row, class Table>
bool Restore(std::map<int32_t, std::unique_ptr<Row>>& saved, Table* table, int32_t id) {
  auto it = saved.find(id);
  if (it == saved.end()) return false;
  // Assigns into the existing row object, so pointers to the live row stay good and see the old
  // values again.
  if (Row* live = table ? table->GetRow(id) : nullptr) *live = *it->second;
  saved.erase(it);
  return true;
}
}  // namespace

// Hands out the owning pointer itself, so that GetInstance can fill it and RestoreAll can empty
// it.
std::unique_ptr<RowOverrideCache>& RowOverrideCache::Instance() {
  static std::unique_ptr<RowOverrideCache> instance;
  return instance;
}

RowOverrideCache& RowOverrideCache::GetInstance() {
  auto& instance = Instance();
  // Plain new because the constructor is private, out of reach of std::make_unique.
  if (!instance) instance.reset(new RowOverrideCache());
  return *instance;
}

bool RowOverrideCache::HasInstance() { return Instance() != nullptr; }

void RowOverrideCache::RestoreAll() {
  auto& instance = Instance();
  if (!instance) return;
  // Each Restore call erases its entry even when the table is null, so both loops always end.
  auto weapons = config::ConfigTables::GetWeaponTable();
  while (!instance->savedWeapons_.empty()) Restore(instance->savedWeapons_, weapons.get(), instance->savedWeapons_.begin()->first);
  auto buffs = config::ConfigTables::GetBuffTable();
  while (!instance->savedBuffs_.empty()) Restore(instance->savedBuffs_, buffs.get(), instance->savedBuffs_.begin()->first);
  // Dropped last, as the loops still work on its maps. Slots, speed overrides and the display id
  // go with it, and the next GetInstance starts an empty cache.
  instance.reset();
}

// Writes only the values that are present and finite; one refused value does not stop the others.
// A value left out is not reset: the live row keeps what an earlier override wrote there until
// RestoreWeapon.
config::WeaponRow* RowOverrideCache::ApplyWeaponOverride(const WeaponOverride& o) {
  auto table = config::ConfigTables::GetWeaponTable();
  const config::WeaponRow* saved = nullptr;
  config::WeaponRow* live = Save(savedWeapons_, table.get(), o.WeaponId, saved);
  if (!live) return nullptr;
  auto ok = [&o](std::string_view value, const std::optional<float>& v) {
    return Finite("WeaponTable", o.WeaponId, value, v);
  };
  if (o.SpreadGrowth && ok("shot_spread_growth", o.SpreadGrowth))
    Scale(*live, *saved, "shot_spread_growth", *o.SpreadGrowth);
  if (o.Recoil && ok("recoil", o.Recoil)) {
    // One factor scales all four lists, each from its own saved list, element by element.
    for (std::string_view name : {"recoil_y_min", "recoil_y_max", "recoil_x_min", "recoil_x_max"}) {
      ScaleList(*live, *saved, name, *o.Recoil);
    }
  }
  if (o.BaseSpread && ok("base_spread", o.BaseSpread)) Scale(*live, *saved, "base_spread", *o.BaseSpread);
  if (o.MoveSpread && ok("move_spread_factor", o.MoveSpread))
    Scale(*live, *saved, "move_spread_factor", *o.MoveSpread);
  if (o.RecoilLimit && ok("recoil_y_limit", o.RecoilLimit)) Scale(*live, *saved, "recoil_y_limit", *o.RecoilLimit);
  if (o.AimDuration && ok("aim_duration", o.AimDuration)) {
    Scale(*live, *saved, "aim_in_duration", *o.AimDuration);
    Scale(*live, *saved, "aim_out_duration", *o.AimDuration);
  }
  if (o.Magazine) SetColumn(*live, "magazine", CellValue(*o.Magazine));
  if (o.StatBar) {
    // The server sends integers but the column holds a float list, so the values are converted
    // first; CellValue must carry the column's own type.
    std::vector<float> values(o.StatBar->begin(), o.StatBar->end());
    SetColumn(*live, "stat_bar_a", CellValue(FloatArray(std::move(values))));
  }
  if (o.Range && ok("range", o.Range)) SetColumn(*live, "range", CellValue(*o.Range));
  return live;
}

bool RowOverrideCache::RestoreWeapon(int32_t weaponId) {
  return Restore(savedWeapons_, config::ConfigTables::GetWeaponTable().get(), weaponId);
}

// Works like ApplyWeaponOverride, but every value replaces the column outright, so the saved copy
// serves only for restoring.
config::BuffRow* RowOverrideCache::ApplyBuffOverride(const BuffOverride& o) {
  auto table = config::ConfigTables::GetBuffTable();
  const config::BuffRow* saved = nullptr;
  config::BuffRow* live = Save(savedBuffs_, table.get(), o.BuffId, saved);
  if (!live) return nullptr;
  auto ok = [&o](std::string_view value, const std::optional<float>& v) {
    return Finite("BuffTable", o.BuffId, value, v);
  };
  if (o.EffectParam && ok("effect_param", o.EffectParam))
    SetColumn(*live, "effect_param", CellValue(*o.EffectParam));
  if (o.ObjectValue) SetColumn(*live, "object_value", CellValue(*o.ObjectValue));
  if (o.TimerSeconds && ok("timer_seconds", o.TimerSeconds))
    SetColumn(*live, "timer_seconds", CellValue(*o.TimerSeconds));
  if (o.Value13) SetColumn(*live, "unused_13", CellValue(*o.Value13));
  if (o.ShownAmount && ok("shown_amount", o.ShownAmount))
    SetColumn(*live, "shown_amount", CellValue(*o.ShownAmount));
  if (o.GrowthRate && ok("growth_rate", o.GrowthRate)) SetColumn(*live, "growth_rate", CellValue(*o.GrowthRate));
  return live;
}

bool RowOverrideCache::RestoreBuff(int32_t buffId) {
  return Restore(savedBuffs_, config::ConfigTables::GetBuffTable().get(), buffId);
}

template <class Row>
bool RowOverrideCache::SetColumn(Row& row, std::string_view name, const config::CellValue& value) {
  // The namespace qualifier picks the free function; an unqualified name would find this member
  // and recurse without end.
  return settings::SetColumn(row, name, value);
}
// The template's body is in this source file, so other files can link only against the row types
// instantiated here.
template bool RowOverrideCache::SetColumn(config::WeaponRow&, std::string_view, const config::CellValue&);
template bool RowOverrideCache::SetColumn(config::BuffRow&, std::string_view, const config::CellValue&);

// Starts with an empty list, not a null pointer, because adding, removing, counting and raising
// all dereference it unchecked.
RowOverrideCache::RowOverrideCache() : subscribers_(std::make_shared<const Subscribers>()) {}

SlotKind RowOverrideCache::KindOf(int slot) {
  if (slot == kSlotAimAssistHead) return SlotKind::Flag;
  // The integer slots are 24 (23 + 1) and 43.
  if (slot == kSlotDragPanFirst + 1 || slot == kSlotDragPanHistory) return SlotKind::Int;
  return SlotKind::Float;
}

namespace {
const char* KindName(SlotKind kind) {
  switch (kind) {
    case SlotKind::Float: return "a number";
    case SlotKind::Int: return "an integer";
    case SlotKind::Flag: return "a flag";
  }
  return "?";
}
}  // namespace

// Checks number and kind but does not mark the slot as set; the setters do that once the value is
// accepted, so a refused value changes nothing.
RowOverrideCache::Slot* RowOverrideCache::Writable(int slot, SlotKind kind) {
  if (slot < 1 || slot > kSlotCount) {
    Log::ErrorFormat("row override: there is no settings slot {0}; the value is refused", slot);
    return nullptr;
  }
  if (KindOf(slot) != kind) {
    Log::ErrorFormat("row override: settings slot {0} holds {1}, not {2}; the value is refused", slot,
                     KindName(KindOf(slot)), KindName(kind));
    return nullptr;
  }
  // The array has one element more than there are slots, so slot 44 is index 44 and no offset is
  // needed.
  return &slots_[static_cast<size_t>(slot)];
}

// Gives null without logging for a bad number, another kind or an unset slot, so a getter of the
// wrong kind looks the same as no override.
const RowOverrideCache::Slot* RowOverrideCache::Readable(int slot, SlotKind kind) const {
  if (slot < 1 || slot > kSlotCount || KindOf(slot) != kind) return nullptr;
  const Slot& s = slots_[static_cast<size_t>(slot)];
  return s.present ? &s : nullptr;
}

bool RowOverrideCache::SetFloat(int slot, float value) {
  Slot* s = Writable(slot, SlotKind::Float);
  if (!s) return false;
  // Checked before the slot is touched, so an earlier value stays in force.
  if (!std::isfinite(value)) {
    Log::ErrorFormat("row override: the value for settings slot {0} is not finite; the slot keeps its value", slot);
    return false;
  }
  s->present = true;
  s->f = value;
  return true;
}

bool RowOverrideCache::SetInt(int slot, int32_t value) {
  Slot* s = Writable(slot, SlotKind::Int);
  if (!s) return false;
  s->present = true;
  s->i = value;
  return true;
}

bool RowOverrideCache::SetFlag(int slot, bool value) {
  Slot* s = Writable(slot, SlotKind::Flag);
  if (!s) return false;
  s->present = true;
  s->b = value;
  return true;
}

std::optional<float> RowOverrideCache::GetFloat(int slot) const {
  const Slot* s = Readable(slot, SlotKind::Float);
  return s ? std::optional<float>(s->f) : std::nullopt;
}

std::optional<int32_t> RowOverrideCache::GetInt(int slot) const {
  const Slot* s = Readable(slot, SlotKind::Int);
  return s ? std::optional<int32_t>(s->i) : std::nullopt;
}

std::optional<bool> RowOverrideCache::GetFlag(int slot) const {
  const Slot* s = Readable(slot, SlotKind::Flag);
  return s ? std::optional<bool>(s->b) : std::nullopt;
}

float RowOverrideCache::FloatOr(int slot, float assetValue) {
  const Slot* s = GetInstance().Readable(slot, SlotKind::Float);
  return s ? s->f : assetValue;
}

int32_t RowOverrideCache::IntOr(int slot, int32_t assetValue) {
  const Slot* s = GetInstance().Readable(slot, SlotKind::Int);
  return s ? s->i : assetValue;
}

bool RowOverrideCache::FlagOr(int slot, bool assetValue) {
  const Slot* s = GetInstance().Readable(slot, SlotKind::Flag);
  return s ? s->b : assetValue;
}

int32_t RowOverrideCache::ScaledOr(int slot, int32_t assetValue) {
  const Slot* s = GetInstance().Readable(slot, SlotKind::Float);
  if (!s) return assetValue;
  // Truncates toward zero: 1.5 x 5 gives 7 and -1.5 x 5 gives -7. The product is taken in double
  // because a float cannot hold every 32-bit integer exactly.
  const double scaled = std::trunc(static_cast<double>(s->f) * assetValue);
  // A multiplier is finite, but its product may still leave the int range.
  if (scaled >= 2147483647.0) return INT32_MAX;
  // Converting a double outside the int range is undefined, so the result is clamped first: 2.0 x
  // 2000000000 gives INT32_MAX.
  if (scaled <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(scaled);
}

int RowOverrideCache::AddOnOverridesChanged(std::function<void()> callback) {
  const int token = nextToken_.fetch_add(1);
  std::lock_guard lock(subscribersMutex_);
  // Copies the list and swaps in the longer one; a notice already running keeps the old list, so
  // the new callback is first called by the next notice.
  auto copy = std::make_shared<Subscribers>(*subscribers_);
  copy->emplace_back(token, std::move(callback));
  subscribers_ = std::move(copy);
  return token;
}

void RowOverrideCache::RemoveOnOverridesChanged(int token) {
  std::lock_guard lock(subscribersMutex_);
  auto copy = std::make_shared<Subscribers>();
  for (const auto& entry : *subscribers_) {
    if (entry.first != token) copy->push_back(entry);
  }
  // An unknown token leaves the sizes equal, and the current list stays in place.
  if (copy->size() != subscribers_->size()) subscribers_ = std::move(copy);
}

size_t RowOverrideCache::SubscriberCount() const {
  std::lock_guard lock(subscribersMutex_);
  return subscribers_->size();
}

void RowOverrideCache::RaiseOverridesChanged() {
  // One snapshot: a subscriber may unsubscribe while it is called.
  std::shared_ptr<const Subscribers> subscribers;
  {
    // Held only while the pointer is copied. Callbacks run unlocked, so they may add or remove
    // subscribers without deadlock; one removed during the notice can still be called by it.
    std::lock_guard lock(subscribersMutex_);
    subscribers = subscribers_;
  }
  for (const auto& [token, callback] : *subscribers) {
    // Calling an empty std::function would throw, so such entries are skipped.
    if (callback) callback();
  }
}

}  // namespace kestrel::settings
