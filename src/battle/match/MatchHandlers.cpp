#include "battle/match/MatchHandlers.h"

#include <utility>

#include "core/EventIds.h"
#include "core/EventMessenger.h"

namespace kestrel::battle {

namespace {
constexpr int kLobbyClosed = 1;
std::function<void(int)>& Pending() {
  static std::function<void(int)> pending;
  return pending;
}
}  // namespace

RoomHandlers::RoomHandlers()
    : LobbyHandlerSet({1004, 1003, 1007, 1005, 1008, 1010, 1011, 1014, 1016, 1019, 1021, 1023, 1025, 1029, 1031,
                       155,  1033, 1034, 1027, 1035, 1037, 1044, 1057, 1059, 1056, 1061, 1072, 1060, 1081, 1092}) {}

MatchListHandlers::MatchListHandlers() : LobbyHandlerSet({119, 120, 121, 154, 156, 158}) {}

void RoomState::Reset(int) {
  ++resets_;
  scriptStateA_ = 0;
  scriptStateB_ = 0;
}

void RoomFlow::SetPendingResult(std::function<void(int)> callback) { Pending() = std::move(callback); }

bool RoomFlow::HasPendingResult() { return static_cast<bool>(Pending()); }

void RoomFlow::ResetSessionValues() { Pending() = nullptr; }

bool RoomFlow::TakePendingResult(int code) {
  std::function<void(int)> callback = std::move(Pending());
  Pending() = nullptr;
  if (!callback) return false;
  callback(code);
  return true;
}

}  // namespace kestrel::battle
