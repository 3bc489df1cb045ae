#pragma once
// Rules that belong to single table units: what their columns mean when read
// together (appearance part picking, the controller's state slots, colours,
// requirement texts, deadlines). Game code of other layers calls these instead
// of decoding the columns itself.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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
/// Progress of a shown buff: (now - start) / length; 1 when the length is not
/// above 0 or the buff has ended.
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
/// True when the period of a ConfigTable07 row holds `nowSeconds`, both ends excluded.
bool PeriodContains(const ConfigRow07& row, int64_t nowSeconds);

/// The gauge maximum of a character: the low 16 bits of its column.
int32_t GaugeMaximum(const CharacterRow& row);

}  // namespace kestrel::config
