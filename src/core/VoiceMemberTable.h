#pragma once
// Per player of the current room, the voice flags set by the room messages and
// by the local player's choices. The room panel reads it; the voice chat
// controller writes the mute flag.

#include <cstdint>
#include <functional>
#include <unordered_map>

namespace kestrel {

class IVoiceChatPort;

class VoiceMember {
 public:
  explicit VoiceMember(int64_t playerId = 0) : playerId_(playerId) {}

  int64_t PlayerId() const { return playerId_; }
  void SetPlayerId(int64_t id) { playerId_ = id; }
  bool VoiceOn() const { return voiceOn_; }
  /// Writing the voice flag also clears the pending flag.
  void SetVoiceOn(bool on) {
    voiceOn_ = on;
    pending_ = false;
  }
  bool Pending() const { return pending_; }
  void SetPending(bool pending) { pending_ = pending; }
  bool MutedByMe() const { return mutedByMe_; }
  void SetMutedByMe(bool muted) { mutedByMe_ = muted; }
  bool VoiceAllowed() const { return voiceAllowed_; }

 private:
  friend class VoiceMemberTable;
  int64_t playerId_;
  bool voiceOn_ = false;
  bool pending_ = false;
  bool mutedByMe_ = false;
  bool voiceAllowed_ = true;
};

class VoiceMemberTable {
 public:
  VoiceMemberTable() { members_.reserve(10); }

  void Clear() { members_.clear(); }
  /// The member, or null.
  VoiceMember* Get(int64_t playerId);
  /// Adds a member with the initial flags when absent; an existing one is untouched.
  VoiceMember& Ensure(int64_t playerId);
  void SetVoiceOn(int64_t playerId, bool on) { Ensure(playerId).SetVoiceOn(on); }
  /// Only for a member already present; no member is created.
  void SetVoiceAllowed(int64_t playerId, bool allowed);
  void ForEach(const std::function<void(VoiceMember&)>& callback);
  size_t Count() const { return members_.size(); }

 private:
  std::unordered_map<int64_t, VoiceMember> members_;
};

/// The voice scripts' functions over the member table.
class VoiceScriptApi {
 public:
  /// Mutes every member except the local player.
  static void MuteAllOthers(VoiceMemberTable& table, IVoiceChatPort& voice, uint32_t localPlayerId);
  /// Walks every member; changes nothing.
  static int VisitMembers(VoiceMemberTable& table);
};

}  // namespace kestrel
