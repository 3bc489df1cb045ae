#pragma once
// The path of a jump through an opening (a barricade's doorway or window, a
// rope landing) and the tests that the character's body fits along it.
// Pure physics queries. Main thread only.

#include "engine/Vector.h"

namespace kestrel::world {

struct OpeningJumpPath {
  /// Only the way to the entry point is tested (single-stage landings).
  bool startOnly = false;
  engine::Vector3 entry;
  engine::Vector3 exit;
  engine::Vector3 landing;
};

class SegmentBoxCheck {
 public:
  static constexpr float kWidthFactor = 0.55f;

  /// Whether anything on the mask overlaps the box swept from start to end:
  /// radius x widthFactor to each side, `height` tall with its bottom 0.01
  /// above the segment's middle (so a floor level with both points does not
  /// block), triggers ignored.
  static bool IsBlocked(engine::Vector3 start, engine::Vector3 end, int layerMask, float radius, float height,
                        float widthFactor);
  /// The swept box from the position (at the entry's height) to the entry
  /// (start-only paths) or to the landing at the exit's height; a full path
  /// also needs a standing capsule at the landing free. Radius, sweep
  /// height and stand height come from the battle settings.
  static bool IsVaultPathClear(const OpeningJumpPath& path, engine::Vector3 position, int layerMask);
};

}  // namespace kestrel::world
