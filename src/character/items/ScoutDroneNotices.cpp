/*
 * Turns two server messages into calls on the local agent. Message 98 carries an item slot and a
 * notice kind, which picks one of three forwards; message 119 carries an anchor id, raised as the
 * AnchorPlacement event that a subscribed drone controller answers by placing a car.
 */
#include "character/items/ScoutDroneNotices.h"

#include <memory>

#include "battle/BattleClient.h"
#include "battle/session/BattleSession.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "core/Log.h"
#include "net/battle/messages/messages_devices.gen.h"

namespace kestrel::character {

namespace {
LocalCharacterAgent* LocalAgent() {
  // Null when there is no local agent or it is of another class.
  return dynamic_cast<LocalCharacterAgent*>(battle::BattleSession::GetLocalAgent());
}
}  // namespace

void InstallDroneNoticeRoutes(battle::BattleClient& client) {
  client.AddRoute(net::BattleMessage98::MessageId, [](std::unique_ptr<net::IBattleMessage>& message) {
    const auto* m = dynamic_cast<const net::BattleMessage98*>(message.get());
    LocalCharacterAgent* agent = LocalAgent();
    // A notice that arrives without a local agent is dropped, not kept for later.
    if (!m || !agent) return;
    const uint16_t slot = m->Data.SlotId.value;
    switch (static_cast<DroneNotice>(m->Data.Notice.value)) {
      case DroneNotice::kRemoteReady:
        agent->ForwardItemReady(slot);
        break;
      case DroneNotice::kCarReturned:
        agent->ForwardItemCount(slot);
        break;
      case DroneNotice::kCountdown:
        agent->ForwardItemCharge(slot, m->Data.Start.value, m->Data.Quiet.value ? 1 : 0);
        break;
      default:
        // An unknown kind is logged with its slot and changes nothing.
        Log::ErrorFormat("unknown drone notice {0} for slot {1}", m->Data.Notice.value, slot);
    }
  });
  client.AddRoute(net::BattleMessage119::MessageId, [](std::unique_ptr<net::IBattleMessage>& message) {
    const auto* m = dynamic_cast<const net::BattleMessage119*>(message.get());
    if (LocalCharacterAgent* agent = LocalAgent(); m && agent)
      agent->AnchorPlacement.Raise(static_cast<int32_t>(m->Data.AnchorId.value));
  });
}

}  // namespace kestrel::character
