// Per-frame callbacks, pools and the priority queue beside plain baselines
// (the locked pool beside a plain mutex-guarded vector shared by the same
// four threads).
// Each measured benchmark reports "allocs" per iteration: steady state must
// allocate nothing.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <queue>
#include <random>
#include <vector>

#include "core/CallbackScheduler.h"
#include "core/ConcurrentPool.h"
#include "core/ListPool.h"
#include "core/PriorityQueue.h"
#include "support/CountingAllocator.h"

namespace {

using kestrel::CallbackScheduler;

// Divides whatever was allocated since `before` over the iterations, so `before` has to be read
// after setup and this call has to come before any teardown; 3 stray allocations in 1000
// iterations would show as 0.003.
void ReportAllocs(benchmark::State& state, uint64_t before) {
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(static_cast<uint64_t>(kestrel::testing::AllocationCount()) - before) / static_cast<double>(state.iterations()));
}

int g_sink = 0;

void SchedulerUpdate_Baseline(benchmark::State& state) {
  std::vector<std::function<void()>> callbacks;
  for (int i = 0; i < state.range(0); ++i) callbacks.emplace_back([] { ++g_sink; });
  uint64_t before = static_cast<uint64_t>(kestrel::testing::AllocationCount());
  for (auto _ : state) {
    for (auto& c : callbacks) c();
  }
  ReportAllocs(state, before);
}
BENCHMARK(SchedulerUpdate_Baseline)->Arg(1000);

// The scheduler comes from GetInstance and outlives this function, which the library may call
// several times while it settles on an iteration count. The handles are therefore kept and
// disposed at the end, after the allocations are reported; callbacks left behind would add to the
// next run's load.
void SchedulerUpdate(benchmark::State& state) {
  CallbackScheduler& s = CallbackScheduler::GetInstance();
  std::vector<kestrel::ActionHandle*> handles;
  for (int i = 0; i < state.range(0); ++i) handles.push_back(&s.Add([] { ++g_sink; }));
  s.Update();  // takes the snapshot
  uint64_t before = static_cast<uint64_t>(kestrel::testing::AllocationCount());
  for (auto _ : state) s.Update();
  ReportAllocs(state, before);
  for (auto* h : handles) h->Dispose();
  s.Update();
}
BENCHMARK(SchedulerUpdate)->Arg(1000);

struct Work {
  int values[16] = {};
};

void PoolGetReturn_Baseline(benchmark::State& state) {
  uint64_t before = static_cast<uint64_t>(kestrel::testing::AllocationCount());
  for (auto _ : state) {
    auto* w = new Work();
    // Lets the pointer escape. Without this the compiler may legally remove a matching new and
    // delete, and the loop would time nothing.
    benchmark::DoNotOptimize(w);
    w->values[0] = 1;
    delete w;
  }
  ReportAllocs(state, before);
}
BENCHMARK(PoolGetReturn_Baseline);

void PoolGetReturn(benchmark::State& state) {
  // One object is enough, because each iteration releases what it took before the next one asks.
  // It is stocked before the count is read, so that anything allocated here stays out of it.
  kestrel::ListPool::Prewarm<Work>(1);
  uint64_t before = static_cast<uint64_t>(kestrel::testing::AllocationCount());
  for (auto _ : state) {
    auto w = kestrel::ListPool::Get<Work>();
    benchmark::DoNotOptimize(w.get());
    w->values[0] = 1;
    kestrel::ListPool::Release(std::move(w));
  }
  ReportAllocs(state, before);
}
BENCHMARK(PoolGetReturn);

// The same shared stock written plainly: one mutex and a vector of objects
// that the four threads take from and give back to, allocating only when empty.
struct PlainLockedStock {
  std::mutex mutex;
  std::vector<std::unique_ptr<Work>> items;
};
PlainLockedStock g_plainStock;

void LockedPool_Baseline(benchmark::State& state) {
  // Only the first thread fills the stock. The library holds the threads at the start of the timed
  // loop until all have arrived, so the objects are in place before any is taken. The stock is
  // global and topped up to eight, not by eight, so repeated runs do not enlarge it.
  if (state.thread_index() == 0) {
    std::lock_guard<std::mutex> lock(g_plainStock.mutex);
    while (g_plainStock.items.size() < 8) g_plainStock.items.push_back(std::make_unique<Work>());
  }
  for (auto _ : state) {
    std::unique_ptr<Work> w;
    {
      std::lock_guard<std::mutex> lock(g_plainStock.mutex);
      if (!g_plainStock.items.empty()) {
        w = std::move(g_plainStock.items.back());
        g_plainStock.items.pop_back();
      }
    }
    // Four threads hold at most one object each, so at least four of the eight stay in stock and
    // this fallback is not reached with the registered thread count. It runs outside the first
    // lock, so an allocation here would not hold up the other threads.
    if (!w) w = std::make_unique<Work>();
    benchmark::DoNotOptimize(w.get());
    std::lock_guard<std::mutex> lock(g_plainStock.mutex);
    g_plainStock.items.push_back(std::move(w));
  }
}
// Wall time includes the waiting on the mutex, which CPU time would largely leave out.
BENCHMARK(LockedPool_Baseline)->Threads(4)->UseRealTime();

void LockedPool(benchmark::State& state) {
  if (state.thread_index() == 0) {
    for (int i = 0; i < 8; ++i) kestrel::ConcurrentPool<Work>::Release(std::make_unique<Work>());
  }
  for (auto _ : state) {
    auto w = kestrel::ConcurrentPool<Work>::Get();
    benchmark::DoNotOptimize(w.get());
    kestrel::ConcurrentPool<Work>::Release(std::move(w));
  }
}
BENCHMARK(LockedPool)->Threads(4)->UseRealTime();

// The fixed seed gives both queue benchmarks the same sequence. Generator results above the int
// range wrap to negative values.
std::vector<int> Values(int n) {
  std::mt19937 rng(42);
  std::vector<int> v(static_cast<size_t>(n));
  for (int& x : v) x = static_cast<int>(rng());
  return v;
}

void PriorityQueuePushPop_Baseline(benchmark::State& state) {
  std::vector<int> values = Values(static_cast<int>(state.range(0)));
  std::vector<int> storage;
  storage.reserve(values.size());
  // Moving the vector in hands over its reserved capacity. Each iteration drains the queue, so it
  // never holds more values than were reserved and push does not reallocate.
  std::priority_queue<int, std::vector<int>> q(std::less<int>(), std::move(storage));
  uint64_t before = static_cast<uint64_t>(kestrel::testing::AllocationCount());
  for (auto _ : state) {
    for (int v : values) q.push(v);
    while (!q.empty()) {
      benchmark::DoNotOptimize(q.top());
      q.pop();
    }
  }
  ReportAllocs(state, before);
}
BENCHMARK(PriorityQueuePushPop_Baseline)->Arg(1000);

void PriorityQueuePushPop(benchmark::State& state) {
  std::vector<int> values = Values(static_cast<int>(state.range(0)));
  kestrel::PriorityQueue<int> q;
  for (int v : values) q.Push(v);  // grow once
  q.Clear();
  uint64_t before = static_cast<uint64_t>(kestrel::testing::AllocationCount());
  for (auto _ : state) {
    for (int v : values) q.Push(v);
    while (q.GetCount() > 0) benchmark::DoNotOptimize(q.Pop());
  }
  ReportAllocs(state, before);
}
BENCHMARK(PriorityQueuePushPop)->Arg(1000);

}  // namespace
