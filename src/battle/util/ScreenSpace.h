#pragma once
// What the game asks of the screen without knowing the interface: whether a
// world point is in a camera's view, and showing or hiding an object by its
// scale (how the scene's own markers and layouts are hidden). The
// interface's HUD helpers answer the same way.

#include "engine/Camera.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "engine/Vector.h"

namespace kestrel::battle {

class ScreenSpace {
 public:
  /// Inside the viewport ([0, 1] on both axes) and between the camera and its far plane.
  static bool IsInView(const engine::Ref<engine::Camera>& camera, engine::Vector3 world);
  /// As IsInView; the viewport point (z the depth) is written whether or not the point is in view.
  static bool IsInView(const engine::Ref<engine::Camera>& camera, engine::Vector3 world, engine::Vector3& viewport);
  /// Shows by scale (1, 1, 1) only when the x scale is 0.001 or less; hides with (0, 0, 0).
  /// A missing transform is ignored.
  static void SetShownByScale(const engine::Ref<engine::Transform>& t, bool show);
};

}  // namespace kestrel::battle
