#pragma once
// The battle session-info object: made empty by the connection holder and
// shared with the battle message router, which fills it as the battle goes.

namespace kestrel {

class BattleSessionInfo {
 public:
  virtual ~BattleSessionInfo() = default;

  /// The local player's team id.
  int GetTeamId() const { return teamId_; }
  void SetTeamId(int team) { teamId_ = team; }
  /// The session's mode value (2 selects the second interface layout).
  int GetMode() const { return mode_; }
  void SetMode(int mode) { mode_ = mode; }

 private:
  int teamId_ = 0;
  int mode_ = 0;
};

}  // namespace kestrel
