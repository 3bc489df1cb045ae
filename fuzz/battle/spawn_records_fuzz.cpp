// Battle start and joined-player messages into spawn records and entry lists.
// The first byte picks how the rest is read: decoded as the battle start
// message or the joined-players message, or taken as a compact description
// of two teams (character ids, configs, first entries) so that resolution
// runs on every input. Small tables (two characters, entries that grant to
// self, allies and enemies, a mode with grants) are installed once. Spawn
// records and resolution must never crash, every resolved list must begin
// with the player's base list and hold no id twice after it.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "battle/session/CharacterSpawnInfo.h"
#include "battle/session/EntryResolver.h"
#include "config/ConfigTables.h"
#include "config/tables/battle_tables.gen.h"
#include "config/tables/character_tables.gen.h"
#include "config/tables/item_use_tables.gen.h"
#include "core/Log.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_world.gen.h"

namespace {

using namespace kestrel;
using battle::EntryResolver;
using battle::PlayerBattleRecord;

void Check(bool ok) {
  if (!ok) std::abort();
}

template <class Table, class Row>
void Install(void (*set)(std::shared_ptr<Table>), std::vector<Row> rows) {
  auto table = std::make_shared<Table>();
  table->SetRows(std::move(rows));
  set(table);
}

const config::BattleModeRow& Tables() {
  static const config::BattleModeRow mode = [] {
    std::vector<config::CharacterRow> characters(2);
    for (int i = 0; i < 2; ++i) {
      characters[i].SetColumn0(i + 1);
      characters[i].SetColumn24(30 + i);
      characters[i].SetColumn28(config::IntArray{40, 41});
    }
    Install(&config::ConfigTables::SetCharacterTable, characters);
    std::vector<config::ConfigRow77> entries;
    for (int id = 30; id < 48; ++id) {
      config::ConfigRow77 r;
      r.SetId(id);
      r.SetGrantedIds(config::IntArray{id + 1, 30 + (id * 7) % 18});
      if (id % 5 != 0) r.SetTargetMask(config::IntArray{id % 8});  // some rows have no mask
      entries.push_back(r);
    }
    Install(&config::ConfigTables::SetConfigTable77, entries);
    config::BattleModeRow m;
    m.SetColumn22(config::IntArray{33, 44, 47});
    m.SetColumn23(config::IntArray{1, 3});  // shorter than the grants
    return m;
  }();
  return mode;
}

// The list of a character id belongs to the first player with that id (team one first).
void CheckResolved(const EntryResolver::Team& one, const EntryResolver::Team& two) {
  std::vector<int32_t> seen;
  for (const EntryResolver::Team* team : {&one, &two}) {
    for (const PlayerBattleRecord* r : *team) {
      const int32_t id = static_cast<int32_t>(r->Field3.Value());
      if (!EntryResolver::HasEntries(id) || std::count(seen.begin(), seen.end(), id) != 0) continue;
      seen.push_back(id);
      const std::vector<int32_t>& list = EntryResolver::GetEntries(id);
      const std::vector<int32_t> base = EntryResolver::BuildBaseEntries(*r);
      Check(list.size() >= base.size() && std::equal(base.begin(), base.end(), list.begin()));
      std::vector<int32_t> grown(list.begin() + static_cast<std::ptrdiff_t>(base.size()), list.end());
      for (int32_t g : grown) Check(std::count(base.begin(), base.end(), g) == 0);
      std::sort(grown.begin(), grown.end());
      Check(std::adjacent_find(grown.begin(), grown.end()) == grown.end());
    }
  }
}

void SpawnAll(const EntryResolver::Team& team, bool enemy) {
  for (const PlayerBattleRecord* r : team) {
    auto info = battle::CharacterSpawnInfo::Create(*r, enemy, EntryResolver::GetEntries(r->Field3.Value()));
    if (info) {
      Check(info->ObjectId.value >> 54 == battle::CharacterSpawnInfo::kCharacterKind);
      (void)info->GetDisplayName();
      (void)info->GetSpawnRotation();
    }
  }
}

void Run(const EntryResolver::Team& one, const EntryResolver::Team& two) {
  EntryResolver::Resolve(one, two, &Tables());
  CheckResolved(one, two);
  SpawnAll(one, false);
  SpawnAll(two, true);
  EntryResolver::Clear();
}

PlayerBattleRecord Described(const uint8_t* p) {
  PlayerBattleRecord r;
  r.Field3.SetValue(p[0] % 8);
  r.Field8.SetValue(p[1] % 3);  // config 0 has no row
  r.Field12.SetValue(28 + p[2] % 22);
  r.Field13.SetValue(p[3]);
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Tables();
  Log::SetLevel(0);
  const std::vector<uint8_t> bytes(data + 1, data + size);
  switch (data[0] % 3) {
    case 0: {
      net::BattleMessage1006 start;
      net::DirectReader reader(bytes);
      if (!start.ReadDirect(reader)) return 0;
      Run(EntryResolver::TeamOf(start.Data.Field6), EntryResolver::TeamOf(start.Data.Field7));
      break;
    }
    case 1: {
      net::BattleMessage1015 joined;
      net::DirectReader reader(bytes);
      if (!joined.ReadDirect(reader)) return 0;
      for (const PlayerBattleRecord& r : joined.Data.Field1.Items()) {
        auto info = battle::CharacterSpawnInfo::Create(r, false, EntryResolver::BuildBaseEntries(r));
        if (info) Check(info->EntryIds.size() >= 5);
      }
      break;
    }
    default: {
      std::vector<PlayerBattleRecord> players;
      for (size_t i = 0; i + 4 <= bytes.size() && players.size() < 16; i += 4) players.push_back(Described(&bytes[i]));
      EntryResolver::Team one, two;
      for (size_t i = 0; i < players.size(); ++i) (i % 2 ? two : one).push_back(&players[i]);
      Run(one, two);
      break;
    }
  }
  return 0;
}
