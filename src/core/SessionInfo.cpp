/*
 * Builds the fixed five-seat list for the record's own side, choosing the team by side and padding
 * missing players with empty seats.
 */
#include "core/SessionInfo.h"

namespace kestrel {

std::vector<SeatEntry> SessionInfo::BuildSeatList(const std::vector<SeatPlayer>& side1,
                                                  const std::vector<SeatPlayer>& side2) const {
  std::vector<SeatEntry> seats;
  if (side_ != 1 && side_ != 2) return seats;
  const std::vector<SeatPlayer>& team = side_ == 1 ? side1 : side2;
  seats.reserve(5);
  // Players past the fifth are ignored; with three players, the last two seats are marked empty.
  for (int i = 0; i < 5; ++i) {
    SeatEntry entry;
    entry.Side = side_;
    entry.Seat = side_ == 1 ? i : i + 5;
    if (static_cast<size_t>(i) < team.size()) {
      entry.PlayerIndex = team[static_cast<size_t>(i)].index;
      entry.PlayerName = team[static_cast<size_t>(i)].name;
    } else {
      entry.Empty = true;
    }
    seats.push_back(std::move(entry));
  }
  return seats;
}

}  // namespace kestrel
