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

class LocalCharacterAgent;

enum class DroneNotice : int32_t { kRemoteReady = 1, kCarReturned = 2, kCountdown = 3 };

/// Hands a notice to the drone controller of the slot. A slot without one, or an unknown notice, is
/// logged and changes nothing.
void ForwardDroneNotice(LocalCharacterAgent& agent, uint16_t slot, int32_t notice, bool start, bool quiet);

/// Routes the battle connection's drone notices (98) and anchor placements (119) to the local agent;
/// without a local agent they are dropped.
void InstallDroneNoticeRoutes(battle::BattleClient& client);

}  // namespace kestrel::character
