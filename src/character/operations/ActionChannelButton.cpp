#include "character/operations/ActionChannelButton.h"

#include "battle/session/InputState.h"
#include "character/items/ThrownObjectInterfaces.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/weapons/OperateController.h"
#include "core/Log.h"

namespace kestrel::character {

namespace {
int& PressCount() {
  static int presses = 0;
  return presses;
}
}  // namespace

bool ActionChannelButton::Poll(LocalCharacterAgent& agent) {
  battle::InputState& in = battle::InputState::GetInstance();
  if (!in.HintActionPressed) return false;
  IChannelRequester* front = agent.GetChannelRequester(LocalCharacterAgent::kActionChannel);
  if (auto* offered = dynamic_cast<OfferedOperation*>(front)) {
    Log::InfoFormat("action button: operation {0} pressed", offered->GetOperation().GetId());
    ++PressCount();
    offered->GetOperation().RunAction1();
    return true;
  }
  if (auto* gun = dynamic_cast<GunButtonRequest*>(front)) {
    Log::InfoFormat("action button: operation {0} pressed", gun->GetOperationId());
    ++PressCount();
    gun->Press();
    return true;
  }
  // Nothing offered (or a request that takes no press): the key does its other work only.
  return false;
}

int ActionChannelButton::Presses() { return PressCount(); }

}  // namespace kestrel::character
