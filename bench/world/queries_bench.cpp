// The world queries beside the raw engine checks they wrap, in a scene of a
// floor and 400 crates: path boxes, walkability (five probe boxes), sight
// lines and the eye-ray reach test; and the placement search with 1 and 4
// check boxes over 1 and 2 passes, beside the same checks worked out in plain
// code (the check boxes, the five ground probes and the two path steps).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "settings/BattleSettings.h"
#include "world/queries/PhysicsQuery.h"

using namespace kestrel::engine;
using kestrel::world::PhysicsQuery;

namespace {

constexpr int kCrates = 400;
constexpr int kQueries = 256;

struct Scene {
  Scene() : player(std::make_unique<Player>(std::make_shared<ManualClock>())) {
    Ref<GameObject> floor = GameObject::Create("floor");
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->SetSize({200, 1, 200});
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> x(-40, 40), s(0.5f, 2.0f);
    for (int i = 0; i < kCrates; ++i) {
      Ref<GameObject> go = GameObject::Create("crate");
      const float size = s(rng);
      go->transform()->SetPosition({x(rng), size / 2, x(rng)});
      go->AddComponent<BoxCollider>()->SetSize({size, size, size});
    }
    std::mt19937 prng(9);
    for (int i = 0; i < kQueries; ++i) {
      const Vector3 a(x(prng), 0, x(prng));
      starts.push_back(a);
      targets.push_back(a + Vector3(s(prng), 0, s(prng)));
    }
    Physics::SyncTransforms();
  }
  // Without a settings asset the query masks are empty; the benchmarks use the forms that take a mask
  // (and the placement boxes carry their own), so every check meets the crates.
  std::unique_ptr<Player> player;
  std::vector<Vector3> starts, targets;
};

Scene& TheScene() {
  static Scene* scene = new Scene();
  return *scene;
}

void PathBox_Baseline(benchmark::State& state) {
  Scene& s = TheScene();
  size_t i = 0;
  for (auto _ : state) {
    const Vector3 a = s.starts[i % kQueries], b = s.targets[i % kQueries];
    ++i;
    const Vector3 step(b.x - a.x, 0, b.z - a.z);
    const Quaternion r = Quaternion::LookRotation(step);
    benchmark::DoNotOptimize(Physics::CheckBox(a + r * Vector3(0, 0.4755f, step.magnitude() / 2),
                                               {0.4f, 0.4245f, step.magnitude() / 2}, r, -1,
                                               QueryTriggerInteraction::Ignore));
  }
}
BENCHMARK(PathBox_Baseline);

void PathBox_IsBoxPathFree(benchmark::State& state) {
  Scene& s = TheScene();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        PhysicsQuery::IsBoxPathFree(s.starts[i % kQueries], s.targets[i % kQueries], -1, 0.9f, 1.0f));
    ++i;
  }
}
BENCHMARK(PathBox_IsBoxPathFree);

// The walkability check: the five ground probe boxes along a step (as
// HasGroundAlong places them, 1.8 m high, 0.8 m wide, 0.3 m tolerance and
// probes), with every layer in the mask so the boxes meet the floor and the
// crates; beside the same five box checks at the same places and sizes,
// worked out beforehand. (HasGroundAlong itself reads the settings' ground
// mask, empty here, so it would check nothing.)
struct WalkProbe {
  kestrel::world::GroundProbeSet probes;
  Vector3 half;
};

WalkProbe WalkProbes(Vector3 start, Vector3 target) {
  Vector3 step = target - start;
  step.y = 0;
  const float length = step.magnitude();
  Bounds local(Vector3(0, 0, length / 2), Vector3(0.8f - 2 * 0.05f, 1.8f, length));
  WalkProbe w;
  PhysicsQuery::BuildGroundProbes(local, w.probes, start, Quaternion::LookRotation(step, Vector3::up()));
  w.half = Vector3(0.3f, w.probes.points[0].y - start.y + 0.3f, 0.3f);
  return w;
}

void Walk_Baseline(benchmark::State& state) {
  Scene& s = TheScene();
  std::vector<WalkProbe> probes;
  for (int i = 0; i < kQueries; ++i) probes.push_back(WalkProbes(s.starts[i], s.targets[i]));
  size_t i = 0;
  for (auto _ : state) {
    const WalkProbe& w = probes[i % kQueries];
    ++i;
    int hits = 0;
    for (const Vector3& p : w.probes.points) {
      hits += Physics::CheckBox(Vector3(p.x, w.probes.points[0].y, p.z), w.half, Quaternion::identity(), -1,
                                QueryTriggerInteraction::Ignore);
    }
    benchmark::DoNotOptimize(hits > 4);
  }
}
BENCHMARK(Walk_Baseline);

void Walk(benchmark::State& state) {
  Scene& s = TheScene();
  size_t i = 0;
  for (auto _ : state) {
    const WalkProbe w = WalkProbes(s.starts[i % kQueries], s.targets[i % kQueries]);
    benchmark::DoNotOptimize(PhysicsQuery::AreProbesGrounded(w.probes, -1, s.starts[i % kQueries].y, 0.3f, 0.3f));
    ++i;
  }
}
BENCHMARK(Walk);

void Sight_Baseline(benchmark::State& state) {
  Scene& s = TheScene();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Physics::Linecast(s.starts[i % kQueries] + Vector3(0, 1.5f, 0),
                                               s.targets[(i + 7) % kQueries] + Vector3(0, 1.5f, 0), -1,
                                               QueryTriggerInteraction::Ignore));
    ++i;
  }
}
BENCHMARK(Sight_Baseline);

void Sight_IsLineClear(benchmark::State& state) {
  Scene& s = TheScene();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(PhysicsQuery::IsLineClear(s.starts[i % kQueries] + Vector3(0, 1.5f, 0),
                                                       s.targets[(i + 7) % kQueries] + Vector3(0, 1.5f, 0), -1));
    ++i;
  }
}
BENCHMARK(Sight_IsLineClear);

void Reach_Baseline(benchmark::State& state) {
  Ref<GameObject> target = GameObject::Create("target");
  target->transform()->SetPosition({0.3f, 1, 1.5f});
  const Bounds bounds(Vector3::zero(), Vector3(0.2f, 0.2f, 0.2f));
  for (auto _ : state) {
    const Transform& t = *target->transform();
    benchmark::DoNotOptimize(bounds.IntersectRay(
        Ray(t.InverseTransformPoint({0, 1, 0}), t.InverseTransformDirection({0, 0, 1}))));
  }
  Object::DestroyImmediate(target);
}
BENCHMARK(Reach_Baseline);

void Reach_IsTargetInReach(benchmark::State& state) {
  Ref<GameObject> target = GameObject::Create("target");
  target->transform()->SetPosition({0.3f, 1, 1.5f});
  const Bounds bounds(Vector3::zero(), Vector3(0.2f, 0.2f, 0.2f));
  for (auto _ : state) {
    benchmark::DoNotOptimize(PhysicsQuery::IsTargetInReach({0, 1, 0}, {0, 0, 1}, *target->transform(), bounds,
                                                           std::nullopt, 9, 1, 2));
  }
  Object::DestroyImmediate(target);
}
BENCHMARK(Reach_IsTargetInReach);

kestrel::world::PlacementRequest Request(int boxes) {
  kestrel::world::PlacementRequest r;
  r.position = {60, 0, 60};  // clear of the crates
  r.rotation = Quaternion::identity();
  r.halfHeight = 0.9f;
  std::vector<kestrel::world::PlacementCheckBox> list;
  for (int b = 0; b < boxes; ++b) {
    list.push_back({Bounds(Vector3(0.1f * static_cast<float>(b), 0.5f, 0), Vector3(1, 1, 1)), -1});
  }
  r.boxes = list;
  return r;
}

// Per pass: each check box lifted clear of uneven ground and tested where
// placed; with all free, the footprint's centre and four top corners probed
// for ground with one box each; then the two character paths (from the wanted
// spot, and past the main box), each a box check unless it has no
// horizontal length (as here: the spot is free, so neither path moves).
void Placement_Baseline(benchmark::State& state) {
  TheScene();
  const auto& settings = kestrel::settings::BattleSettings::GetInstance();
  const auto& q = settings.PhysicsQuerySettings;
  const kestrel::world::PlacementRequest request = Request(static_cast<int>(state.range(0)));
  const std::vector<kestrel::world::PlacementCheckBox>& boxes = *request.boxes;
  const int passes = static_cast<int>(state.range(1));
  const Vector3 p = request.position;
  auto pathFree = [&](Vector3 from, Vector3 to) {
    const Vector3 step(to.x - from.x, 0, to.z - from.z);
    if (step == Vector3::zero()) return true;
    const Quaternion r = Quaternion::LookRotation(step, Vector3::up());
    const float half = step.magnitude() / 2;
    return !Physics::CheckBox(from + r * Vector3(0, request.halfHeight, half),
                              {settings.ControllerRadius, request.halfHeight, half}, r, q.CharacterLayers,
                              QueryTriggerInteraction::Ignore);
  };
  int placed = 0;
  for (auto _ : state) {
    for (int pass = 0; pass < passes; ++pass) {
      bool allFree = true;
      for (const auto& check : boxes) {
        Vector3 center = check.bounds.center, half = check.bounds.extents;
        const float top = center.y + half.y;
        float bottom = center.y - half.y;
        if (top > q.GroundUnevenness) {
          if (bottom <= q.GroundUnevenness) bottom = q.GroundBoxLift + q.GroundUnevenness;
          center.y = (top + bottom) / 2;
          half.y = (top - bottom) / 2;
        }
        allFree &= !Physics::CheckBox(request.rotation * center + p, half, request.rotation, check.layerMask,
                                      QueryTriggerInteraction::Ignore);
      }
      if (!allFree) continue;
      const Vector3 e = boxes[0].bounds.extents, c0 = request.rotation * boxes[0].bounds.center + p;
      const Vector3 probe(q.ProbeWidth, c0.y - p.y + q.GroundUnevenness, q.ProbeWidth);
      int grounded = 0;
      for (const Vector3 corner : {Vector3(0, 0, 0), Vector3(-e.x, e.y, e.z), Vector3(e.x, e.y, e.z),
                                   Vector3(-e.x, e.y, -e.z), Vector3(e.x, e.y, -e.z)}) {
        const Vector3 at = request.rotation * (boxes[0].bounds.center + corner) + p;
        grounded += Physics::CheckBox({at.x, c0.y, at.z}, probe, Quaternion::identity(), boxes[0].layerMask,
                                      QueryTriggerInteraction::Ignore);
      }
      if (grounded <= 4) continue;
      if (pathFree(p, p) && pathFree(p, c0)) ++placed;
    }
    benchmark::DoNotOptimize(placed);
  }
}
BENCHMARK(Placement_Baseline)->Args({1, 1})->Args({1, 2})->Args({4, 1})->Args({4, 2});

void Placement_ResolvePlacement(benchmark::State& state) {
  TheScene();
  const kestrel::world::PlacementRequest request = Request(static_cast<int>(state.range(0)));
  const int passes = static_cast<int>(state.range(1));
  kestrel::world::PlacementResult result;
  for (auto _ : state) {
    PhysicsQuery::ResolvePlacement(request, result, passes);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(Placement_ResolvePlacement)->Args({1, 1})->Args({1, 2})->Args({4, 1})->Args({4, 2});

}  // namespace
