/*
 * Turns what a character carries into operation buttons in two stages. DescribeLoadout only reads
 * the character and lists one entry per button; Create then builds the object for an entry, hands
 * it to the agent and shows it if its slot lies on the panel. CreateForLoadout runs both in turn.
 * An entry's slot is its position in the list, so the order in which entries are added decides the
 * panel layout.
 */
#include "character/operations/OperationSlots.h"

#include <memory>
#include <string_view>

#include "character/core/Character.h"
#include "character/core/Equipment.h"
#include "character/core/EquipmentController.h"
#include "character/items/ExtraWeaponController.h"
#include "character/items/ItemModeController.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/operations/MountPointOperation.h"
#include "character/operations/OperationButtons.h"
#include "character/operations/TimedOperation.h"
#include "config/tables/loadout_tables.gen.h"
#include "core/Log.h"

namespace kestrel::character {

namespace {
// Empty for a null item or one without a config row, so such an item matches none of the class
// names it is compared with.
std::string_view StemOf(const Equipment* item) {
  const config::EquipmentRow* row = item ? item->GetConfig() : nullptr;
  return row ? std::string_view(row->GetClassName()) : std::string_view();
}

// Tests the item before a button is built from it; `kind` only words the log line.
bool NeedsItem(const OperationSlotDescription& d, const char* kind) {
  if (d.item) return true;
  Log::ErrorFormat("OperationSlots: the {0} button of slot {1} has no item", kind, d.slot);
  return false;
}
}  // namespace

AgentOperation* OperationSlots::Create(LocalCharacterAgent& agent, OperationKind kind,
                                       const OperationSlotDescription& description) {
  // Only the lower bound is refused. A slot past the panel is legal and is dealt with at the end,
  // where the button is kept without being shown.
  if (description.slot < 0) {
    Log::ErrorFormat("OperationSlots: slot {0} is outside the operation slots", description.slot);
    return nullptr;
  }
  // Owned here until the agent takes it, so every early return below leaves the agent without a
  // new button.
  std::unique_ptr<AgentOperation> made;
  // The passive and auxiliary buttons are never shown.
  bool shown = true;
  switch (kind) {
    case OperationKind::kExtraWeapon: {
      // The toggle is built from the agent alone, so the extra item is checked on the character;
      // DescribeLoadout leaves the description's item null for this kind.
      const Character* c = agent.GetCharacterRef();
      if (!c || !c->GetExtraEquipment()) {
        Log::ErrorFormat("OperationSlots: the character has no extra item for slot {0}", description.slot);
        return nullptr;
      }
      made = std::make_unique<ExtraWeaponToggle>(agent);
      break;
    }
    case OperationKind::kItemSlot:
      if (!NeedsItem(description, "item")) return nullptr;
      made = std::make_unique<LoadoutSlotOperation>(agent, description);
      break;
    case OperationKind::kItemWindowSlot:
      if (!NeedsItem(description, "item")) return nullptr;
      made = std::make_unique<ItemWindowSlotOperation>(agent, description);
      break;
    case OperationKind::kItemContactSlot:
      if (!NeedsItem(description, "item")) return nullptr;
      made = std::make_unique<ItemContactSlotOperation>(agent, description);
      break;
    case OperationKind::kAuxiliary: {
      if (!NeedsItem(description, "auxiliary")) return nullptr;
      made = std::make_unique<AuxiliaryItemSetup>(agent, description.item);
      shown = false;  // it only sets up its item's controller
      break;
    }
    case OperationKind::kToxinRemoval: {
      if (!NeedsItem(description, "removal")) return nullptr;
      made = std::make_unique<ToxinRemovalButton>(agent, *description.item);
      break;
    }
    case OperationKind::kPassive:
      made = std::make_unique<AgentOperation>(agent);
      shown = false;
      break;
    case OperationKind::kSightSwitch:
      made = std::make_unique<SightSwitchButton>(agent);
      break;
    case OperationKind::kMountPoint:
      if (!NeedsItem(description, "mount-point")) return nullptr;
      made = std::make_unique<MountPointOperation>(agent, description.item);
      break;
    default:
      Log::ErrorFormat("OperationSlots: unknown button kind {0} for slot {1}", static_cast<int32_t>(kind),
                       description.slot);
      return nullptr;
  }
  // Ownership leaves `made` here, so the code below works through the pointer the agent hands
  // back.
  AgentOperation* kept = agent.AddOperation(std::move(made));
  // With panel slots 0-4, a button of slot 4 is shown while one of slot 5 is only kept.
  if (shown && description.slot <= LocalCharacterAgent::kLastPanelSlot) agent.ShowOperation(description.slot, *kept);
  return kept;
}

std::vector<OperationSlotEntry> OperationSlots::DescribeLoadout(const Character& c) {
  std::vector<OperationSlotEntry> entries;
  const auto add = [&entries](OperationKind kind, Equipment* item) {
    OperationSlotEntry e;
    e.kind = kind;
    e.description.item = item;
    // The size before the push is the new entry's slot, so a missing item leaves no gap: a
    // character with only the second loadout item gets that item in slot 0.
    e.description.slot = static_cast<int32_t>(entries.size());
    const config::EquipmentRow* row = item ? item->GetConfig() : nullptr;
    // Entries added without an item, such as the sight switch and the extra weapon toggle, carry
    // operation number 0, as do items without a config row.
    e.description.operationNumber = row ? row->GetOperationId35() : 0;
    e.description.operationValue = TimedOperation::ValueOf(e.description.operationNumber);
    entries.push_back(e);
  };
  Equipment* first = c.GetLoadoutEquipment1();
  Equipment* second = c.GetLoadoutEquipment2();
  Equipment* extra = c.GetExtraEquipment();
  if (first) add(OperationKind::kItemSlot, first);
  if (second) add(OperationKind::kItemSlot, second);
  // A missing first item gives an empty class name and so no switch. With two loadout items, the
  // first of them the rifle, the switch takes slot 2 and the extra weapon slot 3.
  if (StemOf(first) == kSightRifleStem) add(OperationKind::kSightSwitch, nullptr);
  if (extra) add(OperationKind::kExtraWeapon, nullptr);
  for (const auto& [slotId, item] : c.GetItems()) {
    // Compared by pointer: the loadout and extra items have their entries already, and of the
    // three built-in ones only the fourth fixed item gets an entry, after this loop.
    if (!item || item == first || item == second || item == extra || item == c.GetFixedEquipment3() ||
        item == c.GetFixedEquipment4() || item == c.GetFixedEquipment5())
      continue;
    const std::string_view stem = StemOf(item);
    if (stem == kToxinRemovalStem) {
      add(OperationKind::kToxinRemoval, item);
    } else if (stem == kMountDeployableStem) {
      add(OperationKind::kMountPoint, item);
    } else if (stem == kBasicItemStem) {
      add(OperationKind::kItemContactSlot, item);
    } else {
      // The fallback for every other class, including an item whose config row is missing.
      add(OperationKind::kItemWindowSlot, item);
    }
  }
  // Added last because it uses up a slot number although it is never shown; placed earlier, it
  // would push each later button one slot further.
  if (Equipment* second = c.GetFixedEquipment4()) add(OperationKind::kAuxiliary, second);
  return entries;
}

std::vector<AgentOperation*> OperationSlots::CreateForLoadout(LocalCharacterAgent& agent) {
  std::vector<AgentOperation*> made;
  const Character* c = agent.GetCharacterRef();
  if (!c) return made;
  for (const OperationSlotEntry& e : DescribeLoadout(*c)) {
    // The bound is tested first, so the agent is asked only about slots the panel has.
    if (e.description.slot <= LocalCharacterAgent::kLastPanelSlot && agent.GetOperation(e.description.slot)) continue;
    // A refused entry is left out and the loop goes on, so the result can be shorter than the
    // description and its indexes are not slot numbers.
    if (AgentOperation* button = Create(agent, e.kind, e.description)) made.push_back(button);
  }
  return made;
}

}  // namespace kestrel::character
