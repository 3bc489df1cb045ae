#pragma once
// The map's breakable parts on the battle peer: a shot of the client's that
// meets a standing block of a wall segment before anything else breaks that
// block, and the server says so with the static piece hit (43) naming the
// segment's scene id; one that meets an intact camera prop first breaks the
// prop (103, the client's player as the breaker). Which block or prop a shot
// meets is read from the map's own boxes (MapWalls), which the broken ones
// then leave open. A blast breaks every standing block within its reach that
// no plain wall shelters, one piece hit a segment listing its blocks. The
// match thread only.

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
    int blastBlocks = 0;     ///< blocks blasts broke
    int blastSheltered = 0;  ///< blocks within a blast's reach a plain wall sheltered
  };

  /// What the server sends for a shot of `seat`'s from origin along direction within range
  /// that struck no player: a block's or a prop's break, or nothing.
  PeerPlayers::Messages Shot(MapWalls& walls, uint8_t seat, const Point3& origin, const Point3& direction,
                             float range);
  /// What the server sends for a blast at `centre` reaching `reach` metres: a piece hit for each
  /// segment with standing blocks in reach, naming them all. A block counts as in reach when its box
  /// does; a plain wall between the centre and the box's nearest point shelters it.
  PeerPlayers::Messages Blast(MapWalls& walls, const Point3& centre, float reach);
  const Counts& GetCounts() const { return counts_; }

 private:
  Counts counts_;
};

}  // namespace kestrel::peers
