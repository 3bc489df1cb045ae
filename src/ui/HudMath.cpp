#include "ui/HudMath.h"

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
  return {v.x * size.x - size.x / 2, v.y * size.y - size.y / 2, 0};
}

bool HudMath::IsInView(const engine::Ref<engine::Camera>& camera, engine::Vector3 world) {
  engine::Vector3 v;
  return IsInView(camera, world, v);
}

bool HudMath::IsInView(const engine::Ref<engine::Camera>& camera, engine::Vector3 world, engine::Vector3& viewport) {
  engine::Camera* c = camera.get();
  if (!c) return false;
  const engine::Vector3 v = c->WorldToViewportPoint(world);
  viewport = v;
  return v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1 && v.z >= 0 && v.z <= c->farClipPlane();
}

}  // namespace kestrel::ui
