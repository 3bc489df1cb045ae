#pragma once
// What this client saw of other players' scout drones: the cars the server
// put out for them, the relayed poses their remote controllers took, and the
// cars that went again (and how many of those had moved off their placement);
// and the cars the server's takes broke.
// Main thread only.

namespace kestrel::world {

struct RemoteCarTally {
  int placed = 0;
  int poses = 0;
  int gone = 0;
  int movedOff = 0;
  /// Cars of any owner the server's take broke, live only, and the take's sounds the cars played
  /// (the local player's own take plays one more).
  int broken = 0;
  int takeSounds = 0;
};

RemoteCarTally& GetRemoteCarTally();

}  // namespace kestrel::world
