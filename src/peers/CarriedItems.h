#pragma once
// The server's side of an object a player carries: at each round's play
// start the first living simulated player's item makes an object on it to
// carry (363, kind 16, the attach flag set, at the player's chest) and the
// player lets it go again (363 without the flag), so the object lies free
// where it was. In the matches that ask for it the server has the carrier
// pick the object up instead (368, mode 1), which takes it off the player and
// out of the battle's keyed objects. Match thread only, like PeerPlayers.

#include <cstdint>
#include <functional>

#include "peers/PeerPlayers.h"

namespace kestrel::peers {

class CarriedItems {
 public:
  /// The carried object's kind, and the item that makes it: the sample character's parcel entry
  /// (equipment 1008 in slot 9, whose physics row 305 is the parcel's own).
  static constexpr uint64_t kCarriedKind = 16;
  static constexpr uint16_t kCarrierSlot = 9;
  /// Sets the carried ids apart from the other objects the item makes in a round.
  static constexpr uint64_t kIndexBase = 0x4000;

  /// The object's id for the player and round.
  static uint64_t ObjectId(uint8_t seat, int round);
  /// The player who takes the round's object: the first living simulated one; null without one.
  static const PeerPlayers::Player* Carrier(const PeerPlayers& players);
  /// The take and the release (or, with `pickUp`, the pick-up) of the first living simulated player;
  /// none without one.
  static PeerPlayers::Messages RoundPlay(const PeerPlayers& players, int round, bool pickUp = false);
  /// The player takes this round's object to carry, then lets it go where it stands.
  static PeerPlayers::Messages TakeAndLetGo(const PeerPlayers::Player& actor, int round);
  /// The player takes this round's object to carry, then the server has it picked up.
  static PeerPlayers::Messages TakeAndPickUp(const PeerPlayers::Player& actor, int round);

  /// The thrown object's kind and slot: the sample character's grenade (equipment 1002 in slot 2).
  static constexpr uint64_t kThrownKind = 23;
  static constexpr uint16_t kThrowSlot = 2;
  static constexpr uint64_t kThrownIndexBase = 0x5000;
  static uint64_t ThrownId(uint8_t seat, int round);
  /// The first living simulated player throws its grenade at the round's play start (129 with the
  /// spawn flag, a little ahead of its chest); none without one.
  static PeerPlayers::Messages RoundThrow(const PeerPlayers& players, int round,
                                          const std::function<bool(const PeerPlayers::Player&)>& carriesGrenade);
};

}  // namespace kestrel::peers
