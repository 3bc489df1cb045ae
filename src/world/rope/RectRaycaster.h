#pragma once
// Ray tests against a vertical rectangle without engine physics: the landing
// rects of the rope markers and the barricade slots measure openings with
// them. A hit on a border counts as inside.

#include "engine/Behaviour.h"
#include "engine/Vector.h"

namespace kestrel::world {

/// A vertical rectangle: its plane is dot(normal, x) + distance = 0.
struct RectPlane {
  int kind = 0;
  float width = 2;
  float height = 2;
  engine::Vector3 centre;
  engine::Vector3 normal{0, 0, 1};
  float distance = 0;
};

class RectRaycaster : public engine::Behaviour {
 public:
  /// The ray parameter where it meets the plane; -1 for a ray parallel to it.
  static float IntersectRayDistance(const RectPlane& rect, engine::Vector3 origin, engine::Vector3 direction);
  /// Whether the ray meets the rectangle ahead of its origin. `hit` is the
  /// point on the plane (kept even on a miss beside the rectangle), zero when
  /// the plane lies behind the origin or the ray runs parallel to it.
  static bool RaycastRect(const RectPlane& rect, engine::Vector3& hit, engine::Vector3 origin, engine::Vector3 direction);
};

}  // namespace kestrel::world
