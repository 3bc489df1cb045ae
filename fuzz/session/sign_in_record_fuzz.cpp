// Sign-in replies decoded from arbitrary bytes into the player data and its
// registry entries, twice (a new player, then the same one refilled); then
// the record's texts as counter-table keys. Nothing may crash, the player's
// values must mirror the record, and a key must be kept exactly when it is
// decimal text of a 32-bit number.
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/ConfigTables.h"
#include "config/tables/character_tables.gen.h"
#include "engine/Debug.h"
#include "net/lobby/lobby.gen.h"
#include "session/DataRegistry.h"
#include "session/PlayerData.h"
#include "session/player/CharacterEntries.h"
#include "session/player/PlayerEntries.h"

namespace {

using namespace kestrel;

void Check(bool ok) {
  if (!ok) std::abort();
}

void InstallTables() {
  static const bool done = [] {
    std::vector<config::CharacterRow> rows(4);
    for (int i = 0; i < 4; ++i) {
      rows[i].SetColumn0(i);
      rows[i].SetColumn29(i % 2);
    }
    auto table = std::make_shared<config::CharacterTable>();
    table->SetRows(std::move(rows));
    config::ConfigTables::SetCharacterTable(table);
    engine::Debug::SetLogEnabled(false);
    return true;
  }();
  (void)done;
}

void CheckKey(const std::string& key) {
  session::CounterTable table;
  table.Set(key, 1);
  int32_t n = 0;
  auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), n);
  const bool number = !key.empty() && error == std::errc() && end == key.data() + key.size();
  Check(table.Values().size() == (number ? 1u : 0u));
  if (number) Check(table.GetByText(key, -1) == 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InstallTables();
  std::vector<uint8_t> bytes(data, data + size);
  net::Lobby103Response reply;
  try {
    reply.DecodeFrom(bytes);
  } catch (const net::TaggedFormatError&) {
    return 0;
  }
  const int64_t id = reply.GetField1();
  const net::LobbyRecord079* record = reply.GetField2().get();
  session::PlayerData& player = session::PlayerData::GetInstance();
  for (int round = 0; round < 2; ++round) {
    player.SetFromRecord(id, record);
    const int key = static_cast<int>(id);
    auto entry = session::PlayerEntry::Get(key);
    Check(entry != nullptr);
    Check(entry->GetName() == player.GetName());
    Check(session::KeyValueEntry::Get(key) != nullptr);
    Check(session::GroupTableEntry::Get(key) != nullptr);
    auto characters = session::CharacterCollection::Get(key);
    Check(characters != nullptr);
    Check(characters->CountActive() <= characters->Count());
    Check(record || (player.GetValue1() == 1 && player.GetName().empty()));
    if (record) Check(player.GetCharacterIds().size() == record->GetField6().size());
  }
  if (record) {
    CheckKey(record->GetField0());
    CheckKey(record->GetField9());
    for (const auto& pair : record->GetField3()) {
      if (pair) CheckKey(pair->GetField0());
    }
  }
  session::DataRegistry::GetInstance().Clear();
  player.Reset();
  return 0;
}
