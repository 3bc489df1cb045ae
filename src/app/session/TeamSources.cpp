/*
 * Answers each query from data held elsewhere and keeps one thing of its own, a static map of late
 * joiners shared by every instance. A lookup by player id tries the battle start's first list,
 * then its second, then that map, so a start entry wins over a join record. With no start data,
 * name and side come back empty and 0 even for a filed joiner.
 */
#include "app/session/TeamSources.h"

#include <map>
#include <string>

#include "battle/match/CurrentMatchHolder.h"
#include "core/Log.h"
#include "net/battle/messages/messages_world.gen.h"
#include "core/BattleSessionInfo.h"
#include "net/lobby/ConnectionHolder.h"
#include "net/lobby/lobby.gen.h"
#include "session/ValueHolders.h"
#include "world/GameMain.h"

namespace kestrel::app {

namespace {
const net::BattleMessage1006Fields* StartInfo() {
  const auto& data = world::GameMain::GetInstance().GetStartData();
  return data ? &data->info : nullptr;
}

struct Joined {
  std::string name;
  int32_t side = 0;
};
std::map<int64_t, Joined>& JoinedPlayers() {
  static std::map<int64_t, Joined> joined;
  return joined;
}
// The pointer leads into the map's own entry, so it must not be kept across ClearJoined.
const Joined* FindJoined(int64_t playerId) {
  auto it = JoinedPlayers().find(playerId);
  return it == JoinedPlayers().end() ? nullptr : &it->second;
}

// An entry without Field1 is passed over, so it matches no id, not even 0.
template <class List>
const net::BattleData11* FindIn(const List& list, int64_t playerId) {
  for (const net::BattleData11& entry : list) {
    if (entry.Field1 && static_cast<int64_t>(entry.Field1->value) == playerId) return &entry;
  }
  return nullptr;
}

// An entry without Field1 still gets a slot, with id 0, so positions in out match those in the
// list.
template <class List>
void SlotsOf(const List& list, std::vector<util::StartSlot>& out) {
  out.clear();
  for (const net::BattleData11& entry : list) {
    out.push_back({entry.Field1 ? entry.Field1->value : 0u, static_cast<int32_t>(entry.Field3.Value())});
  }
}
}  // namespace

const net::Lobby1014Request* TeamSources::GetCurrentRoom() const {
  return battle::CurrentObjectHolder::GetInstance().GetCurrent().get();
}

const net::LobbyRecord111* TeamSources::GetLatestResult() const {
  const auto& held = session::HeldLobbyMessage::GetInstance().GetMessage();
  return held && held->HasField0() ? held->GetField0().get() : nullptr;
}

// On false both vectors keep whatever the caller had in them; on true their old contents are
// replaced.
bool TeamSources::GetStartLists(std::vector<util::StartSlot>& first, std::vector<util::StartSlot>& second) const {
  const net::BattleMessage1006Fields* info = StartInfo();
  if (!info) return false;
  SlotsOf(info->Field6, first);
  SlotsOf(info->Field7, second);
  return true;
}

std::string TeamSources::GetName(int64_t playerId) const {
  const net::BattleMessage1006Fields* info = StartInfo();
  if (!info) return {};
  const net::BattleData11* entry = FindIn(info->Field6, playerId);
  if (!entry) entry = FindIn(info->Field7, playerId);
  if (entry) return static_cast<const std::string&>(entry->Field6);
  const Joined* joined = FindJoined(playerId);
  return joined ? joined->name : std::string();
}

int32_t TeamSources::GetSide(int64_t playerId) const {
  const net::BattleMessage1006Fields* info = StartInfo();
  if (!info) return 0;
  if (FindIn(info->Field6, playerId)) return 1;
  if (FindIn(info->Field7, playerId)) return 2;
  const Joined* joined = FindJoined(playerId);
  return joined ? joined->side : 0;
}

void TeamSources::FileJoined(const net::BattleData11& entry) {
  if (!entry.Field1) return;
  const int64_t id = entry.Field1->value;
  const int32_t side = static_cast<int32_t>(entry.Field5);
  auto& joined = JoinedPlayers();
  // The limit stops new ids only. With 64 players kept, a 65th is refused, while a repeated join
  // of a kept player still replaces its name and side.
  if (!joined.count(id) && joined.size() >= kMaxJoined) {
    Log::Error("team sources: player " + std::to_string(id) + " joined past the " + std::to_string(kMaxJoined) +
               " players kept; its name is not filed");
    return;
  }
  // Only the two sides the start's lists give; any other is unknown, as for a stranger.
  joined[id] = {static_cast<const std::string&>(entry.Field6), side == 1 || side == 2 ? side : 0};
}

void TeamSources::ClearJoined() { JoinedPlayers().clear(); }

int32_t TeamSources::GetLocalSide() const {
  BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo();
  return info ? info->GetTeamId() : 0;
}

}  // namespace kestrel::app
