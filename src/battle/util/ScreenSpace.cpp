/*
 * Tests world points against a camera's viewport and shows or hides objects through their local
 * scale, keeping no state between calls.
 */
#include "battle/util/ScreenSpace.h"

namespace kestrel::battle {

bool ScreenSpace::IsInView(const engine::Ref<engine::Camera>& camera, engine::Vector3 world) {
  engine::Vector3 v;
  return IsInView(camera, world, v);
}

bool ScreenSpace::IsInView(const engine::Ref<engine::Camera>& camera, engine::Vector3 world,
                           engine::Vector3& viewport) {
  engine::Camera* c = camera.get();
  if (!c) return false;
  const engine::Vector3 v = c->WorldToViewportPoint(world);
  viewport = v;
  return v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1 && v.z >= 0 && v.z <= c->farClipPlane();
}

void ScreenSpace::SetShownByScale(const engine::Ref<engine::Transform>& t, bool show) {
  engine::Transform* tr = t.get();
  if (!tr) return;
  if (show) {
    // A scale above the threshold is left alone, so an object already shown keeps its size: x 0.5
    // stays 0.5, x 0 becomes 1.
    if (tr->localScale().x <= 0.001f) tr->SetLocalScale({1, 1, 1});
  } else {
    tr->SetLocalScale({0, 0, 0});
  }
}

}  // namespace kestrel::battle
