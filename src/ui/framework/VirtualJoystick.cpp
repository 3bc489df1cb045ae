/*
 * Turns one pointer's press and drags into a knob position, a direction, an angle and a distance.
 * A press stores the pointer's id and screen position; UpdateStick then converts that position and
 * the current one into the area's local space and works from their difference, either directly or
 * through UpdateSnapped. Release and disable clear the id and the direction.
 */
#include "ui/framework/VirtualJoystick.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace kestrel::ui {

namespace {
constexpr float kTwoPi = 6.2831855f;
constexpr float kDegrees = 57.29578f;
}  // namespace

void VirtualJoystick::Awake() {
  Graphic::Awake();
  if (area && area->parent()) areaParent_ = area->parent()->GetComponent<engine::RectTransform>();
  engine::Ref<engine::RectTransform> back = background ? background->GetComponent<engine::RectTransform>() : nullptr;
  // Half the background's width, or 0 without one; SetRadius later changes radius_ alone, so
  // baseRadius_ keeps this value.
  radius_ = baseRadius_ = back ? back->sizeDelta().x * 0.5f : 0;
  if (background) pressPosition_ = {background->localPosition().x, background->localPosition().y};
  pointerPosition_ = {0, 0};
}

void VirtualJoystick::OnEnable() {
  Graphic::OnEnable();
  direction_ = {0, 0};
  ResetKnob();
}

void VirtualJoystick::OnDisable() {
  Graphic::OnDisable();
  pressedPointerId_.reset();
  if (direction_ != engine::Vector2(0, 0)) {
    direction_ = {0, 0};
    ResetKnob();
  }
}

void VirtualJoystick::OnPointerDown(engine::PointerEventData& e) {
  pressedPointerId_ = e.pointerId;
  pressPosition_ = pointerPosition_ = e.position;
  UpdateStick(e.position);
}

void VirtualJoystick::OnDrag(engine::PointerEventData& e) {
  // An empty id differs from every pointer id, so drags after a release or a disable end here too.
  if (pressedPointerId_ != e.pointerId) return;
  pointerPosition_ = e.position;
  UpdateStick(e.position);
}

void VirtualJoystick::OnPointerUp(engine::PointerEventData& e) {
  if (pressedPointerId_ != e.pointerId) return;
  pointerPosition_ = e.position;
  pressedPointerId_.reset();
  direction_ = {0, 0};
  ResetKnob();
  // Runs last, so the callback already sees IsPressed() false and a zero direction.
  if (onRelease) onRelease(e.position);
}

void VirtualJoystick::ResetKnob() {
  if (!knob) return;
  knob->SetLocalPosition(background ? background->localPosition() : engine::Vector3());
  OnValueChanged(0);
}

engine::Vector3 VirtualJoystick::ToArea(engine::Vector2 screen) const {
  engine::Vector3 point{screen.x, screen.y, 0};
  return area ? area->InverseTransformPoint(point) : point;
}

void VirtualJoystick::MoveKnob(engine::Vector3 c, engine::Vector3 p, float d) {
  if (!knob) return;
  engine::Vector3 rest = background ? background->localPosition() : engine::Vector3();
  // With radius 50 and an offset of (60, 80), d is 100 and the knob moves by (30, 40). When d and
  // the radius are both 0 this branch is taken, which avoids a division by zero.
  if (d <= radius_) {
    knob->SetLocalPosition(rest + (c - p));
  } else {
    knob->SetLocalPosition(rest + engine::Vector3((c.x - p.x) / d * radius_, (c.y - p.y) / d * radius_, 0));
  }
}

void VirtualJoystick::UpdateStick(engine::Vector2 screen) {
  engine::Vector3 c = ToArea(screen);
  engine::Vector3 p = ToArea(pressPosition_);
  if (snapToDirections) {
    UpdateSnapped(c, p);
    return;
  }
  const float d = engine::Vector3::Distance(c, p);
  distance_ = d;
  MoveKnob(c, p, d);
  engine::Vector3 n = (c - p).normalized();
  direction_ = {n.x, n.y};
  angle_ = engine::Vector3::Angle(c - p, engine::Vector3(1, 0, 0));
  if (c.y < 0) angle_ = -angle_;
  OnValueChanged(d);
}

void VirtualJoystick::UpdateSnapped(engine::Vector3 c, engine::Vector3 p) {
  const float d = engine::Vector3::Distance(c, p);
  distance_ = d * (areaParent_ ? areaParent_->transform()->localScale().x : 1.0f);
  // A press alone gives d = 0, where atan2 yields 0 and would point the stick right; the former
  // direction stays instead.
  if (d < 0.001f) return;
  const float s = SnapAngle(std::atan2(c.y - p.y, c.x - p.x));
  MoveKnob(c, p, d);
  direction_ = {std::cos(s), std::sin(s)};
  angle_ = s * kDegrees;
  if (c.y < 0) angle_ = -angle_;
  OnValueChanged(distance_);
}

float VirtualJoystick::SnapAngle(float a) const {
  if (directionCount < 1) return 0;
  if (a < 0) a += kTwoPi;
  a = std::fmod(a, kTwoPi);
  if (a < 0) a += kTwoPi;
  const float w = kTwoPi / static_cast<float>(directionCount);
  int i = std::min(static_cast<int>(std::floor(a / w)), directionCount - 1);
  // With 8 directions w is about 0.785: an angle of 6.0 falls in sector 7 with 0.50 left over,
  // more than w / 2, so i becomes 8 and the result 2π, the same direction as 0.
  if (a - w * static_cast<float>(i) >= w / 2) ++i;
  return w * static_cast<float>(i);
}

}  // namespace kestrel::ui
