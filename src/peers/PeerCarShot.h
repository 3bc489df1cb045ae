#pragma once
// The client's scout drone car left out in the world is shot down: a moment
// after the client leaves the car it looked through, the nearest living
// player of the client's opponents destroys it and the server tells every
// client that the car was taken, by whom and why (96); the car's item, its
// remote view's use with it, is used up, which its owner is told (138). Once a match; a car
// the client takes back first (94), or a round's end, lets the shot go. The
// match thread only.

#include <cstdint>

#include "peers/PeerPlayers.h"

namespace kestrel::peers {

class PeerCarShot {
 public:
  using Messages = PeerPlayers::Messages;
  /// Seconds from the leave to the shot, and the reason the take names (a shot).
  static constexpr double kShotAfter = 1.0;
  static constexpr uint8_t kShotReason = 1;

  struct Counts {
    int shot = 0;     ///< cars taken (96)
    int usedUp = 0;   ///< their items' uses ended (138)
    int letGo = 0;    ///< shots let go: the car was taken back, the round ended, or no opponent stood
  };

  /// The client left `car` at `now`: it is shot down a moment later, once a match.
  void Plan(uint64_t car, double now);
  /// The client took `car` back: a shot planned at it is let go.
  void TakenBack(uint64_t car);
  /// What is due at `now`: the take of the car by the nearest living opponent of the client's player.
  Messages Step(double now, const PeerPlayers& players, uint8_t clientSeat);
  /// The round ends: a shot not yet due is let go.
  void EndNow();
  const Counts& GetCounts() const { return counts_; }

  /// The server's take of `car` by the player `seat` for `reason`.
  static std::shared_ptr<net::IBattleMessage> Take(uint64_t car, uint8_t seat, uint8_t reason);
  /// The end of use of the item `car` came from, to its owner: the car's owner and item slot, no kind.
  static std::shared_ptr<net::IBattleMessage> UsedUp(uint64_t car);

 private:
  void LetGo();

  uint64_t car_ = 0;
  double dueAt_ = -1;
  bool used_ = false;
  Counts counts_;
};

}  // namespace kestrel::peers
