#pragma once
// The lobby session record that the connection holder creates when it
// connects, and the five-seat list of the local side of a battle.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kestrel {

class SeatEntry {
 public:
  uint8_t PlayerIndex = 0;
  std::string PlayerName;
  int32_t Side = 0;
  int32_t Seat = 0;  ///< over both sides
  bool Empty = false;

  /// Position within the side, counted from 0 (seat 6 on side 2 reads 0).
  uint8_t GetSidePosition() const { return static_cast<uint8_t>(Side == 2 ? Seat - 6 : Seat - 1); }
  /// Stores a position counted from 1.
  void SetSidePosition(int32_t position) { Seat = Side == 2 ? position + 5 : position; }
  static int32_t ToSeat(int32_t side, int32_t position) { return side == 2 ? position + 5 : position; }
};

/// One player of a team list of the battle start data.
struct SeatPlayer {
  uint8_t index = 0;
  std::string name;
};

class SessionInfo {
 public:
  // The meaning of the fields other than the side belongs to the connection code.
  int32_t Value0 = 0;
  uint8_t Flags = 0;
  std::shared_ptr<void> Context;
  int32_t Value1 = 0;
  int32_t Value3 = 0;
  uint32_t PairLow = 0;
  uint32_t PairHigh = 0;

  int32_t Side() const { return side_; }
  void SetSide(int32_t side) { side_ = side; }
  void SetTeam(int32_t side) { side_ = side; }

  /// Five seats of this record's side, numbered 0-4 (side 1) or 5-9 (side 2),
  /// filled in list order from that side's team; empty for any other side.
  std::vector<SeatEntry> BuildSeatList(const std::vector<SeatPlayer>& side1, const std::vector<SeatPlayer>& side2) const;

 private:
  int32_t side_ = 0;
};

}  // namespace kestrel
