/*
 * Turns weapon display, score event and layout rows into what the interface draws: part slots,
 * sprite paths, names, coloured score lines and flag arrays. The functions keep no state, and a
 * null table gives the same result as a missing row. ScoreLineOf builds a single line;
 * BuildScoreFeed and ResultScoreLines both walk the records from the newest end and check the row
 * themselves before they dereference its result.
 */
#include "config/tables/DisplayRules.h"

#include <algorithm>
#include <utility>

#include "config/tables/item_use_tables.gen.h"
#include "config/tables/loadout_tables.gen.h"
#include "config/tables/presentation_tables.gen.h"
#include "config/tables/weapon_part_tables.gen.h"
#include "core/Log.h"
#include "engine/Text.h"

namespace kestrel::config {

// ---- weapon display and parts

std::span<const int32_t> PartIdsOf(const ConfigRow90& row, int slot) {
  const IntArray* list = nullptr;
  switch (slot) {
    case 0: list = &row.GetColumn13(); break;
    case 1: list = &row.GetPartIdsSlot1(); break;
    case 2: list = &row.GetPartIdsSlot2(); break;
    case 3: list = &row.GetPartIdsSlot3(); break;
    default: return {};
  }
  return list->Values();
}

std::vector<int> ShownPartSlots(const ConfigRow90* row) {
  std::vector<int> shown;
  if (!row) return shown;
  for (int slot = 0; slot < kPartSlotCount; ++slot) {
    // Lists filled for slots 0 and 2 alone give {0, 2}, so a position in the result is not a slot
    // number.
    if (!PartIdsOf(*row, slot).empty()) shown.push_back(slot);
  }
  return shown;
}

int32_t DefaultPartOf(const ConfigTable90* displays, int32_t weaponId) {
  const ConfigRow90* row = displays ? displays->GetRow(weaponId) : nullptr;
  if (!row || row->GetColumn13().empty()) return 0;
  return row->GetColumn13()[0];
}

bool IsDisplayWeapon(const ConfigTable90* displays, int32_t id) {
  return displays && displays->GetRow(id) != nullptr;
}

std::string EmptyPartSlotText(int slot, std::string (*textOf)(int)) {
  if (!textOf) return {};
  return textOf(kEmptyPartSlotTextId) + textOf(PartSlotTextId(slot));
}

std::optional<std::string> WeaponPictureSprite(const ConfigRow90& row) {
  if (row.GetColumn4().empty()) return std::nullopt;
  // Starting from a std::string is needed because the prefix and the separator are both plain
  // character pointers, which cannot be added.
  return std::string(kWeaponPicturePrefix) + kWeaponPictureSeparator + row.GetColumn4();
}

std::optional<std::string> WeaponIconSprite(const ConfigRow90& row) {
  if (row.GetIconName().empty()) return std::nullopt;
  return kWeaponIconPrefix + row.GetIconName();
}

std::string WeaponDisplayName(const ConfigTable90* displays, int32_t weaponId, std::string (*textOf)(int)) {
  const ConfigRow90* row = displays ? displays->GetRow(weaponId) : nullptr;
  if (!row || !textOf) return {};
  return textOf(row->GetNameTextId());
}

float SwitchTimeScale(const EquipmentRow& item, const EquipmentRow* other, const ConfigTable90* displays) {
  // Both items must carry the mark, but the factor comes from the display row of `item` alone, so
  // the two directions of one switch can differ in speed. Without that row the item's own scale
  // applies.
  if (other && item.GetSwitchPairMark() == 1 && other->GetSwitchPairMark() == 1) {
    if (const ConfigRow90* row = displays ? displays->GetRow(item.GetId()) : nullptr) return row->GetPairedFactor();
  }
  return item.GetSwitchTimeScale();
}

// ---- score events

engine::Color ScoreLineColour(const ConfigRow64& row, int64_t value) {
  if (row.GetColumn8() != 0) return engine::Color::white();
  return value > 0 ? engine::Color::yellow() : engine::Color::red();
}

std::string ScoreValueText(int64_t value) {
  // A negative number brings its own sign: -10 stays "-10", 0 stays "0" and 25 becomes "+25".
  if (value <= 0) return std::to_string(value);
  return engine::FormatText(kScoreValueFormat, value);
}

std::optional<ScoreLine> ScoreLineOf(const ScoreRecord& record, const ConfigTable64* events) {
  const ConfigRow64* row = events ? events->GetRow(record.Type) : nullptr;
  if (!row) return std::nullopt;
  return ScoreLine{record.Type, row->GetNameTextId(), record.Value, ScoreValueText(record.Value),
                   ScoreLineColour(*row, record.Value)};
}

ScoreFeed BuildScoreFeed(std::span<const ScoreRecord> records, const ConfigTable64* events) {
  ScoreFeed feed;
  std::vector<ScoreLine> group;
  // The index is compared before it is decremented, so the unsigned counter is valid in the body
  // and stops after record 0. A full feed ends the walk before the next record is read, which
  // keeps that record out of Total.
  for (size_t i = records.size(); i-- > 0 && feed.Groups.size() < kMaxScoreGroups;) {
    const ConfigRow64* row = events ? events->GetRow(records[i].Type) : nullptr;
    if (!row) {
      // Skipped alone: the rest of the list and its total still show.
      if (events) Log::ErrorFormat("ConfigTable64: no score event {0}", records[i].Type);
      continue;
    }
    feed.Total += records[i].Value;
    group.push_back(*ScoreLineOf(records[i], events));
    if (row->GetColumn8() != 0) continue;
    // Popped as a stack: the main line, then the lines that followed it in the list.
    std::reverse(group.begin(), group.end());
    // For the records main 100, secondary 20, secondary 5, main -30, the walk closes {-30} first,
    // then collects 5, 20, 100 and reverses them to {100, 20, 5}; Total is 95.
    feed.Groups.push_back(std::move(group));
    // A moved-from vector has an unspecified content, so it is cleared before it collects the next
    // group.
    group.clear();
  }
  // Lines still in `group` met no main record and are dropped here, though their values are
  // already in Total.
  return feed;
}

std::vector<ScoreLine> ResultScoreLines(std::span<const ScoreRecord> records, const ConfigTable64* events) {
  std::vector<ScoreLine> lines;
  for (size_t i = records.size(); i-- > 0 && lines.size() < kMaxScoreGroups;) {
    const ConfigRow64* row = events ? events->GetRow(records[i].Type) : nullptr;
    if (!row && events) Log::ErrorFormat("ConfigTable64: no score event {0}", records[i].Type);
    if (row && row->GetColumn8() == 0) lines.push_back(*ScoreLineOf(records[i], events));
  }
  return lines;
}

std::optional<ScoreTotalText> ScoreTotalDisplay(int64_t total) {
  if (total == 0) return std::nullopt;
  // The total is an integer, so "at least 1" is the same test as the "above 0" in ScoreValueText,
  // and yellow goes with the plus sign.
  return ScoreTotalText{ScoreValueText(total), total >= 1 ? engine::Color::yellow() : engine::Color::red()};
}

// ---- battle view layouts

std::array<bool, 7> MainViewLayoutFlags(const ConfigRow73& row) {
  return {IsLayoutFlagOn(row.GetShowFlag2()), IsLayoutFlagOn(row.GetShowFlag3()), IsLayoutFlagOn(row.GetShowFlag4()),
          IsLayoutFlagOn(row.GetShowFlag5()), IsLayoutFlagOn(row.GetShowFlag6()), IsLayoutFlagOn(row.GetShowFlag7()),
          IsLayoutFlagOn(row.GetShowFlag8())};
}

std::array<bool, 3> SecondViewLayoutFlags(const ConfigRow74& row) {
  return {IsLayoutFlagOn(row.GetShowFlag2()), IsLayoutFlagOn(row.GetShowFlag3()), IsLayoutFlagOn(row.GetShowFlag4())};
}

}  // namespace kestrel::config
