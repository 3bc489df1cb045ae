#pragma once
// What the server relays of the striker's doings in the moment before its
// strike on the client's player: its shot's trail to the client, the items it
// shows the client, its item's target, the low half of its carried object's
// id, and that object carried, handed to it and linked (let go at the round's
// end). Sent just before the strike's first hit, so the death's replay takes
// each of them back and plays it again. Match thread only, like PeerPlayers.

#include "peers/PeerPlayers.h"

namespace kestrel::peers {

class StrikeRelays {
 public:
  /// Sets the relayed object apart from the round's other carried objects.
  static constexpr uint64_t kIndexBase = 0x4800;
  /// The striker's item whose target the server names (the sample character's rifle, slot 1).
  static constexpr uint16_t kTargetSlot = 1;

  /// Who relays at `target`: a living simulated player of the other side, one other than `roundCarrier` (who
  /// took the round's object in the same item's hands) while there is one; null without any.
  static const PeerPlayers::Player* Striker(const PeerPlayers& players, const PeerPlayers::Player& target,
                                            uint8_t roundCarrier);
  /// The relays of `actor` aimed at `target` (the client's player) in the round; the carried object's
  /// only `withObject` (the actor's carrying slot is free).
  static PeerPlayers::Messages Before(const PeerPlayers::Player& actor, const PeerPlayers::Player& target, int round,
                                      bool withObject);
  /// The actor lets the round's relayed object go where it stands (the round's end).
  static PeerPlayers::Messages LetGo(const PeerPlayers::Player& actor, int round);
};

}  // namespace kestrel::peers
