// A wall's decals: one run of the decal job that places 512 crack instances
// (the reconcile from an empty batch, the quads written on both faces and the
// index buffer) followed by the main-thread mesh apply, beside the main
// thread rebuilding every quad of the same 512 instances into fresh vectors
// and a mesh on each frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/Matrix4x4.h"
#include "engine/Mesh.h"
#include "engine/Player.h"
#include "engine/Quaternion.h"
#include "render/walls/DecalBuffers.h"
#include "render/walls/WallAsset.h"
#include "render/walls/WallDecalJob.h"

using namespace kestrel;
using namespace kestrel::render;

namespace {

constexpr int kInstances = 512;

/// 512 points on a 32 x 16 grid, one block whose faces name them in pairs.
struct Wall {
  Wall() {
    WallBlock b;
    b.hasFaces = b.hasTriangles = true;
    for (int i = 0; i < kInstances; i += 2) {
      WallFace f;
      f.pointA = i;
      f.pointB = i + 1;
      f.hasTriangles = true;
      b.faces.push_back(f);
    }
    asset.blocks.push_back(b);
    for (int i = 0; i < kInstances; ++i) asset.points.push_back({static_cast<float>(i % 32), static_cast<float>(i / 32)});
    asset.thickness = 0.2f;
    asset.BuildJobData();
    for (int f = 0; f < kInstances / 2; ++f) keys.Add(MeshDataOpJob::PackKey(0, f));
  }
  ~Wall() { keys.Dispose(); }
  engine::Player player;
  WallAsset asset;
  engine::NativeList<int32_t> keys{kInstances, engine::Allocator::Persistent};
};

MeshDataInstanceJob Batch() {
  MeshDataInstanceJob batch;
  batch.marker = kDecalMarker;
  batch.instances = InstanceID::Create(kInstances);
  batch.meshData = MeshData::Create(kInstances * 8);
  batch.meshData.marker = kDecalMarker;
  batch.meshData.codes = static_cast<uint32_t>(kFrontSide) | (static_cast<uint32_t>(kBackSide) << 8);
  batch.meshData.slotCount = 2;
  batch.meshData.submeshCount = 1;
  return batch;
}

void WallDecals(benchmark::State& state) {
  Wall wall;
  engine::Ref<engine::Mesh> mesh = engine::Mesh::Create("decals");
  const engine::Bounds bounds({16, 8, 0}, {32, 16, 1});
  for (auto _ : state) {
    GeometryDataJob job;
    job.crackScale = 0.15f;
    job.wall = wall.asset.GetJobData();
    job.cracks = Batch();
    job.holes.marker = 0;
    job.UpdateCracks(wall.keys);
    job.cracks.meshData.ApplyToMesh(*mesh, bounds);
    benchmark::DoNotOptimize(mesh->vertexCount());
    job.cracks.meshData.Dispose();
    job.cracks.instances.Dispose();
  }
}
BENCHMARK(WallDecals);

void WallDecals_Baseline(benchmark::State& state) {
  Wall wall;
  engine::Ref<engine::Mesh> mesh = engine::Mesh::Create("decals");
  static constexpr engine::Vector3 kCorners[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
  for (auto _ : state) {
    std::vector<engine::Vector3> vertices;
    std::vector<engine::Color> colours;
    std::vector<int> indices;
    for (int i = 0; i < kInstances; ++i) {
      const engine::Vector2 p = wall.asset.points[static_cast<size_t>(i)];
      const float angle = static_cast<float>(i * 37 % 360);
      for (int side = 0; side < 2; ++side) {
        const float z = side == 0 ? 0.01f : -0.01f;
        const engine::Matrix4x4 m = engine::Matrix4x4::TRS(
            {p.x, p.y, z}, engine::Quaternion::AngleAxis(side == 0 ? angle : -angle, {0, 0, 1}), {0.15f, 0.15f, 1});
        const int base = static_cast<int>(vertices.size());
        for (const auto& c : kCorners) {
          vertices.push_back(m.MultiplyPoint3x4(c));
          colours.push_back({0, 0, 0, side == 0 ? 0.0f : 1.0f});
        }
        for (int k : kFrontQuadIndices) indices.push_back(base + k);
      }
    }
    mesh->Clear();
    mesh->SetVertices(vertices);
    mesh->SetColors(colours);
    mesh->SetTriangles(std::move(indices), 0, false);
    benchmark::DoNotOptimize(mesh->vertexCount());
  }
}
BENCHMARK(WallDecals_Baseline);

}  // namespace
