#pragma once
// Process-wide counts, for the host's summary: the players the battle session removed while running and
// the commands it dropped with them; the joined players a replay's rewind held out until their replayed
// join, and the commands of theirs it kept for the replays.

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
