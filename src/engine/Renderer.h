#pragma once
// Renderers and meshes as state: nothing is drawn, but whether a renderer is
// on and which mesh a filter holds are what the game code switches, and which
// materials and property block it would draw with.

#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Geometry.h"
#include "engine/Material.h"
#include "engine/Matrix4x4.h"

namespace kestrel::engine {

/// Mesh data; shared between filters (and mesh colliders) by pointer.
class Mesh {
 public:
  std::string name;
  /// Positions in the mesh's space, and the triangle list as index triples
  /// into them (clockwise seen from the front face).
  std::vector<Vector3> vertices;
  std::vector<int> triangles;
  /// The parts combined into this mesh, as (a, b) pairs in the order added.
  std::vector<std::pair<int, int>> parts;
  /// Bumped by every rebuild.
  int version = 0;
  /// Where each sub-mesh's indices start in `triangles`; empty for one
  /// sub-mesh holding them all.
  std::vector<int> subMeshStarts;
  /// Whether indices are 32-bit (needed past 65,535 vertices).
  bool indices32 = false;

  /// The box around the vertices (zero when there are none).
  Bounds bounds() const;
  int subMeshCount() const;
  /// The index list of one sub-mesh; empty for an index outside them.
  std::vector<int> GetTriangles(int subMesh) const;
};

/// One sub-mesh of a mesh for CombineMeshes, with the matrix it is placed by.
struct CombineInstance {
  std::shared_ptr<Mesh> mesh;
  int subMeshIndex = 0;
  Matrix4x4 transform = Matrix4x4::identity();
};

/// Appends the entries' vertices and indices to `target` (replacing what it
/// held): one sub-mesh per entry in order, or a single one with `merge`. With
/// `useMatrices` the vertices are placed by each entry's matrix. Indices
/// become 32-bit once the vertices pass 65,535. Entries without a mesh or
/// with a sub-mesh it lacks add nothing.
void CombineMeshes(Mesh& target, const std::vector<CombineInstance>& entries, bool merge, bool useMatrices);

class Renderer : public Component {
 public:
  Renderer() = default;
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on) { enabled_ = on; }
  bool IsEnabledSelf() const override { return enabled_; }
  std::unique_ptr<Component> Clone() const override { return std::unique_ptr<Component>(new Renderer(*this)); }

  /// Draw order among renderers: the sorting layer by name, then the order within it.
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;

  /// The first material slot, as assigned (never instanced here).
  Ref<Material> sharedMaterial() const;
  void SetSharedMaterial(Ref<Material> m);
  const std::vector<Ref<Material>>& sharedMaterials() const { return materials_; }
  void SetSharedMaterials(std::vector<Ref<Material>> ms);

  /// The first slot's own instance: on first use the shared material is copied
  /// (named "<name> (Instance)") and takes the slot. Null for an empty slot.
  /// Instances this renderer made are destroyed with it.
  Ref<Material> material();
  /// Assigns as is; the material is not copied.
  void SetMaterial(Ref<Material> m) { SetSharedMaterial(m); }
  /// Every slot instanced as `material()` does.
  std::vector<Ref<Material>> materials();

  /// Copies the block's values; an empty block clears the override.
  void SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }
  /// Replaces `out` with a copy of the renderer's block.
  void GetPropertyBlock(MaterialPropertyBlock& out) const { out = block_; }
  bool HasPropertyBlock() const { return !block_.isEmpty(); }

 protected:
  Renderer(const Renderer& other);
  void OnDestroy() override;

 private:
  Ref<Material> InstanceAt(size_t index);
  bool enabled_ = true;
  std::vector<Ref<Material>> materials_;
  std::vector<Ref<Material>> ownInstances_;
  MaterialPropertyBlock block_;
};

class MeshRenderer : public Renderer {
 public:
  MeshRenderer() = default;
  /// Extra per-vertex data laid over the filter's mesh.
  std::shared_ptr<Mesh> additionalVertexStreams;
  std::unique_ptr<Component> Clone() const override { return std::unique_ptr<Component>(new MeshRenderer(*this)); }
};

class MeshFilter : public Component {
 public:
  std::shared_ptr<Mesh> sharedMesh;
  std::unique_ptr<Component> Clone() const override { return std::unique_ptr<Component>(new MeshFilter(*this)); }
};

}  // namespace kestrel::engine
