#pragma once
// Process-wide counts, for the host's summary: the times a replay's rewind held a joined player out until
// its replayed join, and the commands aimed at the held players' parts that were kept. A removal outside a
// rewind has no server message that causes it, so it is logged where it happens and not counted.

namespace kestrel::battle {

struct PlayerRemovals {
  static int HeldPlayers();
  static int KeptCommands();
  static void CountHeld(int commands);
};

}  // namespace kestrel::battle
