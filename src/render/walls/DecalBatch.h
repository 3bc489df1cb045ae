#pragma once
// The decals of one kind on one wall (0 holes, 1 cracks): a child object of
// the wall's renderer with its own mesh filter and renderer, one decal
// material per used side, and the instance buffers the decal jobs write.
// Batches are made from the wall's decal settings, set up on the wall's
// renderer (a lightmapped wall passes its baked lightmap to the decal shader
// through the batch's property block), rebuilt into a mesh after each decal
// job, and disposed with the wall.
//
// Holes are drawn blended and only where the wall wrote its stencil
// reference; cracks opaque and unmasked. The decal shader comes from the
// material of a decal prefab loaded through the resources. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Geometry.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Renderer.h"
#include "render/walls/DecalBuffers.h"

namespace kestrel::render {

class GeometryData;
class WallAsset;
struct WallDecalSettings;

class DecalBatch {
 public:
  enum Kind { kHoles = 0, kCracks = 1 };
  static constexpr int kCapacity = 32;
  static constexpr const char* kMeshName = "WallDecals";
  static constexpr const char* kCrackKeyword = "_DECAL_CRACK";
  static constexpr const char* kLightmapKeyword = "_WALL_LIGHTMAP";
  /// The stencil comparison codes: equal (holes), always (cracks).
  static constexpr int kCompareEqual = 3;
  static constexpr int kCompareAlways = 8;
  /// Blend factor codes.
  static constexpr int kBlendZero = 0;
  static constexpr int kBlendOne = 1;
  static constexpr int kBlendSourceAlpha = 5;
  static constexpr int kBlendOneMinusSourceAlpha = 10;

  /// Shader property ids, resolved once.
  struct Properties {
    int lightmapRect, inverseSize, cornerA, cornerB, flip, lightmap, lightmapScaleOffset, worldToLocal, decalSize;
    int stencilReference, depthOffset, stencilComparison, sourceBlend, destinationBlend, depthWrite;
  };
  static const Properties& Ids();

  /// Numbers the entries with a material from last to first as sub-meshes 0, 1, ... and packs their side codes.
  DecalBatch(std::vector<SubMeshInstance> materials, int kind);
  ~DecalBatch();
  DecalBatch(const DecalBatch&) = delete;
  DecalBatch& operator=(const DecalBatch&) = delete;

  /// Makes the child under the wall renderer's object with the batch's materials and block.
  void SetUp(const GeometryData& wall, engine::Renderer* wallRenderer);
  bool IsSetUp() const { return static_cast<bool>(child_); }
  /// The instances as a mesh on the child; nothing shown without instances.
  void ApplyMesh();
  void ClearMesh();
  int GetKind() const { return kind_; }
  int GetCount() const { return instances_.Count(); }
  int GetSlotCount() const { return meshData_.slotCount; }
  int32_t GetKeyAt(int slot) const { return instances_.KeyAt(slot); }
  /// Frees the child, the buffers, the materials, the block and the mesh; a second call does nothing.
  void Dispose();

  InstanceID& GetInstances() { return instances_; }
  MeshData& GetMeshData() { return meshData_; }
  const MeshData& GetMeshData() const { return meshData_; }
  const std::vector<SubMeshInstance>& GetMaterials() const { return materials_; }
  const engine::MaterialPropertyBlock& GetPropertyBlock() const { return block_; }
  bool IsLightmapped() const { return lightmapped_ != 0; }
  engine::Ref<engine::GameObject> GetChild() const { return child_; }
  engine::Ref<engine::Mesh> GetMesh() const { return mesh_; }

 private:
  InstanceID instances_;
  std::vector<SubMeshInstance> materials_;
  MeshData meshData_;
  engine::Bounds wallBounds_;
  engine::Ref<engine::Mesh> mesh_;
  engine::Ref<engine::GameObject> child_;
  engine::Ref<engine::MeshFilter> filter_;
  engine::Ref<engine::MeshRenderer> renderer_;
  int32_t lightmapped_ = 0;
  engine::MaterialPropertyBlock block_;
  int32_t kind_ = 0;
  bool disposed_ = false;
};

/// The shared decal shader and the batches of a wall.
class GeometryDataUtil {
 public:
  static constexpr const char* kShaderName = "Kestrel/WallDecal";
  static constexpr const char* kPrefabPath = "walls/WallDecal";
  static constexpr const char* kFrontQuadName = "DecalQuadFront";
  static constexpr const char* kBackQuadName = "DecalQuadBack";

  /// Makes the two quad meshes again and finds the decal shader: the shared material of the decal
  /// prefab's renderer while playing (a missing one is logged and the shader found by name).
  static void EnsureDecalShader();
  /// A copy of the source with the decal shader.
  static engine::Ref<engine::Material> MakeDecalMaterial(const engine::Ref<engine::Material>& source);
  /// The visible faces of a wall with block states (0 gone, 255 standing, other values present):
  /// every present block's triangles (and extra ones in depth mode), then its faces whose
  /// neighbour is not a 255 block, queued on MeshBuildBuffers in that order (after a clear).
  static void CollectIndices(const WallAsset& asset, const std::vector<uint8_t>& states);
  /// The same, also appending each queued face's key (block << 16 | face).
  static void CollectIndicesAndKeys(engine::NativeList<int32_t>& keys, const WallAsset& asset,
                                    const std::vector<uint8_t>& states);
  /// Holes then cracks, each only when the settings give it a material; none without settings.
  static std::vector<std::unique_ptr<DecalBatch>> BuildBatches(const WallAsset& asset, const WallDecalSettings* settings);
  static engine::Ref<engine::Mesh> GetQuad(bool back);
  /// Forgets the shader, the prefab and the quads (tests).
  static void Reset();
};

}  // namespace kestrel::render
