/*
 * Counts each room reset and clears both script states.
 */
#include "battle/match/MatchHandlers.h"

namespace kestrel::battle {

void RoomState::Reset(int) {
  ++resets_;
  scriptStateA_ = 0;
  scriptStateB_ = 0;
}

}  // namespace kestrel::battle
