/*
 * Copies a link field by field, with the copy pointing at the same two nodes, and draws the line
 * between them.
 */
#include "render/GizmoNode.h"

#include "engine/DebugDraw.h"
#include "engine/Transform.h"

namespace kestrel::render {

std::unique_ptr<engine::Component> GizmoLink::Clone() const {
  auto copy = std::make_unique<GizmoLink>();
  copy->first = first;
  copy->second = second;
  copy->color = color;
  return copy;
}

void GizmoLink::OnDrawGizmos() {
  if (!first || !second) return;
  first->owner = engine::Ref<engine::Behaviour>(this);
  second->owner = engine::Ref<engine::Behaviour>(this);
  // The gizmo colour is shared state, so the previous value is put back once the line is drawn.
  const engine::Color previous = engine::Gizmos::color();
  engine::Gizmos::SetColor(color);
  engine::DebugDraw::DrawLine(first->transform()->position(), second->transform()->position(), engine::Gizmos::color());
  engine::Gizmos::SetColor(previous);
}

}  // namespace kestrel::render
