/*
 * Passes drag events on to listeners and registers four scroll view types with the component
 * registry and the serialized fields.
 */
#include "ui/ScrollViews.h"

#include "engine/ComponentRegistry.h"
#include "engine/SerializedFields.h"
#include "engine/SerializedRefs.h"

namespace kestrel::ui {

// The base runs first, so listeners act after the scroll view has handled the drag.
void DragReportingScrollView::OnDrag(engine::PointerEventData& e) {
  ScrollRect::OnDrag(e);
  dragged.Invoke(e);
}

void DragReportingScrollView::OnEndDrag(engine::PointerEventData& e) {
  ScrollRect::OnEndDrag(e);
  dragEnded.Invoke(e);
}

namespace {
// Each type takes the scroll view's own fields under its own name.
template <class T>
void Register(const char* name) {
  engine::ComponentRegistry::Register<T>(name);
  // The members belong to the ScrollRect base, so one template serves all four types.
  engine::SerializedFields::Of<T>(name)
      .template Field<bool>("horizontal", &engine::ScrollRect::horizontal)
      .template Field<bool>("vertical", &engine::ScrollRect::vertical);
  engine::RefMember<T, engine::RectTransform>(name, "content", &engine::ScrollRect::content);
  engine::RefMember<T, engine::RectTransform>(name, "viewport", &engine::ScrollRect::viewport);
}
}  // namespace

// A further scroll view type needs its own line here to get its name and fields.
void RegisterScrollViews() {
  Register<ScriptScrollView>("ScriptScrollView");
  Register<ScriptScrollList>("ScriptScrollList");
  Register<DragReportingScrollView>("DragReportingScrollView");
  Register<EndDragScrollView>("EndDragScrollView");
}

}  // namespace kestrel::ui
