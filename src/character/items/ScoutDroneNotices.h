#pragma once
// The server's notices about the local player's scout drone reach its
// controller through the agent: the remote view ready, a car come back and
// the countdown, by the drone item's slot; an anchor placement through the
// agent's anchor-placement event. Main thread only.

#include <cstdint>

namespace kestrel::battle {
class BattleClient;
}

namespace kestrel::character {

enum class DroneNotice : int32_t { kRemoteReady = 1, kCarReturned = 2, kCountdown = 3 };

/// Routes the battle connection's drone notices (98, through the agent's item forwarding by slot; an
/// unknown notice is logged) and anchor placements (119, the agent's event) to the local agent; without a
/// local agent they are dropped.
void InstallDroneNoticeRoutes(battle::BattleClient& client);

}  // namespace kestrel::character
