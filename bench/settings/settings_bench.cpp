// The battle's most frequent settings reads: an override-aware getter (with a
// server slot set and without) beside reading the field, the pose height of a
// motion state beside a plain switch over the same heights, and the session
// clock's Now. Each measured benchmark reports "allocs" per iteration: none.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "settings/BattleSettings.h"
#include "settings/RowOverrideCache.h"
#include "settings/SessionClock.h"
#include "support/CountingAllocator.h"

namespace {

using namespace kestrel::settings;

// Times settings and clock reads against plain loads or a switch. The measured benchmarks take the
// allocation count after their setup and pass it to ReportAllocs, which divides the growth by the
// iteration count, so setup is not charged to the reads. Settings() hands one lasting object to
// the settings benchmarks, while overrides sit in the shared RowOverrideCache and have to be
// cleared around their use.
void ReportAllocs(benchmark::State& state, long before) {
  state.counters["allocs"] = benchmark::Counter(
      static_cast<double>(kestrel::testing::AllocationCount() - before) / static_cast<double>(state.iterations()));
}

const BattleSettings& Settings() {
  static const BattleSettings* settings = new BattleSettings();
  return *settings;
}

void OverrideGetter_Baseline(benchmark::State& state) {
  const BattleSettings& s = Settings();
  for (auto _ : state) {
    benchmark::DoNotOptimize(s.DragSensitivitySettings.HorizontalP);
    // Makes the compiler assume memory has changed, so the field is loaded again on each pass
    // instead of being kept in a register.
    benchmark::ClobberMemory();
  }
}

void OverrideGetter(benchmark::State& state) {
  const BattleSettings& s = Settings();
  RowOverrideCache::RestoreAll();
  if (state.range(0) != 0) RowOverrideCache::GetInstance().SetFloat(kSlotDragHorizontalP, 900);
  // With argument 0 the line above never calls GetInstance, so this call moves any first-use work
  // ahead of the allocation count.
  RowOverrideCache::GetInstance();
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    benchmark::DoNotOptimize(s.DragSensitivitySettings.GetHorizontalP());
    benchmark::ClobberMemory();
  }
  ReportAllocs(state, before);
  // The cache outlives this run, and a slot left at 900 would carry over into later reads.
  RowOverrideCache::RestoreAll();
}

float SwitchHeight(uint32_t id, float stand, float crouch, float prone) {
  switch (id) {
    case 3: case 22: case 32: return crouch;
    case 4: case 5: case 24: case 25: case 33: case 34: case 35: case 36: case 42: case 43: case 44: case 45:
    case 46: case 47: case 48: return prone;
    default: return stand;
  }
}

void TuningValue_Baseline(benchmark::State& state) {
  const BattleSettings& s = Settings();
  uint32_t id = 0;
  for (auto _ : state) {
    // Cycles through 1 to 49: 48 gives 49, and 49 gives 49 % 49 + 1 = 1. Id 49 has no case in
    // SwitchHeight, so it takes the standing height.
    id = id % 49 + 1;
    benchmark::DoNotOptimize(SwitchHeight(id, s.StandHeight, s.CrouchHeight, s.ProneHeight));
  }
}

void TuningValue(benchmark::State& state) {
  const BattleSettings& s = Settings();
  uint32_t id = 0;
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    id = id % 49 + 1;
    benchmark::DoNotOptimize(s.GetTuningValue(id));
  }
  ReportAllocs(state, before);
}

void ClockNow_Baseline(benchmark::State& state) {
  float now = 5.0f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(now);
    benchmark::ClobberMemory();
  }
}

void ClockNow(benchmark::State& state) {
  SessionClock clock(5.0f);
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    benchmark::DoNotOptimize(clock.GetNow());
    benchmark::ClobberMemory();
  }
  ReportAllocs(state, before);
}

BENCHMARK(OverrideGetter_Baseline);
BENCHMARK(OverrideGetter)->Arg(0)->Arg(1);
BENCHMARK(TuningValue_Baseline);
BENCHMARK(TuningValue);
BENCHMARK(ClockNow_Baseline);
BENCHMARK(ClockNow);

}  // namespace
