#pragma once
// The background job that keeps a wall's damage decals in step with its
// broken blocks: holes (kind 0) centred on missing blocks next to standing
// ones, cracks (kind 1) at the end points of the visible broken faces, on
// both faces of the wall. The main thread collects the visible faces' keys
// (block << 16 | face); the job reconciles each batch's instances with them
// (kept, swap-removed, added up to 512 with a random angle from the run's
// seed) and rewrites the batches' native buffers. Between scheduling and
// completion only the job touches those buffers.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/NativeList.h"
#include "render/walls/DecalBuffers.h"
#include "render/walls/WallAsset.h"

namespace kestrel::render {

class GeometryData;

/// What one decal run reads and writes; copies share the buffers.
struct GeometryDataJob {
  static constexpr int kMaxInstances = 512;
  /// Depth steps of successive cracks, so overlapping quads do not fight.
  static const std::array<float, 9> kDepthTable;

  uint32_t marker = 0;
  int32_t seed = 0;
  float crackScale = 0;
  MeshDataInstanceJob holes;
  MeshDataInstanceJob cracks;
  WallAssetJob wall;

  /// The crack scale, the wall's flat form, and the set-up batches' buffers (placeholders for a missing kind).
  void Fill(GeometryData& renderer);
  void UpdateCracks(const engine::NativeList<int32_t>& keys);
  void UpdateHoles(const engine::NativeList<int32_t>& keys);
  /// Main thread, after a run completed: the set-up batches rebuild their meshes.
  static void ApplyMeshes(GeometryData& renderer);
};

struct GeometryDataJobParallel {
  int32_t version = 0;
  int32_t clearOnly = 1;
  GeometryDataJob jobData;
  engine::NativeList<int32_t> keys;

  /// Takes a key list (the wall job manager's pool, else a new one of 512), draws the seed, and with
  /// states queues the visible faces' triangles and collects their keys.
  void Init(GeometryData& renderer, const std::vector<uint8_t>* states);
  /// On a job thread.
  void Execute();
  /// Gives the key list back to the pool, or frees it without a manager.
  void DisposeKeys();
};

}  // namespace kestrel::render
