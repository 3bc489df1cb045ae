#pragma once

#include <memory>
#include <vector>

#include "world/rope/RopeWall.h"

namespace kestrel::world {

/// The loaded level's planar collision shapes: the frame of every rope wall with an outline,
/// its edges built once the battle has loaded rather than at the first climb.
struct LevelCollisionShapes {
  std::vector<std::shared_ptr<RopeWallFrame>> frames;

  /// Built from the current rope area registry; empty without one or without walls.
  static std::shared_ptr<LevelCollisionShapes> Build();
  /// The walls of the last build, for the host's summary (the context drops its shapes with the battle).
  static int& LastWallCount();
};

}  // namespace kestrel::world
