/*
 * Builds the two teams of a match from its start message and keeps a separate index from player id
 * to team code and name. Load refills both teams, gives them opposite sides and then puts the
 * local player at the front of the own team; AddJoiner later fits a single member into that order.
 * The index is filled from the room's teams or the battle's member lists, a later record
 * overwriting an earlier one for the same id.
 */
#include "app/session/MatchTeams.h"

#include <algorithm>
#include <climits>
#include <string>

#include "core/Log.h"
#include "session/PlayerData.h"

namespace kestrel::app {

namespace {
int64_t LocalPlayerId() { return session::PlayerData::GetInstance().GetPlayerId(); }

std::shared_ptr<MatchMember> MemberOf(const MatchStartMember& e) {
  auto m = std::make_shared<MatchMember>();
  m->flag = e.flag;
  m->playerId = e.playerId;
  m->side = e.side;
  m->name = e.name;
  m->valueA = e.valueA;
  m->valueB = e.valueB;
  m->flagB = e.hasSub && e.subFlag;
  m->values = e.values;
  return m;
}

// Any side other than 1 gives 1.
int OtherSide(int side) { return side == 1 ? 2 : 1; }
}  // namespace

void MatchTeams::Load(const MatchStartMessage& message) {
  teamA_->Clear();
  teamB_->Clear();
  valueA = message.valueA;
  valueB = message.valueB;
  flag = message.flag;
  ownTeam = message.ownTeam;
  valueC = message.valueC;
  // Each entry's own team code picks the team, not the list it came in: 1 goes to A, any other
  // code to B.
  for (const auto* list : {&message.firstMembers, &message.secondMembers}) {
    for (const MatchStartMember& entry : *list) {
      (entry.teamCode == 1 ? teamA_ : teamB_)->Members().push_back(MemberOf(entry));
    }
  }
  // Sides come from the front members, so they are read while the message's order still stands,
  // before the own team is sorted.
  AssignSides();
  PutOwnFirst();
}

void MatchTeams::AssignSides() {
  if (teamA_->Count() == 0) {
    // Both teams then keep the sides they had.
    if (teamB_->Count() == 0) return;  // no member gives no side
    teamB_->SetSide(teamB_->Members().front()->side);
    teamA_->SetSide(OtherSide(teamB_->GetSide()));
  } else {
    // A front member on side 2 gives team A side 2 and team B side 1.
    teamA_->SetSide(teamA_->Members().front()->side);
    teamB_->SetSide(OtherSide(teamA_->GetSide()));
  }
}

void MatchTeams::PutOwnFirst() {
  auto& members = OwnTeam()->Members();
  std::stable_sort(members.begin(), members.end(),
                   [](const auto& a, const auto& b) { return a->playerId < b->playerId; });
  const int64_t own = LocalPlayerId();
  auto it = std::find_if(members.begin(), members.end(), [own](const auto& m) { return m->playerId == own; });
  if (it == members.end()) {
    Log::Error("The local player " + std::to_string(own) + " is not in the own team of the match");
    return;
  }
  // Moves only the local player: with own id 30, 10, 20, 30, 40 becomes 30, 10, 20, 40.
  std::rotate(members.begin(), it, it + 1);
}

bool MatchTeams::AddJoiner(const MatchStartMember& member) {
  if (member.playerId == 0) return false;
  // Removed from both teams first, so a player who rejoins or changes team is not listed twice.
  for (const auto& team : {teamA_, teamB_}) {
    auto& members = team->Members();
    members.erase(std::remove_if(members.begin(), members.end(),
                                 [&](const auto& m) { return m->playerId == member.playerId; }),
                  members.end());
  }
  // Counted after the removal: a sole member who rejoins counts as the first, and the sides are
  // assigned again.
  const bool wasEmpty = teamA_->Count() == 0 && teamB_->Count() == 0;
  const auto& team = member.teamCode == 1 ? teamA_ : teamB_;
  auto& members = team->Members();
  // After the members of lower ids, the own team's leader staying in front.
  auto at = std::find_if(members.begin(), members.end(), [&](const auto& m) {
    // The local leader is skipped despite a higher id: 15 joining 30, 10, 20, 40 gives 30, 10, 15,
    // 20, 40.
    return m->playerId > member.playerId && !(team == OwnTeam() && m == members.front() && m->playerId == LocalPlayerId());
  });
  members.insert(at, MemberOf(member));
  if (wasEmpty) AssignSides();
  return true;
}

std::shared_ptr<PlayerTeamEntry> PlayerTeamIndex::GetOwn() const {
  const int64_t own = LocalPlayerId();
  // The keys are 32-bit; a wider id would be cut down and could match another player's entry.
  if (own < INT32_MIN || own > INT32_MAX) return nullptr;
  auto it = entries_.find(static_cast<int32_t>(own));
  return it == entries_.end() ? nullptr : it->second;
}

std::string PlayerTeamIndex::GetName(int32_t playerId) const {
  auto it = entries_.find(playerId);
  return it == entries_.end() ? std::string() : it->second->name;
}

int32_t PlayerTeamIndex::GetTeamCode(int32_t playerId) const {
  auto it = entries_.find(playerId);
  // 0 stands for a player who is not in the index.
  return it == entries_.end() ? 0 : it->second->teamCode;
}

PlayerTeamEntry& PlayerTeamIndex::Entry(int32_t playerId) {
  // An existing entry is updated in place, so holders of its pointer see the change.
  auto& slot = entries_[playerId];
  if (!slot) slot = std::make_shared<PlayerTeamEntry>();
  slot->playerId = playerId;
  return *slot;
}

// Leaves extra untouched; only SetFromMember writes it.
void PlayerTeamIndex::SetFromRecord(int32_t teamCode, const RoomPlayerRecord& record) {
  PlayerTeamEntry& e = Entry(record.playerId);
  e.teamCode = teamCode;
  e.name = record.name;
}

void PlayerTeamIndex::SetFromMember(int32_t teamCode, const MatchStartMember& member) {
  PlayerTeamEntry& e = Entry(member.playerId);
  e.teamCode = teamCode;
  e.name = member.name;
  e.extra = member.valueA;
}

void PlayerTeamIndex::LoadFromRoom(const RoomTeamsMessage& message) {
  // Other modes merge into the entries already there.
  if (message.mode == 1) Clear();
  for (const RoomTeamRecord* team : {&message.first, &message.second}) {
    for (const RoomPlayerRecord& record : team->players) SetFromRecord(team->teamCode, record);
  }
}

void PlayerTeamIndex::LoadFromBattle(const MatchStartMessage& message) {
  // Nothing is cleared, so players known only from the room stay listed.
  for (const auto* list : {&message.firstMembers, &message.secondMembers}) {
    for (const MatchStartMember& member : *list) SetFromMember(member.teamCode, member);
  }
}

}  // namespace kestrel::app
