#include "character/operations/OperationSlots.h"

#include <memory>

#include "character/core/Character.h"
#include "character/core/EquipmentController.h"
#include "character/core/UseBindings.h"
#include "character/items/ExtraWeaponController.h"
#include "character/items/ItemModeController.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/operations/MountPointOperation.h"
#include "character/operations/OperationButtons.h"
#include "core/Log.h"

namespace kestrel::character {

namespace {
/// What a controller-backed button offers: the controller's use binding when it has one.
IChannelRequester* OfferOf(EquipmentController* controller, IChannelRequester* fallback) {
  if (controller && controller->GetStateSlotB()) return controller->GetStateSlotB();
  return fallback;
}

bool NeedsItem(const OperationSlotDescription& d, const char* kind) {
  if (d.item) return true;
  Log::ErrorFormat("OperationSlots: the {0} button of slot {1} has no item", kind, d.slot);
  return false;
}
}  // namespace

AgentOperation* OperationSlots::Create(LocalCharacterAgent& agent, OperationKind kind,
                                       const OperationSlotDescription& description) {
  if (description.slot < 0) {
    Log::ErrorFormat("OperationSlots: slot {0} is outside the operation slots", description.slot);
    return nullptr;
  }
  std::unique_ptr<AgentOperation> made;
  // What the panel slot offers; none for a button that is never offered.
  IChannelRequester* offer = nullptr;
  switch (kind) {
    case OperationKind::kExtraWeapon: {
      const Character* c = agent.GetCharacterRef();
      if (!c || !c->GetExtraEquipment()) {
        Log::ErrorFormat("OperationSlots: the character has no extra item for slot {0}", description.slot);
        return nullptr;
      }
      auto toggle = std::make_unique<ExtraWeaponToggle>(agent);
      offer = OfferOf(toggle->GetController(), toggle.get());
      made = std::move(toggle);
      break;
    }
    case OperationKind::kItemSlot: {
      if (!NeedsItem(description, "item")) return nullptr;
      auto button = std::make_unique<ItemSlotOperation>(agent, description);
      // A button whose item got no controller has nothing to offer.
      offer = OfferOf(button->GetController(), nullptr);
      made = std::move(button);
      break;
    }
    case OperationKind::kAuxiliary: {
      if (!NeedsItem(description, "auxiliary")) return nullptr;
      made = std::make_unique<AuxiliaryItemSetup>(agent, description.item);
      offer = made.get();
      break;
    }
    case OperationKind::kToxinRemoval: {
      if (!NeedsItem(description, "removal")) return nullptr;
      made = std::make_unique<ToxinRemovalButton>(agent, *description.item);
      offer = made.get();
      break;
    }
    case OperationKind::kPassive:
      made = std::make_unique<AgentOperation>(agent);
      break;
    case OperationKind::kSightSwitch:
      made = std::make_unique<SightSwitchButton>(agent);
      offer = made.get();
      break;
    case OperationKind::kMountPoint: {
      if (!NeedsItem(description, "mount-point")) return nullptr;
      auto mount = std::make_unique<MountPointOperation>(agent, description.item);
      offer = OfferOf(mount->GetController(), mount.get());
      made = std::move(mount);
      break;
    }
    default:
      Log::ErrorFormat("OperationSlots: unknown button kind {0} for slot {1}", static_cast<int32_t>(kind),
                       description.slot);
      return nullptr;
  }
  AgentOperation* kept = agent.AddOperation(std::move(made));
  if (offer && description.slot <= kLastPanelSlot) agent.GetRequestChannels().Add(offer, description.slot);
  return kept;
}

}  // namespace kestrel::character
