#pragma once
// The player's taps on the preparation's screens, for a run without a player:
// a step's tab, the roster overlay's button, another start slot on the slot
// step's map and its slot markers; on the loadout step
// the equipped weapon's cell and, in its inline strip, another option of its
// first option slot, picked and confirmed. Main thread only.

#include <optional>
#include <utility>
#include <string>

namespace kestrel::host {

/// Taps the equipped first weapon's cell, then its strip's first shown option slot, picks another option
/// of that kind in the picker and confirms it (the server is asked for the change). What was picked
/// ("1001: kind 0, 3602 for 3601"); empty while the step, the cell or a slot with another option is not up.
std::string TapWeaponCell();
/// Taps the first cell of the slot step's map that offers another start slot than the player's (the server
/// is asked for it). The slot asked for; none while the step or such a cell is not up.
std::optional<int> TapOtherSlot();
/// Taps the tab of an earlier step on the preparation screen (the server is asked to go back to it); false
/// while the screen or the tab is not up.
bool TapStepTab(int step);
/// Taps each slot marker the slot step shows (the player's own asks for nothing, a locked one says so in the
/// screen's title). How many were tapped, and how many of them were locked.
std::pair<int, int> TapSlotMarkers();
/// Taps the roster overlay's open button (it opens the shared opener view); false while it is not up.
bool TapRosterButton();
/// Taps the ready step's mark button (volunteer or withdraw as the marked player). The label it showed;
/// empty while the step or the button is not up, or while it still shows `tapped` (the label of the last tap).
std::string TapMarkButton(const std::string& tapped);
/// Taps the first shown item cell (item types 3 and 4) that is not equipped (the server is asked to equip
/// it). What was tapped ("item 42 of type 4"); empty while the step or such a cell is not up.
std::string TapItemCell();

}  // namespace kestrel::host
