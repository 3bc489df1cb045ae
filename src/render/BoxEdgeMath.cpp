/*
 * Compares the direction's slope with that of the rectangle's corner to pick the edge it leaves
 * through.
 */
#include "render/BoxEdgeMath.h"

namespace kestrel::render {

engine::Vector3 BoxEdgeMath::PointOnBorder(const engine::Rect& halfExtents, float dx, float dy) {
  if (dx == 0 && dy == 0) return {0, 0, 0};  // the slope would be NaN
  const float w = halfExtents.x;
  const float h = halfExtents.y;
  const float s = dy / dx;
  const float corner = h / w;
  if (dx >= 0) {
    if (s <= -corner) return {-h / s, -h, 0};
    if (s <= corner) return {w, s * w, 0};
    // With half extents 4 by 2 and direction (1, 1), slope 1 exceeds 0.5, giving (2, 2).
    return {h / s, h, 0};
  }
  if (s <= -corner) return {h / s, h, 0};
  if (s <= corner) return {-w, -w * s, 0};
  return {-h / s, -h, 0};
}

}  // namespace kestrel::render
