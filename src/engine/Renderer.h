#pragma once
// Renderers and meshes as state: nothing is drawn, but whether a renderer is
// on and which mesh a filter holds are what the game code switches, and which
// materials and property block it would draw with.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Geometry.h"
#include "engine/Material.h"
#include "engine/Matrix4x4.h"
#include "engine/Mesh.h"

namespace kestrel::engine {

/// Whether a renderer blends reflection or light probes.
enum class ProbeUsage { kOff = 0, kBlendProbes = 1 };
enum class ShadowCastingMode { kOff = 0, kOn = 1, kTwoSided = 2, kShadowsOnly = 3 };

class Renderer : public Component {
 public:
  Renderer() = default;
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on) { enabled_ = on; }
  bool IsEnabledSelf() const override { return enabled_; }
  std::unique_ptr<Component> Clone() const override { return std::unique_ptr<Component>(new Renderer(*this)); }
  /// Whether some camera draws it: enabled, on an active object, not culled and its bounds inside an
  /// enabled camera's frustum. With no enabled camera at all every such renderer counts as visible.
  bool isVisible() const;
  /// What culling decided (headless nothing culls by itself).
  void SetCulled(bool culled) { culled_ = culled; }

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
  /// The block laid over one material slot only (beside the renderer-wide one); an empty block
  /// clears the slot's override. A negative index is ignored.
  void SetPropertyBlock(const MaterialPropertyBlock& block, int materialIndex);
  /// Replaces `out` with the slot's block (empty when the slot has none).
  void GetPropertyBlock(MaterialPropertyBlock& out, int materialIndex) const;
  bool HasPropertyBlock(int materialIndex) const;

  /// The baked lightmap the renderer reads (an index into LightmapSettings::lightmaps, -1 for
  /// none) and where in it: scale x, y and offset x, y.
  int lightmapIndex = -1;
  Vector4 lightmapScaleOffset{1, 1, 0, 0};
  ProbeUsage reflectionProbeUsage = ProbeUsage::kBlendProbes;
  ProbeUsage lightProbeUsage = ProbeUsage::kBlendProbes;
  ShadowCastingMode shadowCastingMode = ShadowCastingMode::kOn;
  bool receiveShadows = true;
  /// Where light and reflection probes are sampled for the renderer; none: its own bounds' centre.
  Ref<Transform> probeAnchor;
  /// Occlusion culling may hide it while it moves.
  bool allowOcclusionWhenDynamic = true;

  /// The world-space box around the renderer's local bounds (its mesh's, or
  /// a skinned renderer's own); an empty box at its position without any.
  Bounds bounds() const;

 protected:
  Renderer(const Renderer& other);
  /// Bounds in the renderer's own space; false when it has none.
  virtual bool LocalBounds(Bounds& out) const {
    (void)out;
    return false;
  }
  void OnDestroy() override;

 private:
  Ref<Material> InstanceAt(size_t index);
  bool enabled_ = true;
  bool culled_ = false;
  std::vector<Ref<Material>> materials_;
  std::vector<Ref<Material>> ownInstances_;
  MaterialPropertyBlock block_;
  std::map<int, MaterialPropertyBlock> slotBlocks_;
};

class MeshRenderer : public Renderer {
 public:
  MeshRenderer() = default;
  /// Extra per-vertex data laid over the filter's mesh.
  Ref<Mesh> additionalVertexStreams;
  std::unique_ptr<Component> Clone() const override { return std::unique_ptr<Component>(new MeshRenderer(*this)); }

 protected:
  bool LocalBounds(Bounds& out) const override;
};

class MeshFilter : public Component {
 public:
  Ref<Mesh> sharedMesh;
  std::unique_ptr<Component> Clone() const override { return std::unique_ptr<Component>(new MeshFilter(*this)); }
};

/// A polyline through its positions (world space unless `useWorldSpace` is off).
class LineRenderer : public Renderer {
 public:
  bool useWorldSpace = true;
  float startWidth = 1, endWidth = 1;

  int positionCount() const { return static_cast<int>(positions_.size()); }
  /// Grows with zero positions, shrinks from the end; a negative count is 0.
  void SetPositionCount(int count) { positions_.resize(count < 0 ? 0 : static_cast<size_t>(count)); }
  /// An index outside the count is ignored (the engine logs it).
  void SetPosition(int index, Vector3 position);
  /// Zero outside the count.
  Vector3 GetPosition(int index) const;
  void SetPositions(std::vector<Vector3> positions) { positions_ = std::move(positions); }
  const std::vector<Vector3>& positions() const { return positions_; }
  std::unique_ptr<Component> Clone() const override { return std::unique_ptr<Component>(new LineRenderer(*this)); }

 private:
  std::vector<Vector3> positions_;
};

/// The trail an object leaves: the points it recorded, dropped `time` seconds
/// after they were made. Headless nothing moves the object by itself, so the
/// owner (or a test) records points with AddPosition.
class TrailRenderer : public Renderer {
 public:
  float time = 5;
  bool emitting = true;

  /// Records a point while emitting.
  void AddPosition(Vector3 position) {
    if (emitting) positions_.push_back(position);
  }
  /// Drops every recorded point.
  void Clear() { positions_.clear(); }
  int positionCount() const { return static_cast<int>(positions_.size()); }
  const std::vector<Vector3>& positions() const { return positions_; }
  std::unique_ptr<Component> Clone() const override { return std::unique_ptr<Component>(new TrailRenderer(*this)); }

 private:
  std::vector<Vector3> positions_;
};

}  // namespace kestrel::engine
