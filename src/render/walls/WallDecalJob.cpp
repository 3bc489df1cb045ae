/*
 * Works out which broken faces of a wall are visible and keeps its crack and hole instances in
 * step with them. Fill borrows the set-up batches' buffers and Init gathers the face keys; both
 * have to come before Execute, which either zeroes the counts or runs the two updates through
 * Reconcile. Afterwards ApplyMeshes rebuilds the meshes and DisposeKeys hands the key list back.
 * Instances that survive a run are not placed again; only new ones draw an angle.
 */
#include "render/walls/WallDecalJob.h"

#include "engine/Matrix4x4.h"
#include "engine/NativeHashSet.h"
#include "engine/Quaternion.h"
#include "engine/Random.h"
#include "render/culling/VisibilityManager.h"
#include "render/mesh/MeshBuildBuffers.h"
#include "render/walls/DecalBatch.h"
#include "render/walls/GeometryData.h"

namespace kestrel::render {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

const std::array<float, 9> GeometryDataJob::kDepthTable{0.02f, 0.06f, 0.04f, 0.08f, 0.01f, 0.05f, 0.03f, 0.07f, 0.09f};

namespace {

// State 0 drops a block, 255 makes it hide the neighbour's face against it, and values between do
// neither. With states {255, 128, 0} for three blocks in a row, block 0's face towards block 1 is
// queued, while block 1's face towards block 0 is not; block 1's face towards block 2 is queued
// too, and block 2 adds nothing.
void Collect(engine::NativeList<int32_t>* keys, const WallAsset& asset, const std::vector<uint8_t>& states) {
  // The queue is static and shared, so what an earlier wall left in it has to go first.
  MeshBuildBuffers::Clear();
  const size_t blocks = std::min(asset.blocks.size(), states.size());
  const auto standing = [&](int32_t block) {
    return block >= 0 && static_cast<size_t>(block) < states.size() && states[static_cast<size_t>(block)] == 255;
  };
  for (size_t i = 0; i < blocks; ++i) {
    if (states[i] == 0) continue;
    const WallBlock& block = asset.blocks[i];
    MeshBuildBuffers::QueueIndexArray(&block.triangles);
    if (asset.depthMode && block.extraTriangles) MeshBuildBuffers::QueueIndexArray(&*block.extraTriangles);
    for (size_t j = 0; j < block.faces.size(); ++j) {
      const WallFace& face = block.faces[j];
      if (standing(face.neighbour)) continue;
      // Block 3, face 2 gives 3 * 65536 + 2 = 196610.
      if (keys) keys->Add(MeshDataOpJob::PackKey(static_cast<int>(i), static_cast<int>(j)));
      MeshBuildBuffers::QueueIndexArray(&face.triangles);
    }
  }
}

/// The face entry of a key, or null for a key outside the wall's arrays.
const WallFaceEntry* FaceOf(const WallAssetJob& wall, int32_t key) {
  const int block = MeshDataOpJob::UnpackBlock(key), face = MeshDataOpJob::UnpackFace(key);
  if (block < 0 || block >= wall.blocks.Length()) return nullptr;
  const WallBlockEntry& entry = wall.blocks[block];
  if (face >= entry.faceCount) return nullptr;
  // Faces of all blocks lie in one flat array: with faceStart 10, face 2 of the block is entry 12.
  const int at = entry.faceStart + face;
  return at >= 0 && at < wall.faces.Length() ? &wall.faces[at] : nullptr;
}

/// Reconciles a batch with the wanted keys, then places every new instance through `place`
/// (instance slot, key, its index among the new keys, angle), capped at 512 instances.
template <class Place>
void Reconcile(MeshDataInstanceJob& batch, engine::NativeHashSet<int32_t>& wanted, int32_t seed, Place&& place) {
  const MeshDataOpJob front = batch.meshData.GetView(kFrontSide), back = batch.meshData.GetView(kBackSide);
  if (!front.IsValid() && !back.IsValid()) return;
  const int start = batch.instances.Count();
  // Each step either advances the slot or shrinks the list, so `start` steps visit each old
  // instance once. With instances A, B, C and wanted {A, C, D}, A stays, B goes and C moves into
  // slot 1, where the third step keeps it. Remove also strikes kept keys from the wanted set,
  // which leaves just D to add.
  for (int step = 0, slot = 0; step < start; ++step) {
    const int32_t key = batch.instances.KeyAt(slot);
    if (wanted.Remove(key)) {
      ++slot;
    } else {
      batch.Remove(key);  // the last instance moves here; look at this slot again
    }
  }
  const std::vector<int32_t>& added = wanted.Items();
  // Room is made for all new keys before the cap is applied, and the surplus is cut off below.
  // With 500 kept and 30 new, planned is 530, 12 are placed, and the length goes back to 512.
  const int planned = batch.instances.Count() + static_cast<int>(added.size());
  batch.instances.SetLength(planned);
  batch.meshData.Resize(planned);
  engine::RandomGenerator random(static_cast<uint32_t>(seed));
  for (size_t j = 0; j < added.size(); ++j) {
    if (batch.instances.Count() >= GeometryDataJob::kMaxInstances) break;
    const int slot = batch.instances.Add(added[j]);
    if (slot < 0) break;
    const float angle = random.NextFloat(0.0f, 360.0f);
    place(slot, added[j], static_cast<int>(j), angle, front, back);
  }
  const int count = batch.instances.Count();
  if (count < planned) {
    batch.instances.SetLength(count);
    batch.meshData.Resize(count);
  }
  if (front.IsValid()) batch.BuildIndices(front);
  if (back.IsValid()) batch.BuildIndices(back);
}

// The back copy mirrors the front one: z 0.1 at 30 degrees becomes z -0.1 at -30 degrees. Either
// side may be absent.
void Write(const MeshDataOpJob& front, const MeshDataOpJob& back, int slot, Vector3 at, float angle, Vector3 scale) {
  if (front.IsValid()) front.WriteInstance(slot, Matrix4x4::TRS(at, Quaternion::AngleAxis(angle, {0, 0, 1}), scale));
  if (back.IsValid())
    back.WriteInstance(slot, Matrix4x4::TRS({at.x, at.y, -at.z}, Quaternion::AngleAxis(-angle, {0, 0, 1}), scale));
}

// The marker is what the update methods test before they touch a record, so a placeholder has to
// carry 0.
void BorrowOrPlaceholder(MeshDataInstanceJob& record, DecalBatch* batch) {
  if (batch) {
    record.marker = kDecalMarker;
    record.instances = batch->GetInstances();
    record.meshData = batch->GetMeshData();
  } else {
    record.marker = 0;
    record.instances = InstanceID::CreateEmpty();
    record.meshData = MeshData::CreateEmpty();
  }
}

}  // namespace

void GeometryDataUtil::CollectIndices(const WallAsset& asset, const std::vector<uint8_t>& states) {
  Collect(nullptr, asset, states);
}

void GeometryDataUtil::CollectIndicesAndKeys(engine::NativeList<int32_t>& keys, const WallAsset& asset,
                                             const std::vector<uint8_t>& states) {
  Collect(&keys, asset, states);
}

void GeometryDataJob::Fill(GeometryData& renderer) {
  const WallDecalSettings* settings = renderer.GetDecalSettings();
  crackScale = settings ? settings->crackScale : 0.0f;
  if (const WallAsset* asset = renderer.GetAsset()) wall = asset->GetJobData();
  DecalBatch* hole = nullptr;
  DecalBatch* crack = nullptr;
  auto& batches = renderer.GetBatches();
  // Runs from last to first with later hits overwriting earlier ones, so of two set-up batches of
  // one kind the one with the lowest index wins.
  for (size_t i = batches.size(); i-- > 0;) {
    DecalBatch* b = batches[i].get();
    if (!b || !b->IsSetUp()) continue;
    if (b->GetKind() == DecalBatch::kCracks) crack = b;
    if (b->GetKind() == DecalBatch::kHoles) hole = b;
  }
  BorrowOrPlaceholder(cracks, crack);
  BorrowOrPlaceholder(holes, hole);
}

void GeometryDataJob::UpdateCracks(const engine::NativeList<int32_t>& keys) {
  if (cracks.marker != kDecalMarker || !wall.IsCreated()) return;
  // Each face contributes two end points, hence twice the key count. Faces that share a point add
  // it once, so it gets a single crack.
  engine::NativeHashSet<int32_t> wanted(keys.Length() * 2, engine::Allocator::Temp);
  for (int k = 0; k < keys.Length(); ++k) {
    if (const WallFaceEntry* face = FaceOf(wall, keys[k])) {
      wanted.Add(face->pointA);
      wanted.Add(face->pointB);
    }
  }
  const float scale = crackScale;
  Reconcile(cracks, wanted, seed, [&](int slot, int32_t point, int j, float angle, const MeshDataOpJob& front,
                                      const MeshDataOpJob& back) {
    if (point < 0 || point >= wall.points.Length()) return;
    const engine::Vector2 p = wall.points[point];
    // j counts the cracks added in this run, not slots, and the table repeats after nine: j = 9
    // takes 0.02 again. Without depth mode, an offset of 0.5 then gives a depth of 0.01; with it,
    // the offset is reduced by 1.02 steps.
    const float t = kDepthTable[static_cast<size_t>(j % 9)];
    const float depth = wall.depthMode ? wall.depthOffset - wall.depthStep * (t + 1) : t * wall.depthOffset;
    Write(front, back, slot, {p.x, p.y, depth}, angle, {scale, scale, 1});
  });
  wanted.Dispose();
}

void GeometryDataJob::UpdateHoles(const engine::NativeList<int32_t>& keys) {
  if (holes.marker != kDecalMarker || !wall.IsCreated()) return;
  // The set is keyed by the block behind the face, so four standing blocks around one gap still
  // make one hole.
  engine::NativeHashSet<int32_t> wanted(keys.Length(), engine::Allocator::Temp);
  for (int k = 0; k < keys.Length(); ++k) {
    const WallFaceEntry* face = FaceOf(wall, keys[k]);
    // An outer face has no block behind it to show a hole for.
    if (face && face->neighbour >= 0 && face->neighbour < wall.blocks.Length()) wanted.Add(face->neighbour);
  }
  Reconcile(holes, wanted, seed, [&](int slot, int32_t block, int, float angle, const MeshDataOpJob& front,
                                     const MeshDataOpJob& back) {
    const WallBlockEntry& b = wall.blocks[block];
    // A radius of 0.4 gives a quad (0.4 + 0.1) * 2 = 1 wide, a margin of 0.1 on each side.
    const float size = (b.radius + 0.1f) * 2;
    Write(front, back, slot, {b.centerX, b.centerY, wall.thickness * 0.5f}, angle, {size, size, 1});
  });
  wanted.Dispose();
}

void GeometryDataJob::ApplyMeshes(GeometryData& renderer) {
  auto& batches = renderer.GetBatches();
  for (size_t i = batches.size(); i-- > 0;) {
    if (batches[i] && batches[i]->IsSetUp()) batches[i]->ApplyMesh();
  }
}

void GeometryDataJobParallel::Init(GeometryData& renderer, const std::vector<uint8_t>* states) {
  if (VisibilityManager* manager = VisibilityManager::GetInstance()) {
    keys = manager->RentBuffer();
  } else {
    keys = engine::NativeList<int32_t>(VisibilityManager::kBufferCapacity, engine::Allocator::Persistent);
  }
  jobData.seed = engine::Random::Range(-32768, 32767);
  // Stays set when there are no states or no asset; the key list is then left unfilled and Execute
  // removes the decals instead of updating them.
  clearOnly = 1;
  if (states && renderer.GetAsset()) {
    clearOnly = 0;
    GeometryDataUtil::CollectIndicesAndKeys(keys, *renderer.GetAsset(), *states);
  }
}

void GeometryDataJobParallel::Execute() {
  if (clearOnly) {
    // Only real batches are reset; a placeholder's marker is 0, so it is passed over.
    for (MeshDataInstanceJob* batch : {&jobData.cracks, &jobData.holes}) {
      if (batch->marker == kDecalMarker && batch->instances.count.IsCreated()) batch->instances.count[0] = 0;
    }
    return;
  }
  jobData.UpdateCracks(keys);
  jobData.UpdateHoles(keys);
}

void GeometryDataJobParallel::DisposeKeys() {
  if (!keys.IsCreated()) return;
  if (VisibilityManager* manager = VisibilityManager::GetInstance()) {
    manager->ReturnBuffer(keys);
  } else {
    keys.Dispose();
  }
  // Forgetting the list makes a second call return at the first check, so one list is not handed
  // back twice.
  keys = {};
}

}  // namespace kestrel::render
