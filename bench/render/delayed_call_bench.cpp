// Adding 1,000 and 10,000 delayed calls with scattered due times and running
// them all, beside a stable heap (a multimap keeps equal keys in insertion
// order) doing the same.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "render/DelayedCallQueue.h"

using namespace kestrel;

namespace {

// A fixed seed gives both benchmarks the same times on every run. Values are whole numbers from 0
// to 999, so 10,000 calls must share due times and equal keys are exercised too.
std::vector<float> DueTimes(int n) {
  std::vector<float> times(static_cast<size_t>(n));
  uint32_t x = 12345;
  for (float& t : times) {
    // Unsigned overflow wraps by definition, which this generator relies on. The shift below drops
    // the low bits, which vary least.
    x = x * 1103515245u + 12345u;
    t = static_cast<float>((x >> 16) % 1000);
  }
  return times;
}

void DelayedCalls_Baseline(benchmark::State& state) {
  const std::vector<float> times = DueTimes(static_cast<int>(state.range(0)));
  int ran = 0;
  for (auto _ : state) {
    // Built afresh in each iteration, so freeing its nodes is timed as well.
    std::multimap<float, std::function<void()>> heap;
    for (float t : times) heap.emplace(t, [&ran] { ++ran; });
    for (auto& [t, call] : heap) call();
  }
  benchmark::DoNotOptimize(ran);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void DelayedCalls(benchmark::State& state) {
  const std::vector<float> times = DueTimes(static_cast<int>(state.range(0)));
  int ran = 0;
  render::DelayedCallQueue queue;
  for (auto _ : state) {
    for (float t : times) queue.Add(std::make_shared<render::DelayedCallEntry>([&ran] { ++ran; }, t));
    // 2000 lies past the latest possible due time of 999, so all the calls are due and the queue,
    // kept across iterations, starts the next one empty.
    queue.RunDue(2000);
  }
  benchmark::DoNotOptimize(ran);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(DelayedCalls_Baseline)->Arg(1000)->Arg(10000);
BENCHMARK(DelayedCalls)->Arg(1000)->Arg(10000);
