/*
 * Turns the battle start into one plain record and loads both team tables from it, so that the
 * teams and the index agree on each player's team code. A player who joins later goes through the
 * same member conversion and is then filed in the index, the teams and `TeamSources`. Loading a
 * start clears the joiners held by `TeamSources`, so a start must be loaded before its own joiners
 * are filed.
 */
#include "app/session/MatchTeamsFromBattle.h"

#include <string>

#include "app/session/TeamSources.h"
#include "core/Log.h"
#include "net/battle/messages/messages_world.gen.h"

namespace kestrel::app {

namespace {

// `listNumber` becomes both side and team code: 1 or 2 for the start's lists, the entry's own team
// for a joiner. An entry without Field1 gets player id 0.
MatchStartMember MemberOf(const net::BattleData11& entry, int32_t listNumber) {
  MatchStartMember member;
  member.flag = entry.Field16;
  member.playerId = entry.Field1 ? static_cast<int32_t>(entry.Field1->Value()) : 0;
  member.side = listNumber;
  member.name = static_cast<const std::string&>(entry.Field6);
  member.valueA = entry.Field2 ? static_cast<int32_t>(entry.Field2->Value()) : 0;
  member.valueB = static_cast<int32_t>(entry.Field3.Value());
  member.teamCode = listNumber;
  member.hasSub = entry.Field15.has_value();
  // Tests for presence before reading, as an empty optional must not be dereferenced; a sub-record
  // that is present but false gives hasSub true and subFlag false.
  member.subFlag = entry.Field15 && static_cast<bool>(*entry.Field15);
  for (const auto& value : entry.Field9) member.values.push_back(static_cast<int32_t>(value.Value()));
  return member;
}

}  // namespace

MatchStartMessage MatchStartFromBattle(const net::BattleMessage1006Fields& start, int ownTeam) {
  MatchStartMessage message;
  message.valueA = static_cast<int32_t>(start.Field2.Value());
  message.valueB = static_cast<int32_t>(start.Field3.Value());
  // Records only that Field5 is present, not what it holds.
  message.flag = start.Field5.has_value();
  message.ownTeam = ownTeam;
  message.valueC = static_cast<int32_t>(start.Field4.Value());
  for (const net::BattleData11& entry : start.Field6) message.firstMembers.push_back(MemberOf(entry, 1));
  for (const net::BattleData11& entry : start.Field7) message.secondMembers.push_back(MemberOf(entry, 2));
  return message;
}

void LoadTeamTablesFromBattle(const net::BattleMessage1006Fields& start, int ownTeam) {
  const MatchStartMessage message = MatchStartFromBattle(start, ownTeam);
  // A new battle: those who joined the last one are no longer in it.
  TeamSources::ClearJoined();
  MatchTeams& teams = MatchTeams::GetInstance();
  teams.Load(message);
  PlayerTeamIndex& index = PlayerTeamIndex::GetInstance();
  index.LoadFromBattle(message);
  const auto& own = teams.OwnTeam();
  // `front()` on an empty vector is undefined, so an empty own team is logged as led by player 0.
  const int32_t first = own->Count() > 0 ? own->Members().front()->playerId : 0;
  Log::Info("match teams: team 1 of " + std::to_string(teams.TeamA()->Count()) + " (side " +
            std::to_string(teams.TeamA()->GetSide()) + "), team 2 of " + std::to_string(teams.TeamB()->Count()) +
            " (side " + std::to_string(teams.TeamB()->GetSide()) + "), own team " + std::to_string(ownTeam) +
            " led by player " + std::to_string(first) + "; the team index knows " + std::to_string(index.Count()) +
            " players");
}

void FileJoinedPlayer(const net::BattleData11& entry) {
  const int32_t team = static_cast<int32_t>(entry.Field5);
  const MatchStartMember member = MemberOf(entry, team);
  // This check comes before the first table is touched, so a refused joiner leaves no entry behind
  // in the index.
  if (member.playerId == 0) {
    Log::Error("match teams: a joining player without an id is not filed");
    return;
  }
  PlayerTeamIndex& index = PlayerTeamIndex::GetInstance();
  index.SetFromMember(team, member);
  MatchTeams& teams = MatchTeams::GetInstance();
  teams.AddJoiner(member);
  // The team registry names its result rows by the battle's players: the joiner is one of them.
  TeamSources::FileJoined(entry);
  Log::Info("match teams: player " + std::to_string(member.playerId) + " joined team " + std::to_string(team) +
            "; the team index knows " + std::to_string(index.Count()) + " players, the match's teams " +
            std::to_string(teams.TeamA()->Count()) + " and " + std::to_string(teams.TeamB()->Count()));
}

}  // namespace kestrel::app
