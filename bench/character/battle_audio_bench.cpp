// Battle sound and clip-plane frames beside the same work done with plain
// code on plain records: the sound entity systems over 50 moving sources, the
// emitter pool with 30 positional requests a frame, and 30 clip-plane targets
// behind a wall. Each reports "allocs" per iteration.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "battle/audio/AudioServices.h"
#include "battle/audio/BattleAudio.h"
#include "battle/ports/Sounds.h"
#include "character/ClipPlane.h"
#include "character/battle_audio/SoundEntitySystems.h"
#include "ecs/EntityWorldHost.h"
#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Material.h"
#include "engine/Renderer.h"
#include "engine/Time.h"
#include "engine/physics/Collider.h"
#include "platform/SoundComponents.h"
#include "platform/SoundIds.h"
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

/// 50 moving sources with movement sounds, run by the entity systems.
void SoundSystems50(benchmark::State& state) {
  (void)kRegistered;
  Stage stage;
  ecs::EntityWorld& world = ecs::EntityWorldHost::GetWorld();
  std::vector<ecs::EntityId> entities;
  std::vector<engine::Vector3> positions(kSources);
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

/// The same 50 sources as plain records: each frame the emitter follows its
/// source, the horizontal step since last frame starts, stops or scales the
/// movement sound, and the relative and anchor positions are kept, through the
/// same sound calls and emitter objects the systems use.
void SoundSystems50_Baseline(benchmark::State& state) {
  struct Source {
    const engine::Vector3* position;
    engine::Ref<engine::GameObject> emitter;
    engine::Vector3 anchor{};
    engine::Vector3 relative{};
    int sound = 0;  // 0 quiet, 2 moving
  };
  Stage stage;
  std::vector<engine::Vector3> positions(kSources);
  std::vector<Source> sources;
  for (int i = 0; i < kSources; ++i) {
    engine::Ref<engine::GameObject> object = engine::GameObject::Create("source");
    object->AddComponent<platform::SoundEmitter>();
    sources.push_back({&positions[static_cast<size_t>(i)], object});
  }
  const uint32_t parameter = platform::SoundParameterIds::Get(23);
  constexpr float kThreshold = 1.0f / 24000.0f;
  constexpr float kRadius = 2;
  auto frame = [&] {
    for (Source& s : sources) {
      const engine::Vector3 p = *s.position;
      s.emitter->transform()->SetPosition(p);
      engine::Vector3 step = p - s.anchor;
      step.y = 0;
      const float d = step.sqrMagnitude();
      if (s.sound == 0) {
        if (d > kThreshold) {
          s.sound = 2;
          battle::Sounds::PostEvent("step_start", s.emitter);
        }
      } else if (d < kThreshold) {
        s.sound = 0;
        battle::Sounds::PostEvent("step_stop", s.emitter);
      } else {
        battle::Sounds::SetObjectRtpcValue(parameter, std::clamp(d / (kRadius * kRadius), 0.0f, 1.0f), s.emitter);
      }
      s.relative = p - s.anchor;
      s.anchor = p;
    }
  };
  float t = 0;
  for (int i = 0; i < 10; ++i) frame();
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    t += 0.1f;
    for (size_t i = 0; i < positions.size(); ++i) positions[i] = {t + static_cast<float>(i), 0, 0};
    frame();
    benchmark::DoNotOptimize(sources.data());
  }
  ReportAllocs(state, before);
  for (Source& s : sources) engine::Object::DestroyImmediate(s.emitter.get());
}
BENCHMARK(SoundSystems50);
BENCHMARK(SoundSystems50_Baseline);

/// 30 requests of type 3 a frame, then the pool's update.
void EmitterPool30(benchmark::State& state) {
  Stage stage;
  auto& pool = battle::BattleEmitterPool::GetInstance();
  pool.Init();
  pool.GetEmitterObject(3);
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    for (int i = 0; i < 30; ++i) battle::BattleAudio::PlayAt(3, 77, {static_cast<float>(i), 0, 0});
    pool.Update();
  }
  ReportAllocs(state, before);
  pool.Release();
}

/// The same 30 requests on one plain emitter: each posts its event there and
/// the request nearest the (absent, so origin) camera places the emitter.
void EmitterPool30_Baseline(benchmark::State& state) {
  Stage stage;
  engine::Ref<engine::GameObject> emitter = engine::GameObject::Create("emitter");
  emitter->AddComponent<platform::SoundEmitter>();
  std::vector<engine::Vector3> queued;
  queued.reserve(30);
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    for (int i = 0; i < 30; ++i) {
      queued.push_back({static_cast<float>(i), 0, 0});
      battle::Sounds::PostEventById(77, emitter);
    }
    float best = std::numeric_limits<float>::max();
    for (const engine::Vector3& p : queued) {
      const float squared = p.x * p.x + p.y * p.y + p.z * p.z;
      if (squared >= best) continue;
      best = squared;
      emitter->transform()->SetPosition(p);
    }
    queued.clear();
  }
  ReportAllocs(state, before);
  engine::Object::DestroyImmediate(emitter.get());
}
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

/// The scene of 30 targets behind a wall; `on` false pauses the targets.
std::vector<engine::Ref<WallTarget>> ClipScene(bool on) {
  auto wall = engine::GameObject::Create("wall");
  wall->transform()->SetPosition({4, 1, 0});
  wall->AddComponent<engine::BoxCollider>()->SetSize({0.2f, 6, 60});
  std::vector<engine::Ref<WallTarget>> targets;
  for (int i = 0; i < 30; ++i) {
    auto go = engine::GameObject::Create("target");
    go->transform()->SetPosition({6, 1, static_cast<float>(i - 15)});
    auto target = go->AddComponent<WallTarget>();
    target->renderer = go->AddComponent<engine::Renderer>();
    targets.push_back(target);
  }
  character::ClipPlaneTarget::SetPaused(!on);
  return targets;
}

void ClipPlanes30(benchmark::State& state) {
  Stage stage;
  ClipScene(true);
  for (int i = 0; i < 10; ++i) stage.Frame();
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) stage.Frame();
  ReportAllocs(state, before);
  character::ClipPlaneTarget::SetPaused(false);
}

/// The same scene with the targets paused, and their work done by a plain loop
/// after each frame: one target a frame (at most every interval) probes the
/// wall, then every target hands its plane to its renderer through one block.
void ClipPlanes30_Baseline(benchmark::State& state) {
  struct Plain {
    engine::Ref<engine::Transform> transform;
    engine::Ref<engine::Renderer> renderer;
    std::optional<engine::Plane> plane;
    float next = 0;
  };
  Stage stage;
  std::vector<Plain> plain;
  for (const engine::Ref<WallTarget>& t : ClipScene(false)) plain.push_back({t->transform(), t->renderer, std::nullopt, 0});
  engine::MaterialPropertyBlock block;
  auto work = [&] {
    const float now = engine::Time::time();
    Plain& due = plain[static_cast<size_t>(engine::Time::frameCount()) % plain.size()];
    if (now > due.next) {
      due.next = now + character::ClipPlaneTarget::kInterval;
      const engine::Vector3 p = due.transform->position();
      due.plane = character::WallProbe::ComputePlane({p, p + engine::Vector3(0, 1, 0)}, {0, 1, 0});
    }
    for (const Plain& t : plain) {
      const engine::Vector4 clip = t.plane ? engine::Vector4(t.plane->normal.x, t.plane->normal.y, t.plane->normal.z,
                                                             t.plane->distance)
                                           : engine::Vector4(0, 1, 0, std::numeric_limits<float>::infinity());
      block.SetVector(character::ClipPlaneTarget::kClipProperty, clip);
      t.renderer->SetPropertyBlock(block);
      block.Clear();
    }
  };
  for (int i = 0; i < 10; ++i) {
    stage.Frame();
    work();
  }
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    stage.Frame();
    work();
  }
  ReportAllocs(state, before);
  character::ClipPlaneTarget::SetPaused(false);
}
BENCHMARK(ClipPlanes30);
BENCHMARK(ClipPlanes30_Baseline);

}  // namespace
