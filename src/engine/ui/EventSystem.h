#pragma once
// Pointer events for the interface, delivered without raycasts: a test or the
// host names the target object, or asks for the topmost interface graphic
// under a point (rect hit test in world space, later siblings on top).
//
// Delivery follows the engine's rules: `Execute<T>` calls every component of
// the target that implements T (behaviours only while active and enabled)
// and reports whether any did; `ExecuteHierarchy<T>` climbs from the target to
// the first object with such a handler. A handler that throws is logged and
// the delivery goes on. Main thread only.

#include <functional>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Vector.h"

namespace kestrel::engine {

/// What every interface event carries.
class BaseEventData {
 public:
  virtual ~BaseEventData() = default;
  bool used = false;
  Ref<GameObject> selectedObject;
  void Use() { used = true; }
};

/// A move (arrow keys, stick) event.
class AxisEventData : public BaseEventData {
 public:
  enum class MoveDirection { Left = 0, Up = 1, Right = 2, Down = 3, None = 4 };
  Vector2 moveVector;
  MoveDirection moveDir = MoveDirection::None;
};

class PointerEventData : public BaseEventData {
 public:
  enum class InputButton { Left = 0, Right = 1, Middle = 2 };

  Vector2 position;       ///< current pointer position
  Vector2 pressPosition;  ///< where the current press began
  Vector2 delta;          ///< movement since the last event
  Vector2 scrollDelta;
  InputButton button = InputButton::Left;
  int pointerId = -1;
  int clickCount = 0;
  float clickTime = 0;
  bool dragging = false;
  bool eligibleForClick = false;
  Ref<GameObject> pointerEnter;
  Ref<GameObject> pointerPress;  ///< the object that took the press
  Ref<GameObject> pointerDrag;   ///< the object that takes the drag
  Ref<GameObject> pointerCurrentRaycast;
  /// Set again on every press; a handler of the potential drag may clear it so
  /// that the drag begins at the first move instead of past the threshold.
  bool useDragThreshold = true;
  /// The camera of the press (null on an overlay canvas, the only kind here).
  Ref<Component> pressEventCamera;
};

class IEventSystemHandler {
 public:
  virtual ~IEventSystemHandler() = default;
};
class IPointerDownHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IPointerEnterHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnPointerExit(PointerEventData& e) = 0;
};
class IInitializePotentialDragHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
class IBeginDragHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnEndDrag(PointerEventData& e) = 0;
};
class IScrollHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnScroll(PointerEventData& e) = 0;
};
class IDropHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnDrop(PointerEventData& e) = 0;
};
class ISelectHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnSelect(BaseEventData& e) = 0;
};
class IDeselectHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnDeselect(BaseEventData& e) = 0;
};
class IUpdateSelectedHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnUpdateSelected(BaseEventData& e) = 0;
};
class IMoveHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnMove(AxisEventData& e) = 0;
};
class ISubmitHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnSubmit(BaseEventData& e) = 0;
};
class ICancelHandler : public virtual IEventSystemHandler {
 public:
  virtual void OnCancel(BaseEventData& e) = 0;
};

class ExecuteEvents {
 public:
  /// Whether a component takes events now (behaviours: active and enabled).
  static bool Receives(const Component* c);

  template <class T, class D>
  static bool Execute(const Ref<GameObject>& target, D& data, void (T::*fn)(D&)) {
    std::vector<T*> handlers = Handlers<T>(target.get());
    for (T* h : handlers) Guard(dynamic_cast<Component*>(h), [&] { (h->*fn)(data); });
    return !handlers.empty();
  }
  /// The first object from the target upwards with a live T handler, or null.
  template <class T>
  static Ref<GameObject> GetEventHandler(const Ref<GameObject>& target) {
    for (GameObject* go = target.get(); go;) {
      if (!Handlers<T>(go).empty()) return go->self();
      Ref<Transform> parent = go->transform()->parent();
      go = parent ? parent->gameObject().get() : nullptr;
    }
    return nullptr;
  }
  /// Execute on the first handler found upwards; returns that object or null.
  template <class T>
  static Ref<GameObject> ExecuteHierarchy(const Ref<GameObject>& target, PointerEventData& data,
                                          void (T::*fn)(PointerEventData&)) {
    Ref<GameObject> h = GetEventHandler<T>(target);
    if (h) Execute<T>(h, data, fn);
    return h;
  }
  template <class T>
  static bool CanHandle(const Ref<GameObject>& target) {
    return !Handlers<T>(target.get()).empty();
  }

 private:
  template <class T>
  static std::vector<T*> Handlers(GameObject* go) {
    std::vector<T*> out;
    if (!IsAlive(go)) return out;
    for (Component* c : go->CollectComponents(&GameObject::IsA<T>)) {
      if (Receives(c)) out.push_back(dynamic_cast<T*>(c));
    }
    return out;
  }
  static void Guard(Component* context, const std::function<void()>& f);
};

/// Synthetic pointer input.
class EventSystem {
 public:
  /// Press, release and click on a named target (the click reaches the click handler
  /// above the target only when it is the same object that took the press).
  static void Click(const Ref<GameObject>& target, Vector2 position = {});
  /// Press and release at a point on the topmost interface graphic there; false when none.
  static bool ClickAt(Vector2 position);
  /// The pressed object (the press handler, else the click handler above the target).
  static Ref<GameObject> PointerDown(const Ref<GameObject>& target, PointerEventData& data);
  /// Release; clicks when the pointer is still over the pressed object and did not drag.
  static void PointerUp(const Ref<GameObject>& target, PointerEventData& data);
  /// Pixels a press must move before its drag begins (when the press keeps the threshold).
  static inline float dragThreshold = 10.0f;
  /// A move of a pressed pointer: begins the drag once it is due, then drags.
  static void Move(PointerEventData& data, Vector2 position);
  /// Press at `from`, move in `steps` even moves to `to`, release (no click).
  static void Drag(const Ref<GameObject>& target, Vector2 from, Vector2 to, int steps = 1);
  /// The topmost active interface graphic that takes raycasts and contains the point.
  static Ref<GameObject> HitTest(Vector2 position);
};

}  // namespace kestrel::engine
