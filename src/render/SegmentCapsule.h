#pragma once
// Capsule occupancy along a segment: the capsule's end centres are the
// segment's ends moved inward by the radius (both at the midpoint when the
// segment is shorter than the radius), so the capsule spans the segment
// without reaching past it. Main thread only (physics queries).

#include <cstdint>

#include "engine/Vector.h"

namespace kestrel::render {

class SegmentCapsule {
 public:
  /// True when the capsule overlaps at least one collider on the mask (global trigger mode), looking at
  /// no more than `capacity` colliders from a pooled buffer.
  static bool IsBlocked(int32_t layerMask, int capacity, engine::Vector3 start, engine::Vector3 end, float radius);
};

/// The same test under its other name.
inline bool IsCapsuleOccupied(int32_t layerMask, int capacity, engine::Vector3 start, engine::Vector3 end,
                              float radius) {
  return SegmentCapsule::IsBlocked(layerMask, capacity, start, end, radius);
}

}  // namespace kestrel::render
