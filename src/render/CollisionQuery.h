#pragma once
// Physics tests of the world's queries and spawn placement. Main thread only.

#include <cstdint>

#include "engine/Vector.h"

namespace kestrel::engine {
class Collider;
}

namespace kestrel::render {

class CollisionQuery {
 public:
  /// Whether anything on the mask (global trigger mode) overlaps the capsule swept by a sphere of `radius`
  /// from `start` to `end`: the caps end exactly at the two points, and a segment shorter than the radius
  /// becomes a sphere at its midpoint. `capacity` bounds only how many colliders are collected (the world's
  /// callers pass 16); below 1 nothing is collected and the answer is false.
  static bool CapsuleOverlaps(int32_t layerMask, int capacity, engine::Vector3 start, engine::Vector3 end,
                              float radius);
  /// Whether `point` lies in or on the collider: its closest point is the point itself, exactly. False, with
  /// a log, without a collider.
  static bool ContainsPoint(const engine::Collider* collider, engine::Vector3 point);
};

}  // namespace kestrel::render
