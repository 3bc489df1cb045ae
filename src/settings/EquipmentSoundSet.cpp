/*
 * Turns one item's sound row into lists of sound entries and plays them through a caller's sink.
 * The table layout is scanned once for the action columns, and that shared result drives both the
 * constructor, which fills a map per view, and the key list. Lists hold pointers to the sound
 * table's rows, and both play methods hash the name and scale the value for each entry they hand
 * over.
 */
#include "settings/EquipmentSoundSet.h"

#include <cmath>
#include <string>
#include <string_view>

#include "config/ConfigTables.h"
#include "config/tables/sound_tables.gen.h"
#include "core/Log.h"
#include "platform/SoundEngine.h"

namespace kestrel::settings {

namespace {
using config::ConfigRow42;
using config::IntArray;

constexpr std::string_view kActionPrefix = "action_";
constexpr std::string_view kFirstPersonSuffix = "_first_person";
constexpr std::string_view kExtraColumn = "extra_sounds";

// The third-person column of each key: "action_<id>" in column order, then the extra key's column.
struct KeyColumn {
  int32_t Key;
  std::string Column;
};
const std::vector<KeyColumn>& KeyColumns() {
  static const std::vector<KeyColumn> columns = [] {
    std::vector<KeyColumn> out;
    for (const config::KnownColumn& c : ConfigRow42::Layout().Columns) {
      std::string_view name = c.Name;
      if (name == kExtraColumn) {
        out.push_back({EquipmentSoundSet::kExtraKey, std::string(name)});
        continue;
      }
      // First-person columns are left out because the constructor derives their names from the
      // third-person ones.
      if (!name.starts_with(kActionPrefix) || name.ends_with(kFirstPersonSuffix)) continue;
      // The digits after the prefix are the key: "action_12" gives 12. std::stoi throws when no
      // number follows, so every column that gets here must carry one.
      out.push_back({std::stoi(std::string(name.substr(kActionPrefix.size()))), std::string(name)});
    }
    return out;
  }();
  return columns;
}

// A copy of the column's list (the array itself is shared, not copied).
IntArray ListOf(const ConfigRow42& row, const std::string& column) {
  std::optional<config::CellValue> v = row.GetByName(column);
  // A missing column and a cell of another type both give an empty list.
  if (!v || !std::holds_alternative<IntArray>(*v)) return {};
  return std::get<IntArray>(*v);
}

}  // namespace

const std::vector<int32_t>& EquipmentSoundSet::ActionKeys() {
  static const std::vector<int32_t> keys = [] {
    std::vector<int32_t> out;
    for (const KeyColumn& k : KeyColumns()) out.push_back(k.Key);
    return out;
  }();
  return keys;
}

EquipmentSoundSet::EquipmentSoundSet(int32_t setId) : id_(setId) {
  auto table = config::ConfigTables::GetConfigTable42();
  row_ = table ? table->GetRow(setId) : nullptr;
  if (!row_) {
    Log::ErrorFormat("sound set {0} has no ConfigTable42 row; the item plays no item sounds", setId);
    return;
  }
  for (const KeyColumn& k : KeyColumns()) {
    // An action without sounds still gets an entry, so its lookup gives an empty list and not
    // null.
    thirdPerson_.emplace(k.Key, Resolve(ListOf(*row_, k.Column)));
    firstPerson_.emplace(k.Key, Resolve(ListOf(*row_, k.Column + std::string(kFirstPersonSuffix))));
  }
}

EquipmentSoundSet::SoundList EquipmentSoundSet::Resolve(const IntArray& ids) const {
  auto entries = config::ConfigTables::GetConfigTable80();
  SoundList list;
  list.reserve(ids.size());
  // An unknown id keeps its place as null, since playing an action list stops at that gap.
  for (int32_t id : ids) list.push_back(entries ? entries->GetRow(id) : nullptr);
  return list;
}

const EquipmentSoundSet::SoundList* EquipmentSoundSet::GetActionSounds(bool firstPerson, int32_t key) const {
  const auto& map = firstPerson ? firstPerson_ : thirdPerson_;
  auto it = map.find(key);
  return it == map.end() ? nullptr : &it->second;
}

const EquipmentSoundSet::SoundList& EquipmentSoundSet::GetViewSounds(bool firstPerson) {
  std::optional<SoundList>& cached = view_[firstPerson ? 1 : 0];
  // An empty result is cached too, so the row is read at most once per view.
  if (!cached) cached = row_ ? Resolve(firstPerson ? row_->GetViewSoundsFirstPerson() : row_->GetViewSounds()) : SoundList{};
  return *cached;
}

const EquipmentSoundSet::SoundList& EquipmentSoundSet::GetTriggerSounds() {
  if (!trigger_) trigger_ = row_ ? Resolve(row_->GetTriggerSounds()) : SoundList{};
  return *trigger_;
}

namespace {
bool Playable(const config::ConfigRow80* e) { return e && !e->GetColumn1().empty(); }

}  // namespace

void EquipmentSoundSet::EachActionSound(bool firstPerson, int32_t key, float scale, const Sink& sink) const {
  const SoundList* list = GetActionSounds(firstPerson, key);
  if (!list) return;
  for (const config::ConfigRow80* e : *list) {
    // With ids 5, 6, 7 and no row for 6, only 5 plays here, while the trigger list would play 5
    // and 7.
    if (!Playable(e)) break;
    const float value = e->GetColumn3() * scale;
    if (std::isnan(value)) continue;
    if (!sink(*e, Play{platform::SoundIdFromName(e->GetColumn1()), value})) break;
  }
}

void EquipmentSoundSet::EachTriggerSound(float scale, const Sink& sink) {
  for (const config::ConfigRow80* e : GetTriggerSounds()) {
    if (!Playable(e)) continue;
    if (!sink(*e, Play{platform::SoundIdFromName(e->GetColumn1()), e->GetColumn3() * scale})) break;
  }
}

}  // namespace kestrel::settings
