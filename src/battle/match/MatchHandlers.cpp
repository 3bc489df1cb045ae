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
