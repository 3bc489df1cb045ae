#pragma once
// The battle start's two player lists read as the match-start record of the
// team tables: the first list is side and team 1, the second side and team 2.

#include "app/session/MatchTeams.h"

namespace kestrel::net {
struct BattleMessage1006Fields;
struct BattleData11;
}

namespace kestrel::app {

MatchStartMessage MatchStartFromBattle(const net::BattleMessage1006Fields& start, int ownTeam);

/// Loads `MatchTeams` and `PlayerTeamIndex` from the start and logs what they hold.
void LoadTeamTablesFromBattle(const net::BattleMessage1006Fields& start, int ownTeam);

/// Files a player who joined after the start in `PlayerTeamIndex` under its own team.
void FileJoinedPlayer(const net::BattleData11& entry);

}  // namespace kestrel::app
