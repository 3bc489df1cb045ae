#pragma once
// Pointer events of one interface element as handler lists that code can
// subscribe to: press, release, click, begin drag, drag, end drag. Disabling
// the component stops delivery (the event system skips disabled behaviours).

#include <any>
#include <functional>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/ui/EventSystem.h"
#include "ui/PointerEventForwarder.h"

namespace kestrel::ui {

class PointerEventListener final : public engine::Behaviour,
                                   public engine::IPointerDownHandler,
                                   public engine::IPointerUpHandler,
                                   public engine::IPointerClickHandler,
                                   public engine::IBeginDragHandler,
                                   public engine::IDragHandler,
                                   public engine::IEndDragHandler {
 public:
  using Handler = std::function<void(engine::PointerEventData&)>;

  /// The listener of the object, added when missing; null for a null object.
  /// User data replaces the stored value only when given.
  static engine::Ref<PointerEventListener> Get(const engine::Ref<engine::GameObject>& go, std::any userData = {});

  std::any userData;
  /// When on, each pointer event also goes to the target's handlers (after
  /// this listener's own).
  bool forwardEvents = false;
  engine::Ref<engine::GameObject> forwardTarget;

  /// Runs the target's T handlers with the event when forwarding is on and the
  /// target is alive; false otherwise.
  template <class T>
  bool Forward(engine::PointerEventData& e, void (T::*handler)(engine::PointerEventData&)) {
    if (!forwardEvents) return false;
    return detail::ForwardPointerEvent<T>(forwardTarget, gameObject().get(), forwarding_, e, handler);
  }

  // Each Add returns a token for the matching Remove.
  int AddDownHandler(Handler h) { return Add(down_, std::move(h)); }
  bool RemoveDownHandler(int token) { return Remove(down_, token); }
  int AddUpHandler(Handler h) { return Add(up_, std::move(h)); }
  bool RemoveUpHandler(int token) { return Remove(up_, token); }
  int AddClickHandler(Handler h) { return Add(click_, std::move(h)); }
  bool RemoveClickHandler(int token) { return Remove(click_, token); }
  int AddBeginDragHandler(Handler h) { return Add(beginDrag_, std::move(h)); }
  bool RemoveBeginDragHandler(int token) { return Remove(beginDrag_, token); }
  int AddDragHandler(Handler h) { return Add(drag_, std::move(h)); }
  bool RemoveDragHandler(int token) { return Remove(drag_, token); }
  int AddEndDragHandler(Handler h) { return Add(endDrag_, std::move(h)); }
  bool RemoveEndDragHandler(int token) { return Remove(endDrag_, token); }
  void RemoveAllHandlers();
  int handlerCount() const;

  void OnPointerDown(engine::PointerEventData& e) override {
    Run(down_, e);
    Forward(e, &engine::IPointerDownHandler::OnPointerDown);
  }
  void OnPointerUp(engine::PointerEventData& e) override {
    Run(up_, e);
    Forward(e, &engine::IPointerUpHandler::OnPointerUp);
  }
  void OnPointerClick(engine::PointerEventData& e) override {
    Run(click_, e);
    Forward(e, &engine::IPointerClickHandler::OnPointerClick);
  }
  void OnBeginDrag(engine::PointerEventData& e) override {
    Run(beginDrag_, e);
    Forward(e, &engine::IBeginDragHandler::OnBeginDrag);
  }
  void OnDrag(engine::PointerEventData& e) override {
    Run(drag_, e);
    Forward(e, &engine::IDragHandler::OnDrag);
  }
  void OnEndDrag(engine::PointerEventData& e) override {
    Run(endDrag_, e);
    Forward(e, &engine::IEndDragHandler::OnEndDrag);
  }

  /// A clone starts without handlers: they belong to whoever subscribed.
  std::unique_ptr<engine::Component> Clone() const override;

 private:
  struct Entry {
    int token;
    Handler fn;
  };
  int Add(std::vector<Entry>& list, Handler h);
  static bool Remove(std::vector<Entry>& list, int token);
  static void Run(const std::vector<Entry>& list, engine::PointerEventData& e);

  std::vector<Entry> down_, up_, click_, beginDrag_, drag_, endDrag_;
  int nextToken_ = 1;
  bool forwarding_ = false;
};

}  // namespace kestrel::ui
