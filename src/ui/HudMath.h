#pragma once
// World points in interface coordinates: screen pixels for markers on an
// overlay canvas, and positions relative to the interface canvas' centre.

#include "engine/Camera.h"
#include "engine/Object.h"
#include "engine/Vector.h"

namespace kestrel::ui {

class HudMath {
 public:
  /// The viewport point scaled to the camera's pixels; z is the distance in
  /// front of the camera (negative behind it). A missing camera gives 0.
  static engine::Vector3 WorldToScreen(const engine::Ref<engine::Camera>& camera, engine::Vector3 world);
  /// The viewport point times the interface root's size, less half that size;
  /// z is 0. Points behind the camera are not treated specially.
  static engine::Vector3 WorldToCanvas(const engine::Ref<engine::Camera>& camera, engine::Vector3 world);
  /// Inside the viewport ([0, 1] on both axes) and between the camera and its far plane.
  static bool IsInView(const engine::Ref<engine::Camera>& camera, engine::Vector3 world);
  /// As IsInView; the viewport point (z the depth) is written whether or not the point is in view.
  static bool IsInView(const engine::Ref<engine::Camera>& camera, engine::Vector3 world, engine::Vector3& viewport);
  /// The scale of a world marker at distance d from the camera: 1 below 5
  /// units, 1 - (d - 5) * 0.01 up to 25, 0.8 from there on.
  static float DistanceScale(float d) { return d < 5 ? 1.0f : d < 25 ? 1.0f - 0.01f * (d - 5) : 0.8f; }
};

}  // namespace kestrel::ui
