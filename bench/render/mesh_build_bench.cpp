// Applying a 10,000-triangle index list to a mesh through the shared build
// buffers (queued arrays checked and copied into reused storage) beside
// building a fresh vector per apply.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/Mesh.h"
#include "engine/Player.h"
#include "render/mesh/MeshBuildBuffers.h"

using namespace kestrel;

namespace {

constexpr int kTriangles = 10000;

struct Scene {
  Scene() : mesh(engine::Mesh::Create("grid")) {
    std::vector<engine::Vector3> vertices(kTriangles + 2);
    for (size_t i = 0; i < vertices.size(); ++i) vertices[i] = {static_cast<float>(i), 0, static_cast<float>(i % 2)};
    mesh->SetVertices(vertices);
    for (int t = 0; t < kTriangles; ++t) {
      std::vector<int>& half = t < kTriangles / 2 ? first : second;
      half.insert(half.end(), {t, t + 1, t + 2});
    }
  }
  engine::Player player;
  engine::Ref<engine::Mesh> mesh;
  std::vector<int> first, second;
};

void MeshBuild_Baseline(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    std::vector<int> all;
    all.insert(all.end(), scene.first.begin(), scene.first.end());
    all.insert(all.end(), scene.second.begin(), scene.second.end());
    scene.mesh->SetTriangles(std::move(all), 0, false);
  }
}
BENCHMARK(MeshBuild_Baseline);

void MeshBuild(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    render::MeshBuildBuffers::QueueIndexArray(&scene.first);
    render::MeshBuildBuffers::QueueIndexArray(&scene.second);
    benchmark::DoNotOptimize(render::MeshBuildBuffers::TryApplyIndices(*scene.mesh, 0));
  }
}
BENCHMARK(MeshBuild);

}  // namespace
