#include "character/operations/ActionChannelButton.h"

#include "battle/session/InputState.h"
#include "character/items/ReviveController.h"
#include "character/items/SurfaceDeviceController.h"
#include "character/items/ThrownObjectInterfaces.h"
#include "character/core/Equipment.h"
#include "character/core/UseBindings.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/movement/MovementStates.h"
#include "character/operations/MountPointOperation.h"
#include "character/operations/OperationTargetArbiter.h"
#include "character/weapons/OperateController.h"
#include "core/Log.h"

namespace kestrel::character {

bool ActionChannelButton::Poll(LocalCharacterAgent& agent) {
  battle::InputState& in = battle::InputState::GetInstance();
  if (!in.HintActionPressed) return false;
  IChannelRequester* front = agent.GetChannelRequester(LocalCharacterAgent::kActionChannel);
  if (auto* offered = dynamic_cast<OfferedOperation*>(front)) {
    Log::InfoFormat("action button: operation {0} pressed", offered->GetOperation().GetId());
    offered->GetOperation().RunAction1();
    return true;
  }
  // An operation the arbiter offers for a target in reach (an own placed object to take back): its item acts.
  if (TimedOperation* targeted = OperationTargetArbiter::GetInstance().OperationOf(front)) {
    Log::InfoFormat("action button: operation {0} pressed for its target", targeted->GetId());
    targeted->RunAction1();
    return true;
  }
  // A mounted gun's or the revive button took the press before the states ran.
  if (dynamic_cast<GunButtonRequest*>(front) || dynamic_cast<ReviveButtonRequest*>(front)) return false;
  // A device installed on a mount point in reach: the operation takes it back at its next update.
  if (auto* retrieve = dynamic_cast<MountRetrieveRequest*>(front)) {
    Log::InfoFormat("action button: operation {0} pressed for an installed device", retrieve->GetOperationId());
    retrieve->Activate();
    return true;
  }
  // A rappelling character's window in reach.
  if (auto* window = dynamic_cast<WindowEntryDetector*>(front)) {
    Log::Info("action button: window entry pressed");
    window->Press();
    return true;
  }
  // The surface device dropped at the feet while the hands are busy.
  if (auto* drop = dynamic_cast<SurfaceDeviceQuickAction*>(front)) {
    if (!drop->IsUsable()) return false;
    Log::InfoFormat("action button: operation {0} pressed", drop->GetOperationId());
    drop->Trigger();
    return true;
  }
  // An item's use its state offers while the item is away (the rope at a rope point): the press starts the
  // use as the item's own button would.
  if (auto* use = dynamic_cast<ItemUseBinding*>(front)) {
    Log::InfoFormat("action button: item {0} used", use->GetController().GetItem().GetEquipmentId());
    use->Trigger();
    return true;
  }
  // Nothing offered (or a request that takes no press): the key does its other work only.
  return false;
}

bool ActionChannelButton::PollGunButton(LocalCharacterAgent& agent) {
  if (!battle::InputState::GetInstance().HintActionPressed) return false;
  auto* gun = dynamic_cast<GunButtonRequest*>(agent.GetChannelRequester(LocalCharacterAgent::kActionChannel));
  if (!gun) return false;
  Log::InfoFormat("action button: operation {0} pressed", gun->GetOperationId());
  gun->Press();
  return true;
}

bool ActionChannelButton::PollReviveButton(LocalCharacterAgent& agent) {
  if (!battle::InputState::GetInstance().HintActionPressed) return false;
  auto* revive = dynamic_cast<ReviveButtonRequest*>(agent.GetChannelRequester(LocalCharacterAgent::kActionChannel));
  if (!revive) return false;
  Log::InfoFormat("action button: operation {0} pressed", revive->GetOperationId());
  revive->Press();
  return true;
}

}  // namespace kestrel::character
