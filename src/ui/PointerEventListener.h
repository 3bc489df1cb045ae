#pragma once
// Pointer events of one interface element as handler lists that code can
// subscribe to: press, release, click, begin drag, drag, end drag. Disabling
// the component stops delivery (the event system skips disabled behaviours).

#include <any>
#include <functional>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/ui/EventSystem.h"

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

  void OnPointerDown(engine::PointerEventData& e) override { Run(down_, e); }
  void OnPointerUp(engine::PointerEventData& e) override { Run(up_, e); }
  void OnPointerClick(engine::PointerEventData& e) override { Run(click_, e); }
  void OnBeginDrag(engine::PointerEventData& e) override { Run(beginDrag_, e); }
  void OnDrag(engine::PointerEventData& e) override { Run(drag_, e); }
  void OnEndDrag(engine::PointerEventData& e) override { Run(endDrag_, e); }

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
};

}  // namespace kestrel::ui
