/*
 * Builds one list of entry ids per character id in a process-wide map and grows the lists until
 * they settle. Resolve sets the order: base lists first, then the battle mode's grants, then
 * passes over every pair of target and source players. Only InitBaseEntries creates lists; the
 * later steps append to existing ones and skip players without one. Appending refuses duplicates
 * and nothing is removed in between, so the total number of entries shows whether a pass changed
 * anything.
 */
#include "battle/session/EntryResolver.h"

#include <algorithm>
#include <set>

#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "config/ConfigTables.h"
#include "config/tables/TableRules.h"
#include "config/tables/WeaponPartRules.h"
#include "config/tables/battle_tables.gen.h"
#include "config/tables/character_tables.gen.h"
#include "config/tables/item_use_tables.gen.h"
#include "core/Log.h"

namespace kestrel::battle {

namespace {

int32_t CharacterIdOf(const PlayerBattleRecord& r) { return static_cast<int32_t>(r.Field3.Value()); }

}  // namespace

// A function-local static, built on first use. Being a std::map, it keeps references to one
// character's list valid when another list is added.
std::map<int32_t, std::vector<int32_t>>& EntryResolver::Lists() {
  static std::map<int32_t, std::vector<int32_t>> lists;
  return lists;
}

std::vector<int32_t> EntryResolver::BuildBaseEntries(const PlayerBattleRecord& record) {
  auto table = config::ConfigTables::GetCharacterTable();
  const int32_t configId = static_cast<int32_t>(record.Field8.Value());
  const config::CharacterRow* row = table ? table->GetRow(configId) : nullptr;
  if (!row) {
    Log::ErrorFormat("entries: character config {0} has no row", configId);
    return {};
  }
  return config::CharacterItemIds(*row, static_cast<int32_t>(record.Field12.Value()),
                                  static_cast<int32_t>(record.Field13.Value()));
}

void EntryResolver::InitBaseEntries(const Team& teamOne, const Team& teamTwo) {
  // Lists of an earlier battle would otherwise survive, because emplace does not replace an
  // existing key.
  Clear();
  // An id belongs to its first player even when that one is left out: a later
  // player with the id must not take it with a base list of its own.
  std::set<int32_t> claimed;
  for (const Team* team : {&teamOne, &teamTwo}) {
    for (const PlayerBattleRecord* r : *team) {
      if (!r) continue;
      const int32_t id = CharacterIdOf(*r);
      // The id is claimed before the row is checked. If team one's player 3 has no row and team
      // two also has a player 3 with one, the second is refused as doubled and id 3 ends without a
      // list.
      if (!claimed.insert(id).second) {
        Log::ErrorFormat("entries: character id {0} is doubled; the later player is left out", id);
        continue;
      }
      auto table = config::ConfigTables::GetCharacterTable();
      // Checked here although BuildBaseEntries looks the row up too: that method answers a missing
      // row with an empty list, and storing it would make HasEntries true for a player who is left
      // out.
      if (!table || !table->GetRow(static_cast<int32_t>(r->Field8.Value()))) {
        Log::ErrorFormat("entries: player {0} has no character row; left out", id);
        continue;
      }
      Lists().emplace(id, BuildBaseEntries(*r));
    }
  }
}

void EntryResolver::AddModeEntries(const Team& teamOne, const Team& teamTwo, const config::BattleModeRow* modeRow) {
  if (!modeRow) {
    Log::Error("entries: no battle mode row; the mode grants nothing");
    return;
  }
  // Each character is on one team, so its list gets the mode's ids in the row's order either way.
  const Team* teams[2] = {&teamOne, &teamTwo};
  for (int list = 0; list < 2; ++list) {
    const std::vector<int32_t> grants = config::ModeItemIdsForList(*modeRow, list);
    if (grants.empty()) continue;
    for (const PlayerBattleRecord* r : *teams[list]) {
      // Testing for a list first keeps players who were left out from raising an error line in
      // AddEntries.
      if (r && HasEntries(CharacterIdOf(*r))) AddEntries(CharacterIdOf(*r), grants);
    }
  }
}

// One pass tries every source against every target, including a player against itself. A grant
// made early in the pass is already seen by later pairs, so the player order affects the order of
// ids within a list.
void EntryResolver::PropagateOnce(const Team& teamOne, const Team& teamTwo) {
  const Team* teams[2] = {&teamOne, &teamTwo};
  for (int t = 0; t < 2; ++t) {
    for (const PlayerBattleRecord* target : *teams[t]) {
      if (!target || !HasEntries(CharacterIdOf(*target))) continue;
      for (int s = 0; s < 2; ++s) {
        for (const PlayerBattleRecord* source : *teams[s]) {
          if (!source || !HasEntries(CharacterIdOf(*source))) continue;
          // Team indices 0 and 1 are passed on as team numbers 1 and 2; ApplyEntry only compares
          // them for equality.
          ApplySource(CharacterIdOf(*source), t + 1, CharacterIdOf(*target), s + 1);
        }
      }
    }
  }
}

void EntryResolver::ApplySource(int32_t source, int targetTeam, int32_t target, int sourceTeam) {
  auto it = Lists().find(source);
  // A std::map iterator stays valid while lists grow, but iterators into the vector would not:
  // when source and target are the same player, an append may reallocate the list being walked.
  if (it == Lists().end()) return;
  // Read afresh at every step: entries appended during the walk are visited too.
  for (size_t i = 0; i < it->second.size(); ++i) ApplyEntry(it->second[i], source, targetTeam, target, sourceTeam);
}

// The id arrives by value, so it stays usable when the append below moves the source's own list.
void EntryResolver::ApplyEntry(int32_t entry, int32_t source, int targetTeam, int32_t target, int sourceTeam) {
  auto table = config::ConfigTables::GetConfigTable77();
  const config::ConfigRow77* row = table ? table->GetRow(entry) : nullptr;
  // An id without a row in this table simply grants nothing, so it is not logged.
  if (!row) return;
  if (config::GrantsTo(*row, source == target, targetTeam == sourceTeam)) {
    AddEntries(target, row->GetGrantedIds().Values());
  }
}

// Adding 7, 9, 9 to a list of 5, 7 gives 5, 7, 9: ids are checked one at a time, so repeats inside
// the input are dropped too.
void EntryResolver::AddEntries(int32_t characterId, std::span<const int32_t> ids) {
  auto it = Lists().find(characterId);
  if (it == Lists().end()) {
    Log::ErrorFormat("entries: character {0} has no entry list", characterId);
    return;
  }
  for (int32_t id : ids) {
    if (std::find(it->second.begin(), it->second.end(), id) == it->second.end()) it->second.push_back(id);
  }
}

int32_t EntryResolver::CountEntries() {
  size_t count = 0;
  for (const auto& [id, list] : Lists()) count += list.size();
  return static_cast<int32_t>(count);
}

// The returned reference points into the shared map, so it must not be kept across Clear or
// another Resolve.
const std::vector<int32_t>& EntryResolver::GetEntries(int32_t characterId) {
  static const std::vector<int32_t> none;
  auto it = Lists().find(characterId);
  if (it == Lists().end()) {
    Log::ErrorFormat("entries: character {0} has no entry list", characterId);
    return none;
  }
  return it->second;
}

void EntryResolver::Resolve(const Team& teamOne, const Team& teamTwo, const config::BattleModeRow* modeRow) {
  InitBaseEntries(teamOne, teamTwo);
  AddModeEntries(teamOne, teamTwo, modeRow);
  // Say entry 10 of player 1 grants 20 to allies, and 20 grants 30 to allies. With player 1 ahead
  // of teammate 2, the first pass gives 20 to player 2, the second gives 30 to player 1, and a
  // third that adds nothing ends the loop. It terminates because lists only grow and the ids the
  // rows can grant are finite.
  for (;;) {
    const int32_t before = CountEntries();
    PropagateOnce(teamOne, teamTwo);
    if (CountEntries() == before) break;
  }
}

// The result points into the message's own records, so the message must outlive it.
EntryResolver::Team EntryResolver::TeamOf(const net::NetArray<PlayerBattleRecord>& list) {
  Team team;
  team.reserve(list.Items().size());
  for (const PlayerBattleRecord& r : list.Items()) team.push_back(&r);
  return team;
}

// Without a running session the mode row is null, so the mode step logs and adds nothing while
// base lists and propagation still run.
void EntryResolver::Resolve(const net::BattleMessage1006Fields& start) {
  BattleSession* session = ActiveBattle::GetSession();
  Resolve(TeamOf(start.Field6), TeamOf(start.Field7), session ? session->GetBattleModeRow() : nullptr);
}

}  // namespace kestrel::battle
