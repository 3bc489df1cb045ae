#pragma once
// The battle layers' handlers of received battle messages, filed with the
// battle client as its routes: the battle start and clock, the rounds and the
// battle's end, and the messages that become received-message commands of the
// running battle.

namespace kestrel::battle {
class BattleClient;
}

namespace kestrel::battle::routing {

class BattleRouter {
 public:
  /// Files every route with the client (an id that has a route keeps it).
  static void Install(BattleClient& client);
};

}  // namespace kestrel::battle::routing
