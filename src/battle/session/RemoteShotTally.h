#pragma once
// What the client made of other players' shots that came as rays (the relay of
// a shooter's hitscan report), for the run's summary.

namespace kestrel::battle {

struct RemoteShotTally {
  /// Relays presented on a shooter the session knows, the rays they held, and the impacts played where a ray met the level.
  int relays = 0;
  int rays = 0;
  int impacts = 0;
  /// Hits of another player shown on the struck characters.
  int hitsShown = 0;
};

RemoteShotTally& GetRemoteShotTally();

}  // namespace kestrel::battle
