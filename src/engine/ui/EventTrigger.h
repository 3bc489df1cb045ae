/*
 * Turns calls on the event interfaces into lookups in one public list. Each handler override pairs
 * its event with an EventTriggerType value and hands both to Run, which scans the list and invokes
 * the callbacks whose id is equal. The list is the only state kept here, so an entry has to be in
 * place before the event it should answer arrives.
 */
#pragma once
// A component that receives every interface event of its object and runs the
// entries configured for that kind of event, in list order. Subclasses
// override single callbacks to replace the entry behaviour for them.

#include <vector>

#include "engine/Behaviour.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiEvent.h"

namespace kestrel::engine {

// The numbers do not follow the order of a gesture: Drag is 5, but BeginDrag is 13 and EndDrag 14.
// Run compares them for equality only.
enum class EventTriggerType {
  PointerEnter = 0, PointerExit = 1, PointerDown = 2, PointerUp = 3, PointerClick = 4, Drag = 5, Drop = 6,
  Scroll = 7, UpdateSelected = 8, Select = 9, Deselect = 10, Move = 11, InitializePotentialDrag = 12,
  BeginDrag = 13, EndDrag = 14, Submit = 15, Cancel = 16
};

// The component counts as a handler for each of these interfaces even while its list is empty; an
// event without a matching entry runs nothing.
class EventTrigger : public Behaviour,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler,
                     public IScrollHandler,
                     public IUpdateSelectedHandler,
                     public ISelectHandler,
                     public IDeselectHandler,
                     public IMoveHandler,
                     public ISubmitHandler,
                     public ICancelHandler {
 public:
  struct Entry {
    EventTriggerType eventID = EventTriggerType::PointerClick;
    UiEvent<BaseEventData&> callback;
  };
  // Entries may share an eventID: with click, drag, click in the list, a click invokes the first
  // and the third.
  std::vector<Entry> triggers;

  void OnPointerEnter(PointerEventData& e) override { Run(EventTriggerType::PointerEnter, e); }
  void OnPointerExit(PointerEventData& e) override { Run(EventTriggerType::PointerExit, e); }
  void OnPointerDown(PointerEventData& e) override { Run(EventTriggerType::PointerDown, e); }
  void OnPointerUp(PointerEventData& e) override { Run(EventTriggerType::PointerUp, e); }
  void OnPointerClick(PointerEventData& e) override { Run(EventTriggerType::PointerClick, e); }
  void OnInitializePotentialDrag(PointerEventData& e) override {
    Run(EventTriggerType::InitializePotentialDrag, e);
  }
  void OnBeginDrag(PointerEventData& e) override { Run(EventTriggerType::BeginDrag, e); }
  void OnDrag(PointerEventData& e) override { Run(EventTriggerType::Drag, e); }
  void OnEndDrag(PointerEventData& e) override { Run(EventTriggerType::EndDrag, e); }
  void OnDrop(PointerEventData& e) override { Run(EventTriggerType::Drop, e); }
  void OnScroll(PointerEventData& e) override { Run(EventTriggerType::Scroll, e); }
  void OnUpdateSelected(BaseEventData& e) override { Run(EventTriggerType::UpdateSelected, e); }
  void OnSelect(BaseEventData& e) override { Run(EventTriggerType::Select, e); }
  void OnDeselect(BaseEventData& e) override { Run(EventTriggerType::Deselect, e); }
  // Run takes the base type, so the callback receives this as a BaseEventData& and has to downcast
  // to reach the axis data. The pointer events arrive the same way.
  void OnMove(AxisEventData& e) override { Run(EventTriggerType::Move, e); }
  void OnSubmit(BaseEventData& e) override { Run(EventTriggerType::Submit, e); }
  void OnCancel(BaseEventData& e) override { Run(EventTriggerType::Cancel, e); }

  // Builds a plain EventTrigger. A subclass has to override Clone too, or its copy loses the
  // overridden callbacks.
  std::unique_ptr<Component> Clone() const override { return std::unique_ptr<Component>(new EventTrigger(*this)); }

 protected:
  /// Runs every entry of that kind, in list order.
  void Run(EventTriggerType id, BaseEventData& e) const {
    for (const Entry& entry : triggers) {
      // Matching entries share one event object, so a change made by one callback is visible to
      // the next.
      if (entry.eventID == id) entry.callback.Invoke(e);
    }
  }
};

}  // namespace kestrel::engine
