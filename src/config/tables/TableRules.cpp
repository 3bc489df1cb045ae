/*
 * Answers questions over the config tables for skins, colours, buffs, server-delivered entries,
 * levels, result codes and motion states. A null table is treated like one that lacks the row
 * asked for, and the outcome is a default, an empty result or nothing. Text columns go through
 * SplitExact and ParseInt, on which ParseRequirement and ParseDateTimeSeconds are built; the entry
 * and goal functions then use those two. State outlives a call in two places: the set of colour
 * errors already logged, and the result code index behind HintForResultCode.
 */
#include "config/tables/TableRules.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <mutex>
#include <set>
#include <tuple>

#include "config/tables/appearance_tables.gen.h"
#include "config/tables/battle_tables.gen.h"
#include "config/tables/character_tables.gen.h"
#include "config/tables/equipment_tables.gen.h"
#include "config/ConfigTables.h"
#include "config/tables/LoadedIndex.h"
#include "config/tables/buff_tables.gen.h"
#include "config/tables/item_tables.gen.h"
#include "core/Log.h"

namespace kestrel::config {

namespace {
// The whole text has to be a number: "12x", " 12" and "+12" are refused, while "-12" passes. On
// failure out may hold a partial value or stay unset, so callers read it after success alone.
bool ParseInt(std::string_view text, int64_t& out) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // January and February are counted as the end of the previous year, which puts the leap day last
  // and keeps it out of the month arithmetic.
  y -= m <= 2;
  // Integer division rounds towards zero, so negative years are shifted by 399 to round down to
  // the right 400-year block.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Months run from March = 0 to February = 11, and the formula gives the days before each one:
  // April is (153 + 2) / 5 = 31, May is (306 + 2) / 5 = 61.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // A 400-year block has 146097 days. For 1970-01-01 the year becomes 1969, era 4 and day 135080
  // of the block: 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Splits on one separator into exactly `n` parts.
bool SplitExact(std::string_view text, char sep, size_t n, std::string_view* parts) {
  // Empty parts are allowed, so "a," splits into "a" and "". The parts are views into the caller's
  // text and live no longer than it does; after a false return some of them may already be
  // written.
  size_t i = 0;
  for (;;) {
    size_t at = text.find(sep);
    // The last part must not hold another separator, so "a,b,c" fails for n = 2 instead of giving
    // "b,c".
    if (i + 1 == n) {
      if (at != std::string_view::npos) return false;
      parts[i] = text;
      return true;
    }
    if (at == std::string_view::npos) return false;
    parts[i++] = text.substr(0, at);
    text.remove_prefix(at + 1);
  }
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }
}  // namespace

// ---- appearance

SkinParts PickSkinParts(const CharacterRow& character, std::span<const int32_t> items, const SkinItemKind& kindOf,
                        const SkinSetTable* sets) {
  // The character's defaults come first and the items are applied in list order, so the last one
  // to touch a part wins. A set item replaces both parts, and one without a row changes nothing.
  SkinParts parts{character.GetDefaultSkinId(), character.GetDefaultSkinBId(), -1};
  for (int32_t item : items) {
    switch (kindOf ? kindOf(item) : 0) {
      case 3:
        parts.PartA = item;
        break;
      case 2:
        parts.PartB = item;
        break;
      case 1:
        if (const SkinSetRow* set = sets ? sets->GetRow(item) : nullptr) {
          parts.PartA = set->GetSkinId();
          parts.PartB = set->GetSkinBId();
          parts.SetId = item;
        }
        break;
      default:
        break;
    }
  }
  return parts;
}

SkinParts ResolveModelParts(const CharacterRow* character, int32_t partA, int32_t partB, int32_t setId,
                            const SkinSetTable* sets) {
  // A set with a row overrides both part arguments. Without one, each part falls back on its own:
  // a positive id is kept, otherwise the character's default is used, or 0 when there is no
  // character.
  if (const SkinSetRow* set = sets ? sets->GetRow(setId) : nullptr) {
    return {set->GetSkinId(), set->GetSkinBId(), setId};
  }
  SkinParts parts;
  parts.PartA = partA > 0 ? partA : (character ? character->GetDefaultSkinId() : 0);
  parts.PartB = partB > 0 ? partB : (character ? character->GetDefaultSkinBId() : 0);
  return parts;
}

std::optional<std::pair<std::string, std::string>> SplitAttachment(std::string_view entry) {
  std::string_view parts[2];
  // Exactly one comma is needed. Neither half is trimmed or tested for emptiness, so callers have
  // to expect empty strings.
  if (!SplitExact(entry, ',', 2, parts)) return std::nullopt;
  return std::make_pair(std::string(parts[0]), std::string(parts[1]));
}

std::optional<std::string> StageName(int variant, const SkinSetRow* set, std::span<const std::string_view> defaults) {
  // The range is tested before the set is looked at, so a defaults list that is too short gives
  // nothing even where the set has its own name.
  if (variant < 0 || variant > 4 || static_cast<size_t>(variant) >= defaults.size()) return std::nullopt;
  if (set) {
    // Variants 0 to 3 share one custom name from column 8, and variant 4 has its own in column 9.
    // An empty column falls through to the default for the variant.
    const std::string& custom = variant < 4 ? set->GetColumn8() : set->GetColumn9();
    if (!custom.empty()) return custom;
  }
  return std::string(defaults[static_cast<size_t>(variant)]);
}

// ---- equipment controller

std::optional<int32_t> StateIdOf(const EquipmentControllerRow& row, int slot) {
  if (slot < kFirstStateSlot || slot > kLastStateSlot) return std::nullopt;
  // Slot n is the column "state_id_<n>" (columns 2 to 23).
  return row.GetIntByName("state_id_" + std::to_string(slot));
}

// ---- colours

Rgba ColourOf(std::span<const float> values, std::string_view table, int32_t rowId, int column) {
  Rgba c{1.0f, 1.0f, 1.0f, 1.0f};
  // Two values such as 0.5 and 0.2 give 0.5, 0.2, 1, 1; entries past the fourth are ignored.
  for (size_t i = 0; i < 4 && i < values.size(); ++i) c[i] = values[i];
  if (values.size() < 4) {
    // The set lasts as long as the program, so a short colour is logged once per table, row and
    // column, however often it is read. The mutex covers both the set and the log call, because
    // threads share them.
    static std::mutex mutex;
    static std::set<std::tuple<std::string, int32_t, int>> told;
    std::lock_guard lock(mutex);
    if (told.emplace(std::string(table), rowId, column).second) {
      Log::ErrorFormat("config table {0}: row {1} column {2} holds {3} colour components; the missing ones are 1.0",
                       table, rowId, column, values.size());
    }
  }
  return c;
}

Rgba BuffTint(const ConfigRow15& row, float value) {
  const float t = std::clamp(value, 0.0f, 1.0f);
  Rgba from = ColourOf(row.GetColumn3().Values(), "ConfigTable15", row.GetColumn0(), 3);
  Rgba to = ColourOf(row.GetColumn4().Values(), "ConfigTable15", row.GetColumn0(), 4);
  Rgba out;
  // At both ends the stored colour is returned as it is, since a + (b - a) can differ from b by a
  // rounding error. In between, t = 0.25 from 0 to 1 gives 0.25.
  for (size_t i = 0; i < 4; ++i) out[i] = t <= 0.0f ? from[i] : t >= 1.0f ? to[i] : Lerp(from[i], to[i], t);
  return out;
}

Rgba ColourOf(const ConfigRow25& row) {
  // Components from 0 to 255 map to 0 to 1, so 51 becomes 0.2.
  return {row.GetColumn2() / 255.0f, row.GetColumn3() / 255.0f, row.GetColumn4() / 255.0f, row.GetColumn5() / 255.0f};
}

// ---- buff display

float ShownBuffValue(const ConfigRow14& row, float currentValue) { return std::min(currentValue, row.GetColumn3()); }

float BuffProgress(const ConfigRow14& row, float sessionTime, float startTime, float endTime) {
  const float length = row.GetColumn4();
  // Written as a negated test so that a length of 0, a negative one and NaN all count as full and
  // never reach the division. With length 10 and start 5, a session time of 8 shows 0.3.
  if (!(length > 0.0f) || sessionTime > endTime) return 1.0f;
  // Full once the length has passed: a progress past 1 would show more than the whole and drop back at the
  // buff's end.
  return std::min((sessionTime - startTime) / length, 1.0f);
}

// ---- battle mode

std::vector<int32_t> ModeItemIdsForList(const BattleModeRow& row, int list) {
  std::vector<int32_t> out;
  // The list number becomes a shift count below, so it has to be checked first; a negative shift
  // is undefined.
  if (list < 0 || list > 1) return out;
  const IntArray& ids = row.GetColumn22();
  const IntArray& flags = row.GetColumn23();
  for (size_t i = 0; i < ids.size(); ++i) {
    // An id beyond the end of the flags counts as flag 0 and joins neither list.
    int32_t f = i < flags.size() ? flags[i] : 0;
    // Bit 0 stands for list 0 and bit 1 for list 1. Ids 7, 8, 9 with flags 1, 3 give 7, 8 for list
    // 0 and 8 for list 1.
    if (f & (1 << list)) out.push_back(ids[i]);
  }
  return out;
}

// ---- small tables

bool IsVolumeRowUsable(const ConfigRow06* row) { return row && row->GetColumn2() != 0 && row->GetColumn3() != 0; }

std::optional<std::pair<int32_t, int32_t>> ParseRequirement(std::string_view text) {
  std::string_view parts[2];
  int64_t id, amount;
  // "1001-5" gives the pair 1001 and 5. The separator is also the minus sign, so a negative number
  // adds a part and the text is refused.
  if (!SplitExact(text, '-', 2, parts) || !ParseInt(parts[0], id) || !ParseInt(parts[1], amount)) return std::nullopt;
  // The numbers are parsed as 64-bit, so a value too large for int32 is caught here instead of
  // being cut off by the casts.
  if (id < INT32_MIN || id > INT32_MAX || amount < INT32_MIN || amount > INT32_MAX) return std::nullopt;
  return std::make_pair(static_cast<int32_t>(id), static_cast<int32_t>(amount));
}

bool RequirementsMet(const ConfigRow04& goal, const std::function<std::optional<int32_t>(int32_t)>& countOf) {
  // All requirements have to hold, and the first that fails ends the walk. A goal with an empty
  // list is met.
  for (const std::string& text : goal.GetColumn2()) {
    auto req = ParseRequirement(text);
    if (!req) {
      Log::ErrorFormat("config table ConfigTable04: row {0} requirement '{1}' is not id-amount", goal.GetColumn0(),
                       text);
      return false;
    }
    std::optional<int32_t> have = countOf ? countOf(req->first) : std::nullopt;
    // An unknown count is not the same as 0: it fails even a requirement whose amount is 0. A null
    // countOf makes each count unknown.
    if (!have || *have < req->second) return false;
  }
  return true;
}

std::optional<int64_t> ParseDateTimeSeconds(std::string_view text) {
  std::string_view halves[2], date[3], time[3];
  // One space, two dashes and two colons are required, but not leading zeros: "2000-1-5 3:04:05"
  // is accepted.
  if (!SplitExact(text, ' ', 2, halves) || !SplitExact(halves[0], '-', 3, date) ||
      !SplitExact(halves[1], ':', 3, time)) {
    return std::nullopt;
  }
  int64_t y, mo, d, h, mi, s;
  if (!ParseInt(date[0], y) || !ParseInt(date[1], mo) || !ParseInt(date[2], d) || !ParseInt(time[0], h) ||
      !ParseInt(time[1], mi) || !ParseInt(time[2], s)) {
    return std::nullopt;
  }
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month has to be tested before it indexes kDays, so the order of these conditions matters.
  // The comparison with IsLeap adds 1 for February of a leap year.
  if (y < 1 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > kDays[mo - 1] + (mo == 2 && IsLeap(y)) || h < 0 ||
      h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) {
    return std::nullopt;
  }
  // No time zone is applied: the fields are counted as they stand, so "1970-01-02 00:00:10" gives
  // 86410.
  return DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
}

// The low 16 bits hold the maximum; 0x20064 gives 0x64, which is 100. Whatever the upper bits are,
// the result stays within 0 to 65535.
int32_t GaugeMaximum(const CharacterRow& row) { return row.GetColumn15() & 0xFFFF; }

// ---- server-delivered entries

EntryClass EntryClassOf(int32_t kind) {
  // The class decides which columns of an entry get read: EntryDeadlineSeconds and EntryGoals
  // answer for Deadline entries, EntryMemberGroups for Groups.
  if (kind == 4 || kind == 8) return EntryClass::Deadline;
  if (kind == 6) return EntryClass::Groups;
  return EntryClass::Plain;
}

std::optional<int32_t> PickPresentedEntry(std::span<const EntryOrder> entries) {
  const EntryOrder* best = nullptr;
  for (const EntryOrder& e : entries) {
    if (e.State == 3 || e.Order <= 0) continue;
    // The lowest positive order wins, and equal orders go to the higher id, so the result does not
    // depend on the input order. Ids 5 and 9, both with order 2, give 9.
    if (!best || e.Order < best->Order || (e.Order == best->Order && e.Id > best->Id)) best = &e;
  }
  return best ? std::optional<int32_t>(best->Id) : std::nullopt;
}

std::optional<int64_t> EntryDeadlineSeconds(const ConfigRow03& entry) {
  // Nothing is also what a malformed date gives, so callers cannot tell the two cases apart from
  // the result.
  if (EntryClassOf(entry.GetColumn2()) != EntryClass::Deadline) return std::nullopt;
  return ParseDateTimeSeconds(entry.GetColumn15());
}

std::vector<EntryGoal> EntryGoals(const ConfigRow03& entry, const ConfigTable04* goals) {
  std::vector<EntryGoal> out;
  if (EntryClassOf(entry.GetColumn2()) != EntryClass::Deadline || !goals) return out;
  for (int32_t id : entry.GetColumn18()) {
    const ConfigRow04* goal = goals->GetRow(id);
    // The first id without a row ends the list: with ids 1, 2, 3 and no row 2, just goal 1 is
    // returned. EntryMemberGroups skips such an id and goes on.
    if (!goal) break;
    out.push_back({id, goal->GetColumn4()});
  }
  return out;
}

bool CanCompleteGoal(const ConfigTable04* goals, int32_t goalId, int32_t count, int32_t limit,
                     const std::function<std::optional<int32_t>(int32_t)>& countOf) {
  const ConfigRow04* goal = goals ? goals->GetRow(goalId) : nullptr;
  // A goal at its limit is refused before its requirements are read, so countOf is not called for
  // it.
  if (!goal || count >= limit) return false;
  return RequirementsMet(*goal, countOf);
}

std::map<int32_t, int32_t> EntryMemberGroups(const ConfigRow03& entry, const ConfigTable02* groups) {
  std::map<int32_t, int32_t> out;
  if (EntryClassOf(entry.GetColumn2()) != EntryClass::Groups || !groups) return out;
  for (int32_t groupId : entry.GetColumn17()) {
    const ConfigRow02* group = groups->GetRow(groupId);
    if (!group) continue;
    // A member listed in several groups ends up with the last of them in column 17's order.
    for (int32_t member : group->GetColumn2()) out[member] = groupId;
  }
  return out;
}

// ---- levels

int32_t LevelStart(const ConfigTable20* levels, int32_t level) {
  const ConfigRow20* row = levels ? levels->GetRow(level) : nullptr;
  // The largest int makes a level without a row unreachable for the point totals that ProgressOf
  // compares with it.
  return row ? row->GetColumn1() : INT32_MAX;
}

int32_t LevelSpan(const ConfigTable20* levels, int32_t level) {
  const ConfigRow20* row = levels ? levels->GetRow(level) : nullptr;
  return row ? row->GetColumn2() : INT32_MAX;
}

double LevelProgress::Fraction() const { return Needed > 0 ? static_cast<double>(Gained) / Needed : 0.0; }

LevelProgress ProgressOf(const ConfigTable20* levels, int32_t level, int64_t pointsWithin) {
  // The points within the level become a running total, the scale on which level starts are given.
  // The sum is 64-bit because a start of INT32_MAX plus any points would overflow an int.
  const int64_t total = static_cast<int64_t>(LevelStart(levels, level)) + pointsWithin;
  // A level without a row starts at the largest int, so the walk stops at the last level that has one.
  while (level < INT32_MAX && levels && levels->GetRow(level + 1) && LevelStart(levels, level + 1) <= total) ++level;
  LevelProgress p;
  p.Level = level;
  p.Gained = total - LevelStart(levels, level);
  // The span comes from the next level's row, so column 2 counts as the points leading up to its
  // own level. At the last level that lookup gives INT32_MAX, and Fraction stays near 0. With
  // starts 0, 100 and 300, level 1 and 350 points reach level 3 with 50 gained.
  p.Needed = level < INT32_MAX ? LevelSpan(levels, level + 1) : INT32_MAX;
  return p;
}

std::optional<int32_t> ScriptRewardId(const ConfigRow20* row) {
  if (!row || row->GetColumn3() != 2) return std::nullopt;
  return row->GetColumn4();
}

// ---- character entries

bool IsEntryAvailable(int32_t entryId, std::optional<int32_t> keptApartId, const EntryPeriod* record, int64_t now) {
  // The entry kept apart skips the period test altogether and is available even without a record.
  if (keptApartId && *keptApartId == entryId) return true;
  if (!record || record->Start < 0 || record->Start > now) return false;
  // The end is exclusive, and 0 or less means no end. Start 100 and end 200 make the entry
  // available from 100 to 199.
  return record->End <= 0 || now < record->End;
}

std::optional<int32_t> UnavailableHintId(const ConfigRow23* row) {
  if (!row || row->GetColumn9() <= 0) return std::nullopt;
  return row->GetColumn9();
}

std::optional<int32_t> EntryTextHintId(const ConfigRow23* row) {
  if (!row || row->GetColumn8() <= 0) return std::nullopt;
  return row->GetColumn8();
}

void SortEntries(std::vector<int32_t>& ids, const ConfigTable23* table, const std::function<bool(int32_t)>& started) {
  // The tuple compares group first, then column 10, then id. If 9 is started and 4 and 2 have
  // column 10 values of 1 and 5, the result is 9, 4, 2; ids without a row come last.
  auto rank = [&](int32_t id) {
    if (started && started(id)) return std::make_tuple(0, int64_t{0}, id);
    const ConfigRow23* row = table ? table->GetRow(id) : nullptr;
    if (!row) return std::make_tuple(2, int64_t{0}, id);
    return std::make_tuple(1, static_cast<int64_t>(row->GetColumn10()), id);
  };
  // Ranks are worked out again for each comparison, so started has to give steady answers while
  // the sort runs.
  std::stable_sort(ids.begin(), ids.end(), [&](int32_t a, int32_t b) { return rank(a) < rank(b); });
}

// ---- result codes

ResultCodeIndex::ResultCodeIndex(const ConfigTable33& table) {
  for (int i = 0; i < table.Count(); ++i) {
    const ConfigRow33& row = table.At(i);
    // A code that appears twice keeps its later row. The map points into the table, so the index
    // must not be used after the table is gone.
    rows_[row.GetColumn0()] = &row;
  }
}

const ConfigRow33* ResultCodeIndex::Find(int32_t code) const {
  auto it = rows_.find(code);
  return it == rows_.end() ? nullptr : it->second;
}

const ResultCodeIndex* CurrentResultCodes() {
  static LoadedIndex<ResultCodeIndex, ConfigTable33> index;
  return index.For(ConfigTables::GetConfigTable33());
}

std::optional<int32_t> HintForResultCode(int32_t code) {
  // Code 0 is answered before any lookup, so a row for it would have no effect.
  if (code == 0) return std::nullopt;
  const ResultCodeIndex* index = CurrentResultCodes();
  const ConfigRow33* row = index ? index->Find(code) : nullptr;
  if (!row || row->GetColumn3() == 0) return std::nullopt;
  return row->GetColumn3();
}

// ---- motion states

namespace {
// The position in the list is the state id minus kFirstMotionState, and each name is also the
// column name that MotionColumnValues looks up. Moving or renaming an entry therefore changes
// which column is read; "unassigned" holds its place so that later ids stay aligned.
constexpr std::string_view kMotionStateNames[] = {
    "standing", "sprinting", "crouching", "prone_behind", "prone_ahead", "airborne", "obstacle_climb",
    "obstacle_vault", "rope_entry_ground", "rope_entry_roof", "rope_entry_window", "rappel_land",
    "rappel_climb_out", "rappel_window_entry", "rappel_land_inverted", "rappel_climb_out_inverted",
    "rappel_window_entry_inverted", "rappel_wall", "rappel_wall_inverted", "rappel_wall_flip_to_inverted",
    "rappel_wall_flip_to_upright", "prone_behind_to_crouch", "prone_behind_to_stand", "crouch_to_prone_behind",
    "stand_to_prone_behind", "unassigned", "rappel_free", "rappel_free_inverted", "rappel_free_flip_to_inverted",
    "rappel_free_flip_to_upright", "prone_ahead_to_stand", "prone_ahead_to_crouch", "stand_to_prone_ahead",
    "crouch_to_prone_ahead", "prone_behind_to_ahead", "prone_ahead_to_behind", "anchor_enter_bottom",
    "anchor_enter_top", "anchor_exit_bottom", "anchor_exit_top", "anchor_climb", "knocked_down_0",
    "knocked_down_1", "knocked_down_2", "knocked_down_3", "downed", "downed_second", "downed_third", "mounted_gun",
    "rope_entry_railing",
};
// Catches a list whose length no longer fits the id range; it cannot notice two names that have
// changed places.
static_assert(std::size(kMotionStateNames) == size_t{kLastMotionState - kFirstMotionState + 1});
}  // namespace

std::string_view MotionStateName(int id) {
  if (id < kFirstMotionState || id > kLastMotionState) return {};
  return kMotionStateNames[id - kFirstMotionState];
}

std::map<int32_t, int32_t> MotionColumnValues(const ConfigRow12& row) {
  std::map<int32_t, int32_t> out;
  for (int id = kFirstMotionState; id <= kLastMotionState; ++id) {
    std::optional<int32_t> value = row.GetIntByName(MotionStateName(id));
    // A missing column leaves its id out of the map, so callers have to be ready for an id that is
    // not there.
    if (!value) {
      Log::ErrorFormat("ConfigTable12: no int column for motion state {0} ({1}) in row {2}", MotionStateName(id), id,
                       row.GetColumn0());
      continue;
    }
    out.emplace(id, *value);
  }
  return out;
}

std::map<int32_t, int32_t> MotionColumnValues(const ConfigTable12* table, int32_t equipmentId) {
  const ConfigRow12* row = table ? table->GetRow(equipmentId) : nullptr;
  if (!row) {
    Log::ErrorFormat("ConfigTable12: no motion row for equipment id {0}", equipmentId);
    return {};
  }
  return MotionColumnValues(*row);
}

// ---- motion sounds

std::vector<int32_t> MotionChangeSounds(const ConfigTable11* entered, const ConfigTable10* transitions,
                                        int32_t previous, int32_t next, bool variant) {
  // Sounds for entering the new state come first, then those of the exact step from previous to
  // next. Either table may add nothing, and an id found in both is listed twice.
  std::vector<int32_t> out;
  if (const ConfigRow11* row = entered ? entered->GetRow(next) : nullptr) {
    const IntArray& ids = variant ? row->GetColumn2() : row->GetColumn1();
    out.insert(out.end(), ids.begin(), ids.end());
  }
  if (const ConfigRow10* row = transitions ? transitions->GetRow(previous, next) : nullptr) {
    const IntArray& ids = variant ? row->GetColumn3() : row->GetColumn2();
    out.insert(out.end(), ids.begin(), ids.end());
  }
  return out;
}

// ---- thrown objects

std::array<ColourKey, 2> MarkerGradient(const ThrowableRow& row, const ConfigTable25* colours) {
  auto colour = [&](int32_t id) {
    const ConfigRow25* c = colours ? colours->GetRow(id) : nullptr;
    // A colour id without a row gives white, so the gradient keeps both of its keys.
    return c ? ColourOf(*c) : Rgba{1, 1, 1, 1};
  };
  return {ColourKey{row.GetColumn16(), colour(row.GetColumn17())},
          ColourKey{row.GetColumn18(), colour(row.GetColumn19())}};
}

// Column 15 acts as a switch and column 16 is the value. MarkerGradient puts the same column 16
// into its first key, so changing it affects both.
float SecondMarkerScale(const ThrowableRow& row) { return row.GetColumn15() > 0 ? row.GetColumn16() : 0.0f; }

// ---- characters

std::vector<int32_t> CharacterItemIds(const CharacterRow& row, int32_t spawnFirst, int32_t spawnSecond) {
  // The order is fixed: the first spawn item, columns 24 to 26, the second spawn item, then column
  // 28. Zeros and duplicates are kept, so the list has at least five entries.
  std::vector<int32_t> out{spawnFirst, row.GetColumn24(), row.GetColumn25(), row.GetColumn26(), spawnSecond};
  out.insert(out.end(), row.GetColumn28().begin(), row.GetColumn28().end());
  return out;
}

std::array<int32_t, 4> DefaultLoadout(const CharacterRow& row) {
  // An empty list stands for 0, which keeps all four positions filled.
  auto first = [](const IntArray& a) { return a.empty() ? 0 : a[0]; };
  return {first(row.GetLoadoutList1()), first(row.GetLoadoutList2()), first(row.GetColumn23()),
          first(row.GetColumn27())};
}

bool IsListedCharacter(const CharacterRow& row) { return row.GetColumn29() != 0; }

// ---- buffs

float BuffCurrentValue(const BuffRow& row, float startValue, float startTime, float now) {
  // Column 16 is the change per unit of time: a start of 50 and a rate of -2 give 30 after 10. The
  // result is not limited at either end.
  return startValue + (now - startTime) * row.GetColumn16();
}

}  // namespace kestrel::config
