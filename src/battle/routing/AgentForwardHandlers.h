#pragma once
// The server messages addressed to the local player's agent alone: an input
// phase or a spawn-slot stage for one of its items, an item notice, a value
// for its current movement state, and the question where it stands for a
// scene object. Each is handed at once to the local agent (none: dropped);
// the stage goes through the session's three-value event for it.
// Main thread only.

namespace kestrel::battle {
class BattleClient;
}

namespace kestrel::battle::routing {

class AgentForwardHandlers {
 public:
  static void Install(BattleClient& client);
};

}  // namespace kestrel::battle::routing
