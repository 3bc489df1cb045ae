/*
 * Presents the battle's spectator roster as a list of team mates to watch and step through. The
 * methods that read the roster first call Roster(), which swaps in the battle manager's current
 * one. Names and the out state come from the session's characters instead, so they work for
 * indexes the roster doesn't hold.
 */
#include "battle/session/RosterSpectate.h"

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "battle/session/SpectatorRoster.h"

namespace kestrel::battle {

namespace {

/// The participant whose character id owns the player index (kind 10 ids carry it in bits 32 to 53).
IBattleParticipant* ParticipantOf(uint8_t playerIndex) {
  // The shift drops the low 32 bits and the mask keeps the next 22, so an id of 0x0000000500000001
  // matches index 5.
  BattleContext* context = ActiveBattle::GetContext();
  if (!context) return nullptr;
  for (IBattleParticipant* p : context->GetListenerList()) {
    if (p && ((static_cast<uint64_t>(p->GetPackedId().ToInt64()) >> 32) & 0x3FFFFF) == playerIndex) return p;
  }
  return nullptr;
}

}  // namespace

const std::shared_ptr<SpectatorRoster>& RosterSpectate::Roster() const {
  BattleManager* manager = BattleManager::GetInstance();
  // Without a manager the last roster is kept; a manager that has none sets this to null, so
  // callers must test the result.
  if (manager && manager->GetSpectatorRoster() != roster_) roster_ = manager->GetSpectatorRoster();
  return roster_;
}

std::function<bool(uint8_t, uint8_t)> RosterSpectate::GetComparison() const {
  return [](uint8_t a, uint8_t b) { return a < b; };
}

std::string RosterSpectate::GetName(uint8_t playerIndex) const {
  IBattleCharacter* c = BattleSession::GetCharacterById(playerIndex);
  const CharacterSpawnInfo* spawn = c ? c->GetSpawnInfo() : nullptr;
  return spawn ? spawn->GetDisplayName() : std::string();
}

bool RosterSpectate::IsOut(uint8_t playerIndex) const {
  if (playerIndex == 0) return true;
  IBattleCharacter* c = BattleSession::GetCharacterById(playerIndex);
  return !c || c->IsBlocked();
}

bool RosterSpectate::IsWatched(uint8_t playerIndex) const {
  return Roster() && Roster()->GetWatchedId() == playerIndex;
}

std::vector<SpectateMember> RosterSpectate::GetMembers() const {
  std::vector<SpectateMember> members;
  if (!Roster()) return members;
  for (const auto& [id, agent] : Roster()->GetPlayers()) {
    const uint8_t index = static_cast<uint8_t>(id);
    // The last value is true only for a missing agent or character; IsOut also counts a blocked
    // one.
    members.push_back({index, ParticipantOf(index), !agent || !agent->GetCharacter()});
  }
  return members;
}

void RosterSpectate::Step(int direction) {
  if (!Roster()) return;
  // The roster's own order passes over mates out of play and keeps the watched one when nobody else is in.
  IBattleAgent* before = roster_->GetWatched();
  if (direction > 0) roster_->Next();
  else roster_->Previous();
  // The agents are compared because a step may find nobody else, and listeners should hear only of
  // a real move.
  if (roster_->GetWatched() != before) changed_.Raise(SpectateChange{kMovedKind});
}

}  // namespace kestrel::battle
