// The battle context's set-up prewarm of 19,504 pooled commands beside as
// many plain allocations of a command-sized object, and one frame of buff
// sets (10 owners, each with a coloured visual-effect record and two sound
// parameters) beside a plain loop over the same values. Each reports
// "allocs" per iteration.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/buffs/BuffSet.h"
#include "battle/commands/TargetInterfaces.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/buffs/BuffTables.h"
#include "core/ListPool.h"
#include "engine/Player.h"
#include "platform/SoundEngine.h"
#include "support/CountingAllocator.h"
#include "ui/AudioHelper.h"

namespace {

using namespace kestrel;
using namespace kestrel::battle;

// Measures two pieces of battle work against plain equivalents: filling the command pools against
// single heap allocations, and updating buff sets against setting the same sound parameters
// directly. Allocation figures are the difference of a global counter around the timed loop,
// divided by the iterations. Pausing a benchmark stops its clock but not that counter, so
// allocations made in a paused stretch are included. The buff benchmark sets up the global tables,
// context, session, manager and sound engine before it creates owners, and takes the owners down
// first.
void ReportAllocs(benchmark::State& state, long before) {
  state.counters["allocs"] = benchmark::Counter(
      static_cast<double>(kestrel::testing::AllocationCount() - before) / static_cast<double>(state.iterations()));
}

void Prewarm(benchmark::State& state) {
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    benchmark::DoNotOptimize(BattleContext::PrewarmCommandPools());
    state.PauseTiming();
    ListPool::ClearAll();
    state.ResumeTiming();
  }
  ReportAllocs(state, before);
}
BENCHMARK(Prewarm)->Unit(benchmark::kMicrosecond);

// make_unique value-initialises the object, so the baseline pays for zeroing the 96 bytes as well
// as for the allocation.
struct CommandSized {
  char bytes[96];
};

void Prewarm_Baseline(benchmark::State& state) {
  std::vector<std::unique_ptr<CommandSized>> made;
  // Reserving before the counter is read keeps the vector's own growth out of the result. clear()
  // keeps the capacity, so later iterations do not grow it either, and each one counts one
  // allocation per command.
  made.reserve(BattleContext::kPrewarmedCommands);
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    for (int i = 0; i < BattleContext::kPrewarmedCommands; ++i) made.push_back(std::make_unique<CommandSized>());
    benchmark::DoNotOptimize(made.data());
    state.PauseTiming();
    made.clear();
    state.ResumeTiming();
  }
  ReportAllocs(state, before);
}
BENCHMARK(Prewarm_Baseline)->Unit(benchmark::kMicrosecond);

// The least a buff set needs around it: an id and the set itself, reached through the battle
// object interface.
struct Owner : IBattleObject {
  explicit Owner(uint64_t i) : id(i) {}
  ecs::PackedId GetId() const override { return id; }
  BuffSet* GetBuffSet() override { return &buffs; }
  ecs::PackedId id;
  BuffSet buffs;
};

constexpr int kOwners = 10;

void BuffUpdate(benchmark::State& state) {
  engine::Player player;
  platform::SoundEngine::Install(std::make_shared<platform::SoundEngineStandIn>());
  // The baseline repeats these numbers: row 1 with 0.1, 70 and 0.2, plus the 0.5 in its BuffData,
  // becomes the value {70, 0.5, 0.1, 0.2}. Change both together or the two stop being comparable.
  battle::testing::ScopedBuffTables tables({{1, {0.1f, [](config::BuffEffectRow& r) { r.SetColumn15(70); r.SetColumn16(0.2f); }}},
                                    {2, {0.2f, [](config::BuffEffectRow& r) { r.SetColumn15(71); r.SetColumn16(0.5f); }}}});
  // The context has to be set first, because the session is constructed from it, and the manager
  // is then given that session.
  ActiveBattle::SetContext(std::make_unique<BattleContext>());
  ActiveBattle::SetSession(std::make_unique<BattleSession>(ActiveBattle::GetContext()));
  BattleManager::Begin().SetSession(ActiveBattle::GetSession());
  std::vector<std::unique_ptr<Owner>> owners;
  for (int i = 0; i < kOwners; ++i) {
    // Each owner is allocated on its own because its address is passed to its buff set; growing
    // the vector moves the pointers, not the owners.
    owners.push_back(std::make_unique<Owner>(100 + i));
    owners.back()->buffs.AddOrUpdate(1, BuffData{1, 0, 10, 0.5f}, owners.back().get());
    owners.back()->buffs.AddOrUpdate(2, BuffData{2, 0, 10, 0.25f}, owners.back().get());
  }
  for (auto& o : owners) o->buffs.Update();  // warm
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    for (auto& o : owners) o->buffs.Update();
  }
  ReportAllocs(state, before);
  // The buff sets go while the manager, session and sound engine still exist; those are then taken
  // down in the reverse order of their set-up.
  owners.clear();
  BattleManager::End();
  ActiveBattle::Clear();
  platform::SoundEngine::Install(nullptr);
}
BENCHMARK(BuffUpdate);

void BuffUpdate_Baseline(benchmark::State& state) {
  // The same parameters set straight from a list of (id, start value, rate).
  struct Value {
    uint32_t parameter;
    float start, rate, rest;
  };
  std::vector<Value> values;
  for (int i = 0; i < kOwners; ++i) {
    values.push_back({70, 0.5f, 0.1f, 0.2f});
    values.push_back({71, 0.25f, 0.2f, 0.5f});
  }
  platform::SoundEngine::Install(std::make_shared<platform::SoundEngineStandIn>());
  float now = 1;
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    // The factor 0 keeps the start and rate arithmetic in the expression while the value sent is
    // the resting one: parameter 70 gets 0.2 and 71 gets 0.5.
    for (const Value& v : values) ui::AudioHelper::SetRtpcValue(v.parameter, v.rest + 0 * (v.start + now * v.rate));
  }
  ReportAllocs(state, before);
  platform::SoundEngine::Install(nullptr);
}
BENCHMARK(BuffUpdate_Baseline);

}  // namespace
