#pragma once
// The agent's slot factory: makes the button a slot description asks for, by
// its kind, keeps it on the agent and, for a panel slot (0-4), shows it on the
// agent's operation panel. Main thread only.

#include <cstdint>
#include <vector>

#include "character/operations/AgentOperation.h"

namespace kestrel::character {

enum class OperationKind : int32_t {
  kExtraWeapon,    ///< the extra weapon toggle (the character's extra item)
  kItemSlot,       ///< a loadout item's button (the description's item)
  kItemWindowSlot,  ///< the same, also showing the motion-state rule and the controller's windows
  kItemContactSlot,  ///< a plain item's button: triggers reach it as contacts, a press spends a use
  kAuxiliary,      ///< sets up the description's item beside the slots
  kToxinRemoval,   ///< the toxin removal (the description's item)
  kPassive,        ///< a button without work, never offered
  kSightSwitch,    ///< the sniper sight switch of the primary slot's rifle
  kMountPoint,     ///< the mount-point item (the description's item)
};

class Character;

/// One button a character's loadout asks for.
struct OperationSlotEntry {
  OperationKind kind = OperationKind::kPassive;
  OperationSlotDescription description;
};

class OperationSlots {
 public:
  /// The item classes whose buttons are not the plain item button.
  static constexpr const char* kSightRifleStem = "SightRifle";
  static constexpr const char* kToxinRemovalStem = "ToxinRemoval";
  static constexpr const char* kMountDeployableStem = "MountDeployable";
  static constexpr const char* kBasicItemStem = "BasicItem";
  /// A character's buttons, in panel order from slot 0: each loadout item's
  /// button (binding its use operation), the sight switch when the first
  /// loadout item is the two-sight rifle, the extra weapon toggle, then every
  /// other carried item but the built-in ones: the toxin removal and the
  /// mount-point item by their classes, the plain item a button that spends
  /// its uses, any other item a button with its windows; last the set-up of the second built-in item (never shown).
  static std::vector<OperationSlotEntry> DescribeLoadout(const Character& character);
  /// The agent's set-up: makes and shows the loadout's buttons; a panel slot
  /// that already shows a button keeps it (no second button is made for it).
  static std::vector<AgentOperation*> CreateForLoadout(LocalCharacterAgent& agent);

  /// Null (logged) for a negative slot, an unknown kind, or a kind that needs
  /// an item the description or the character lacks. A button of a slot past
  /// the panel's is kept but not shown.
  static AgentOperation* Create(LocalCharacterAgent& agent, OperationKind kind,
                                const OperationSlotDescription& description);
};

}  // namespace kestrel::character
