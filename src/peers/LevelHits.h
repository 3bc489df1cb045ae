#pragma once
// The map's breakable parts on the battle peer: a shot of the client's that
// meets a standing block of a wall segment before anything else breaks that
// block, and the server says so with the static piece hit (43) naming the
// segment's scene id; one that meets an intact camera prop first breaks the
// prop (103, the client's player as the breaker). Which block or prop a shot
// meets is read from the map's own boxes (MapWalls), which the broken ones
// then leave open. The match thread only.

#include <cstdint>

#include "peers/MapWalls.h"

namespace kestrel::peers {

class LevelHits {
 public:
  /// The break's cause the prop break carries: the client's own shot.
  static constexpr uint8_t kShotReason = 1;

  struct Counts {
    int blockHits = 0;       ///< standing blocks the client's shots met, each broken by it
    int segmentsBroken = 0;  ///< segments left without a standing block
    int propsBroken = 0;
  };

  /// What the server sends for a shot of `seat`'s from origin along direction within range
  /// that struck no player: a block's or a prop's break, or nothing.
  PeerPlayers::Messages Shot(MapWalls& walls, uint8_t seat, const Point3& origin, const Point3& direction,
                             float range);
  const Counts& GetCounts() const { return counts_; }

 private:
  Counts counts_;
};

}  // namespace kestrel::peers
