/*
 * Finds, creates and walks voice members keyed by player id; muting the others goes out through
 * the voice port rather than straight to the flags.
 */
#include "core/VoiceMemberTable.h"

#include <vector>

#include "core/VoiceChatPort.h"

namespace kestrel {

VoiceMember* VoiceMemberTable::Get(int64_t playerId) {
  auto it = members_.find(playerId);
  return it == members_.end() ? nullptr : &it->second;
}

// The reference survives later inserts, since unordered_map never moves its elements; Clear ends
// it.
VoiceMember& VoiceMemberTable::Ensure(int64_t playerId) {
  return members_.try_emplace(playerId, playerId).first->second;
}

void VoiceMemberTable::SetVoiceAllowed(int64_t playerId, bool allowed) {
  if (VoiceMember* member = Get(playerId)) member->voiceAllowed_ = allowed;
}

// The callback must not add or clear members: a rehash would invalidate the running iterator.
void VoiceMemberTable::ForEach(const std::function<void(VoiceMember&)>& callback) {
  if (!callback) return;
  for (auto& entry : members_) callback(entry.second);
}

void VoiceScriptApi::MuteAllOthers(VoiceMemberTable& table, IVoiceChatPort& voice, uint32_t localPlayerId) {
  // The controller writes into the table, so collect the ids first.
  std::vector<int64_t> others;
  table.ForEach([&](VoiceMember& m) {
    // Widening the unsigned id keeps it non-negative: 4294967295 compares as itself, not as -1.
    if (m.PlayerId() != static_cast<int64_t>(localPlayerId)) others.push_back(m.PlayerId());
  });
  for (int64_t id : others) voice.SetPlayerMuted(id, true);
}

int VoiceScriptApi::VisitMembers(VoiceMemberTable& table) {
  int visited = 0;
  table.ForEach([&](VoiceMember&) { ++visited; });
  return visited;
}

}  // namespace kestrel
