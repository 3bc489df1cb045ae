// Border outlines of a flat grid mesh of 1,000 and 10,000 triangles: the
// builder beside a plain edge-hash build that links twins through a map of
// directed edges and walks the border in the same order (the same outlines
// for meshes whose edges join at most two triangles).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

#include "engine/Mesh.h"
#include "engine/Player.h"
#include "world/rope/HalfEdgeMeshBuilder.h"

using namespace kestrel;

namespace {

/// A square grid of about `triangles` triangles in the x-z plane.
engine::Ref<engine::Mesh> Grid(int triangles) {
  const int side = static_cast<int>(std::sqrt(triangles / 2.0));
  std::vector<engine::Vector3> v;
  for (int z = 0; z <= side; ++z) {
    for (int x = 0; x <= side; ++x) v.push_back({static_cast<float>(x), 0, static_cast<float>(z)});
  }
  std::vector<int> t;
  for (int z = 0; z < side; ++z) {
    for (int x = 0; x < side; ++x) {
      const int a = z * (side + 1) + x, b = a + 1, c = a + side + 2, d = a + side + 1;
      t.insert(t.end(), {a, b, c, a, c, d});
    }
  }
  auto mesh = engine::Mesh::Create("grid");
  mesh->SetIndexFormat(engine::IndexFormat::UInt32);
  mesh->SetVertices(v);
  mesh->SetTriangles(t);
  return mesh;
}

/// The same outlines through a map of directed edges.
size_t HashOutlines(const engine::Mesh& mesh) {
  const std::vector<int> t = mesh.triangles();
  std::unordered_map<uint64_t, size_t> edges;  // (origin, end) -> half-edge
  auto key = [](int a, int b) { return (static_cast<uint64_t>(a) << 32) | static_cast<uint32_t>(b); };
  for (size_t e = 0; e < t.size(); ++e) {
    const size_t base = e - e % 3;
    edges[key(t[e], t[base + (e - base + 1) % 3])] = e;
  }
  std::list<size_t> border;
  for (size_t e = 0; e < t.size(); ++e) {
    const size_t base = e - e % 3;
    if (!edges.count(key(t[base + (e - base + 1) % 3], t[e]))) border.push_back(e);
  }
  size_t points = 0;
  while (!border.empty()) {
    size_t e = border.front();
    border.pop_front();
    ++points;
    for (;;) {
      const size_t base = e - e % 3;
      const int end = t[base + (e - base + 1) % 3];
      auto it = border.begin();
      while (it != border.end() && t[*it] != end) ++it;
      if (it == border.end()) break;
      e = *it;
      border.erase(it);
      ++points;
    }
  }
  return points;
}

void Outlines_Baseline(benchmark::State& state) {
  engine::Player player;
  auto mesh = Grid(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(HashOutlines(*mesh));
}
BENCHMARK(Outlines_Baseline)->Arg(1000)->Arg(10000);

void Outlines(benchmark::State& state) {
  engine::Player player;
  auto mesh = Grid(static_cast<int>(state.range(0)));
  world::RopeWallData data;
  for (auto _ : state) {
    world::HalfEdgeMeshBuilder::BuildOutlines(*mesh, data);
    benchmark::DoNotOptimize(data.outlines.size());
  }
}
BENCHMARK(Outlines)->Arg(1000)->Arg(10000);

}  // namespace
