#pragma once
// Small geometric queries of scene code. Header only.

#include <algorithm>

#include "engine/Vector.h"

namespace kestrel::render {

class SceneQueryUtil {
 public:
  /// Distance from `p` to the segment a-b (to `a` when the segment has no length).
  static float DistanceToSegment(engine::Vector3 p, engine::Vector3 a, engine::Vector3 b) {
    const engine::Vector3 ab = b - a;
    const float len2 = engine::Vector3::Dot(ab, ab);
    if (len2 <= 1e-12f) return (p - a).magnitude();
    const float t = std::clamp(engine::Vector3::Dot(p - a, ab) / len2, 0.0f, 1.0f);
    return (p - (a + ab * t)).magnitude();
  }
};

}  // namespace kestrel::render
