#pragma once
// Rules over the weapon display, score event and battle view layout tables.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "config/tables/LayoutTracker.h"
#include "config/tables/tables_fwd.gen.h"
#include "engine/Color.h"

namespace kestrel::config {

// ---- weapon display and parts (ConfigTable90)

constexpr int kPartSlotCount = 4;
/// The text of an empty part slot: 11204 followed by the slot's text (11200 to 11203).
constexpr int32_t kEmptyPartSlotTextId = 11204;
constexpr int32_t PartSlotTextId(int slot) { return 11200 + slot; }
/// The constant row whose value names the empty-slot icon.
constexpr int32_t kEmptyPartSlotIconConstant = 2004;

/// Part ids 0 and -1 stand for no part fitted.
constexpr bool IsPartFitted(int32_t partId) { return partId != 0 && partId != -1; }
/// The part ids that fit a slot (0 to 3: columns 13 to 16), in display order;
/// empty for another slot.
std::span<const int32_t> PartIdsOf(const ConfigRow90& row, int slot);
/// The slots the weapon panels show, in slot order without gaps: those whose
/// list is not empty. None (also without a row): the part area is hidden.
std::vector<int> ShownPartSlots(const ConfigRow90* row);
/// The part a new loadout fits to its slot-0 weapon: the first entry of
/// column 13; 0 without one or without a row.
int32_t DefaultPartOf(const ConfigTable90* displays, int32_t weaponId);
/// Whether the lobby places an id in a weapon slot: it has a display row.
bool IsDisplayWeapon(const ConfigTable90* displays, int32_t id);
/// The empty-slot text of a slot.
std::string EmptyPartSlotText(int slot, std::string (*textOf)(int));
constexpr const char* kWeaponPicturePrefix = "ui/weapons";
constexpr const char* kWeaponPictureSeparator = "/";
constexpr const char* kWeaponIconPrefix = "ui/weapons/";
/// The weapon's picture in the lobby item views (column 4 after the prefix
/// and separator); nothing for an empty name.
std::optional<std::string> WeaponPictureSprite(const ConfigRow90& row);
/// The weapon's small icon (column 5 after the icon prefix); nothing for an
/// empty name, which clears the icon.
std::optional<std::string> WeaponIconSprite(const ConfigRow90& row);
/// A weapon's name in the lobby screens (column 2's text); the empty text without a row.
std::string WeaponDisplayName(const ConfigTable90* displays, int32_t weaponId, std::string (*textOf)(int));
/// The time scale of an item's take-out and put-away in a switch with
/// another item: column 12 of the item's display row when both items have
/// column 6 equal to 1 and the item has a display row; else its column 23.
float SwitchTimeScale(const EquipmentRow& item, const EquipmentRow* other, const ConfigTable90* displays);

// ---- score events (ConfigTable64)

/// One (event type, value) record of a battle's score list.
struct ScoreRecord {
  int32_t Type = 0;
  int32_t Value = 0;
};
/// A line as shown: the event's label text, the value and its colour.
struct ScoreLine {
  int32_t Type = 0;
  int32_t TextId = 0;
  int32_t Value = 0;
  std::string ValueText;
  engine::Color Colour;
};
/// The feed of one score message: at most four stacks of lines, the last
/// record's group first, and the sum of the values of every record visited.
struct ScoreFeed {
  std::vector<std::vector<ScoreLine>> Groups;
  int64_t Total = 0;
};

constexpr int kMaxScoreGroups = 4;
/// How a value above 0 is shown.
constexpr const char* kScoreValueFormat = "+{0}";

/// A main line (column 8 of 0) is red for a value of 0 or less and yellow
/// above; a secondary line is white.
engine::Color ScoreLineColour(const ConfigRow64& row, int64_t value);
/// A value of 0 or less as the plain number, above 0 through the format.
std::string ScoreValueText(int64_t value);
/// The line of a record; nothing when its type has no row.
std::optional<ScoreLine> ScoreLineOf(const ScoreRecord& record, const ConfigTable64* events);
/// Walks the records from the last: secondary records collect into the
/// current group, a main record joins it and ends it; a group lists its main
/// line first, then the lines that followed it in record order (a record
/// without a row is logged). Records after the fourth
/// group are not visited; secondary records no main record follows are not
/// shown; records of a type without a row are skipped and not counted.
ScoreFeed BuildScoreFeed(std::span<const ScoreRecord> records, const ConfigTable64* events);
/// The result views' lines: the last (up to) four main records, newest first.
std::vector<ScoreLine> ResultScoreLines(std::span<const ScoreRecord> records, const ConfigTable64* events);
/// How the feed's total shows: nothing for 0 (the display stays as it is);
/// below 1 red and plain, from 1 yellow and formatted.
struct ScoreTotalText {
  std::string Text;
  engine::Color Colour;
};
std::optional<ScoreTotalText> ScoreTotalDisplay(int64_t total);

// ---- battle view layouts (ConfigTable73, ConfigTable74)

using MainViewLayoutTracker = LayoutTracker<ConfigTable73, ConfigRow73>;
using SecondViewLayoutTracker = LayoutTracker<ConfigTable74, ConfigRow74>;
/// A layout flag is set only for the value 1.
constexpr bool IsLayoutFlagOn(int32_t value) { return value == 1; }
/// An element of a group shows when its own flag and its group's layout flag are both set.
constexpr bool IsElementShown(bool ownFlag, bool layoutFlag) { return ownFlag && layoutFlag; }
/// The main view's flags: groups 1 to 6 (columns 2 to 7), then element 7
/// (column 8), which has no flag of its own and shows exactly when it is set.
std::array<bool, 7> MainViewLayoutFlags(const ConfigRow73& row);
/// The second view's flags: groups 1 to 3 (columns 2 to 4).
std::array<bool, 3> SecondViewLayoutFlags(const ConfigRow74& row);

}  // namespace kestrel::config
