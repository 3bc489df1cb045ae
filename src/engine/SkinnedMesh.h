#pragma once
// Skinned renderers and animated hierarchy flattening as state (the detail
// groups they sit in are in LODGroup.h). Nothing is skinned or drawn: what the game sets (the
// shared mesh, local bounds, which renderers each detail level holds, which
// bones stay real transforms) is what it reads back.

#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Geometry.h"
#include "engine/LODGroup.h"
#include "engine/Renderer.h"

namespace kestrel::engine {

class SkinnedMeshRenderer : public Renderer {
 public:
  SkinnedMeshRenderer() = default;
  Ref<Mesh> sharedMesh;
  /// Shows a mesh made for this renderer alone, destroyed with it (a clone
  /// shows the same mesh but does not own it).
  void AdoptMesh(Ref<Mesh> mesh) {
    sharedMesh = mesh;
    ownMesh_ = mesh;
  }
  /// The transforms the mesh's bone weights refer to, in bone index order.
  const std::vector<Ref<Transform>>& bones() const { return bones_; }
  void SetBones(std::vector<Ref<Transform>> bones) { bones_ = std::move(bones); }
  /// The bounds in the renderer's own space.
  Bounds GetLocalAABB() const { return localBounds_; }
  void SetLocalAABB(const Bounds& bounds) { localBounds_ = bounds; }
  std::unique_ptr<Component> Clone() const override {
    return std::unique_ptr<Component>(new SkinnedMeshRenderer(*this));
  }

 protected:
  SkinnedMeshRenderer(const SkinnedMeshRenderer& other)
      : Renderer(other), sharedMesh(other.sharedMesh), localBounds_(other.localBounds_), bones_(other.bones_) {}
  void OnDestroy() override {
    Renderer::OnDestroy();
    if (ownMesh_) Object::Destroy(ownMesh_);
  }
  bool LocalBounds(Bounds& out) const override {
    out = localBounds_;
    return true;
  }

 private:
  Bounds localBounds_;
  Ref<Mesh> ownMesh_;
  std::vector<Ref<Transform>> bones_;
};

/// Flattening an animated hierarchy: only the exposed bones stay real
/// transforms. Kept as state on the root.
class AnimatorUtility {
 public:
  static void OptimizeTransformHierarchy(const Ref<GameObject>& root, const std::vector<std::string>& exposed);
  static void DeoptimizeTransformHierarchy(const Ref<GameObject>& root);
  static bool IsOptimized(const Ref<GameObject>& root);
  /// The exposed bones of a flattened root; empty for a full one.
  static std::vector<std::string> ExposedTransforms(const Ref<GameObject>& root);
};

}  // namespace kestrel::engine
