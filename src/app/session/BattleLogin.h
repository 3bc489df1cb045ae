#pragma once
// The battle login (1005) as the scripts send it: the player id, the token
// (the last match-start text when the scripts give none) and the client info
// record of the version number and fifteen texts of the player data. The
// record is kept secret by the battle codec. Main thread only.

#include <cstdint>
#include <functional>
#include <string>

#include "net/battle/messages/data.gen.h"

namespace kestrel::app {

class BattleLogin {
 public:
  /// The record: the current version's patch number, then the player data's
  /// device texts 6, 9, 12, 1, its three login texts, and device texts 2, 3,
  /// 4, 5, 7, 8, 10, 11 (a missing text is empty).
  static net::BattleMessage1005Data ClientInfo();
  /// Where the token of a login without one comes from (the lobby's last match-start text).
  static void SetMatchTextSource(std::function<std::string()> source);
  static std::string MatchText();
  /// Gives the battle request sender its login sources and the match text
  /// the lobby push hub kept (start-up).
  static void Install();
  /// Sends 1005 on channel 2; raises std::runtime_error without a request sender.
  static void Send(uint64_t playerId, const std::string& token);
};

}  // namespace kestrel::app
