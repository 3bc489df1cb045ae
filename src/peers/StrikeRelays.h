#pragma once
// What the server relays of the striker's doings in the moment before its
// strike on the client's player: its shot's trail to the client, the items it
// shows the client, its item's target, the low half of its carried object's
// id, and that object carried, handed to it and linked. Sent just before the
// strike's first hit, so the death's replay takes each of them back and plays
// it again. Match thread only, like PeerPlayers.

#include "peers/PeerPlayers.h"

namespace kestrel::peers {

class StrikeRelays {
 public:
  /// Sets the relayed object apart from the round's other carried objects.
  static constexpr uint64_t kIndexBase = 0x4800;
  /// The striker's item whose target the server names (the sample character's rifle, slot 1).
  static constexpr uint16_t kTargetSlot = 1;

  /// The relays of `actor` aimed at `target` (the client's player) in the round.
  static PeerPlayers::Messages Before(const PeerPlayers::Player& actor, const PeerPlayers::Player& target, int round);
};

}  // namespace kestrel::peers
