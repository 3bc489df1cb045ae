#pragma once
// The objects this client made itself. The session's local player id is 0
// while the local character is down (its proxy shows it), but what the client
// threw or shot before stays its own: it must not be taken for another
// player's and made a second time. The id sequence of its own objects is
// kept for the battle, so an agent made again after a death never hands out
// an id an earlier object of the battle had.

#include <cstdint>

namespace kestrel::battle {

class BattleSession;

class OwnObjects {
 public:
  /// The player this client plays: the local player, else the character the local proxy shows; 0 without either.
  static uint8_t PlayerId(const BattleSession* session);
  /// The id's owner (its owner field's low byte) is the player this client plays.
  static bool Owns(const BattleSession* session, uint64_t id);

  /// The last sequence the owner's own objects used in the running battle (0 before the first).
  static int LastSequence(int owner);
  static void NoteSequence(int owner, int sequence);
  /// A new battle, or a new battle context, starts the sequences again.
  static void Reset();
};

}  // namespace kestrel::battle
