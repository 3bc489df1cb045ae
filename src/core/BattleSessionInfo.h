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
  /// The local player's entry of the battle start: its 32-bit value and seat.
  int32_t GetEntryValue() const { return entryValue_; }
  void SetEntryValue(int32_t value) { entryValue_ = value; }
  uint8_t GetSeat() const { return seat_; }
  void SetSeat(uint8_t seat) { seat_ = seat; }
  /// The interface's names: the local team (1 or 2) and the local player's
  /// index (its seat, the byte battle messages name players by).
  int GetLocalTeamId() const { return teamId_; }
  uint8_t GetLocalPlayerIndex() const { return seat_; }
  /// The local player's side in the match (1 or 2; 0 until the match says).
  int GetSide() const { return side_; }
  void SetSide(int side) { side_ = side; }
  /// Which of two colours (and children) each team panel uses: 1 or 2 (0 until set).
  int GetColourSide() const { return colourSide_; }
  void SetColourSide(int side) { colourSide_ = side; }
  /// The own side's value of the match assignment (its team id is the side's key).
  int64_t GetMatchValue() const { return matchValue_; }
  void SetMatchValue(int64_t value) { matchValue_ = value; }

 private:
  uint32_t playerId_ = 0;
  int teamId_ = 0;
  int mode_ = 0;
  int32_t entryValue_ = 0;
  uint8_t seat_ = 0;
  int64_t matchValue_ = 0;
  int side_ = 0;
  int colourSide_ = 0;
};

}  // namespace kestrel
