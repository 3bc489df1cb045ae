#pragma once
// Draws the active child meshes of an object as one: a rebuild gathers the
// mesh filters of the active children (inactive ones drop out of the mesh),
// and the group's own renderer shows or hides the result. Main thread only.

#include <vector>

#include "engine/Behaviour.h"
#include "engine/Renderer.h"

namespace kestrel::render {

class CombinedMeshGroup final : public engine::Behaviour {
 public:
  void SetVisible(bool visible);
  bool IsVisible() const { return visible_; }
  void Rebuild();
  /// The filters combined by the last rebuild.
  const std::vector<engine::Ref<engine::MeshFilter>>& Parts() const { return parts_; }
  int RebuildCount() const { return rebuilds_; }

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new CombinedMeshGroup(*this));
  }

 private:
  bool visible_ = true;
  int rebuilds_ = 0;
  std::vector<engine::Ref<engine::MeshFilter>> parts_;
};

}  // namespace kestrel::render
