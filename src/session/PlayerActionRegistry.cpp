/*
 * Stores a new id before broadcasting, so a listener that checks the set already finds it; a
 * repeated id broadcasts nothing.
 */
#include "session/PlayerActionRegistry.h"

#include "core/EventIds.h"
#include "core/EventMessenger.h"

namespace kestrel::session {

void PlayerActionRegistry::Add(int64_t playerId) {
  if (!ids_.insert(playerId).second) return;
  EventMessenger::Broadcast(EventIds::At(kAddedEventIndex));
}

void PlayerActionRegistry::Reset() {
  ids_.clear();
  pending_ = 0;
  busy_ = false;
}

}  // namespace kestrel::session
