#pragma once
// The projection the heads-up world markers share: hidden by scale while the
// world point is outside the battle camera's view, else shown at its screen
// point and scaled by its distance from the camera.

#include <optional>

#include "engine/Camera.h"
#include "engine/Transform.h"
#include "engine/Vector.h"

namespace kestrel::ui {

class HudMarkers {
 public:
  /// The camera of the battle manager's battle camera object, else its main
  /// camera; null outside a battle.
  static engine::Ref<engine::Camera> BattleCamera();
  /// Places the marker; gives its distance from the camera, or none when it
  /// was hidden (out of view, or no camera or marker).
  static std::optional<float> Place(const engine::Ref<engine::Camera>& camera,
                                    const engine::Ref<engine::Transform>& marker, engine::Vector3 world);
};

}  // namespace kestrel::ui
