#pragma once
// Passing pointer events of one interface element on to another object, as
// the event system would deliver them there. PointerEventListener forwards
// when switched on; PointerEventForwarder always does.

#include <memory>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/ui/EventSystem.h"

namespace kestrel::ui {

namespace detail {
/// Executes the T handlers of a live target other than `self`. `busy` breaks
/// cycles of objects that forward to each other.
template <class T>
bool ForwardPointerEvent(const engine::Ref<engine::GameObject>& target, const engine::GameObject* self, bool& busy,
                         engine::PointerEventData& e, void (T::*handler)(engine::PointerEventData&)) {
  if (busy || !target || target.get() == self) return false;
  busy = true;
  bool handled = engine::ExecuteEvents::Execute<T>(target, e, handler);
  busy = false;
  return handled;
}
}  // namespace detail

class PointerEventForwarder final : public engine::Behaviour,
                                    public engine::IPointerDownHandler,
                                    public engine::IPointerUpHandler,
                                    public engine::IPointerClickHandler,
                                    public engine::IBeginDragHandler,
                                    public engine::IDragHandler,
                                    public engine::IEndDragHandler {
 public:
  engine::Ref<engine::GameObject> forwardTarget;

  /// Runs the target's T handlers with the event; false when the target is
  /// missing or has none.
  template <class T>
  bool Forward(engine::PointerEventData& e, void (T::*handler)(engine::PointerEventData&)) {
    return detail::ForwardPointerEvent<T>(forwardTarget, gameObject().get(), forwarding_, e, handler);
  }

  void OnPointerDown(engine::PointerEventData& e) override { Forward(e, &engine::IPointerDownHandler::OnPointerDown); }
  void OnPointerUp(engine::PointerEventData& e) override { Forward(e, &engine::IPointerUpHandler::OnPointerUp); }
  void OnPointerClick(engine::PointerEventData& e) override { Forward(e, &engine::IPointerClickHandler::OnPointerClick); }
  void OnBeginDrag(engine::PointerEventData& e) override { Forward(e, &engine::IBeginDragHandler::OnBeginDrag); }
  void OnDrag(engine::PointerEventData& e) override { Forward(e, &engine::IDragHandler::OnDrag); }
  void OnEndDrag(engine::PointerEventData& e) override { Forward(e, &engine::IEndDragHandler::OnEndDrag); }

  std::unique_ptr<engine::Component> Clone() const override {
    auto copy = std::unique_ptr<PointerEventForwarder>(new PointerEventForwarder(*this));
    copy->forwarding_ = false;
    return copy;
  }

 private:
  bool forwarding_ = false;
};

}  // namespace kestrel::ui
