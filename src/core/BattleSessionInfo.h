#pragma once
// The battle session-info object: made empty by the connection holder and
// shared with the battle message router, which fills it as the battle goes.

#include <cstdint>

namespace kestrel {

class BattleSessionInfo {
 public:
  virtual ~BattleSessionInfo() = default;

  /// The signed-in player's id (0 before sign-in); the voice code compares it.
  uint32_t GetPlayerId() const { return playerId_; }
  void SetPlayerId(uint32_t id) { playerId_ = id; }
  /// The local player's team id.
  int GetTeamId() const { return teamId_; }
  void SetTeamId(int team) { teamId_ = team; }
  /// The session's mode value (2 selects the second interface layout).
  int GetMode() const { return mode_; }
  void SetMode(int mode) { mode_ = mode; }

 private:
  uint32_t playerId_ = 0;
  int teamId_ = 0;
  int mode_ = 0;
};

}  // namespace kestrel
