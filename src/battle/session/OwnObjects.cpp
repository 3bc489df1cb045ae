/*
 * Tells which packed ids belong to the player this client plays, and keeps the last sequence
 * number noted for each owner. Owns resolves the player through PlayerId and compares it with the
 * owner in the id. The sequences sit in one static map that does not depend on a session and last
 * until Reset empties it.
 */
#include "battle/session/OwnObjects.h"

#include <map>

#include "battle/BattleContext.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "core/PackedIdUtil.h"

namespace kestrel::battle {

namespace {
// The running battle's sequences; ActiveBattle drops them whenever its context
// changes, so a later battle never continues them, wherever its context lives.
std::map<int, int>& ForRunningBattle() {
  static std::map<int, int> last;
  return last;
}
}  // namespace

uint8_t OwnObjects::PlayerId(const BattleSession* session) {
  if (!session) return 0;
  if (session->GetLocalPlayerId() != 0) return session->GetLocalPlayerId();
  const BattleContext* context = session->GetContext();
  IBattleAgent* proxy = context ? context->GetLocalProxy() : nullptr;
  IBattleCharacter* character = proxy ? proxy->GetCharacter() : nullptr;
  return character ? static_cast<uint8_t>(character->GetCharacterId()) : 0;
}

bool OwnObjects::Owns(const BattleSession* session, uint64_t id) {
  const uint8_t own = PlayerId(session);
  // The zero test keeps ids whose owner byte is 0 from counting as own when there is no player.
  return own != 0 && PackedIdUtil::LowByte(PackedIdUtil::GetOwner(id)) == own;
}

int OwnObjects::LastSequence(int owner) {
  const std::map<int, int>& last = ForRunningBattle();
  const auto it = last.find(owner);
  return it == last.end() ? 0 : it->second;
}

void OwnObjects::NoteSequence(int owner, int sequence) { ForRunningBattle()[owner] = sequence; }

void OwnObjects::Reset() { ForRunningBattle().clear(); }

}  // namespace kestrel::battle
