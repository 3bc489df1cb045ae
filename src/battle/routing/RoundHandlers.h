#pragma once
// The messages that move a running battle through its rounds and out of it,
// handled at once (none queues a command): the round start restarts the
// session clock, the round start and round state show and hide the level's
// object groups by phase and side, store the round facts and announce the
// round result; the battle end hands over to the end-of-battle replay and
// opens the result view a settings delay later; the leave, score event and
// disconnect notice. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace kestrel::net {
class BattleMessage1009;
class BattleMessage1013;
class BattleMessage1016;
class BattleMessage1017;
class BattleMessage1018;
class BattleMessage2002;
struct BattleRoundData;
}

namespace kestrel::battle {
class BattleClient;
}

namespace kestrel::battle::routing {

class RoundHandlers {
 public:
  /// The round result event (entry 41: result, remaining seconds or round number) and the score event (entry 18).
  static constexpr int kRoundResultEvent = 41;
  static constexpr int kScoreEvent = 18;
  /// A battle end in this flow state (the player is back in the lobby) is ignored.
  static constexpr const char* kLeftBattleState = "Lobby";
  /// The scripts' event of disconnect codes 5 and 8.
  static constexpr const char* kDisconnectEvent = "BATTLE_DISCONNECT";
  /// The round result view, opened with a `RoundResultData` (battle/ports/Prompts.h).
  static constexpr int kResultView = 26;
  static constexpr int kResultLayer = 5;
  /// The views the result view replaces: two closed, the battle display hidden.
  static constexpr int kClosedViews[2] = {11, 13};
  static constexpr int kHiddenView = 5;
  /// The battle display's refresh argument that resets its view.
  static constexpr int kDisplayReset = 0;

  /// The application's parts: the game flow told that a battle runs, and the
  /// battle end step (the session's end-of-battle replay, the context reset,
  /// the server status, the team registry and the session state).
  struct AppSteps {
    std::function<void()> battleRunning;
    std::function<void(const std::shared_ptr<const net::BattleMessage1009>& message)> battleEnd;
  };
  static void SetAppSteps(AppSteps steps);

  static void Install(BattleClient& client);

  static void OnRoundStart(BattleClient& client, const net::BattleMessage1016& message);
  static void OnRoundState(BattleClient& client, const net::BattleMessage1017& message);
  static void OnBattleEnd(BattleClient& client, std::shared_ptr<const net::BattleMessage1009> message);
  static void OnLeave(BattleClient& client, const net::BattleMessage1013& message);
  static void OnScoreEvent(const net::BattleMessage1018& message);
  static void OnDisconnect(BattleClient& client, const net::BattleMessage2002& message);

  /// The groups' actions of a phase (1 or 2) for a side, in order.
  static void ApplyGroups(int phase, int side, bool won);
};

}  // namespace kestrel::battle::routing
