#pragma once
// The component through which code and scripts make an interface element
// touchable: click, down, up and drag run handler lists, and every pointer
// event is then relayed to another object (typically an enclosing scroll view
// or panel), so an element that catches touches does not swallow the drags
// meant for its container. The relay is the event system's upward dispatch
// from the target: the first object from it up that handles the event kind.
//
// Order in every entry point: handlers, own work (the pressed pointer, the
// drag threshold), relay. The listener remembers the pointer that pressed it:
// in multi-touch only that pointer's release ends the press.
//
// Handler lists are copy-on-write: a handler that adds or removes while it
// runs changes the next invocation, not the running one. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/ui/EventSystem.h"

namespace kestrel::ui {

class PointerEventListener : public engine::Behaviour,
                             public engine::IPointerDownHandler,
                             public engine::IPointerUpHandler,
                             public engine::IPointerClickHandler,
                             public engine::IInitializePotentialDragHandler,
                             public engine::IBeginDragHandler,
                             public engine::IDragHandler,
                             public engine::IEndDragHandler {
 public:
  using Handler = std::function<void(engine::PointerEventData&)>;

  /// The object's listener, added when missing. A listener whose target is
  /// alive keeps it (a second caller cannot take the relay over); otherwise a
  /// non-null target is taken. A null object raises NullReferenceError.
  static engine::Ref<PointerEventListener> Get(const engine::Ref<engine::GameObject>& go,
                                               const engine::Ref<engine::GameObject>& target = nullptr);
  /// Get on the descendant of the root with the name (depth first); null, and
  /// nothing added, when there is none.
  static engine::Ref<PointerEventListener> GetByPath(const engine::Ref<engine::Transform>& root,
                                                     std::string_view childName,
                                                     const engine::Ref<engine::GameObject>& target = nullptr);

  /// Where relayed events start; null: no relay.
  engine::Ref<engine::GameObject> passTarget;
  /// The relay switch.
  bool passEvents = true;

  /// While the pointer that pressed this element has not been released.
  bool IsPressed() const { return pressedPointerId_.has_value(); }
  /// Forgets the press (the component is disabled: its release will not come).
  void ResetPressed() { pressedPointerId_.reset(); }

  // Each Add returns a token for the matching Remove.
  int AddClickHandler(Handler h) { return Add(click_, std::move(h)); }
  bool RemoveClickHandler(int token) { return Remove(click_, token); }
  int AddDownHandler(Handler h) { return Add(down_, std::move(h)); }
  bool RemoveDownHandler(int token) { return Remove(down_, token); }
  int AddUpHandler(Handler h) { return Add(up_, std::move(h)); }
  bool RemoveUpHandler(int token) { return Remove(up_, token); }
  int AddDragHandler(Handler h) { return Add(drag_, std::move(h)); }
  bool RemoveDragHandler(int token) { return Remove(drag_, token); }
  void RemoveAllHandlers();
  int handlerCount() const;

  void OnPointerClick(engine::PointerEventData& e) override;
  void OnPointerDown(engine::PointerEventData& e) override;
  void OnPointerUp(engine::PointerEventData& e) override;
  void OnDrag(engine::PointerEventData& e) override;
  void OnBeginDrag(engine::PointerEventData& e) final;
  void OnEndDrag(engine::PointerEventData& e) final;
  /// Clears the record's drag threshold, so a drag begins at the first move.
  void OnInitializePotentialDrag(engine::PointerEventData& e) final;

  void OnDisable() override { ResetPressed(); }

  /// A clone starts without handlers: they belong to whoever subscribed.
  std::unique_ptr<engine::Component> Clone() const override;
  void RemapReferences(const engine::CloneMap& map) override { passTarget = map.Remap(passTarget); }

 protected:
  /// The relay of one event kind: the upward dispatch from a live target while switched on.
  template <class T>
  void PassEvent(engine::PointerEventData& e, void (T::*handler)(engine::PointerEventData&)) {
    if (!passEvents || !passTarget || relaying_) return;
    // Two listeners relaying to each other would otherwise recurse for ever.
    relaying_ = true;
    engine::ExecuteEvents::ExecuteHierarchy<T>(passTarget, e, handler);
    relaying_ = false;
  }

 private:
  struct Entry {
    int token;
    Handler fn;
  };
  using List = std::shared_ptr<const std::vector<Entry>>;
  int Add(List& list, Handler h);
  static bool Remove(List& list, int token);
  static void Run(const List& list, engine::PointerEventData& e);
  static engine::Ref<PointerEventListener> Attach(engine::GameObject& go, const engine::Ref<engine::GameObject>& target);

  List click_, down_, up_, drag_;
  std::optional<int> pressedPointerId_;
  int nextToken_ = 1;
  bool relaying_ = false;
};

/// Passes clicks on to another object by the upward dispatch; nothing else.
class ClickRelay final : public engine::Behaviour, public engine::IPointerClickHandler {
 public:
  engine::Ref<engine::GameObject> clickTarget;
  void OnPointerClick(engine::PointerEventData& e) override;
};

}  // namespace kestrel::ui
