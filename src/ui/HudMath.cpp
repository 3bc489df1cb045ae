/*
 * Projects world points through a camera held by reference, giving zeros when there is none, and
 * hands both view tests on to ScreenSpace.
 */
#include "ui/HudMath.h"

#include "battle/util/ScreenSpace.h"
#include "ui/UIRoot.h"

namespace kestrel::ui {

engine::Vector3 HudMath::WorldToScreen(const engine::Ref<engine::Camera>& camera, engine::Vector3 world) {
  engine::Camera* c = camera.get();
  return c ? c->WorldToScreenPoint(world) : engine::Vector3();
}

engine::Vector3 HudMath::WorldToCanvas(const engine::Ref<engine::Camera>& camera, engine::Vector3 world) {
  engine::Camera* c = camera.get();
  if (!c) return {};
  const engine::Vector3 v = c->WorldToViewportPoint(world);
  engine::Ref<UIRoot> root = UIRoot::GetInstance();
  const engine::Vector2 size = root ? root->GetRootSize() : engine::Vector2();
  // Moves the origin from the viewport's corner to the middle of the canvas: with a root size of
  // 1920 x 1080, viewport (0.75, 0.5) becomes (480, 0).
  return {v.x * size.x - size.x / 2, v.y * size.y - size.y / 2, 0};
}

bool HudMath::IsInView(const engine::Ref<engine::Camera>& camera, engine::Vector3 world) {
  return battle::ScreenSpace::IsInView(camera, world);
}

bool HudMath::IsInView(const engine::Ref<engine::Camera>& camera, engine::Vector3 world, engine::Vector3& viewport) {
  return battle::ScreenSpace::IsInView(camera, world, viewport);
}

}  // namespace kestrel::ui
