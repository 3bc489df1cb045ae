/*
 * Keeps session values behind singletons and tells others when some of them change. Lobby pushes
 * are copied in field by field, so nothing here keeps a pointer into a message. Room status goes
 * out as a script event and a newly marked player as a broadcast, while the team sides are only
 * stored for later reading.
 */
#include "session/SessionHolders.h"

#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "net/lobby/lobby.gen.h"
#include "session/AppHooks.h"

namespace kestrel::session {

void LobbyCallbackHolder::RunPending() {
  if (!pending_) return;
  // Cleared first: the callback may wait again.
  std::function<void()> callback = std::move(pending_);
  // A moved-from std::function has an unspecified state, so this null is what makes HasPending
  // false while the callback runs.
  pending_ = nullptr;
  callback();
}

void LobbyCallbackHolder::Reset() {
  value_ = 0;
  pending_ = nullptr;
}

int MarkedPlayerSet::ChangedEvent() { return EventIds::At(85); }

void MarkedPlayerSet::Add(int64_t playerId) {
  // insert reports true only for a new id: adding 7 twice broadcasts once.
  if (ids_.insert(playerId).second) EventMessenger::Broadcast(ChangedEvent());
}

void LobbyStateHolder::SetFromPush1004(const net::Lobby1004Request& message) {
  status_ = static_cast<int32_t>(message.GetField3());
  value_ = static_cast<int32_t>(message.GetField1());
  idA_ = message.GetField0();
  idB_ = message.GetField4();
  idC_ = message.GetField5();
  // Notified last, so a script reacting to the event reads the new value and ids as well.
  Notify();
}

void LobbyStateHolder::SetStatus(int32_t status) {
  if (status == status_) return;
  status_ = status;
  Notify();
}

void LobbyStateHolder::Notify() const { AppHooks::SendScriptEvent(kStatusEvent, {script::LuaValue(int64_t{status_})}); }

MatchTeamsHolder::Side MatchTeamsHolder::FromRecord(const net::LobbyRecord105* record) {
  Side side;
  if (!record) return side;
  side.present = true;
  side.key = record->GetField0();
  side.value = record->GetField1();
  side.extra = record->GetField2();
  for (const auto& m : record->GetField3()) {
    if (!m) continue;
    side.members[m->GetField0()] = Member{m->GetField0(), m->GetField1(), m->GetField2(), m->GetField3()};
  }
  return side;
}

// Each side is replaced whole, so members of an earlier assignment do not linger.
void MatchTeamsHolder::BuildFrom(const net::Lobby1014Request& message) {
  first_ = FromRecord(message.GetField5().get());
  second_ = FromRecord(message.GetField6().get());
}

}  // namespace kestrel::session
