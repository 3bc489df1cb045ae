#pragma once
// The entry ids every character of a battle starts with. A character's base
// list comes from its record and its character row; at battle start the
// battle mode grants entries to whole teams and entries grant further entries
// to their character, its allies or its enemies, pass after pass until
// nothing changes. Main thread only (battle start and joins).

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "battle/session/CharacterSpawnInfo.h"
#include "net/battle/messages/messages_world.gen.h"

namespace kestrel::config {
class BattleModeRow;
}

namespace kestrel::battle {

class EntryResolver {
 public:
  using Team = std::vector<const PlayerBattleRecord*>;

  /// Record's first entry id, character columns 24-26, its last fixed entry
  /// id, then column 28; empty (logged) without a character row.
  static std::vector<int32_t> BuildBaseEntries(const PlayerBattleRecord& record);
  /// Builds and spreads the lists of both teams. A player whose character id
  /// an earlier player has (team one first), or whose character has no row, is
  /// logged and left out; an id whose first player is left out has no list.
  static void Resolve(const Team& teamOne, const Team& teamTwo, const config::BattleModeRow* modeRow);
  /// The battle start message's two lists, with the running session's mode row.
  static void Resolve(const net::BattleMessage1006Fields& start);
  /// The character's list; an unknown id is logged and answered with an empty list.
  static const std::vector<int32_t>& GetEntries(int32_t characterId);
  static bool HasEntries(int32_t characterId) { return Lists().count(characterId) != 0; }
  static void Clear() { Lists().clear(); }
  static int32_t CountEntries();

  static void InitBaseEntries(const Team& teamOne, const Team& teamTwo);
  static void AddModeEntries(const Team& teamOne, const Team& teamTwo, const config::BattleModeRow* modeRow);
  static void PropagateOnce(const Team& teamOne, const Team& teamTwo);
  static void ApplySource(int32_t source, int targetTeam, int32_t target, int sourceTeam);
  static void ApplyEntry(int32_t entry, int32_t source, int targetTeam, int32_t target, int sourceTeam);
  /// Appends the ids the character's list lacks, in order.
  static void AddEntries(int32_t characterId, std::span<const int32_t> ids);

  static Team TeamOf(const net::NetArray<PlayerBattleRecord>& list);

 private:
  static std::map<int32_t, std::vector<int32_t>>& Lists();
};

/// Participant records of the battle start, resolved.
using ParticipantTable = EntryResolver;

}  // namespace kestrel::battle
