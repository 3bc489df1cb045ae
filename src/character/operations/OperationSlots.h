#pragma once
// The agent's slot factory: makes the button a slot description asks for, by
// its kind, keeps it on the agent and, for a panel slot (0-4), offers what the
// button shows in the request channel of that slot. Main thread only.

#include <cstdint>

#include "character/operations/AgentOperation.h"

namespace kestrel::character {

enum class OperationKind : int32_t {
  kExtraWeapon,    ///< the extra weapon toggle (the character's extra item)
  kItemSlot,       ///< an ordinary item's button (the description's item)
  kAuxiliary,      ///< sets up the description's item beside the slots
  kToxinRemoval,   ///< the toxin removal (the description's item)
  kPassive,        ///< a button without work, never offered
  kSightSwitch,    ///< the sniper sight switch of the primary slot's rifle
  kMountPoint,     ///< the mount-point item (the description's item)
};

class OperationSlots {
 public:
  /// The panel's slots; a button of a higher slot is kept but not offered.
  static constexpr int32_t kLastPanelSlot = 4;
  /// Null (logged) for a negative slot, an unknown kind, or a kind that needs
  /// an item the description or the character lacks.
  static AgentOperation* Create(LocalCharacterAgent& agent, OperationKind kind,
                                const OperationSlotDescription& description);
};

}  // namespace kestrel::character
