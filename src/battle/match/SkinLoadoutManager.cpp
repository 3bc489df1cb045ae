/*
 * Passes skin messages from the lobby on to script functions and builds requests 156 and 158.
 * FetchScriptFunctions fills a table of slots that Call reads by index; an empty slot is skipped
 * silently, so the fetch has to come before the messages that should reach the scripts. The two
 * skin senders differ just in the visitor they hand to Send156, which looks up the characters and
 * collects the records. SendPairs parks a callback that the 158 branch of OnLobbyMessage later
 * takes out and runs.
 */
#include "battle/match/SkinLoadoutManager.h"

#include <string>
#include <utility>

#include "config/ConfigTables.h"
#include "config/tables/appearance_tables.gen.h"
#include "config/tables/character_tables.gen.h"
#include "core/Log.h"
#include "net/lobby/NetSend.h"
#include "net/lobby/lobby.gen.h"
#include "script/LuaHost.h"
#include "script/ScriptValues.h"

namespace kestrel::battle {

namespace {

// These values index both functions_ and kFunctionNames, so their order must match the name array:
// kOn119 is 0 for "On119" and kListProvider is 7 for "ListProvider".
enum Function { kOn119, kOn121, kOn154, kFunction4, kOnRecord156, kFunction6, kFunction7, kListProvider };

std::shared_ptr<net::LobbyRecord019> Record(int32_t character, int32_t value) {
  auto record = std::make_shared<net::LobbyRecord019>();
  // The record's fields are tags 1 and 2 on the wire.
  record->SetField1(character);
  record->SetField2(value);
  return record;
}

// Null for a missing table as well as for a missing row; the log text is the same for both.
const config::CharacterRow* CharacterRowOf(int32_t id) {
  auto table = config::ConfigTables::GetCharacterTable();
  const config::CharacterRow* row = table ? table->GetRow(id) : nullptr;
  // The request goes out without that character.
  if (!row) Log::ErrorFormat("Skin loadouts: no character row {0}; the character is left out", id);
  return row;
}

}  // namespace

SkinLoadoutManager::SkinLoadoutManager() : LobbyHandlerSet({119, 120, 121, 154, 156, 158}) {}

void SkinLoadoutManager::RemoveListeners() { RemoveLobbyHandlers(); }

void SkinLoadoutManager::RemoveLobbyHandlers() {
  // AddListeners does not bring the functions back, so FetchScriptFunctions has to run again
  // before the scripts hear anything.
  for (auto& f : functions_) f.reset();
  LobbyHandlerSet::RemoveLobbyHandlers();
}

void SkinLoadoutManager::FetchScriptFunctions() {
  std::shared_ptr<script::LuaTableRef> table = script::LuaHost::GetInstance().GetTable(kScriptTable);
  for (int i = 0; i < 8; ++i) {
    // A missing table, a null table and a missing function all end as an empty slot, which also
    // replaces a function kept from an earlier fetch.
    std::shared_ptr<script::LuaFunctionRef> f = table && !table->RawTable().IsNull() ? table->GetFunction(kFunctionNames[i]) : nullptr;
    functions_[i] = f && !f->IsNull() ? f : nullptr;
  }
}

void SkinLoadoutManager::Call(int index, const script::LuaArgs& args) {
  if (functions_[index]) functions_[index]->Call(args);
}

void SkinLoadoutManager::OnLobbyMessage(int tag, net::TaggedMessage& message) {
  switch (tag) {
    case 119:
      if (auto* m = dynamic_cast<net::Lobby119Response*>(&message)) Call(kOn119, {script::ScriptMessage(m)});
      break;
    case 121:
      if (auto* m = dynamic_cast<net::Lobby121Response*>(&message)) {
        // Field 1 decides whether the scripts hear of the answer; when it is not set, the code in
        // field 0 is just logged.
        if (m->GetField1()) {
          Call(kOn121, {script::ScriptMessage(m)});
        } else {
          Log::ErrorFormat("Skin loadouts: the skin change failed with code {0}", m->GetField0());
        }
      }
      break;
    case 154:
      if (auto* m = dynamic_cast<net::Lobby154Request*>(&message)) Call(kOn154, {script::ScriptMessage(m)});
      break;
    case 158:
      // With no callback waiting the answer is ignored and pairs_ keeps its earlier content.
      if (auto* m = dynamic_cast<net::Lobby158Response*>(&message); m && pendingPairs_) {
        pairs_.clear();
        for (const auto& r : m->GetField0())
          if (r) pairs_.push_back({static_cast<int32_t>(r->GetField0()), static_cast<int32_t>(r->GetField1())});
        // The callback is moved out and the member emptied before the call, so a callback that
        // calls SendPairs again does not have its new callback wiped afterwards.
        std::function<void()> callback = std::move(pendingPairs_);
        pendingPairs_ = nullptr;
        callback();
      }
      break;
    default:  // 120 and 156: accepted and dropped
      break;
  }
}

std::optional<std::vector<int64_t>> SkinLoadoutManager::GetScriptList() {
  script::LuaArgs results;
  if (functions_[kListProvider]) results = functions_[kListProvider]->Call({});
  // A missing provider and a provider that returns nothing both end here; of several results the
  // first alone is used.
  if (results.empty()) {
    Log::Error("Skin loadouts: the scripts gave no skin list");
    return std::nullopt;
  }
  return script::IntegersOf(results[0]);
}

void SkinLoadoutManager::Send156(int32_t skinId, const std::vector<int32_t>& characters,
                                 const std::function<void(const config::CharacterRow&, const AddRecord&)>& visit) {
  auto request = std::make_shared<net::Lobby156Request>();
  request->SetField0(skinId);
  std::vector<std::shared_ptr<net::LobbyRecord019>> records;
  for (int32_t c : characters) {
    const config::CharacterRow* row = CharacterRowOf(c);
    if (!row) continue;
    // Each added value becomes a record and is told to the scripts at once, so they hear of it
    // before the request is sent.
    visit(*row, [&](int32_t value, int kind) {
      records.push_back(Record(c, value));
      Call(kOnRecord156, {c, value, skinId, kind});
    });
  }
  request->SetField1(std::move(records));
  // Sent even when no character produced a record.
  net::NetSend::Send(156, std::move(request), true);
}

void SkinLoadoutManager::SendSkinToMatching(int32_t skinId, const std::vector<int32_t>& characters) {
  auto skins = config::ConfigTables::GetSkinItemTable();
  const config::SkinItemRow* skin = skins ? skins->GetRow(skinId) : nullptr;
  if (!skin || skin->GetTargetItemIds().Values().empty()) return;
  // With target ids {70, 71}, first list {70, 80} and second list {70}, the value is 70 and the
  // character gets two records, one per match.
  const int32_t value = skin->GetTargetItemIds().at(0);
  Send156(skinId, characters, [value](const config::CharacterRow& row, const AddRecord& add) {
    for (const config::IntArray* list : {&row.GetLoadoutList1(), &row.GetLoadoutList2()})
      for (int32_t e : *list)
        if (e == value) add(value, kMatchingRecord);
  });
}

void SkinLoadoutManager::SendSkinToAll(int32_t skinId, const std::vector<int32_t>& characters) {
  auto skins = config::ConfigTables::GetSkinItemTable();
  // The skin row is needed just as proof that the id exists; the values come from the character. A
  // first list {70, 80} gives records for 70 and 80.
  if (!skins || !skins->GetRow(skinId)) return;
  Send156(skinId, characters, [](const config::CharacterRow& row, const AddRecord& add) {
    for (int32_t e : row.GetLoadoutList1()) add(e, kAllRecord);
  });
}

void SkinLoadoutManager::SendPairs(const std::vector<int32_t>& first, const std::vector<int32_t>& second,
                                   std::function<void()> callback) {
  // Returns before the callback is stored, so one already waiting stays in place and the new one
  // is dropped without being run.
  if (first.size() != second.size()) return;
  // There is one slot: a second call before the answer replaces the first callback.
  pendingPairs_ = std::move(callback);
  auto request = std::make_shared<net::Lobby158Request>();
  std::vector<std::shared_ptr<net::LobbyRecord007>> records;
  for (size_t i = 0; i < first.size(); ++i) {
    records.push_back(std::make_shared<net::LobbyRecord007>());
    records.back()->SetField0(first[i]);
    records.back()->SetField1(second[i]);
  }
  request->SetField0(std::move(records));
  net::NetSend::Send(158, std::move(request), true);
}

}  // namespace kestrel::battle
