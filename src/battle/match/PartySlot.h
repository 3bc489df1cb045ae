#pragma once
// One slot of the player's party: the member's player id, a value of the slot
// entry, a value of the member's record, and the ready and occupied flags.

#include <cstdint>

namespace kestrel::battle {

struct PartySlot {
  int64_t playerId = 0;
  int64_t slotValue = 0;
  int64_t playerValue = 0;
  bool ready = false;
  bool occupied = false;
};

}  // namespace kestrel::battle
