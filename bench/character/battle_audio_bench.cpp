// Battle sound and clip-plane frames beside the same frames with them off:
// the sound entity systems over 50 moving sources, the emitter pool with 30
// positional requests a frame, and 30 clip-plane targets behind a wall.
// Each reports "allocs" per iteration.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "battle/audio/AudioServices.h"
#include "battle/audio/BattleAudio.h"
#include "character/ClipPlane.h"
#include "character/battle_audio/SoundEntitySystems.h"
#include "ecs/EntityWorldHost.h"
#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Renderer.h"
#include "engine/physics/Collider.h"
#include "support/CountingAllocator.h"

namespace {

using namespace kestrel;

const bool kRegistered = (character::RegisterSoundEntitySystems(), true);

void ReportAllocs(benchmark::State& state, long before) {
  state.counters["allocs"] = benchmark::Counter(
      static_cast<double>(kestrel::testing::AllocationCount() - before) / static_cast<double>(state.iterations()));
}

struct Stage {
  Stage() : clock(std::make_shared<engine::ManualClock>()), player(std::make_unique<engine::Player>(clock)) {}
  void Frame() {
    clock->AdvanceSeconds(1.0 / 30);
    player->Tick();
  }
  std::shared_ptr<engine::ManualClock> clock;
  std::unique_ptr<engine::Player> player;
};

constexpr int kSources = 50;

/// 50 moving sources with movement sounds; `on` false leaves the world empty.
void SoundSystems(benchmark::State& state, bool on) {
  (void)kRegistered;
  Stage stage;
  ecs::EntityWorld& world = ecs::EntityWorldHost::GetWorld();
  std::vector<ecs::EntityId> entities;
  std::vector<engine::Vector3> positions(kSources);
  if (on) {
    for (int i = 0; i < kSources; ++i) {
      const ecs::EntityId e = world.CreateEntity();
      auto source = std::make_shared<ecs::SoundSourceA>("source");
      engine::Vector3* p = &positions[static_cast<size_t>(i)];
      source->IsActive = [] { return true; };
      source->GetPosition = [p] { return *p; };
      world.AddComponent(e, source);
      auto move = std::make_shared<character::MovementSound>();
      move->OtherStart = "step_start";
      move->OtherStop = "step_stop";
      move->Radius = 2;
      world.AddComponent(e, move);
      entities.push_back(e);
    }
  }
  float t = 0;
  for (int i = 0; i < 10; ++i) ecs::EntityWorldHost::Instance().Update();  // warm: emitters made
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    t += 0.1f;
    for (size_t i = 0; i < positions.size(); ++i) positions[i] = {t + static_cast<float>(i), 0, 0};
    ecs::EntityWorldHost::Instance().Update();
  }
  ReportAllocs(state, before);
  for (const ecs::EntityId& e : entities) {
    if (auto* s = world.TryGetComponent<ecs::SoundSourceA>(e)) engine::Object::DestroyImmediate(s->Emitter.get());
    world.DestroyEntity(e);
  }
}
void SoundSystems50(benchmark::State& state) { SoundSystems(state, true); }
void SoundSystems50_Baseline(benchmark::State& state) { SoundSystems(state, false); }
BENCHMARK(SoundSystems50);
BENCHMARK(SoundSystems50_Baseline);

/// 30 requests of type 3 a frame, then the pool's update; 0 requests as the baseline.
void EmitterPool(benchmark::State& state, int requests) {
  Stage stage;
  auto& pool = battle::BattleEmitterPool::GetInstance();
  pool.Init();
  pool.GetEmitterObject(3);
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    for (int i = 0; i < requests; ++i) battle::BattleAudio::PlayAt(3, 77, {static_cast<float>(i), 0, 0});
    pool.Update();
  }
  ReportAllocs(state, before);
  pool.Release();
}
void EmitterPool30(benchmark::State& state) { EmitterPool(state, 30); }
void EmitterPool30_Baseline(benchmark::State& state) { EmitterPool(state, 0); }
BENCHMARK(EmitterPool30);
BENCHMARK(EmitterPool30_Baseline);

/// A scene frame with 30 targets computing planes against a wall; paused as the baseline.
struct WallTarget final : character::ClipPlaneTarget {
  std::optional<engine::Plane> ComputePlane(float, float) override {
    const engine::Vector3 p = transform()->position();
    return character::WallProbe::ComputePlane({p, p + engine::Vector3(0, 1, 0)}, {0, 1, 0});
  }
  character::RendererList GetBodyRenderers() override { return {renderer}; }
  engine::Ref<engine::Renderer> renderer;
};

void ClipPlanes(benchmark::State& state, bool on) {
  Stage stage;
  auto wall = engine::GameObject::Create("wall");
  wall->transform()->SetPosition({4, 1, 0});
  wall->AddComponent<engine::BoxCollider>()->SetSize({0.2f, 6, 60});
  for (int i = 0; i < 30; ++i) {
    auto go = engine::GameObject::Create("target");
    go->transform()->SetPosition({6, 1, static_cast<float>(i - 15)});
    auto target = go->AddComponent<WallTarget>();
    target->renderer = go->AddComponent<engine::Renderer>();
  }
  character::ClipPlaneTarget::SetPaused(!on);
  for (int i = 0; i < 10; ++i) stage.Frame();
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) stage.Frame();
  ReportAllocs(state, before);
  character::ClipPlaneTarget::SetPaused(false);
}
void ClipPlanes30(benchmark::State& state) { ClipPlanes(state, true); }
void ClipPlanes30_Baseline(benchmark::State& state) { ClipPlanes(state, false); }
BENCHMARK(ClipPlanes30);
BENCHMARK(ClipPlanes30_Baseline);

}  // namespace
