#pragma once
// Where a direction from a rectangle's centre leaves it (edge markers).

#include "engine/Geometry.h"
#include "engine/Vector.h"

namespace kestrel::render {

struct BoxEdgeMath {
  /// `halfExtents.x` / `.y` are the half width and height (its width and height are unused). The border point
  /// in the rectangle's plane, z 0; a vertical direction lands on the top or bottom edge at x 0, and no
  /// direction at all gives the centre.
  static engine::Vector3 PointOnBorder(const engine::Rect& halfExtents, float dx, float dy);
};

}  // namespace kestrel::render
