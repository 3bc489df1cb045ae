/*
 * Turns a target transform from pointer movement and timed easing. Drag events set flags and time
 * stamps, and LateUpdate does the turning from them: first drag and inertia, then auto-rotation,
 * then levelling and a pending reset. Beginning a drag clears levelling and auto-rotation; ending
 * one starts levelling and inertia if inertia is enabled. Pointer movement is measured against
 * lastPointer, which each reading moves forward, so a movement is consumed once. Attach must come
 * before any drag can arrive, and the listeners are removed on Detach or destruction.
 */
#include "ui/preview/DragRotator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Input.h"
#include "engine/Quaternion.h"
#include "engine/Time.h"
#include "ui/PointerEventRelay.h"

namespace kestrel::ui {

namespace {
// The smallest positive float, so a speed counts as stopped practically only at zero.
constexpr float kSmallest = std::numeric_limits<float>::denorm_min();
float Clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }
}  // namespace

DragRotator::~DragRotator() {
  // The relay's listeners capture this and must not outlive the rotator.
  if (area_) Detach(area_);
}

void DragRotator::Attach(const engine::Ref<engine::GameObject>& dragArea, const engine::Ref<engine::Transform>& newTarget) {
  engine::Ref<PointerEventRelay> relay = PointerEventRelay::Get(dragArea);
  // The old area goes first, while the stored tokens are still its own. Detach also clears target,
  // which is why the new target is assigned at the end.
  if (area_ && area_ != dragArea) Detach(area_);
  beginToken_ = relay->onBeginDrag().AddListener([this](engine::PointerEventData* e) { OnBeginDrag(e); });
  endToken_ = relay->onEndDrag().AddListener([this](engine::PointerEventData* e) { OnEndDrag(e); });
  area_ = dragArea;
  target = newTarget;
}

void DragRotator::Detach(const engine::Ref<engine::GameObject>& dragArea) {
  engine::Ref<PointerEventRelay> relay = PointerEventRelay::Get(dragArea);
  relay->onBeginDrag().RemoveListener(beginToken_);
  relay->onEndDrag().RemoveListener(endToken_);
  beginToken_ = endToken_ = -1;
  if (area_ == dragArea) area_ = nullptr;
  target = nullptr;
}

void DragRotator::SetAutoTarget(const engine::Ref<engine::Component>& component) {
  autoTarget = component ? component->transform() : nullptr;
}

void DragRotator::SetDragParams(bool vertical, float divisor, float factor, float level) {
  allowVertical = vertical;
  dragDivisor = divisor;
  inertiaFactor = factor;
  levelSpeed = level;
}

void DragRotator::StartReset(bool altTarget, engine::Vector3 euler, float speed) {
  // The easing towards resetEuler runs inside the levelling step of LateUpdate, so a reset has to
  // switch levelling on.
  leveling = true;
  resetStart = engine::Time::time();
  resetPending = true;
  resetEuler = euler;
  resetSpeed = speed;
  resetAltTarget = altTarget;
}

void DragRotator::SetInertiaInput(float input, float aux) {
  if (!inertiaEnabled) return;
  inertiaInput = input;
  inertiaInputAux = aux;
  // Every input moves the press time forward, so the flick test measures from the last input to
  // the release.
  pressTime = engine::Time::unscaledTime();
}

void DragRotator::StopInertia() {
  angularSpeed = 0;
  inertiaElapsed = 0;
  inertiaActive = false;
}

void DragRotator::OnBeginDrag(engine::PointerEventData*) {
  if (!enabled || dragging) return;
  leveling = false;
  autoRotate = false;
  dragging = true;
  lastPointer = engine::Input::mousePosition();
  if (inertiaEnabled) {
    inertiaElapsed = 0;
    pressTime = engine::Time::unscaledTime();
    inertiaActive = false;
  }
}

void DragRotator::OnEndDrag(engine::PointerEventData*) {
  dragging = false;
  if (!inertiaEnabled) return;
  releaseTime = engine::Time::unscaledTime();
  inertiaActive = true;
  if (target) {
    settleEuler = target->localEulerAngles();
    target->SetLocalEulerAngles(settleEuler);
  }
  leveling = true;
  lastPointer.y = 0;
}

// Reports the vertical movement before it is zeroed. With vertical turning off, a move of (3, 10)
// returns (3, 0) but measures 10, so callers still see a mostly vertical drag and do not turn the
// model sideways.
engine::Vector3 DragRotator::PointerDelta(float* verticalMeasured) {
  const engine::Vector3 now = engine::Input::mousePosition();
  engine::Vector3 delta = now - lastPointer;
  lastPointer = now;
  *verticalMeasured = std::fabs(delta.y);
  if (!allowVertical) delta.y = 0;
  return delta;
}

// Reads the movement through PointerDelta and so uses it up: a turn later in the same frame sees
// only what moved since. No movement gives down.
engine::Vector3 DragRotator::GetDragAxis() {
  float vertical = 0;
  const engine::Vector3 delta = PointerDelta(&vertical);
  if (std::fabs(delta.x) > vertical) {
    if (delta.x > 0) return engine::Vector3::down();
    if (delta.x < 0) return engine::Vector3::up();
  } else {
    if (delta.y < 0) return engine::Vector3::right();
    if (delta.y > 0) return engine::Vector3::left();
  }
  return engine::Vector3::down();
}

void DragRotator::TurnByPointer() {
  if (!dragging) return;
  float vertical = 0;
  // Read before the target check so that lastPointer stays current even without a target.
  const engine::Vector3 delta = PointerDelta(&vertical);
  if (!target) return;
  // The angle grows with the length of the movement: 100 units at the default divisor of 200 give
  // 0.5.
  const float angle = delta.magnitude() / dragDivisor;
  if (std::fabs(delta.x) > vertical) {
    if (delta.x > 0)
      target->Rotate(engine::Vector3::down(), angle, engine::Transform::Space::World);
    else if (delta.x < 0)
      target->Rotate(engine::Vector3::up(), angle, engine::Transform::Space::World);
  } else {
    if (delta.y < 0)
      target->Rotate(engine::Vector3::right(), angle, engine::Transform::Space::World);
    else if (delta.y > 0)
      target->Rotate(engine::Vector3::left(), angle, engine::Transform::Space::World);
  }
}

void DragRotator::ApplyInertia(float input) {
  // Only a quick release carries on: with the default window of 0.1, a gap of 0.05 seconds
  // continues and 0.2 stops.
  if (releaseTime - pressTime >= flickWindow) {
    StopInertia();
    return;
  }
  const engine::Vector3 euler = target ? target->localEulerAngles() : engine::Vector3();
  // New input sets the speed directly; without input it decays by a share of itself. At decay 3
  // and a 0.02 second frame, a speed of 10 becomes 9.4. An inertiaFactor of 0, the default, gives
  // speed 0 and ends the inertia at once.
  if (input != 0 || std::fabs(angularSpeed) <= kSmallest)
    angularSpeed = inertiaFactor * input;
  else
    angularSpeed = angularSpeed + (0 - angularSpeed) * Clamp01(inertiaDecay * engine::Time::unscaledDeltaTime());
  if (target) target->SetLocalEulerAngles({euler.x, euler.y + angularSpeed, euler.z + angularSpeed});
  const bool stop = inertiaElapsed >= inertiaMaxTime || std::fabs(angularSpeed) <= kSmallest ||
                    releaseTime - pressTime >= flickWindow;
  if (!inertiaActive) return;
  if (stop)
    StopInertia();
  else
    inertiaElapsed += engine::Time::unscaledDeltaTime();
}

void DragRotator::LateUpdate() {
  if (engine::Input::touchCount() == 1) {
    TurnByPointer();
    if (inertiaActive) {
      ApplyInertia(inertiaInput);
      // Each input is used for one update; after that the speed decays until new input arrives.
      inertiaInput = 0;
    }
  }
  if (autoRotate && autoTarget)
    autoTarget->Rotate(engine::Vector3::up(), autoRotateSpeed, engine::Transform::Space::World);
  if (leveling) {
    if (!target) return;
    const float dt = engine::Time::deltaTime();
    // Keeps the heading and drops the tilt: angles of (20, 130, 5) ease towards (0, 130, 0).
    const engine::Quaternion upright = engine::Quaternion::Euler(0, target->localEulerAngles().y, 0);
    target->SetRotation(engine::Quaternion::Lerp(target->rotation(), upright, Clamp01(dt * levelSpeed)));
    if (resetPending) {
      engine::Ref<engine::Transform> reset = resetAltTarget ? autoTarget : target;
      if (reset)
        reset->SetRotation(
            engine::Quaternion::Lerp(reset->rotation(), engine::Quaternion::Euler(resetEuler), Clamp01(dt * resetSpeed)));
    }
  }
  if (resetPending) {
    // The easing gets one second of scaled time. After that, or as soon as a drag has cleared
    // levelling, the main target is set exactly to resetEuler; the alternative target stays where
    // the easing left it.
    if (leveling && engine::Time::time() - resetStart <= 1.0f) return;
    if (!resetAltTarget && target) target->SetRotation(engine::Quaternion::Euler(resetEuler));
    resetPending = false;
  }
}

int TouchInput::GetTouchCount() { return engine::Input::touchCount(); }

int TouchInput::IsPointerActive(bool useTouch) {
  if (useTouch) return engine::Input::touchCount();
  return engine::Input::GetMouseButton(0) || engine::Input::GetMouseButtonUp(0) ? 1 : 0;
}

}  // namespace kestrel::ui
