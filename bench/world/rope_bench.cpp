// One planar mover step on a rope wall whose outline is a regular polygon of
// 10, 100 and 1,000 edges (radius 5), the circle sliding along the outline;
// beside it the same closest-point work done by a loop over every edge.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "world/rope/RopeWall.h"

using namespace kestrel::engine;
using kestrel::world::RopeWall;

namespace {

constexpr float kRadius = 5;

std::vector<Vector3> Polygon(int edges) {
  std::vector<Vector3> points;
  for (int i = 0; i < edges; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(edges);
    points.push_back({kRadius * std::cos(a), kRadius * std::sin(a), 0});
  }
  return points;
}

void Move_Baseline(benchmark::State& state) {
  const std::vector<Vector3> points = Polygon(static_cast<int>(state.range(0)));
  Vector2 c(kRadius - 0.25f, 0);
  for (auto _ : state) {
    float nearest = 1e30f;
    for (size_t i = 0; i < points.size(); ++i) {
      const Vector2 a(points[i].x, points[i].y);
      const Vector2 b(points[(i + 1) % points.size()].x, points[(i + 1) % points.size()].y);
      const Vector2 e = b - a;
      const float t = std::fmax(0.0f, std::fmin(1.0f, Vector2::Dot(c - a, e) / e.sqrMagnitude()));
      const float d = (c - (a + e * t)).sqrMagnitude();
      if (d < nearest) nearest = d;
    }
    benchmark::DoNotOptimize(nearest);
    c.y += 1e-7f;
  }
}
BENCHMARK(Move_Baseline)->Arg(10)->Arg(100)->Arg(1000);

void Move_PlanarMover(benchmark::State& state) {
  Player player(std::make_shared<ManualClock>());
  Ref<GameObject> go = GameObject::Create("wall");
  Ref<RopeWall> wall = go->AddComponent<RopeWall>();
  wall->GetData().outlines.push_back({Polygon(static_cast<int>(state.range(0)))});
  auto frame = wall->GetFrame();
  Vector3 at(kRadius - 0.25f, 0, 0);
  int step = 0;
  for (auto _ : state) {
    // Press outward and along the outline: the circle slides around the inside.
    const Vector3 out = Vector3(at.x, at.y, 0).normalized();
    const Vector3 along(-out.y, out.x, 0);
    at = frame->MoveFromTo(at, (out * 0.05f + along * 0.05f));
    if (++step % 4096 == 0) at = Vector3(kRadius - 0.25f, 0, 0);
    benchmark::DoNotOptimize(at);
  }
}
BENCHMARK(Move_PlanarMover)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace
