#pragma once
// Small geometric and scene queries of scene code.

#include <algorithm>
#include <string_view>

#include "core/Log.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Vector.h"

namespace kestrel::render {

class SceneQueryUtil {
 public:
  /// The first `T` on the root's object or below it (inactive ones included, in the engine's order) whose
  /// object is named exactly `name`; null when none, or with a log when there is no root.
  template <typename T>
  static engine::Ref<T> FindInChildrenByName(const engine::Component* root, std::string_view name) {
    if (!root || !root->gameObject()) {
      Log::Error("SceneQueryUtil.FindInChildrenByName: no root");
      return nullptr;
    }
    for (const engine::Ref<T>& c : root->GetComponentsInChildren<T>(true))
      if (c && c->gameObject()->name() == name) return c;
    return nullptr;
  }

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
