/*
 * Switches a destructible wall between its base mesh and a copy showing the blocks still standing,
 * and keeps its decals in step through jobs. The constructor captures the renderer's material and
 * transform, Init builds the batches and the job record, and Apply schedules a versioned job and
 * swaps mesh and material without waiting for it. When the job comes back, its version decides
 * whether the decal meshes are rebuilt or the result is dropped. Dispose makes outstanding
 * versions stale before it frees anything.
 */
#include "render/walls/GeometryData.h"

#include <limits>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "render/culling/VisibilityManager.h"
#include "render/mesh/MeshBuildBuffers.h"
#include "render/walls/DecalBatch.h"
#include "render/walls/WallAsset.h"

namespace kestrel::render {

using engine::Vector3;
using engine::Vector4;

GeometryData::GeometryData(int stencil, engine::Ref<engine::MeshFilter> filter,
                           engine::Ref<engine::MeshRenderer> renderer, const WallAsset* asset,
                           const WallDecalSettings* settings) {
  if (asset) wallBounds = asset->bounds;
  if (renderer) baseMaterial_ = renderer->sharedMaterial();
  binding_.ownerId = filter ? filter->GetInstanceID() : 0;
  binding_.filter = filter;
  binding_.renderer = renderer;
  binding_.baseMesh = asset ? asset->baseMesh : nullptr;
  binding_.set = asset ? MeshCopySet::GetOrCreate(asset->copySource) : nullptr;
  stencilReference = stencil;
  asset_ = asset;
  settings_ = settings;
  if (renderer) {
    layer = renderer->gameObject()->layer();
    localToWorld = renderer->transform()->localToWorldMatrix();
    worldToLocal = renderer->transform()->worldToLocalMatrix();
  }
  // Without a filter, renderer or material the values below keep their defaults and no stencil
  // material is made.
  if (!IsValid()) return;
  stencilMaterial_ = engine::Material::Create(baseMaterial_);
  stencilMaterial_->SetFloat(DecalBatch::Ids().stencilReference, static_cast<float>(stencil));

  Vector3 size;
  if (asset && asset->outlinePoints.size() >= 4) {
    const auto& c = asset->outlinePoints;
    const float d = asset->depthSpacing;
    const Vector3 min = asset->bounds.min();
    lightmapRect = {min.x, min.y, min.z + d, d};
    size = asset->bounds.size();
    cornerA = {c[0].x, c[0].y, c[1].x, c[1].y};
    cornerB = {c[2].x, c[2].y, c[3].x, c[3].y};
  } else {
    const engine::Bounds b = asset && asset->baseMesh ? asset->baseMesh->bounds() : engine::Bounds();
    lightmapRect = {b.min().x, b.min().y, b.max().x, b.max().y};
    size = b.size();
    cornerA = {0, 0, 0, 0};
    cornerB = {1, 1, 1, 1};
  }
  const float e = std::numeric_limits<float>::denorm_min();
  inverseSize = {1 / (size.x + e), 1 / (size.y + e), 1 / (size.z + e), 0};
  // True when the first outline point lies above the third or the second above the fourth; the
  // fallback corners of 0 and 1 give false.
  flipped = cornerA.y > cornerB.y || cornerA.w > cornerB.w;
}

GeometryData::~GeometryData() { Dispose(); }

void GeometryData::Init() {
  if (!settings_ || !asset_) return;
  batches_ = GeometryDataUtil::BuildBatches(*asset_, settings_);
  for (size_t i = batches_.size(); i-- > 0;) batches_[i]->SetUp(*this, binding_.renderer.get());
  job_ = GeometryDataJob{};
  // Apply schedules no job for a record without this marker.
  job_.marker = kDecalMarker;
  job_.Fill(*this);
}

void GeometryData::Apply(const std::vector<uint8_t>* states, const MeshCallback& callback) {
  VisibilityManager* manager = VisibilityManager::GetInstance();
  if (!manager || disposed_) return;
  const bool jobs = job_.marker == kDecalMarker &&
                    (job_.holes.marker == kDecalMarker || job_.cracks.marker == kDecalMarker);
  if (!jobs) {
    if (states && asset_) {
      GeometryDataUtil::CollectIndices(*asset_, *states);
    } else {
      SwapMaterial(true);
      states = nullptr;
    }
  } else {
    std::atomic_thread_fence(std::memory_order_seq_cst);
    // Two calls in a row give versions 1 and 2. When the first job returns with the counter at 2,
    // OnJobCompleted ignores it.
    const int version = jobVersion_.fetch_add(1) + 1;
    GeometryDataJobParallel job;
    job.version = version;
    job.jobData = job_;
    job.Init(*this, states);
    // The job is captured by value and depends on the previous handle, so a wall's jobs run one
    // after another over the buffers they share.
    handle_ = engine::JobSystem::Schedule([job]() mutable { job.Execute(); }, handle_);
    auto data = std::make_shared<WallJobData>();
    data->renderer = this;
    data->rendererObject = binding_.renderer;
    data->version = version;
    data->buffers.push_back(job.keys);
    // Gives null instead of throwing when no shared_ptr owns the wall.
    data->keepAlive = weak_from_this().lock();
    manager->TrackJob(handle_, std::move(data));
    if (!states || !asset_) {
      SwapMaterial(true);
      // Clearing the pointer skips the copy mesh below, so the wall stays on its base mesh.
      states = nullptr;
    }
  }
  if (states) {
    if (engine::Ref<engine::Mesh> copy = binding_.GetCopy()) {
      MeshBuildBuffers::ApplyIndices(*copy, 0);
      SwapMaterial(false);
    } else {
      // With no copy to take them, the collected triangles are discarded so that they do not
      // linger in the shared build buffers.
      MeshBuildBuffers::Clear();
    }
  }
  if (callback) callback(binding_.GetSharedMesh());
}

void GeometryData::SwapMaterial(bool useBase) {
  if (!IsValid()) return;
  binding_.ShowBaseMesh(useBase);
  binding_.renderer->SetMaterial(useBase ? baseMaterial_ : stencilMaterial_);
}

void GeometryData::SetVisible(bool visible) {
  visible_.store(visible);
  for (size_t i = batches_.size(); i-- > 0;) {
    engine::Ref<engine::GameObject> child = batches_[i] ? batches_[i]->GetChild() : nullptr;
    if (!child) continue;
    if (auto r = child->GetComponent<engine::Renderer>()) r->SetEnabled(visible);
  }
}

void GeometryData::OnJobCompleted(const GeometryDataJobParallel& job) {
  const int current = jobVersion_.load();
  std::atomic_thread_fence(std::memory_order_seq_cst);
  if (current == job.version && !disposed_) GeometryDataJob::ApplyMeshes(*this);
}

void GeometryData::ApplyJobData(WallJobData& data) {
  // OnJobCompleted reads nothing but the version, so a record carrying just that is enough.
  GeometryDataJobParallel job;
  job.version = data.version;
  OnJobCompleted(job);
}

void GeometryData::ReleaseJobData(WallJobData& data) { VisibilityManager::ReleaseBuffers(data); }

DecalBatch* GeometryData::FindBatch(int kind) const {
  for (const auto& b : batches_) {
    if (b && b->GetKind() == kind) return b.get();
  }
  return nullptr;
}

void GeometryData::Dispose() {
  if (disposed_) return;
  disposed_ = true;
  std::atomic_thread_fence(std::memory_order_seq_cst);
  jobVersion_.fetch_add(1);
  // A running job may still use the buffers, so it has to finish before they are freed. The
  // version was raised first, so its result no longer counts as current.
  handle_.Complete();
  job_.holes.Dispose();
  job_.cracks.Dispose();
  for (size_t i = batches_.size(); i-- > 0;) {
    if (batches_[i]) batches_[i]->Dispose();
  }
  // Only the stencil copy was created here; the base material is the renderer's shared one, so its
  // reference is just dropped.
  if (stencilMaterial_) engine::Object::Destroy(stencilMaterial_);
  stencilMaterial_ = nullptr;
  baseMaterial_ = nullptr;
  binding_.Release();
}

}  // namespace kestrel::render
