#include "ui/ScrollViews.h"

#include "engine/ComponentRegistry.h"

namespace kestrel::ui {

void DragReportingScrollView::OnDrag(engine::PointerEventData& e) {
  ScrollRect::OnDrag(e);
  dragged.Invoke(e);
}

void DragReportingScrollView::OnEndDrag(engine::PointerEventData& e) {
  ScrollRect::OnEndDrag(e);
  dragEnded.Invoke(e);
}

void RegisterScrollViews() {
  engine::ComponentRegistry::Register<ScriptScrollView>("ScriptScrollView");
  engine::ComponentRegistry::Register<ScriptScrollList>("ScriptScrollList");
  engine::ComponentRegistry::Register<DragReportingScrollView>("DragReportingScrollView");
  engine::ComponentRegistry::Register<EndDragScrollView>("EndDragScrollView");
}

}  // namespace kestrel::ui
