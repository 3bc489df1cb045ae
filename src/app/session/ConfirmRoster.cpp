/*
 * Keeps two lists of players, own and other, with a running count of confirmations, and tells the
 * scripts when an entry becomes confirmed. Load rebuilds both lists from a lobby message through
 * Reset and Add, then asks the scripts to open the view. MarkConfirmed later flips single entries
 * and raises the count that Clear returns to zero.
 */
#include "app/session/ConfirmRoster.h"

#include <algorithm>
#include <utility>

#include "app/session/SessionNames.h"
#include "core/Log.h"
#include "engine/Debug.h"
#include "net/lobby/lobby.gen.h"
#include "script/LuaCallbacks.h"
#include "session/PlayerData.h"

namespace kestrel::app {

namespace {
using Members = std::vector<std::shared_ptr<net::LobbyRecord249>>;

// Null records are skipped but still counted, so the result is a position in the list as received.
int IndexOf(const Members& list, int64_t id) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] && list[i]->GetField0() == id) return static_cast<int>(i);
  }
  return -1;
}
}  // namespace

const ConfirmEntry* ConfirmRoster::GetAt(int index, bool ownSide) const {
  const std::vector<ConfirmEntry>& list = ownSide ? own_ : other_;
  if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
  return &list[static_cast<size_t>(index)];
}

void ConfirmRoster::Add(int64_t playerId, int64_t value, std::string text, bool confirmed, bool ownSide) {
  (ownSide ? own_ : other_).push_back({playerId, value, std::move(text), confirmed});
}

void ConfirmRoster::MarkConfirmed(int64_t playerId) {
  for (bool ownSide : {true, false}) {
    std::vector<ConfirmEntry>& list = ownSide ? own_ : other_;
    for (size_t i = 0; i < list.size(); ++i) {
      if (list[i].playerId != playerId) continue;
      // A repeated push for the same player stops here, so the count rises once and the scripts
      // hear one event.
      if (list[i].confirmed) return;
      list[i].confirmed = true;
      ++confirmed_;
      // The flag and the count are already updated when the scripts run. The index is zero-based
      // within the side the flag names, which matches GetAt.
      script::LuaCallbacks::Dispatch(SessionNames::kScriptEventNames[1],
                                     {script::LuaValue(ownSide), script::LuaValue(static_cast<int64_t>(i))});
      return;
    }
  }
  engine::Debug::LogError("Confirm roster: player " + std::to_string(playerId) + " is on neither side");
}

void ConfirmRoster::Load(const net::Lobby411Request* message) {
  // Runs before the null check, so a null message still empties the roster and its context.
  Reset(message ? std::any(message->GetField0()) : std::any());
  if (!message) {
    Log::Error("Confirm roster: no side lists to load");
    return;
  }
  // Copies: the message belongs to the receive pool and other readers see it unchanged.
  Members own = message->GetField1();
  Members other = message->GetField2();
  const int64_t me = session::PlayerData::GetInstance().GetPlayerId();
  int position = IndexOf(own, me);
  if (position < 0) {
    position = IndexOf(other, me);
    // The sides arrive without regard to the local player, so finding them in the second list
    // exchanges the two.
    std::swap(own, other);
    if (position < 0) Log::ErrorFormat("Confirm roster: the local player {0} is on neither side", me);
  }
  // Puts the local player first by one exchange, not a shift: with the player at position 2, [A,
  // B, me] becomes [me, B, A]. Position 0 needs no move.
  if (position > 0) std::swap(own[static_cast<size_t>(position)], own[0]);
  for (const auto& m : own) {
    if (m) Add(m->GetField0(), m->GetField1(), std::string(), m->GetField2(), true);
  }
  for (const auto& m : other) {
    if (m) Add(m->GetField0(), m->GetField1(), std::string(), m->GetField2(), false);
  }
  const script::LuaValue view(SessionNames::kScriptViewKeys[1]);
  script::LuaCallbacks::SendViewCommand(view, SessionNames::kScriptTableName, {});
  script::LuaCallbacks::OpenView(view, 0, {});
}

void ConfirmRoster::Reset(std::any context) {
  context_ = std::move(context);
  Clear();
}

void ConfirmRoster::Clear() {
  own_.clear();
  other_.clear();
  confirmed_ = 0;
}

}  // namespace kestrel::app
