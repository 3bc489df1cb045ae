#pragma once
// The battle's first messages, handled at once (no battle session exists yet
// when they arrive): the battle start spreads the start data over the
// client's holders, tells the server this build and, 1.6 s of game time
// later, hands the start data to the scripts, which start the battle; the
// clock message then starts the session, or closes channel 2 when there is no
// session waiting for it. The server's build check answer is checked by the
// client itself. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>

namespace kestrel::net {
class BattleMessage1006;
class BattleMessage1008;
struct BattleMessage1006Fields;
struct BattleData11;
}

namespace kestrel::battle {
class BattleClient;
}

namespace kestrel::battle::routing {

class BattleStartHandlers {
 public:
  static constexpr const char* kLabelPrefix = "battle start label ";
  static constexpr const char* kStartEvent = "BATTLE_START";
  static constexpr float kForwardDelay = 1.6f;
  /// The battle loading view (the scene picture) and its refresh argument.
  static constexpr int kLoadingView = 30;
  static constexpr int kLoadingRefresh = 7;
  /// The waiting views the clock closes: the match preparation screens still
  /// open (preparation, roster, ready step, slot step), not the heads-up views
  /// the battle has opened by then.
  static constexpr int kWaitingViews[4] = {44, 45, 42, 46};

  /// Files the battle start and clock routes with the client.
  static void Install(BattleClient& client);

  static void OnBattleStart(BattleClient& client, std::shared_ptr<const net::BattleMessage1006> message);
  static void OnClockStart(BattleClient& client, const net::BattleMessage1008& message);

  /// Where the start's two player lists go beyond the game: the application's
  /// match teams and player team index (with the local side, 1 or 2). Empty
  /// in game-only runs.
  using TeamTablesSink = std::function<void(const net::BattleMessage1006Fields& start, int ownTeam)>;
  static void SetTeamTablesSink(TeamTablesSink sink);
  /// Where a player who joins after the start (message 1015) goes beyond the
  /// game: the application's player team index. Empty in game-only runs.
  using JoinedPlayerSink = std::function<void(const net::BattleData11& entry)>;
  static void SetJoinedPlayerSink(JoinedPlayerSink sink);
  static const JoinedPlayerSink& GetJoinedPlayerSink();
};

}  // namespace kestrel::battle::routing
