// A rifle controller's frame: normal 60 Hz frames (no or one 0.02 s spread
// step) and a 1 s stall (fifty steps in one frame), each beside the same
// engine frame with the spread arithmetic as a plain loop; and a hitscan shot of 1 and of 12
// pellets at a wall beside the same number of raw ray casts. Nanoseconds and
// heap allocations per frame or shot.
#include <benchmark/benchmark.h>

#include <memory>

#include "CharacterBenchWorld.h"
#include "character/core/WeaponItem.h"
#include "character/weapons/WeaponController.h"
#include "character/weapons/WeaponStates.h"
#include "config/tables/weapon_tables.gen.h"
#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "support/CountingAllocator.h"

namespace kestrel::character {
namespace {

constexpr const char* kSettings = R"({"kind": "settings", "type": "BattleSettings", "name": "Battle", "fields": {}})";

struct Scene : testing::LocalAgentBenchWorld {
  Scene() : LocalAgentBenchWorld(kSettings, clock) {
    // No fixed steps inside the measured frames: the engine's physics is not what is measured.
    engine::Time::SetFixedDeltaTime(100.0f);
    engine::Time::SetMaximumDeltaTime(100.0f);
    row.SetShotInterval(0.1f);
    row.SetColumn19(30);
    row.SetTotalRounds(1000000);
    row.SetModeFlags(1);
    row.SetPelletCount(1);
    row.SetColumn11(50);
    row.SetBaseSpread(1);
    row.SetColumn67(10);
    row.SetMaxShotSpread(5);
    row.SetFireWindow(0.2f);
    row.SetAimSpreadFactor(0.5f);
    row.SetMoveSpreadFactor(0.3f);
    row.SetRecoilKickTime(0.1f);
    row.SetRecoilRecoveryTime(0.4f);
    row.SetRecoilYLimit(3);
    row.SetRecoilYMin({1});
    row.SetRecoilYMax({1.5f});
    row.SetRecoilXMin({-0.5f});
    row.SetRecoilXMax({0.5f});
    rifle = dynamic_cast<WeaponItem*>(character->GetLoadoutEquipment1());
    rifle->SetWeaponRow(&row);
    weapon = static_cast<WeaponController*>(
        agent->AdoptController(std::make_unique<WeaponController>(*agent, *rifle)));
    agent->SetHeldController(weapon);
    weapon->SetStateSlotC(weapon->AddState<WeaponReadyState>(nullptr));
    weapon->GetReadyState()->Enter();
    wall = engine::GameObject::Create("wall");
    wall->transform()->SetPosition(weapon->GetShotOrigin() + engine::Vector3{0, 0, 10});
    wall->AddComponent<engine::BoxCollider>()->SetSize({20, 20, 0.5f});
    engine::Physics::SyncTransforms();
  }
  ~Scene() { engine::Object::DestroyImmediate(wall.get()); }
  static inline std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
  config::WeaponRow row;
  WeaponItem* rifle = nullptr;
  WeaponController* weapon = nullptr;
  engine::Ref<engine::GameObject> wall;
};

Scene& World() {
  static Scene& scene = *new Scene();
  return scene;
}

void Allocations(benchmark::State& state, long before) {
  state.counters["allocs_per_iteration"] = benchmark::Counter(
      static_cast<double>(kestrel::testing::AllocationCount() - before) / static_cast<double>(state.iterations()));
}

/// The controller's frames, a shot every 6th frame keeping the spread and recoil busy.
void WeaponUpdate(benchmark::State& state, double seconds) {
  Scene& scene = World();
  int frame = 0;
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    // The engine's own frame (clock, behaviours) runs in the baseline too; it is
    // not paused out, as pausing the timer costs more than the frame it hides.
    scene.clock->AdvanceSeconds(seconds);
    scene.player.Tick();
    if (++frame % 6 == 0) scene.weapon->Fire(frame % 4, 2);
    scene.weapon->UpdateStates();
  }
  benchmark::DoNotOptimize(scene.rifle->GetFireState().totalSpread);
  Allocations(state, before);
}

/// The same engine frames with the spread steps as plain arithmetic.
void SpreadArithmetic(benchmark::State& state, double seconds) {
  Scene& scene = World();
  float clockLeft = 0, shot = 0, move = 0, total = 0, now = 0;
  float windowEnd = 0;
  int frame = 0;
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    scene.clock->AdvanceSeconds(seconds);
    scene.player.Tick();
    now += static_cast<float>(seconds);
    if (++frame % 6 == 0) windowEnd = now + 0.2f;
    move = engine::Mathf::Lerp(move, 0.3f * 0.0f, static_cast<float>(seconds) * 15);
    clockLeft += static_cast<float>(seconds);
    while (clockLeft >= 0.02f) {
      clockLeft -= 0.02f;
      shot = now <= windowEnd ? engine::Mathf::Clamp(shot + 10 * 0.02f, 0.0f, 5.0f) : engine::Mathf::Lerp(shot, 0, 0.12f);
      total = (1 + move + shot) * engine::Mathf::Lerp(1, 0.5f, 0);
    }
    benchmark::DoNotOptimize(total);
  }
  Allocations(state, before);
}

void WeaponUpdate_NormalFrames(benchmark::State& state) { WeaponUpdate(state, 1.0 / 60); }
void WeaponUpdate_NormalFrames_Baseline(benchmark::State& state) { SpreadArithmetic(state, 1.0 / 60); }
void WeaponUpdate_Stall(benchmark::State& state) { WeaponUpdate(state, 1.0); }
void WeaponUpdate_Stall_Baseline(benchmark::State& state) { SpreadArithmetic(state, 1.0); }
BENCHMARK(WeaponUpdate_NormalFrames);
BENCHMARK(WeaponUpdate_NormalFrames_Baseline);
BENCHMARK(WeaponUpdate_Stall);
BENCHMARK(WeaponUpdate_Stall_Baseline);

void Hitscan(benchmark::State& state) {
  Scene& scene = World();
  scene.row.SetPelletCount(static_cast<int32_t>(state.range(0)));
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) scene.weapon->FireHitscan(2);
  Allocations(state, before);
  scene.row.SetPelletCount(1);
}
BENCHMARK(Hitscan)->Arg(1)->Arg(12);

void Hitscan_Baseline(benchmark::State& state) {
  Scene& scene = World();
  const engine::Vector3 origin = scene.weapon->GetShotOrigin();
  const int64_t pellets = state.range(0);
  int hits = 0;
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    for (int64_t i = 0; i < pellets; ++i) {
      engine::RaycastHit hit;
      hits += engine::Physics::Raycast(origin, engine::Vector3::forward(), hit, 50) ? 1 : 0;
    }
  }
  benchmark::DoNotOptimize(hits);
  Allocations(state, before);
}
BENCHMARK(Hitscan_Baseline)->Arg(1)->Arg(12);

}  // namespace
}  // namespace kestrel::character
