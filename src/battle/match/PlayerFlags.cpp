/*
 * Keeps named integer values and broadcasts their changes. The sign-in list and the accepted
 * answers to request 111 both go through Set, so the same filter and event apply to either source.
 * The listener checks each answer's type before use and passes the result of request 143 on
 * without touching the table.
 */
#include "battle/match/PlayerFlags.h"

#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "net/lobby/lobby.gen.h"
#include "session/AppHooks.h"

namespace kestrel::battle {

namespace {
constexpr int kChangedEventIndex = 4;
constexpr int kChangeTag = 111;
constexpr int kResultTag = 143;
}  // namespace

int PlayerFlagTable::ChangedEvent() { return EventIds::At(kChangedEventIndex); }

void PlayerFlagTable::LoadFromSignIn(const net::Lobby103Response* message) {
  if (!message || !message->GetField2()) return;
  // The generated record has no "absent" for a list: an empty list is what a
  // record without one decodes to, and it must not count as loaded.
  const auto& list = message->GetField2()->GetField8();
  if (list.empty()) return;
  for (const auto& entry : list) {
    if (entry) Set(entry->GetField0(), entry->GetField1());
  }
  // Set only after the whole list is stored, so IsLoaded does not report true for a first load
  // still in progress.
  loaded_ = true;
}

void PlayerFlagTable::Set(const std::string& name, int64_t value) {
  if (name.empty()) return;
  auto& values = GetInstance().values_;
  // try_emplace leaves an existing value alone, so the old one can be compared: with 5 stored,
  // setting 5 ends quietly and setting 7 overwrites and broadcasts. A new name broadcasts whatever
  // its value.
  auto [it, added] = values.try_emplace(name, value);
  if (!added) {
    if (it->second == value) return;
    it->second = value;
  }
  EventMessenger::Broadcast<std::string, int64_t>(ChangedEvent(), name, value, true);
}

int64_t PlayerFlagTable::Get(const std::string& name) {
  const auto& values = GetInstance().values_;
  auto it = values.find(name);
  return it == values.end() ? -1 : it->second;
}

bool PlayerFlagTable::IsLoaded() { return GetInstance().loaded_; }

// Raises no change event, so anything holding a value it read earlier has to read again.
void PlayerFlagTable::Reset() {
  GetInstance().values_.clear();
  GetInstance().loaded_ = false;
}

PlayerFlagListener::PlayerFlagListener() : LobbyHandlerSet({kResultTag, kChangeTag}) {}

void PlayerFlagListener::OnLobbyMessage(int tag, net::TaggedMessage& message) {
  Keep(tag, message);
  if (tag == kChangeTag) {
    OnMessage111(message);
  } else if (tag == kResultTag) {
    OnMessage143(message);
  }
}

void PlayerFlagListener::OnMessage111(net::TaggedMessage& message) {
  auto* answer = dynamic_cast<net::Lobby111Response*>(&message);
  if (!answer) return;
  // Any code but 0 is a refusal, and the stored value stays as it was.
  if (answer->GetField0() != 0) {
    Log::Notice("Player flag change refused, code " + std::to_string(answer->GetField0()));
    return;
  }
  PlayerFlagTable::Set(answer->GetField1(), answer->GetField2());
}

void PlayerFlagListener::OnMessage143(net::TaggedMessage& message) {
  auto* answer = dynamic_cast<net::Lobby143Response*>(&message);
  if (!answer) return;
  session::AppHooks::SendScriptEvent(kResultEventName, {script::LuaValue(answer->GetField0())});
}

}  // namespace kestrel::battle
