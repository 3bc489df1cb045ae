#include "battle/match/MatchHandlers.h"

namespace kestrel::battle {

MatchListHandlers::MatchListHandlers() : LobbyHandlerSet({119, 120, 121, 154, 156, 158}) {}

void RoomState::Reset(int) {
  ++resets_;
  scriptStateA_ = 0;
  scriptStateB_ = 0;
}

}  // namespace kestrel::battle
