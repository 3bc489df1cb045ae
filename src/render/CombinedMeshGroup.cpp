/*
 * Collects the child filters to combine and switches the group's renderer.
 */
#include "render/CombinedMeshGroup.h"

#include "engine/GameObject.h"

namespace kestrel::render {

void CombinedMeshGroup::SetVisible(bool visible) {
  visible_ = visible;
  if (auto r = gameObject()->GetComponent<engine::MeshRenderer>()) r->SetEnabled(visible);
}

void CombinedMeshGroup::Rebuild() {
  ++rebuilds_;
  parts_.clear();
  for (const auto& f : gameObject()->GetComponentsInChildren<engine::MeshFilter>(false))
    if (f->gameObject() != gameObject()) parts_.push_back(f);
}

}  // namespace kestrel::render
