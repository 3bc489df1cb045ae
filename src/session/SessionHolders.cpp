#include "session/SessionHolders.h"

#include "core/EventIds.h"
#include "core/EventMessenger.h"

namespace kestrel::session {

void LobbyCallbackHolder::RunPending() {
  if (!pending_) return;
  // Cleared first: the callback may wait again.
  std::function<void()> callback = std::move(pending_);
  pending_ = nullptr;
  callback();
}

void LobbyCallbackHolder::Reset() {
  value_ = 0;
  pending_ = nullptr;
}

int MarkedPlayerSet::ChangedEvent() { return EventIds::At(85); }

void MarkedPlayerSet::Add(int64_t playerId) {
  if (ids_.insert(playerId).second) EventMessenger::Broadcast(ChangedEvent());
}

}  // namespace kestrel::session
