// The visibility job runner with 256 volumes, 128 rays and 16 targets: a
// frame's schedule and apply with the intersection jobs on four job threads,
// beside the same frame with no job threads (every job run on the main
// thread); and whole frames of the probe (its cast batch against a wall, the
// runner's jobs, the results applied before rendering) on four job threads
// beside none. Neither allocates native buffers per frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Jobs.h"
#include "engine/Player.h"
#include "engine/physics/Collider.h"
#include "render/culling/CullingVolume.h"
#include "render/culling/RayCulledRenderer.h"
#include "render/culling/VisibilityJobRunner.h"
#include "render/culling/VisibilityProbe.h"

using namespace kestrel;
using namespace kestrel::render;
using engine::Ref;

namespace {

// The volumes fill a 16 by 16 grid, with i % 16 as the column and i / 16 as the row; changing
// kVolumes alone changes the number of rows.
constexpr int kVolumes = 256, kRays = 128, kTargets = 16;

// A target with no renderers and an empty SetCulled, so applying results costs only the runner's
// own work and not the switching of renderers.
struct Target : ICullingTarget {
  engine::Vector3 GetCullingPosition() const override { return {}; }
  void SetCulled(bool) override {}
  std::vector<Ref<engine::Renderer>> GetCullingRenderers() const override { return {}; }
};

struct Scene {
  explicit Scene(int workers) {
    // The worker count is a process-wide setting, so the destructor puts it back to zero for
    // whatever runs next.
    engine::JobSystem::SetWorkerCount(workers);
    VisibilityProbe::CullingDisabled = false;
    std::vector<Ref<CullingVolume>> volumes;
    for (int i = 0; i < kVolumes; ++i) {
      Ref<engine::GameObject> go = engine::GameObject::Create("volume");
      // Centres are 4 apart and boxes 3 wide, which leaves gaps of 1. Volume 17, for example, sits
      // at x 4, z 4.
      go->transform()->SetPosition({static_cast<float>(i % 16) * 4, 0, static_cast<float>(i / 16) * 4});
      go->AddComponent<engine::BoxCollider>()->SetSize({3, 3, 3});
      volumes.push_back(go->AddComponent<CullingVolume>());
    }
    runner = engine::GameObject::Create("runner")->AddComponent<VisibilityJobRunner>();
    runner->Init(kRays, volumes, kTargets, 8);
    for (int r = 0; r < kRays; ++r) {
      // The rays fan out from straight ahead to just under 45 degrees, since x grows from 0 to
      // 127/128 against a z of 1. They sink only 0.01 per unit forward from height 1, so they are
      // still within the boxes' height at the last row. They are set once, and Frame reuses them.
      runner->SetRay(r, engine::Ray({0, 1, -5}, {static_cast<float>(r) / kRays, -0.01f, 1}), 80);
    }
    // A persistent native array is not freed by going out of scope, so the destructor has to
    // dispose of it.
    boxes = engine::NativeArray<engine::Bounds>(kTargets, engine::Allocator::Persistent);
    for (int t = 0; t < kTargets; ++t) {
      // The target boxes lie along the grid's third row, each at the centre of a volume: target 3
      // is at x 12, z 8, the same place as volume 35.
      boxes[t] = engine::Bounds({static_cast<float>(t) * 4, 0, 8}, {0.4f, 0.4f, 0.4f});
      // The list points into the targets vector, which got its full size from its initializer;
      // resizing it after this would leave these pointers dangling.
      list.push_back(&targets[static_cast<size_t>(t)]);
    }
  }
  ~Scene() {
    boxes.Dispose();
    engine::JobSystem::SetWorkerCount(0);
    VisibilityProbe::StaticInit();
  }
  // Declared first, so the player exists before the constructor body creates objects and goes away
  // after the other members.
  engine::Player player;
  Ref<VisibilityJobRunner> runner;
  engine::NativeArray<engine::Bounds> boxes;
  std::vector<Target> targets = std::vector<Target>(kTargets);
  std::vector<ICullingTarget*> list;
};

// Clears the results of the last frame so that marks don't carry over, then hands in the targets,
// schedules the jobs and waits for them. The targets have to be set before Schedule, and results
// are applied only in CompleteAndApply.
void Frame(Scene& scene) {
  for (Target& t : scene.targets) {
    t.insideVolume = false;
    t.seenVolumes = 0;
  }
  scene.runner->SetTargets(&scene.list, scene.boxes);
  scene.runner->Schedule();
  scene.runner->CompleteAndApply();
}

void CullingRunner(benchmark::State& state) {
  Scene scene(4);
  for (auto _ : state) Frame(scene);
  // Read while the scene is still alive, so its persistent arrays are counted. This is a total,
  // not a per-frame rate; buffers left behind by each frame would make it climb with the
  // iterations.
  state.counters["live_native"] = engine::NativeAllocations::LivePersistent();
}
BENCHMARK(CullingRunner);

void CullingRunner_Baseline(benchmark::State& state) {
  Scene scene(0);
  for (auto _ : state) Frame(scene);
  state.counters["live_native"] = engine::NativeAllocations::LivePersistent();
}
BENCHMARK(CullingRunner_Baseline);

/// A probe on a camera before a wall, with the 256 tagged volumes and 16 targets.
struct ProbeScene {
  explicit ProbeScene(int workers) {
    engine::JobSystem::SetWorkerCount(workers);
    VisibilityProbe::CullingDisabled = false;
    VisibilityProbe::TargetBoundsDisabled = false;
    CullingLayers::Install();
    Ref<engine::GameObject> wall = engine::GameObject::Create("wall");
    wall->SetLayer(CullingLayers::kCullableLayer);
    wall->transform()->SetPosition({0, 0, 40});
    wall->AddComponent<engine::BoxCollider>()->SetSize({200, 200, 1});
    for (int i = 0; i < kVolumes; ++i) {
      Ref<engine::GameObject> go = engine::GameObject::Create("volume");
      go->SetTag(CullingLayers::kVolumeTag);
      // Shifted by 32 to spread the columns on both sides of the camera. Rows are 2 apart and
      // boxes 3 deep, so neighbouring rows overlap; the last one ends at z 31.5, in front of the
      // wall's near face at 39.5.
      go->transform()->SetPosition({static_cast<float>(i % 16) * 4 - 32, 0, static_cast<float>(i / 16) * 2});
      go->AddComponent<engine::BoxCollider>()->SetSize({3, 3, 3});
      go->AddComponent<CullingVolume>();
    }
    for (Target& t : targets) VisibilityProbe::Targets().push_back(&t);
    Ref<engine::GameObject> eye = engine::GameObject::Create("eye");
    // The object stays inactive until the probe's ray count, mask and sources are set, so that it
    // starts up with these values and not its defaults.
    eye->SetActive(false);
    camera = eye->AddComponent<engine::Camera>();
    Ref<VisibilityProbe> probe = eye->AddComponent<VisibilityProbe>();
    probe->rayCount = kRays;
    // The mask takes one bit per layer, not the layer number, hence the shift; the wall was put on
    // this same layer so that the casts can hit it.
    probe->rayLayerMask = 1 << CullingLayers::kCullableLayer;
    VisibilityProbe::SetSources([this] { return camera.get(); }, [] { return std::optional<bool>(false); });
    eye->SetActive(true);
    // One frame is run before timing, which keeps start-up work out of the results.
    player.Tick();
  }
  ~ProbeScene() {
    // The camera source captures this scene, so it has to be removed before the scene's members
    // are destroyed.
    VisibilityProbe::SetSources(nullptr, nullptr);
    engine::JobSystem::SetWorkerCount(0);
    VisibilityProbe::StaticInit();
  }
  engine::Player player;
  Ref<engine::Camera> camera;
  std::vector<Target> targets = std::vector<Target>(kTargets);
};

void CullingProbe(benchmark::State& state) {
  ProbeScene scene(4);
  for (auto _ : state) scene.player.Tick();
  state.counters["live_native"] = engine::NativeAllocations::LivePersistent();
}
BENCHMARK(CullingProbe);

void CullingProbe_Baseline(benchmark::State& state) {
  ProbeScene scene(0);
  for (auto _ : state) scene.player.Tick();
  state.counters["live_native"] = engine::NativeAllocations::LivePersistent();
}
BENCHMARK(CullingProbe_Baseline);

}  // namespace
