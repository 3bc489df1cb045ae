#pragma once
// Process-wide counts of the players the battle session removed while running (a replay taking a join
// back) and of the commands it dropped with them, for the host's summary.

namespace kestrel::battle {

struct PlayerRemovals {
  static int Players();
  static int Commands();
  static void Count(int commands);
};

}  // namespace kestrel::battle
