#pragma once
// Process-wide counts, for the host's summary: the players the battle session removed while running and
// the commands it dropped with them; the times a replay's rewind held a joined player out until its
// replayed join, and the commands aimed at the held players' parts that were kept.

namespace kestrel::battle {

struct PlayerRemovals {
  static int Players();
  static int Commands();
  static void Count(int commands);
  static int HeldPlayers();
  static int KeptCommands();
  static void CountHeld(int commands);
};

}  // namespace kestrel::battle
