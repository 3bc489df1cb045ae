// Spawning and despawning 1,000 pooled instances beside instantiating and
// destroying the same number of copies of the prefab.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "render/pool/ObjectPool.h"

using namespace kestrel;

namespace {

constexpr int kCount = 1000;

// The prefab has one child, so each copy means two objects. The player is built from the clock,
// which is why the clock is declared first.
struct Scene {
  Scene() : clock(std::make_shared<engine::ManualClock>()), player(std::make_unique<engine::Player>(clock)) {
    prefab = engine::GameObject::Create("Prefab");
    engine::GameObject::Create("Child")->transform()->SetParent(prefab->transform(), false);
    parent = engine::GameObject::Create("Parent");
  }
  void Frame() {
    clock->AdvanceSeconds(1.0 / 64);
    player->Tick();
  }
  std::shared_ptr<engine::ManualClock> clock;
  std::unique_ptr<engine::Player> player;
  engine::Ref<engine::GameObject> prefab;
  engine::Ref<engine::GameObject> parent;
};

void SpawnDespawn_Baseline(benchmark::State& state) {
  Scene scene;
  std::vector<engine::Ref<engine::GameObject>> live;
  // Reserved before timing, and clear keeps the capacity, so the list itself does not allocate
  // inside the loop.
  live.reserve(kCount);
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i) live.push_back(engine::Object::Instantiate(scene.prefab, scene.parent->transform(), false));
    for (auto& go : live) engine::Object::Destroy(go);
    live.clear();
    scene.Frame();  // the destroys happen at the end of the frame
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

void SpawnDespawn(benchmark::State& state) {
  Scene scene;
  engine::Ref<render::ObjectPool> pool = render::ObjectPool::GetInstance();
  // The pool is readied for 1,000 instances before timing, as many as are out at once, so filling
  // it is not part of the measured work.
  pool->EnsurePool(scene.prefab, kCount);
  std::vector<engine::Ref<engine::GameObject>> live;
  live.reserve(kCount);
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i)
      live.push_back(pool->Spawn(scene.prefab, {}, engine::Quaternion::identity(), scene.parent->transform(), false));
    // Instances go back to the pool before the list is cleared, so the next iteration can take
    // them again.
    for (auto& go : live) pool->Despawn(go);
    live.clear();
    // Nothing is destroyed here, but the frame is still run so that both benchmarks carry its
    // cost.
    scene.Frame();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

BENCHMARK(SpawnDespawn_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(SpawnDespawn)->Unit(benchmark::kMillisecond);

}  // namespace
