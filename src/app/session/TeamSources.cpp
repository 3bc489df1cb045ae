#include "app/session/TeamSources.h"

#include "battle/match/CurrentMatchHolder.h"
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

template <class List>
const net::BattleData11* FindIn(const List& list, int64_t playerId) {
  for (const net::BattleData11& entry : list) {
    if (entry.Field1 && static_cast<int64_t>(entry.Field1->value) == playerId) return &entry;
  }
  return nullptr;
}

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
  return entry ? static_cast<const std::string&>(entry->Field6) : std::string();
}

int32_t TeamSources::GetSide(int64_t playerId) const {
  const net::BattleMessage1006Fields* info = StartInfo();
  if (!info) return 0;
  if (FindIn(info->Field6, playerId)) return 1;
  return FindIn(info->Field7, playerId) ? 2 : 0;
}

int32_t TeamSources::GetLocalSide() const {
  BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo();
  return info ? info->GetTeamId() : 0;
}

}  // namespace kestrel::app
