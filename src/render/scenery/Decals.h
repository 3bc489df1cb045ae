#pragma once
// Surface marks (impacts and the like) as small textured quads. The manager
// keeps per decal material a bounded list of live decals, recycled oldest
// first once full, and picks each decal's cell of the material's texture
// atlas. The decals are drawn as their own objects, by a command buffer on
// the battle camera (renderer by renderer, or instanced per material), or as
// one baked mesh per material. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/BattleSingleton.h"
#include "engine/Behaviour.h"
#include "engine/Camera.h"
#include "engine/CommandBuffer.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Matrix4x4.h"
#include "engine/Mesh.h"
#include "engine/Renderer.h"
#include "engine/Vector.h"

namespace kestrel::util {

/// One live decal.
struct DecalEntry {
  engine::Ref<engine::GameObject> object;
  /// Cell width, cell height, cell offset x and y (texture coordinates).
  engine::Vector4 atlas;
  engine::Ref<engine::Renderer> renderer;
  int32_t flag = 0;
  friend bool operator==(const DecalEntry& a, const DecalEntry& b) {
    return a.object == b.object && a.renderer == b.renderer && a.flag == b.flag && a.atlas.x == b.atlas.x &&
           a.atlas.y == b.atlas.y && a.atlas.z == b.atlas.z && a.atlas.w == b.atlas.w;
  }
};

class DecalManager final : public BattleSingleton<DecalManager> {
 public:
  /// The material's atlas cell size (red: width, green: height).
  static constexpr const char* kAtlasCellProperty = "_DecalAtlasCell";
  /// The decal's cell (a vector, and its per-instance array).
  static constexpr const char* kAtlasRectProperty = "_DecalAtlasRect";
  static constexpr const char* kDecalTag = "Decal";
  static constexpr const char* kDecalLayer = "Decal";
  static constexpr int kInstanceLimit = 100;
  /// Where idle pooled objects wait.
  static constexpr engine::Vector3 kParking{0, -10000, 0};

  /// 0 clears only, 1 draws renderer by renderer, 2 instanced.
  static inline int drawMode = 2;
  /// Set by every change of the decal set; cleared by the drawer after a redraw.
  static inline bool decalsDirty = false;

  engine::Ref<engine::Mesh> quadMesh;
  /// Index 0 is the template of every pooled object.
  std::vector<engine::Ref<engine::GameObject>> prefabs;
  std::vector<engine::Ref<engine::Material>> materials;
  /// Per material: the most live decals.
  std::vector<int> capacities;

  /// The per-material lists and, when the culling detail level is 4 or more, the pools.
  void Start() override;

  /// Whether a decal was placed (none without a prefab, a material, a capacity or a renderer).
  bool PlaceDecal(int material, int prefabIndex, int frame, engine::Vector3 position, float scale,
                  engine::Vector3 normal, float roll);
  bool PlaceDecalScaled(int material, int prefabIndex, int frame, engine::Vector3 position, engine::Vector3 scale,
                        engine::Vector3 normal, float roll);
  void RemoveDecal(int material, const DecalEntry& entry);
  void ClearMaterial(int material);

  /// Fill the instancing data (the counts, matrices, atlas vectors); return the quad mesh.
  engine::Ref<engine::Mesh> CollectInstances();
  engine::Ref<engine::Mesh> CollectInstancesToLists();

  int GetMaterialCount() const { return materialCount_; }
  bool pooled() const { return pooled_; }
  const std::vector<DecalEntry>& entries(int material) const { return entries_.at(material); }
  int count(int material) const { return counts_.at(material); }
  int cursor(int material) const { return cursors_.at(material); }
  const std::vector<engine::Matrix4x4>& matrixArray(int material) const { return matrixArrays_.at(material); }
  const std::vector<engine::Matrix4x4>& matrixList(int material) const { return matrixLists_.at(material); }
  const std::vector<engine::Vector4>& atlasVectors(int material) const { return atlasVectors_.at(material); }
  const engine::MaterialPropertyBlock& block(int material) const { return blocks_.at(material); }
  const std::vector<engine::Ref<engine::GameObject>>& pool(int material) const { return pools_.at(material); }

  /// The atlas cell of a frame on the material's atlas.
  static engine::Vector4 AtlasCell(const engine::Material* material, int frame);

 private:
  struct Placement;
  bool Place(const Placement& p);
  bool ValidMaterial(int material, const char* what) const;
  engine::Ref<engine::GameObject> FreePoolObject(int material) const;
  void Retire(const engine::Ref<engine::GameObject>& object);
  engine::Ref<engine::Mesh> Collect(bool toLists);

  bool pooled_ = false;
  int prefabCount_ = 0, materialCount_ = 0;
  engine::MaterialPropertyBlock sharedBlock_;
  std::vector<int> counts_;
  // One replacement cursor per material: a shared one would run past a smaller material's list.
  std::vector<int> cursors_;
  std::vector<std::vector<engine::Matrix4x4>> matrixLists_;
  std::vector<std::vector<engine::Matrix4x4>> matrixArrays_;
  std::vector<std::vector<DecalEntry>> entries_;
  std::vector<std::vector<engine::Vector4>> atlasVectors_;
  std::vector<engine::MaterialPropertyBlock> blocks_;
  std::vector<std::vector<engine::Ref<engine::GameObject>>> pools_;
};

/// Redraws the decals into a command buffer on the battle camera whenever the set changed.
class DecalDrawer final : public engine::Behaviour {
 public:
  /// After the opaque geometry.
  static constexpr auto kEvent = static_cast<engine::CameraEvent>(11);
  static constexpr const char* kBufferName = "Decals";

  struct Cameras {
    engine::Ref<engine::Camera> main;
    engine::Ref<engine::Camera> battle;
  };
  /// The battle's cameras (the battle layer fills it; none outside a battle).
  static void SetCameraSource(std::function<Cameras()> source);

  engine::Ref<engine::Camera> mainCamera;
  engine::Ref<engine::Camera> battleCamera;

  void Init();
  void Update() override;
  void DrawPerRenderer();
  void DrawInstanced();
  void DrawInstancedFromLists();
  void OnDestroy() override;

  const std::shared_ptr<engine::CommandBuffer>& buffer() const { return buffer_; }

 private:
  void DrawCollected(bool fromLists);
  std::shared_ptr<engine::CommandBuffer> buffer_;
  engine::Ref<engine::Camera> attached_;
  engine::MaterialPropertyBlock block_;
  engine::Ref<DecalManager> manager_;
};

/// One combined mesh per decal material.
class DecalMeshBaker final : public engine::Behaviour {
 public:
  static constexpr const char* kChildPrefix = "DecalMesh_";

  void Start() override;
  void Bake(int materialCount, const std::vector<engine::Ref<engine::Material>>& materials);
  void DrawToCommandBuffer(engine::CommandBuffer& buffer) const;
  void DrawDirect() const;
  const std::vector<engine::Ref<engine::GameObject>>& children() const { return children_; }

 private:
  engine::Ref<DecalManager> manager_;
  std::vector<engine::Ref<engine::GameObject>> children_;
};

}  // namespace kestrel::util
