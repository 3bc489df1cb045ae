#pragma once
// Turns a preview model under a single-touch drag on an interface area: the
// drag area's begin and end drag arrive through its PointerEventRelay, and
// each late update turns the target by the pointer's movement, eases it back
// upright, runs timed resets, auto-rotates a second transform and carries a
// flick on with a decaying speed. TouchInput is the pair of input helpers
// beside it. Main thread only.

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/Vector.h"
#include "engine/ui/UiEvent.h"

namespace kestrel::engine {
class PointerEventData;
}

namespace kestrel::ui {

class DragRotator {
 public:
  engine::Ref<engine::Transform> target;
  engine::Ref<engine::Transform> autoTarget;
  bool dragging = false;
  engine::Vector3 lastPointer;
  bool inertiaEnabled = true;
  float dragDivisor = 200;
  float inertiaFactor = 0;
  float flickWindow = 0.1f;
  float inertiaMaxTime = 5;
  float inertiaDecay = 3;
  float inertiaInput = 0;
  float inertiaInputAux = 0;
  bool inertiaActive = false;
  float pressTime = 0;
  float releaseTime = 0;
  float angularSpeed = 0;
  float inertiaElapsed = 0;
  bool allowVertical = false;
  bool enabled = true;
  bool leveling = false;
  engine::Vector3 settleEuler;
  float levelSpeed = 3;
  bool resetPending = false;
  engine::Vector3 resetEuler;
  float resetSpeed = 15;
  float resetStart = 0;
  bool resetAltTarget = false;
  bool autoRotate = false;
  float autoRotateSpeed = 0.3f;

  DragRotator() = default;
  ~DragRotator();
  DragRotator(const DragRotator&) = delete;
  DragRotator& operator=(const DragRotator&) = delete;

  void Attach(const engine::Ref<engine::GameObject>& dragArea, const engine::Ref<engine::Transform>& newTarget);
  void Detach(const engine::Ref<engine::GameObject>& dragArea);
  void SetEnabled(bool value) { enabled = value; }
  void SetAutoTarget(const engine::Ref<engine::Component>& component);
  void SetDragParams(bool vertical, float divisor, float factor, float level);
  void SetAutoRotate(bool on, float speed) {
    autoRotate = on;
    autoRotateSpeed = speed;
  }
  void StartReset(bool altTarget, engine::Vector3 euler, float speed);
  void SetInertiaInput(float input, float aux);
  void StopInertia();
  engine::Vector3 GetDragAxis();
  void LateUpdate();

  void OnBeginDrag(engine::PointerEventData* data);
  void OnEndDrag(engine::PointerEventData* data);

 private:
  void TurnByPointer();
  void ApplyInertia(float input);
  engine::Vector3 PointerDelta(float* verticalMeasured);
  int beginToken_ = -1;
  int endToken_ = -1;
  engine::Ref<engine::GameObject> area_;
};

struct TouchInput {
  static int GetTouchCount();
  /// The touch count with touch input; else 1 while mouse button 0 is held or was released this frame, else 0.
  static int IsPointerActive(bool useTouch);
};

}  // namespace kestrel::ui
