#include "session/ServerData1090Manager.h"

#include <algorithm>
#include <string>

#include "config/ConfigTables.h"
#include "config/tables/equipment_tables.gen.h"
#include "core/Log.h"
#include "net/lobby/NetSend.h"
#include "net/lobby/lobby.gen.h"

namespace kestrel::session {

namespace {
constexpr int kListTag = 1097;
constexpr int kOneEntryTag = 1114;
}  // namespace

ServerData1090Manager::ServerData1090Manager()
    : LobbyHandlerSet({1097, 1091, 1093, 1095, 1114}, Attach::Repeat) {}

void ServerData1090Manager::RequestAll() { net::NetSend::Send(1090, std::make_shared<net::Lobby1090Request>(), true); }

void ServerData1090Manager::Request1091(int a, int b) {
  auto request = std::make_shared<net::Lobby1091Request>();
  request->SetField0(a);
  request->SetField1(b);
  net::NetSend::Send(1091, std::move(request), true);
}

const ServerData1090Manager::Entry* ServerData1090Manager::FindEntry(int id) const {
  for (const Entry& entry : entries_) {
    if (entry.id == id) return &entry;
  }
  return nullptr;
}

const ServerData1090Manager::Member* ServerData1090Manager::FindInGroup(int configId, int id) const {
  auto table = config::ConfigTables::GetConfigTable03();
  const config::ConfigRow03* row = table ? table->GetRow(configId) : nullptr;
  if (!row) {
    Log::Error("No ConfigTable03 row " + std::to_string(configId) + " for an activity group" +
               (table ? "" : " (the table is not loaded)"));
    return nullptr;
  }
  auto group = groups_.find(row->GetColumn0());
  if (group == groups_.end()) return nullptr;
  for (const Member& member : group->second.members) {
    if (member.id == id) return &member;
  }
  return nullptr;
}

void ServerData1090Manager::OnListMessage(net::TaggedMessage& message) {
  auto* list = dynamic_cast<net::Lobby1097Request*>(&message);
  if (!list) return;
  received_ = true;
  groups_.clear();
  entries_.clear();
  for (const auto& record : list->GetField0()) {
    if (record) Add(*record);
  }
}

void ServerData1090Manager::Reset() {
  received_ = false;
  entries_.clear();
  groups_.clear();
  ForgetKept();
}

void ServerData1090Manager::OnLobbyMessage(int tag, net::TaggedMessage& message) {
  if (tag == kListTag) {
    OnListMessage(message);
  } else if (tag == kOneEntryTag) {
    auto* one = dynamic_cast<net::Lobby1114Request*>(&message);
    if (!one || !one->GetField0()) return;
    RemoveEntry(static_cast<int32_t>(one->GetField0()->GetField0()));
    Add(*one->GetField0());
  } else {
    Keep(tag, message);
  }
}

void ServerData1090Manager::Add(const net::LobbyRecord098& record) {
  Entry entry;
  entry.id = static_cast<int32_t>(record.GetField0());
  entry.flag = record.GetField1();
  for (const auto& m : record.GetField2()) {
    if (!m) continue;
    entry.members.push_back(
        Member{static_cast<int32_t>(m->GetField0()), m->GetField1(), m->GetField2(), m->GetField3()});
  }
  // A later entry of the same id takes the group; FindEntry still finds the first.
  groups_[entry.id] = Group{entry.members};
  entries_.push_back(std::move(entry));
}

void ServerData1090Manager::RemoveEntry(int32_t id) {
  std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
  groups_.erase(id);
}

}  // namespace kestrel::session
