#pragma once
// The application's reactions to three battle messages: the local player's
// death, a player event and the battle-entered message. The battle message
// router raises them with what it read from the message; the application
// context installs the reactions. Raising without reactions does nothing.

#include <any>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace kestrel::net {
class IBattleMessage;
}

namespace kestrel::battle {

struct LocalPlayerKilledReport {
  const net::IBattleMessage* message = nullptr;
  /// The round result the death decides: true counts for the local side.
  bool ownSideScores = false;
};

struct LocalPlayerEventReport {
  const net::IBattleMessage* message = nullptr;
  int kind = 0;
  int playerIndex = 0;
};

struct BattleEnteredReport {
  const net::IBattleMessage* message = nullptr;
  /// The battle data the session and the entry view take.
  std::any battleData;
  /// (player id, slot) of the two per-side lists of the battle start.
  std::vector<std::pair<uint32_t, int32_t>> firstSide;
  std::vector<std::pair<uint32_t, int32_t>> secondSide;
};

class BattleReactions {
 public:
  struct Handlers {
    std::function<void(const LocalPlayerKilledReport&)> localPlayerKilled;
    std::function<void(const LocalPlayerEventReport&)> localPlayerEvent;
    std::function<void(const BattleEnteredReport&)> battleEntered;
  };

  static void Install(Handlers handlers);
  static void RaiseLocalPlayerKilled(const LocalPlayerKilledReport& report);
  static void RaiseLocalPlayerEvent(const LocalPlayerEventReport& report);
  static void RaiseBattleEntered(const BattleEnteredReport& report);
};

}  // namespace kestrel::battle
