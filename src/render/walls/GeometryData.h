#pragma once
// The renderer state of one destructible wall: it switches the wall between
// its base mesh and a borrowed copy whose triangles are the standing blocks
// (drawn with a stencil-writing copy of the wall's material), owns the
// wall's decal batches and its decal job record, and schedules the decal
// jobs through the battle's wall job manager (the visibility manager), which
// hands finished jobs back. A job's result is applied only while its version
// is the wall's current one; successive jobs of a wall are chained.
//
// The public values are what the decal batches read: the wall's box, its
// world-to-local matrix and layer, the stencil reference, and the mapping
// of the wall's baked lightmap onto decal positions. Main thread only.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Jobs.h"
#include "engine/Material.h"
#include "engine/Matrix4x4.h"
#include "engine/Renderer.h"
#include "engine/Vector.h"
#include "render/mesh/MeshCopies.h"
#include "render/walls/WallDecalJob.h"
#include "render/walls/WallJobData.h"

namespace kestrel::render {

class DecalBatch;
class WallAsset;
struct WallDecalSettings;

class GeometryData final : public IProceduralWallRenderer, public std::enable_shared_from_this<GeometryData> {
 public:
  using MeshCallback = std::function<void(engine::Ref<engine::Mesh>)>;

  engine::Bounds wallBounds;
  engine::Matrix4x4 localToWorld = engine::Matrix4x4::identity();
  engine::Matrix4x4 worldToLocal = engine::Matrix4x4::identity();
  engine::Vector4 lightmapRect;
  engine::Vector4 inverseSize;
  bool flipped = false;
  engine::Vector4 cornerA;
  engine::Vector4 cornerB;
  int layer = 0;
  int stencilReference = 0;

  /// Values only (what a decal batch reads); not valid.
  GeometryData() = default;
  GeometryData(int stencil, engine::Ref<engine::MeshFilter> filter, engine::Ref<engine::MeshRenderer> renderer,
               const WallAsset* asset, const WallDecalSettings* settings);
  ~GeometryData() override;
  GeometryData(const GeometryData&) = delete;
  GeometryData& operator=(const GeometryData&) = delete;

  /// Its filter and renderer exist and the renderer had a material.
  bool IsValid() const { return binding_.IsBound() && static_cast<bool>(baseMaterial_); }
  /// Builds and sets up the decal batches and fills the job record (nothing without decal settings).
  void Init();
  /// Null states: the base mesh and material, and a clear-only decal job. With states (one per block,
  /// 0 gone, 255 standing): the copy shows the standing blocks and a decal job follows them.
  /// Nothing without a wall job manager. The callback gets the mesh the filter shows afterwards.
  void Apply(const std::vector<uint8_t>* states, const MeshCallback& callback);
  void Apply() { Apply(nullptr, nullptr); }
  void SwapMaterial(bool useBase);
  void SetVisible(bool visible);
  bool IsVisible() const { return visible_.load(std::memory_order_relaxed); }
  /// A finished job: the batches' meshes are rebuilt when its version is the current one.
  void OnJobCompleted(const GeometryDataJobParallel& job);
  DecalBatch* FindBatch(int kind) const;
  /// Ends it: pending jobs are completed and ignored, everything owned is freed. Idempotent.
  void Dispose();

  const WallAsset* GetAsset() const { return asset_; }
  const WallDecalSettings* GetDecalSettings() const { return settings_; }
  std::vector<std::unique_ptr<DecalBatch>>& GetBatches() { return batches_; }
  const GeometryDataJob& GetJobRecord() const { return job_; }
  engine::Ref<engine::Material> GetBaseMaterial() const { return baseMaterial_; }
  engine::Ref<engine::Material> GetStencilMaterial() const { return stencilMaterial_; }
  const MeshCopyBinding& GetBinding() const { return binding_; }
  int GetJobVersion() const { return jobVersion_.load(); }

  // As the wall job manager's renderer.
  bool IsUsable() const override { return IsValid(); }
  engine::JobHandle GetCurrentJob() const override { return handle_; }
  void ApplyJobData(WallJobData& data) override;
  void ReleaseJobData(WallJobData& data) override;
  bool KeepsCombinedMeshShown() const override { return false; }

 private:
  std::atomic<bool> visible_{false};
  engine::Ref<engine::Material> baseMaterial_;
  engine::Ref<engine::Material> stencilMaterial_;
  std::vector<std::unique_ptr<DecalBatch>> batches_;
  MeshCopyBinding binding_;
  const WallAsset* asset_ = nullptr;
  const WallDecalSettings* settings_ = nullptr;
  std::atomic<int> jobVersion_{0};
  engine::JobHandle handle_;
  GeometryDataJob job_;
  bool disposed_ = false;
};

}  // namespace kestrel::render
