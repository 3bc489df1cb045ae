#pragma once
// Pointer callbacks of an interface object relayed to events, for the scripts
// and the drag rotator: click, down, enter, exit, up, select and update-selected
// carry the object; begin drag, drag and end drag the pointer data; a press
// held 0.4 s of real time raises the long press once (exit, up and a drag
// begin disarm it; the later up and click still come), and destruction
// raises onDestroy before every event is dropped. Each event is made on first
// access; raising one that was never made does nothing. For these ten
// callbacks the configured trigger entries do not run; the other toolkit
// callbacks keep the trigger behaviour. Main thread only.

#include <memory>

#include "engine/GameObject.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/UiEvent.h"

namespace kestrel::ui {

using GameObjectEvent = engine::UiEvent<engine::Ref<engine::GameObject>>;
/// Null data for the long press and the destruction notice.
using PointerDataEvent = engine::UiEvent<engine::PointerEventData*>;

class PointerEventRelay final : public engine::EventTrigger {
 public:
  static constexpr float kLongPressSeconds = 0.4f;

  /// The object's relay, added when it has none.
  static engine::Ref<PointerEventRelay> Get(const engine::Ref<engine::GameObject>& gameObject);
  /// Destroys the relay of the component's object (end of frame), if any.
  static void Remove(const engine::Component* component);

  GameObjectEvent& onClick() { return Make(onClick_); }
  GameObjectEvent& onDown() { return Make(onDown_); }
  GameObjectEvent& onEnter() { return Make(onEnter_); }
  GameObjectEvent& onExit() { return Make(onExit_); }
  GameObjectEvent& onUp() { return Make(onUp_); }
  GameObjectEvent& onSelect() { return Make(onSelect_); }
  GameObjectEvent& onUpdateSelected() { return Make(onUpdateSelected_); }
  PointerDataEvent& onBeginDrag() { return Make(onBeginDrag_); }
  PointerDataEvent& onDrag() { return Make(onDrag_); }
  PointerDataEvent& onEndDrag() { return Make(onEndDrag_); }
  PointerDataEvent& onLongPress() { return Make(onLongPress_); }
  PointerDataEvent& onDestroy() { return Make(onDestroy_); }

  bool IsPressing() const { return pressing_; }

  void OnPointerClick(engine::PointerEventData& e) override;
  void OnPointerDown(engine::PointerEventData& e) override;
  void OnPointerEnter(engine::PointerEventData& e) override;
  void OnPointerExit(engine::PointerEventData& e) override;
  void OnPointerUp(engine::PointerEventData& e) override;
  void OnSelect(engine::BaseEventData& e) override;
  void OnUpdateSelected(engine::BaseEventData& e) override;
  void OnBeginDrag(engine::PointerEventData& e) override;
  void OnDrag(engine::PointerEventData& e) override;
  void OnEndDrag(engine::PointerEventData& e) override;

  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  template <class E>
  static E& Make(std::unique_ptr<E>& slot) {
    if (!slot) slot = std::make_unique<E>();
    return *slot;
  }
  void Raise(const std::unique_ptr<GameObjectEvent>& e);
  static void Raise(const std::unique_ptr<PointerDataEvent>& e, engine::PointerEventData* data);

  std::unique_ptr<GameObjectEvent> onClick_, onDown_, onEnter_, onExit_, onUp_, onSelect_, onUpdateSelected_;
  std::unique_ptr<PointerDataEvent> onBeginDrag_, onDrag_, onEndDrag_, onLongPress_, onDestroy_;
  float pressDeadline_ = 0;
  bool pressing_ = false;
};

}  // namespace kestrel::ui
