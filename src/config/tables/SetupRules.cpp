/*
 * Reads the tables that set up a battle and its screens: control layouts, panel prefabs, bots,
 * team messages, launch timing and hints. The functions are independent lookups that take their
 * tables or rows as arguments, except ObjectTimeWindow, which fetches its table from ConfigTables.
 * For team messages the parts do combine: TeamMessageLists splits the table by team,
 * TeamMessageListFor picks a list and TeamMessageBefore orders its rows.
 */
#include "config/tables/SetupRules.h"

#include "config/ConfigTables.h"
#include "config/tables/LoadoutRules.h"
#include "config/tables/physics_tables.gen.h"
#include "config/tables/setup_tables.gen.h"
#include "core/Log.h"

namespace kestrel::config {

std::array<bool, 24> LayoutSwitches(const ConfigRow34& row) {
  std::array<bool, 24> on{};
  // Column c lands at index c - 2, so column 25 fills index 23. A column that gives no value
  // counts as 0 and therefore as off.
  for (int c = 2; c <= 25; ++c) on[static_cast<size_t>(c - 2)] = IsSwitchOn(IntColumnAt(row, c).value_or(0));
  return on;
}

const ConfigRow88* SetupRowOf(std::optional<int32_t> setupId, const ConfigTable88* setups) {
  // An absent id still leads to a lookup, of row 0, so the result is null just when the table or
  // that row is missing.
  return setups ? setups->GetRow(setupId.value_or(0)) : nullptr;
}

std::optional<std::string> PanelPrefabPath(const ConfigTable52* pairs, int32_t modeId, int32_t mapId, int selector) {
  const ConfigRow52* row = pairs ? pairs->GetRow(modeId, mapId) : nullptr;
  if (!row) {
    Log::ErrorFormat("ConfigTable52: no row for mode {0} and map {1}", modeId, mapId);
    return std::nullopt;
  }
  const std::string& path = selector == 1 ? row->GetPanelPrefabPath1() : row->GetPanelPrefabPath2();
  if (path.empty()) {
    Log::ErrorFormat("ConfigTable52: mode {0} and map {1} have no panel prefab for selector {2}", modeId, mapId,
                     selector);
    return std::nullopt;
  }
  return path;
}

std::string BotDisplayName(const BotTable* bots, int32_t botId, const std::string& entryName,
                           std::string (*textOf)(int)) {
  // Once the row exists its text is final: the entry's own name is not tried, even if the text
  // comes back empty. A null textOf gives an empty name.
  if (const BotRow* row = bots ? bots->GetRow(botId) : nullptr) return textOf ? textOf(row->GetNameTextId()) : "";
  Log::Notice("bot " + std::to_string(botId) + " has no BotTable row; the entry's name is shown");
  if (!entryName.empty()) return entryName;
  return textOf ? textOf(10000) : "";
}

std::optional<BotLoadout> BotLoadoutOf(const BotTable* bots, int32_t botId) {
  const BotRow* row = bots ? bots->GetRow(botId) : nullptr;
  if (!row) return std::nullopt;
  return BotLoadout{row->GetCharacterConfigId(), row->GetLoadoutEquipmentId1(), row->GetLoadoutEquipmentId2(),
                    row->GetItemId1(), row->GetItemId2()};
}

std::pair<std::vector<const ConfigRow67*>, std::vector<const ConfigRow67*>> TeamMessageLists(const ConfigTable67* table) {
  std::pair<std::vector<const ConfigRow67*>, std::vector<const ConfigRow67*>> lists;
  if (!table) return lists;
  // The lists hold pointers to the table's rows, not copies, so the table has to outlive them.
  for (const ConfigRow67& row : *table) {
    if (row.GetTeam() == 1) lists.first.push_back(&row);
    if (row.GetTeam() == 2) lists.second.push_back(&row);
  }
  return lists;
}

const std::vector<const ConfigRow67*>& TeamMessageListFor(
    int32_t team, const std::pair<std::vector<const ConfigRow67*>, std::vector<const ConfigRow67*>>& lists) {
  return team == 1 ? lists.first : lists.second;
}

bool TeamMessageBefore(const ConfigRow67* a, const ConfigRow67* b) {
  // Two missing rows compare as equal, which a sort needs from its comparison; answering true both
  // ways round would break its ordering rules.
  if (!a || !b) return !a && b;
  // Testing a before b makes two zeros equal as well. Sort orders 3, 0 and 1 come out as 1, 3, 0.
  if (a->GetSortOrder() == 0) return false;
  if (b->GetSortOrder() == 0) return true;
  return a->GetSortOrder() < b->GetSortOrder();
}

std::optional<std::pair<float, float>> ObjectTimeWindow(const PhysicsObjectRow& object, float now, float windowLength) {
  auto timings = ConfigTables::GetConfigTable86();
  const ConfigRow86* timing = timings ? timings->GetRow(object.GetColumn4()) : nullptr;
  if (!timing) {
    Log::ErrorFormat("PhysicsObjectTable: object {0} names timing {1}, which has no row; no time window opens",
                     object.GetId(), object.GetColumn4());
    return std::nullopt;
  }
  // With now = 10, a delay of 1.5 and a window length of 2, the window runs from 11.5 to 13.5.
  const float start = now + timing->GetColumn5();
  return std::make_pair(start, start + windowLength);
}

float HintDuration(const HintRow& row, float requested) {
  // The exact comparison works because the marker is a constant that callers pass unchanged. A
  // request of 0 is kept as a real duration here, whereas HintRequestDuration replaces it with the
  // row's.
  return requested == kNoHintDuration ? row.GetDuration() : requested;
}

float HintRequestDuration(const HintRow& row, float requested) { return requested == 0.0f ? row.GetDuration() : requested; }

std::optional<std::array<float, 4>> HintColour(const HintRow& row) {
  const FloatArray& c = row.GetColor();
  // A short list gives no colour at all; nothing is filled in for the missing entries.
  if (c.size() < 4) return std::nullopt;
  return std::array<float, 4>{c[0], c[1], c[2], c[3]};
}

}  // namespace kestrel::config
