#pragma once
// The battle start's two player lists read as the match-start record of the
// team tables: the first list is side and team 1, the second side and team 2.

#include "app/session/MatchTeams.h"

namespace kestrel::net {
struct BattleMessage1006Fields;
}

namespace kestrel::app {

MatchStartMessage MatchStartFromBattle(const net::BattleMessage1006Fields& start, int ownTeam);

/// Loads `MatchTeams` and `PlayerTeamIndex` from the start and logs what they hold.
void LoadTeamTablesFromBattle(const net::BattleMessage1006Fields& start, int ownTeam);

}  // namespace kestrel::app
