#pragma once
// Messages of the match server that belong to no one act of the match: the relay of the players' state
// events, and the mode's tuning of the rows of the timed effects it gives.

#include <cstdint>
#include <memory>
#include <vector>

namespace kestrel::net {
class IBattleMessage;
class BattleMessage463;
}  // namespace kestrel::net

namespace kestrel::peers {

class MatchKinds {
 public:
  using Messages = std::vector<std::shared_ptr<net::IBattleMessage>>;

  /// A player's state event (its kind and record) as the server relays it to every player, the one that
  /// raised it included (464): the receivers tell their own relays apart by the player in front.
  static std::shared_ptr<net::IBattleMessage> RelayStateEvent(uint8_t seat, const net::BattleMessage463& event);

  /// The mode's timed effects last `lasts` seconds: their config rows carry that length for the battle
  /// (1000027, one a row), and get their loaded values back at its end (1000028).
  static Messages EffectRowsTuned(const std::vector<uint32_t>& rows, float lasts);
  static Messages EffectRowsBack(const std::vector<uint32_t>& rows);
};

}  // namespace kestrel::peers
