// Characters made from spawn records, and the per-frame pose and lean work of
// ten characters beside the same arithmetic on plain structs. Each reports its
// heap allocations per iteration.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "battle/session/CharacterSpawnInfo.h"
#include "character/SmallCharacterTables.h"
#include "character/core/Character.h"
#include "character/core/ItemClasses.h"
#include "character/core/ItemKinds.h"
#include "core/Log.h"
#include "engine/Mathf.h"
#include "engine/Player.h"
#include "presentation/CharacterViews.h"
#include "engine/Resources.h"
#include "CharacterBenchWorld.h"
#include "support/CountingAllocator.h"

namespace kestrel::character {
namespace {

constexpr int kCharacters = 10;
constexpr float kFrame = 1.0f / 60;

void ReportAllocations(benchmark::State& state, long before) {
  state.counters["allocs_per_iteration"] = benchmark::Counter(
      static_cast<double>(kestrel::testing::AllocationCount() - before) / static_cast<double>(state.iterations()));
}

// The battle settings from a file, as in a run (without one every read tries to load it).
constexpr const char* kSettings = R"({"kind": "settings", "type": "BattleSettings", "name": "Battle", "fields": {
  "PoseBlendSettings": {"Times": [0.25, 0.4, 0.3, 0.5, 0.4, 0.3, 0.2, 0.4, 0.3], "FollowRates": [5, 5, 10],
    "SideOffsetScale": 0.5}}})";

struct World : testing::CharacterBenchWorld {
  World() : CharacterBenchWorld(kSettings, kCharacters) {}
};

// A plain object with as many heap blocks as making and destroying one
// character takes, counted on a real one so the two stay matched.
struct PlainCharacter {
  std::vector<std::unique_ptr<int[]>> parts;
  explicit PlainCharacter(long blocks) {
    parts.reserve(static_cast<size_t>(blocks));
    for (long i = 0; i < blocks; ++i) parts.push_back(std::make_unique<int[]>(16));
  }
};

void Create_Baseline(benchmark::State& state) {
  World world;
  const int n = static_cast<int>(state.range(0));
  // Warm first-use tables, then average over many, as the measured loop does.
  for (int i = 0; i < 8; ++i) Character::Create(*world.spawns[0], true)->Destroy();
  constexpr int kCounted = 64;
  long blocks = kestrel::testing::AllocationCount();
  for (int i = 0; i < kCounted; ++i) Character::Create(*world.spawns[0], true)->Destroy();
  // Less the plain object's own block and its part list's.
  blocks = std::max(0L, (kestrel::testing::AllocationCount() - blocks) / kCounted - 2);
  long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    std::vector<std::unique_ptr<PlainCharacter>> made;
    for (int i = 0; i < n; ++i) made.push_back(std::make_unique<PlainCharacter>(blocks));
    benchmark::DoNotOptimize(made.data());
  }
  ReportAllocations(state, before);
}
BENCHMARK(Create_Baseline)->Arg(1)->Arg(10);

void Create(benchmark::State& state) {
  World world;
  const int n = static_cast<int>(state.range(0));
  long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    std::vector<std::unique_ptr<Character>> made;
    for (int i = 0; i < n; ++i) made.push_back(Character::Create(*world.spawns[static_cast<size_t>(i)], true));
    for (auto& c : made) c->Destroy();
    benchmark::DoNotOptimize(made.data());
  }
  ReportAllocations(state, before);
}
BENCHMARK(Create)->Arg(1)->Arg(10);

// The same pose relations and lean step on plain values.
struct PlainPose {
  engine::Vector3 position, viewPoint, stateHeight{0, 1.6f, 0};
  engine::Quaternion rotation = engine::Quaternion::identity(), look = engine::Quaternion::identity(),
                     offset = engine::Quaternion::identity(), input = engine::Quaternion::identity(),
                     aim = engine::Quaternion::identity();
  engine::Vector3 aimAngles;
  float accumulator = 0, value = 0, rate = 5, amount = 0;
};

void Frame(PlainPose& p, float t) {
  p.position = engine::Vector3(t, 0, 0);
  p.viewPoint = p.position + p.rotation * p.stateHeight;
  p.rotation = engine::Quaternion::Euler(0, t * 10, 0);
  p.viewPoint = p.position + p.rotation * p.stateHeight;
  p.input = engine::Quaternion::Euler(-5, t, 0);
  p.aim = p.look * p.offset * p.input;
  p.aimAngles = p.aim.eulerAngles();
  p.accumulator += kFrame;
  while (p.accumulator >= 0.02f) {
    p.accumulator -= 0.02f;
    p.value += p.rate * 0.02f;
    if (p.value > 1) p.value = 1, p.rate = 0;
    p.amount = engine::Mathf::Lerp(p.amount, p.value, 0.2f);
  }
}

void PoseAndLean_Baseline(benchmark::State& state) {
  std::vector<PlainPose> poses(kCharacters);
  float t = 0;
  long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    t += kFrame;
    for (PlainPose& p : poses) Frame(p, t);
    benchmark::DoNotOptimize(poses.data());
  }
  ReportAllocations(state, before);
}
BENCHMARK(PoseAndLean_Baseline);

void PoseAndLean(benchmark::State& state) {
  World world;
  std::vector<std::unique_ptr<Character>> made;
  for (auto& spawn : world.spawns) made.push_back(Character::Create(*spawn, true));
  for (auto& c : made) c->SetRequestedLeanSide(3);
  float t = 0;
  long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    t += kFrame;
    for (auto& c : made) {
      c->SetPositionMoveViewPoint(engine::Vector3(t, 0, 0));
      c->SetRotationMoveViewPoint(engine::Quaternion::Euler(0, t * 10, 0));
      c->SetLookInput(t, 5);
      c->UpdateLean(kFrame);
    }
    benchmark::ClobberMemory();
  }
  ReportAllocations(state, before);
  for (auto& c : made) c->Destroy();
}
BENCHMARK(PoseAndLean);

}  // namespace
}  // namespace kestrel::character
