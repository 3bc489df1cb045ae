#pragma once
// The on-screen stick: an invisible touch area (a graphic that takes hits and
// draws nothing). The pointer that goes down on it drives a knob relative to
// a background, clamped to a radius, and gives a direction, an angle and a
// distance that the battle panels read each frame; a later pointer takes the
// stick over. Optionally the direction snaps to a number of directions.
// Main thread only.

#include <functional>
#include <optional>

#include "engine/Transform.h"
#include "engine/Vector.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"

namespace kestrel::ui {

class VirtualJoystick : public engine::MaskableGraphic,
                        public engine::IPointerDownHandler,
                        public engine::IDragHandler,
                        public engine::IPointerUpHandler {
 public:
  engine::Ref<engine::Transform> knob;
  engine::Ref<engine::Transform> background;
  /// Screen positions are taken into this transform's local space.
  engine::Ref<engine::Transform> area;
  int directionCount = 8;
  bool snapToDirections = false;
  /// Called with the release position on the driving pointer's release (never on disable).
  std::function<void(engine::Vector2)> onRelease;

  float Radius() const { return radius_; }
  void SetRadius(float r) { radius_ = r; }
  float BaseRadius() const { return baseRadius_; }
  engine::Vector2 Direction() const { return direction_; }
  void SetDirection(engine::Vector2 d) { direction_ = d; }
  bool IsPressed() const { return pressedPointerId_.has_value(); }
  engine::Vector2 PointerPosition() const { return pointerPosition_; }
  void SetPointerPosition(engine::Vector2 p) { pointerPosition_ = p; }
  engine::Vector2 PressPosition() const { return pressPosition_; }
  /// Degrees; negative when the pointer is below the area's origin.
  float Angle() const { return angle_; }
  void SetAngle(float a) { angle_ = a; }
  float Distance() const { return distance_; }
  void SetDistance(float d) { distance_ = d; }

  /// The nearest of `directionCount` directions (radians in [0, 2π]).
  float SnapAngle(float radians) const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnPointerDown(engine::PointerEventData& e) override;
  void OnDrag(engine::PointerEventData& e) override;
  void OnPointerUp(engine::PointerEventData& e) override;
  /// Draws nothing; the area still takes hits.
  void OnPopulateMesh(engine::VertexHelper& vh) override { vh.Clear(); }

 protected:
  /// After every update with the distance, and with 0 when the knob is reset.
  virtual void OnValueChanged(float /*distance*/) {}

 private:
  void UpdateStick(engine::Vector2 screen);
  void UpdateSnapped(engine::Vector3 c, engine::Vector3 p);
  void MoveKnob(engine::Vector3 c, engine::Vector3 p, float d);
  void ResetKnob();
  engine::Vector3 ToArea(engine::Vector2 screen) const;

  engine::Ref<engine::RectTransform> areaParent_;
  float radius_ = 0;
  engine::Vector2 direction_;
  std::optional<int> pressedPointerId_;
  engine::Vector2 pressPosition_;
  float baseRadius_ = 0;
  engine::Vector2 pointerPosition_;
  float angle_ = 0;
  float distance_ = 0;
};

}  // namespace kestrel::ui
