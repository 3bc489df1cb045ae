#include "session/ServerDataManagers.h"

#include "core/Log.h"

#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "engine/PlayerPrefs.h"
#include "net/lobby/lobby.gen.h"

namespace kestrel::session {

namespace {
int& ResetCount() {
  static int count = 0;
  return count;
}
}  // namespace

const SessionRecordCache::Record* SessionRecordCache::Lookup(int64_t id) const {
  auto it = records_.find(id);
  return it == records_.end() ? nullptr : &it->second;
}

void PlayerInfoCache::Set(int64_t id, const std::string& name, int64_t valueB, int64_t valueC,
                          const std::string& textC, const std::string& textD, int64_t valueD) {
  if (id == 0 || (valueC == 0 && textC.empty())) {
    Log::Notice("PlayerInfoCache: not stored: id " + std::to_string(id) + ", name " + name + ", valueB " +
                std::to_string(valueB) + ", valueC " + std::to_string(valueC) + ", textC " + textC + ", textD " +
                textD + ", valueD " + std::to_string(valueD));
    return;
  }
  PlayerInfoCache& cache = GetInstance();
  if (std::shared_ptr<PlayerInfo> entry = cache.TryGet(id)) {
    entry->name = name;
    entry->valueB = valueB;
    entry->valueC = valueC;
    entry->textC = textC;
    entry->valueD = valueD;
    if (!textD.empty()) entry->textD = textD;
    return;
  }
  auto entry = std::make_shared<PlayerInfo>(id);
  entry->name = name;
  entry->valueB = valueB;
  entry->valueC = valueC;
  entry->textC = textC;
  entry->textD = textD;
  entry->valueD = valueD;
  cache.Add(std::move(entry));
}

void PlayerInfoCache::SetValueC(int64_t id, int64_t valueC, const std::string& textC) {
  if (id == 0 || (valueC == 0 && textC.empty())) {
    Log::Error("PlayerInfoCache: nothing to set: id " + std::to_string(id) + ", valueC " + std::to_string(valueC) +
               ", textC " + textC);
    return;
  }
  std::shared_ptr<PlayerInfo> entry = GetInstance().TryGet(id);
  if (!entry) {
    Log::Error("PlayerInfoCache: no player " + std::to_string(id));
    return;
  }
  entry->valueC = valueC;
  entry->textC = textC;
}

void PlayerInfoCache::SetValueB(int64_t id, int64_t valueB) {
  std::shared_ptr<PlayerInfo> entry = GetInstance().TryGet(id);
  if (!entry) {
    Log::Error("PlayerInfoCache: no player " + std::to_string(id));
    return;
  }
  if (entry->valueB != valueB) entry->valueB = valueB;
}

void PlayerInfoCache::Add(std::shared_ptr<PlayerInfo> entry) {
  if (!entry) return;
  std::shared_ptr<PlayerInfo>& slot = players_[entry->GetPlayerId()];
  if (slot) {
    Log::Error("PlayerInfoCache: player " + std::to_string(entry->GetPlayerId()) + " (" + entry->name +
               ") replaces the entry of " + slot->name);
  }
  slot = std::move(entry);
}

std::shared_ptr<PlayerInfo> PlayerInfoCache::TryGet(int64_t id) const {
  auto it = players_.find(id);
  return it == players_.end() ? nullptr : it->second;
}

ServerDataManagerB::ServerDataManagerB()
    : LobbyHandlerSet({1083, 1084, 1081, 420}),
      saveSelected_([](int id) { engine::PlayerPrefs::SetInt(kSelectedKey, id); }),
      saveAutoSelect_([](bool on) { engine::PlayerPrefs::SetInt(kAutoSelectKey, on ? 1 : 0); }) {}

void ServerDataManagerB::AddLobbyHandlers() {
  LobbyHandlerSet::AddLobbyHandlers();
  // Read back without events: nothing changed that needs saving.
  autoSelect_ = engine::PlayerPrefs::GetInt(kAutoSelectKey, 1) == 1;
  storedInt_ = engine::PlayerPrefs::GetInt(kSelectedKey, 0);
  RemoveAutoSelectListener(saveAutoSelect_);
  RemoveSelectionListener(saveSelected_);
  AddAutoSelectListener(saveAutoSelect_);
  AddSelectionListener(saveSelected_);
}

void ServerDataManagerB::RemoveLobbyHandlers() {
  RemoveAutoSelectListener(saveAutoSelect_);
  RemoveSelectionListener(saveSelected_);
  LobbyHandlerSet::RemoveLobbyHandlers();
}

void ServerDataManagerB::SetStoredInt(int value) {
  if (value == storedInt_) return;
  storedInt_ = value;
  selectionChanged_(value);
}

void ServerDataManagerB::SetAutoSelect(bool on) {
  if (on == autoSelect_) return;
  autoSelect_ = on;
  autoSelectChanged_(on);
}

ServerData130Manager::ServerData130Manager() : LobbyHandlerSet({130}) {}

void ServerData130Manager::AddLobbyHandlers() {
  LobbyHandlerSet::AddLobbyHandlers();
  ++refreshes_;
}

ServerData1110Manager::ServerData1110Manager() : LobbyHandlerSet({1110, 1111, 1112, 1113}) {}

ServerData101Manager::ServerData101Manager() : LobbyHandlerSet({101}) {}

ServerData145Manager::ServerData145Manager() : LobbyHandlerSet({145}) {}

void ServerData145Manager::Step() {
  if (first_ && !second_) ++steps_;
}

ServerData1121Manager::ServerData1121Manager() : LobbyHandlerSet({1121, 1123}) {}

void ServerDataReset::AfterSignIn() {
  ServerData1090Manager::GetInstance().Reset();
  ServerData1110Manager::GetInstance().ForgetKept();
  ServerData1121Manager::GetInstance().ForgetKept();
  ++ResetCount();
}

int ServerDataReset::Count() { return ResetCount(); }

}  // namespace kestrel::session
