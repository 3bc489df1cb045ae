#pragma once
// Rules that belong to single table units: what their columns mean when read
// together (appearance part picking, the controller's state slots, colours,
// requirement texts, deadlines). Game code of other layers calls these instead
// of decoding the columns itself.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "config/tables/tables_fwd.gen.h"

namespace kestrel::config {

// ---- appearance

/// The appearance parts of a character; SetId is -1 when no set applies.
struct SkinParts {
  int32_t PartA = 0;
  int32_t PartB = 0;
  int32_t SetId = -1;
};

/// The kind of a cosmetic item (1 set, 2 part B, 3 part A; others change nothing).
using SkinItemKind = std::function<int32_t(int32_t itemId)>;

/// Starts from the character's default parts and applies each cosmetic item
/// in list order; a later item replaces what an earlier one set. A set item
/// gives both parts from its set row (a set id without a row changes nothing).
SkinParts PickSkinParts(const CharacterRow& character, std::span<const int32_t> items, const SkinItemKind& kindOf,
                        const SkinSetTable* sets);

/// The parts the model builder uses: a set with a row gives both parts;
/// otherwise a part id above 0 is used as given, else the character's default.
SkinParts ResolveModelParts(const CharacterRow* character, int32_t partA, int32_t partB, int32_t setId,
                            const SkinSetTable* sets);

/// A set attachment entry "child,prefab": nothing unless it splits into exactly two parts.
std::optional<std::pair<std::string, std::string>> SplitAttachment(std::string_view entry);

/// The stage prefab name of a variant (0..4): the set's override when not
/// empty, else the default; nothing for another variant.
std::optional<std::string> StageName(int variant, const SkinSetRow* set, std::span<const std::string_view> defaults);

// ---- equipment controller

constexpr int kFirstStateSlot = 2;
constexpr int kLastStateSlot = 23;

/// The action-state id of a controller slot (2..23), or nothing for another slot.
std::optional<int32_t> StateIdOf(const EquipmentControllerRow& row, int slot);

// ---- colours

using Rgba = std::array<float, 4>;

/// A colour from a float list; components the list lacks are 1.0 (logged
/// once per table, row and column).
Rgba ColourOf(std::span<const float> values, std::string_view table, int32_t rowId, int column);

/// The buff tint of a ConfigTable15 row at a buff value: from the first colour
/// (value 0) to the second (value 1), the value clamped to 0..1.
Rgba BuffTint(const ConfigRow15& row, float value);

/// A ConfigTable25 colour (0..255 components) as 0..1 floats.
Rgba ColourOf(const ConfigRow25& row);

// ---- buff display

/// The shown value: the smaller of the buff's value and the row's limit.
float ShownBuffValue(const ConfigRow14& row, float currentValue);
/// Progress of a shown buff: (now - start) / length, at most 1; 1 when the
/// length is not above 0 or the buff has ended.
float BuffProgress(const ConfigRow14& row, float sessionTime, float startTime, float endTime);

// ---- battle mode

/// The ids of column 22 that enter the id sets of the first (list 0) or the
/// second (list 1) list of the battle start data, by the bits of column 23 at
/// the same index (a missing flag counts as 0).
std::vector<int32_t> ModeItemIdsForList(const BattleModeRow& row, int list);

// ---- small tables

/// A volume row is used only when both of its values are non-zero.
bool IsVolumeRowUsable(const ConfigRow06* row);

/// A requirement text "id-amount"; nothing when it is not two decimal integers.
std::optional<std::pair<int32_t, int32_t>> ParseRequirement(std::string_view text);
/// True when every requirement of the goal is met by the counts (id to count).
bool RequirementsMet(const ConfigRow04& goal, const std::function<std::optional<int32_t>(int32_t)>& countOf);

/// "yyyy-mm-dd hh:mm:ss" as seconds since 1970-01-01 00:00:00, without a time
/// zone; nothing when the text is not of that form.
std::optional<int64_t> ParseDateTimeSeconds(std::string_view text);

/// The gauge maximum of a character: the low 16 bits of its column.
int32_t GaugeMaximum(const CharacterRow& row);

// ---- server-delivered entries (ConfigTable02 to 04)

/// What an entry's kind makes of it: 4 and 8 an entry with a deadline, goals
/// and id collections; 6 an entry with member groups; any other a plain one.
enum class EntryClass { Plain, Deadline, Groups };
EntryClass EntryClassOf(int32_t kind);

/// An entry as the presenter sees it: its id, its order value and its state.
struct EntryOrder {
  int32_t Id = 0;
  int32_t Order = 0;
  int32_t State = 0;
};
/// The entry to present: of those not in state 3, the smallest order value
/// above 0; on equal values the larger id. Nothing when none takes part.
std::optional<int32_t> PickPresentedEntry(std::span<const EntryOrder> entries);

/// The deadline of an entry with a deadline, in seconds since 1970 (no time
/// zone); nothing for other kinds or a text that is not a date and a time.
std::optional<int64_t> EntryDeadlineSeconds(const ConfigRow03& entry);

/// A goal of an entry: its id and its limit (the goal's count starts at 0).
struct EntryGoal {
  int32_t Id = 0;
  int32_t Limit = 0;
};
/// The goals of an entry with a deadline, in order; the list ends at the
/// first id without a goal row. Other kinds have none.
std::vector<EntryGoal> EntryGoals(const ConfigRow03& entry, const ConfigTable04* goals);
/// True when the goal can still be completed: it has a row, its record's count
/// is below the record's limit, and every requirement is met. The limit is
/// the record's, not the row's: it starts as column 4 and the server's task
/// state may change it.
bool CanCompleteGoal(const ConfigTable04* goals, int32_t goalId, int32_t count, int32_t limit,
                     const std::function<std::optional<int32_t>(int32_t)>& countOf);

/// The member lookup of an entry with member groups: member id to group id,
/// over the groups the entry names (ids without a group row are passed over).
std::map<int32_t, int32_t> EntryMemberGroups(const ConfigRow03& entry, const ConfigTable02* groups);

// ---- levels (ConfigTable20)

/// The total points at which a level starts; the largest int for a level without a row.
int32_t LevelStart(const ConfigTable20* levels, int32_t level);
/// The points from the previous level to this one; the largest int without a row.
int32_t LevelSpan(const ConfigTable20* levels, int32_t level);

/// Where a total of points stands: the highest level (from `level` on) whose
/// start the total reaches, the points gained within it and the points the
/// next level needs (the largest int when it has no row).
struct LevelProgress {
  int32_t Level = 0;
  int64_t Gained = 0;
  int64_t Needed = 0;
  /// Gained / Needed, 0 when nothing is needed.
  double Fraction() const;
};
/// Turns a level and the points gained within it into a total and finds its level.
LevelProgress ProgressOf(const ConfigTable20* levels, int32_t level, int64_t pointsWithin);

/// The reward a reached level asks the scripts about (column 4), only for a reward of kind 2.
std::optional<int32_t> ScriptRewardId(const ConfigRow20* row);

// ---- character entries (ConfigTable23)

/// A lobby record of a held entry: start and end time on the server clock.
struct EntryPeriod {
  int64_t Start = 0;
  int64_t End = 0;
};
/// An entry is available when it is the one kept apart, or its record has a
/// start that is not negative and has come, and an end (when above 0) still ahead.
bool IsEntryAvailable(int32_t entryId, std::optional<int32_t> keptApartId, const EntryPeriod* record, int64_t now);
/// The hint shown when the entry is found not available (column 9), nothing for 0 or less.
std::optional<int32_t> UnavailableHintId(const ConfigRow23* row);
/// The hint whose text a panel shows with the entry (column 8); nothing for
/// 0 or less or no row, where the panel shows its fixed text.
std::optional<int32_t> EntryTextHintId(const ConfigRow23* row);
/// Sorts entry ids for a list: those whose start has come first, ascending
/// by id (with or without a row); the others by column 10 ascending (then by
/// id), those without a row last.
void SortEntries(std::vector<int32_t>& ids, const ConfigTable23* table, const std::function<bool(int32_t)>& started);

// ---- result codes (ConfigTable33)

/// Result code to row, built once per loaded table by walking its rows; a
/// later row with the same code replaces an earlier one.
class ResultCodeIndex {
 public:
  explicit ResultCodeIndex(const ConfigTable33& table);
  const ConfigRow33* Find(int32_t code) const;
  size_t size() const { return rows_.size(); }

 private:
  std::unordered_map<int32_t, const ConfigRow33*> rows_;
};
/// The index of the table the registry holds now, rebuilt when a load replaced
/// it; null while no table is loaded.
const ResultCodeIndex* CurrentResultCodes();
/// The hint to show for a result code other than 0: the row's hint id when not 0.
std::optional<int32_t> HintForResultCode(int32_t code);

// ---- motion states (ConfigTable12)

constexpr int kFirstMotionState = 1;
constexpr int kLastMotionState = 50;
/// The member name of a motion state (1..50), which is also the name of its
/// ConfigTable12 column; empty for another id.
std::string_view MotionStateName(int id);
/// The ConfigTable12 row's value for each motion state, by the state's member
/// name; a state without such an int column is logged (naming it) and left out.
std::map<int32_t, int32_t> MotionColumnValues(const ConfigRow12& row);
/// The same for an item's equipment id; no row is logged naming the id and gives an empty map.
std::map<int32_t, int32_t> MotionColumnValues(const ConfigTable12* table, int32_t equipmentId);

// ---- motion sounds (ConfigTable10, ConfigTable11)

/// The sound event ids posted on a motion-state change, in order: the entered
/// state's list, then the transition's; the variant test picks the second list of each.
std::vector<int32_t> MotionChangeSounds(const ConfigTable11* entered, const ConfigTable10* transitions,
                                        int32_t previous, int32_t next, bool variant);

// ---- thrown objects

/// A colour key of a thrown object's marker gradient.
struct ColourKey {
  float Time = 0;
  Rgba Colour{1, 1, 1, 1};
};
/// The two keys of the marker gradient: (column 16, colour of column 17) and
/// (column 18, colour of column 19); a colour id without a row is white.
std::array<ColourKey, 2> MarkerGradient(const ThrowableRow& row, const ConfigTable25* colours);
/// The scale of the trajectory's second landing marker: column 16 when column 15 is above 0, else 0.
float SecondMarkerScale(const ThrowableRow& row);

// ---- characters

/// A character's items in order: the spawn record's first item, the three
/// fixed items, the spawn record's second item, then the further items.
std::vector<int32_t> CharacterItemIds(const CharacterRow& row, int32_t spawnFirst, int32_t spawnSecond);
/// The default items of loadout slots 1 to 4 (the first element of each
/// slot's list, 0 for an empty list).
std::array<int32_t, 4> DefaultLoadout(const CharacterRow& row);
/// Whether the character goes into the player's character list (column 29 not 0).
bool IsListedCharacter(const CharacterRow& row);

// ---- buffs

/// A buff's current value: its start value plus the time since it started times the growth rate.
float BuffCurrentValue(const BuffRow& row, float startValue, float startTime, float now);

}  // namespace kestrel::config
