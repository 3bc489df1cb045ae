#include "character/items/ScoutDroneNotices.h"

#include <memory>

#include "battle/BattleClient.h"
#include "battle/session/BattleSession.h"
#include "character/items/ScoutDroneController.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "core/Log.h"
#include "net/battle/messages/messages_devices.gen.h"

namespace kestrel::character {

namespace {
LocalCharacterAgent* LocalAgent() {
  return dynamic_cast<LocalCharacterAgent*>(battle::BattleSession::GetLocalAgent());
}
}  // namespace

void ForwardDroneNotice(LocalCharacterAgent& agent, uint16_t slot, int32_t notice, bool start, bool quiet) {
  auto* drone = dynamic_cast<ScoutDroneController*>(agent.FindController(slot));
  if (!drone) {
    Log::ErrorFormat("drone notice {0} for slot {1}, which holds no drone", notice, slot);
    return;
  }
  switch (static_cast<DroneNotice>(notice)) {
    case DroneNotice::kRemoteReady:
      drone->MarkRemoteReady();
      break;
    case DroneNotice::kCarReturned:
      drone->CarReturned();
      break;
    case DroneNotice::kCountdown:
      drone->StartCountdown(start, quiet);
      break;
    default:
      Log::ErrorFormat("unknown drone notice {0} for slot {1}", notice, slot);
  }
}

void InstallDroneNoticeRoutes(battle::BattleClient& client) {
  client.AddRoute(net::BattleMessage98::MessageId, [](std::unique_ptr<net::IBattleMessage>& message) {
    const auto* m = dynamic_cast<const net::BattleMessage98*>(message.get());
    LocalCharacterAgent* agent = LocalAgent();
    if (!m || !agent) return;
    ForwardDroneNotice(*agent, m->Data.SlotId.value, m->Data.Notice.value, m->Data.Start.value, m->Data.Quiet.value);
  });
  client.AddRoute(net::BattleMessage119::MessageId, [](std::unique_ptr<net::IBattleMessage>& message) {
    const auto* m = dynamic_cast<const net::BattleMessage119*>(message.get());
    if (LocalCharacterAgent* agent = LocalAgent(); m && agent)
      agent->AnchorPlacement.Raise(static_cast<int32_t>(m->Data.AnchorId.value));
  });
}

}  // namespace kestrel::character
