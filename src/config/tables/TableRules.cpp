#include "config/tables/TableRules.h"

#include <algorithm>
#include <charconv>
#include <mutex>
#include <set>
#include <tuple>

#include "config/tables/appearance_tables.gen.h"
#include "config/tables/battle_tables.gen.h"
#include "config/tables/character_tables.gen.h"
#include "config/tables/equipment_tables.gen.h"
#include "config/tables/item_tables.gen.h"
#include "core/Log.h"

namespace kestrel::config {

namespace {
bool ParseInt(std::string_view text, int64_t& out) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Splits on one separator into exactly `n` parts.
bool SplitExact(std::string_view text, char sep, size_t n, std::string_view* parts) {
  size_t i = 0;
  for (;;) {
    size_t at = text.find(sep);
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
  if (!SplitExact(entry, ',', 2, parts)) return std::nullopt;
  return std::make_pair(std::string(parts[0]), std::string(parts[1]));
}

std::optional<std::string> StageName(int variant, const SkinSetRow* set, std::span<const std::string_view> defaults) {
  if (variant < 0 || variant > 4 || static_cast<size_t>(variant) >= defaults.size()) return std::nullopt;
  if (set) {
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
  for (size_t i = 0; i < 4 && i < values.size(); ++i) c[i] = values[i];
  if (values.size() < 4) {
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
  for (size_t i = 0; i < 4; ++i) out[i] = t <= 0.0f ? from[i] : t >= 1.0f ? to[i] : Lerp(from[i], to[i], t);
  return out;
}

Rgba ColourOf(const ConfigRow25& row) {
  return {row.GetColumn2() / 255.0f, row.GetColumn3() / 255.0f, row.GetColumn4() / 255.0f, row.GetColumn5() / 255.0f};
}

// ---- buff display

float ShownBuffValue(const ConfigRow14& row, float currentValue) { return std::min(currentValue, row.GetColumn3()); }

float BuffProgress(const ConfigRow14& row, float sessionTime, float startTime, float endTime) {
  const float length = row.GetColumn4();
  if (!(length > 0.0f) || sessionTime > endTime) return 1.0f;
  return (sessionTime - startTime) / length;
}

// ---- battle mode

std::vector<int32_t> ModeItemIdsForList(const BattleModeRow& row, int list) {
  std::vector<int32_t> out;
  if (list < 0 || list > 1) return out;
  const IntArray& ids = row.GetColumn22();
  const IntArray& flags = row.GetColumn23();
  for (size_t i = 0; i < ids.size(); ++i) {
    int32_t f = i < flags.size() ? flags[i] : 0;
    if (f & (1 << list)) out.push_back(ids[i]);
  }
  return out;
}

// ---- small tables

bool IsVolumeRowUsable(const ConfigRow06* row) { return row && row->GetColumn2() != 0 && row->GetColumn3() != 0; }

std::optional<std::pair<int32_t, int32_t>> ParseRequirement(std::string_view text) {
  std::string_view parts[2];
  int64_t id, amount;
  if (!SplitExact(text, '-', 2, parts) || !ParseInt(parts[0], id) || !ParseInt(parts[1], amount)) return std::nullopt;
  if (id < INT32_MIN || id > INT32_MAX || amount < INT32_MIN || amount > INT32_MAX) return std::nullopt;
  return std::make_pair(static_cast<int32_t>(id), static_cast<int32_t>(amount));
}

bool RequirementsMet(const ConfigRow04& goal, const std::function<std::optional<int32_t>(int32_t)>& countOf) {
  for (const std::string& text : goal.GetColumn2()) {
    auto req = ParseRequirement(text);
    if (!req) {
      Log::ErrorFormat("config table ConfigTable04: row {0} requirement '{1}' is not id-amount", goal.GetColumn0(),
                       text);
      return false;
    }
    std::optional<int32_t> have = countOf ? countOf(req->first) : std::nullopt;
    if (!have || *have < req->second) return false;
  }
  return true;
}

std::optional<int64_t> ParseDateTimeSeconds(std::string_view text) {
  std::string_view halves[2], date[3], time[3];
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
  if (y < 1 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > kDays[mo - 1] + (mo == 2 && IsLeap(y)) || h < 0 ||
      h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) {
    return std::nullopt;
  }
  return DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
}

bool PeriodContains(const ConfigRow07& row, int64_t nowSeconds) {
  auto start = ParseDateTimeSeconds(row.GetColumn8());
  auto end = ParseDateTimeSeconds(row.GetColumn9());
  return start && end && *start < nowSeconds && nowSeconds < *end;
}

int32_t GaugeMaximum(const CharacterRow& row) { return row.GetColumn15() & 0xFFFF; }

}  // namespace kestrel::config
