#pragma once
// Rules over the control layout, battle set-up, bot, team message, physics
// object timing and hint tables.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "config/tables/LayoutTracker.h"
#include "config/tables/tables_fwd.gen.h"

namespace kestrel::config {

// ---- control layouts (ConfigTable34)

/// A layout switch is on only for the value 1.
constexpr bool IsSwitchOn(int32_t value) { return value == 1; }
/// Columns 2 to 25 of a layout row as switches (index 0 is column 2).
std::array<bool, 24> LayoutSwitches(const ConfigRow34& row);

/// The control view's layout tracker.
using ControlLayoutTracker = LayoutTracker<ConfigTable34, ConfigRow34>;

// ---- battle set-up (ConfigTable52, ConfigTable88)

/// The set-up row of a battle start message's optional set-up id (0 when absent).
const ConfigRow88* SetupRowOf(std::optional<int32_t> setupId, const ConfigTable88* setups);
/// The panel prefab of a (mode, map) pair by its selector: column 5 for 1,
/// else column 6; nothing (logged) without a row or with an empty path.
std::optional<std::string> PanelPrefabPath(const ConfigTable52* pairs, int32_t modeId, int32_t mapId, int selector);

// ---- bots

/// A player's display name for a bot: the bot's name text (column 3) when the
/// row exists; else, with a notice naming the id, the entry's own name, and
/// text 10000 when that is empty. `textOf` turns a text id into its text.
std::string BotDisplayName(const BotTable* bots, int32_t botId, const std::string& entryName,
                           std::string (*textOf)(int));
/// What a bot's player record carries: its character, the equipment of its two
/// loadout items and its two character items.
struct BotLoadout {
  int32_t CharacterId = 0;
  int32_t Equipment1 = 0, Equipment2 = 0;
  int32_t Item1 = 0, Item2 = 0;
};
std::optional<BotLoadout> BotLoadoutOf(const BotTable* bots, int32_t botId);

// ---- team messages (ConfigTable67)

/// The two lists of team messages in file order: column 2 of 1 the first, 2 the second, others neither.
std::pair<std::vector<const ConfigRow67*>, std::vector<const ConfigRow67*>> TeamMessageLists(const ConfigTable67* table);
/// The list a local player of a team sees: team 1 the first, any other the second.
const std::vector<const ConfigRow67*>& TeamMessageListFor(
    int32_t team, const std::pair<std::vector<const ConfigRow67*>, std::vector<const ConfigRow67*>>& lists);
/// The label order: missing rows first, then by column 4 ascending with 0 after every other value.
bool TeamMessageBefore(const ConfigRow67* a, const ConfigRow67* b);
/// The text id of the line shown when a team message arrives.
constexpr int32_t TeamMessageLineTextId(int32_t messageId) { return 15000 + messageId; }

// ---- physics object timing (ConfigTable86)

/// The time window of a newly launched object: start = now + the timing row's
/// delay (column 5), end = start + the settings' window length. Without the
/// object's timing row it is logged naming the object and no window opens.
std::optional<std::pair<float, float>> ObjectTimeWindow(const PhysicsObjectRow& object, float now, float windowLength);

// ---- hints

/// The duration argument that stands for no duration and selects the row's duration.
constexpr float kNoHintDuration = -3.4028235e38f;
/// The duration of a show call: the row's (column 3) for the no-duration value, else the given one.
float HintDuration(const HintRow& row, float requested);
/// The duration of a request object: the row's when the request carries 0.
float HintRequestDuration(const HintRow& row, float requested);
/// The hint's colour from the first four entries of column 11; nothing with fewer.
std::optional<std::array<float, 4>> HintColour(const HintRow& row);

}  // namespace kestrel::config
