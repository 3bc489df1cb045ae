#pragma once
// A numbered scene prop made of blocks that break out one by one and can be
// put back. The wall instantiates its asset's fracture prefab under itself:
// one collider per block, listed in block order by the prefab's
// WallColliderSet (a block stands while its collider is enabled). The first
// broken block turns the wall's own colliders into triggers and switches off
// its ray-culled renderer; a repair never undoes that. Every change marks
// the wall dirty with the battle's wall job manager, which refreshes it once
// in its next update: the renderer then shows the base mesh (nothing broken)
// or a copy without the broken blocks, with decals by a background job.
//
// Block indices come from battle messages, so an index outside the wall's
// colliders is logged and ignored by hits, breaks and repairs. Main thread only.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "battle/context/BattleObjects.h"
#include "battle/context/SceneObjectControl.h"
#include "engine/Matrix4x4.h"
#include "engine/Renderer.h"
#include "render/culling/VisibilityManager.h"
#include "render/props/SceneProp.h"
#include "render/walls/GeometryData.h"
#include "render/walls/WallAsset.h"
#include "render/walls/WallColliderSet.h"

namespace kestrel::world {

class WallGroupSwitch;

/// Marks the prop whose number space the blocks of the walls below it use.
class WallIdScope final : public render::ScenePropBase {
 public:
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<WallIdScope>(*this); }
};

class DestructibleWall : public render::ScenePropBase,
                         public render::IDestructibleWall,
                         public render::IRebuildable,
                         public battle::IScenePropKey,
                         public battle::IStateValueObject {
 public:
  using MeshCallback = std::function<void(engine::Ref<engine::Mesh>)>;
  /// Entry of the scene's break effects played where a block of a stone wall is hit.
  static constexpr int kBreakEffectEntry = 16;
  static constexpr int kBreakSoundEntry = 201;
  static constexpr uint32_t kBreakSwitchGroup = 0xEAA08C95u;
  static constexpr uint32_t kBreakSwitchState = 0x52B1C4FFu;

  engine::Ref<render::WallAsset> asset;
  /// Null: no decals.
  std::shared_ptr<render::WallDecalSettings> decalSettings;
  /// The traversal queries reject hits on the wall's colliders.
  bool notTraversalTarget = false;
  engine::Ref<engine::MeshFilter> meshFilter;
  engine::Ref<WallGroupSwitch> groupSwitch;

  int32_t GetPropId() const override { return GetId(); }

  void SetUp();
  /// The family's setup hook, then the wall's own post-setup step.
  void RunSetup();
  void EnsureInstance();
  void SetUpRenderer();
  /// The wall job manager's refresh of a dirty wall; false without a valid renderer.
  bool Refresh();
  bool Rebuild() override { return Refresh(); }
  /// False outside a battle (no wall job manager): the mark is dropped.
  bool MarkDirty();
  void HitBlock(int block, engine::Vector3 hitPoint);
  void BreakBlock(int block);
  void RepairBlock(int block);
  void ApplyStandingBlocks(const std::vector<int32_t>& standing);
  /// The server's state of the wall: each value a broken block; no value, every block stands.
  void ApplyStateValue(std::optional<uint32_t> value) override;
  int GetBlockIndex(const engine::Collider* collider) const override;
  std::optional<engine::Vector3> GetBlockWorldPoint(const engine::Collider* collider) const override;
  std::optional<ecs::PackedId> GetBlockId(int block) const override;
  void SetRendererVisible(bool visible) override;
  const std::vector<engine::Ref<engine::Collider>>& GetColliders() const;
  int32_t GetSurfaceType() const { return asset ? asset->surfaceType : 0; }
  /// The whole wall goes away.
  virtual void Deactivate();
  void Show();

  render::GeometryData* GetRenderer() const { return renderer_.get(); }
  render::WallColliderSet* GetColliderSet() const { return colliderSet_.get(); }
  engine::Ref<engine::GameObject> GetFractureInstance() const { return instance_; }
  size_t GetBlockMapCount() const { return blockIndex_.size(); }
  const engine::Matrix4x4& GetPoseMatrix() const { return pose_; }
  void SetPoseMatrix(const engine::Matrix4x4& m) { pose_ = m; }
  engine::Ref<engine::Mesh> GetShownMesh() const { return meshFilter ? meshFilter->sharedMesh : nullptr; }
  int32_t GetValue() const { return value_; }
  void SetValue(int32_t v) { value_ = v; }
  bool IsBroken() const { return broken_; }
  void SetBroken(bool b) { broken_ = b; }
  /// Raised by Deactivate.
  std::function<void()> deactivated;
  /// The key RemoveMeshRebuilt takes.
  int AddMeshRebuilt(MeshCallback callback);
  void RemoveMeshRebuilt(int key);
  /// The next wall's stencil reference restarts from the first (tests).
  static void ResetStencilCounter() { stencilCounter_ = 1; }

  std::unique_ptr<engine::Component> Clone() const override;

 protected:
  void Awake() override { RunSetup(); }
  void Start() override { SetUp(); }
  void OnDestroy() override { TearDown(); }
  void TearDown();
  /// After the family's setup hook (segments find their place in their set).
  virtual void OnPostSetup() {}
  /// After a hit on a block, and after a standing block broke (segments keep their tallies).
  virtual void OnBlockHit(int block) { (void)block; }
  virtual void OnBlockBroken(int block) { (void)block; }
  /// Turns the own colliders into triggers and the ray-culled renderer off.
  void MarkBroken();
  /// The scene-set fields, for the clones of the wall types.
  void CopySceneFields(DestructibleWall& to) const;
  bool CheckBlock(int block, const char* what) const;

  engine::Ref<engine::GameObject> instance_;
  engine::Ref<render::WallColliderSet> colliderSet_;

 private:
  void RaiseMeshRebuilt(engine::Ref<engine::Mesh> mesh);

  std::shared_ptr<render::GeometryData> renderer_;
  std::unordered_map<const engine::Collider*, int32_t> blockIndex_;
  bool broken_ = false;
  engine::Matrix4x4 pose_ = engine::Matrix4x4::identity();
  int32_t value_ = 0;
  using Callbacks = std::vector<std::pair<int, MeshCallback>>;
  /// Swapped whole with compare-and-swap, so a callback may add or remove while the list is walked.
  std::atomic<std::shared_ptr<const Callbacks>> meshRebuilt_;
  std::atomic<int> nextCallbackKey_{1};
  static inline int stencilCounter_ = 1;
};

/// Switches a combined prop group to its separate parts while any of its walls is broken.
class WallGroupSwitch final : public engine::Behaviour {
 public:
  /// What a group does with "separate parts on"; the application installs it for its prop groups.
  using GroupHook = std::function<void(engine::Component& group, bool separate)>;
  std::vector<engine::Ref<DestructibleWall>> walls;
  engine::Ref<engine::Component> group;

  void Refresh();
  static void SetGroupHook(GroupHook hook);
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<WallGroupSwitch>(*this); }
};

}  // namespace kestrel::world
