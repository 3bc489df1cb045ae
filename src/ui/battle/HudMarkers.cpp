/*
 * Finds the battle camera and places a world marker on screen through it, returning the distance
 * so that callers can label the marker.
 */
#include "ui/battle/HudMarkers.h"

#include "battle/BattleManager.h"
#include "ui/HudMath.h"
#include "ui/UIHelper.h"

namespace kestrel::ui {

engine::Ref<engine::Camera> HudMarkers::BattleCamera() {
  battle::BattleManager* manager = battle::BattleManager::GetInstance();
  if (!manager) return {};
  if (engine::Ref<engine::GameObject> object = manager->GetBattleCamera()) {
    // A camera object without a camera component falls through to the main camera as well.
    if (engine::Ref<engine::Camera> camera = object->GetComponent<engine::Camera>()) return camera;
  }
  return manager->mainCamera;
}

std::optional<float> HudMarkers::Place(const engine::Ref<engine::Camera>& camera,
                                       const engine::Ref<engine::Transform>& marker, engine::Vector3 world) {
  if (!marker) return std::nullopt;
  if (!camera || !HudMath::IsInView(camera, world)) {
    UIHelper::SetShownByScale(marker, false);
    return std::nullopt;
  }
  // Shown before the distance scale is set, because visibility is also done through scale and the
  // later write has to be the one that remains.
  UIHelper::SetShownByScale(marker, true);
  const float d = engine::Vector3::Distance(camera->transform()->position(), world);
  const float s = HudMath::DistanceScale(d);
  marker->SetLocalScale({s, s, s});
  marker->SetPosition(HudMath::WorldToScreen(camera, world));
  return d;
}

}  // namespace kestrel::ui
