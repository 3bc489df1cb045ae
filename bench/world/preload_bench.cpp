// A battle's preload: the budgeted update over synthetic requests of 2 ms
// each (the frames it takes and its longest frame) beside loading them all
// in one go; and the collection of ten players a side over the sample tables
// beside one a side.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "config/ConfigTables.h"
#include "net/battle/messages/messages_world.gen.h"
#include "session/PreloadList.h"
#include "world/game/BattleCollectors.h"

namespace {

using namespace kestrel;
using Clock = std::chrono::steady_clock;

// At 2 ms each the requests need at least 240 ms in total, however they are spread over frames.
constexpr int kRequests = 120;
constexpr auto kLoadTime = std::chrono::milliseconds(2);

// Spends its load time on the real clock, as a synchronous asset load does.
class BusyRequest final : public session::PreloadRequest {
 public:
  explicit BusyRequest(std::string name) : PreloadRequest(std::move(name), 1) {}
  const std::type_info& GetAssetType() const override { return typeid(BusyRequest); }
  void Load() override {
    // Spins up to a deadline because a sleep would give up the thread and could overrun by a
    // scheduler tick. Finish follows only once the time is spent.
    const auto end = Clock::now() + kLoadTime;
    while (Clock::now() < end) {
    }
    Finish();
  }
};

// The total weight is computed after the last add, so that it covers the whole list.
void Fill(session::PreloadList& list) {
  for (int i = 0; i < kRequests; ++i) list.Add(std::make_unique<BusyRequest>("r" + std::to_string(i)));
  list.ComputeTotalWeight();
}

// Counts each Update call as a frame. The frames counter is a mean over the iterations, while
// longest_ms is the worst single update of them all. Each iteration needs a fresh list, since a
// finished one has nothing left to load.
void PreloadUpdate(benchmark::State& state) {
  double frames = 0, longest = 0;
  for (auto _ : state) {
    session::PreloadList list;
    Fill(list);
    int n = 0;
    while (!list.IsDone()) {
      // The clock brackets Update alone, which keeps the filling of the list out of longest_ms,
      // though the benchmark's own time includes it.
      const auto start = Clock::now();
      list.Update();
      longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      ++n;
    }
    frames += n;
  }
  state.counters["frames"] = frames / double(state.iterations());
  state.counters["longest_ms"] = longest;
}

// Loads the list in a single call, so its one frame lasts at least the full 240 ms.
void PreloadUpdate_Baseline(benchmark::State& state) {
  double longest = 0;
  for (auto _ : state) {
    session::PreloadList list;
    Fill(list);
    const auto start = Clock::now();
    list.LoadPending();
    longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  state.counters["frames"] = 1;
  state.counters["longest_ms"] = longest;
}
// The fixed count bounds the run: three iterations of 240 ms already take 0.72 s.
BENCHMARK(PreloadUpdate_Baseline)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PreloadUpdate)->Unit(benchmark::kMillisecond)->Iterations(3);

// Gives both sides the same entries. Field8 alternates between 1 and 2 while Field10 cycles
// through 1001 to 1003, so the pairs repeat after six entries: ten a side hold six different
// pairs, one a side holds just 1 with 1001.
net::BattleMessage1006Fields Start(int perSide) {
  net::BattleMessage1006Fields start;
  start.Field3.SetValue(3);
  for (int i = 0; i < perSide; ++i) {
    for (auto* side : {&start.Field6, &start.Field7}) {
      net::BattleData11 e;
      e.Field8.SetValue(uint32_t(1 + i % 2));
      e.Field10.Field1.SetValue(1001 + uint32_t(i % 3));
      e.Field11.Field1.SetValue(1003);
      side->Add(e);
    }
  }
  return start;
}

void Collect(benchmark::State& state, int perSide) {
  // A function static, so the tables are loaded and the collectors installed once per process,
  // before timing, even though the library may call this function several times.
  static const bool loaded = [] {
    config::ConfigTables::SetTableFolder(KESTREL_PACKED_TABLES_DIR);
    config::ConfigTables::LoadAllTables();
    world::BattleCollectors::Install();
    return true;
  }();
  benchmark::DoNotOptimize(loaded);
  // The load context takes this message by address, so it is declared outside the loop and
  // outlives each preloader.
  const net::BattleMessage1006Fields start = Start(perSide);
  int requests = 0;
  for (auto _ : state) {
    session::ConfigAssetPreloader preloader;
    requests = preloader.Start(session::BattleLoadContext{&start});
    preloader.Release();
  }
  state.counters["requests"] = requests;
}

void CollectTenAgainstTen(benchmark::State& state) { Collect(state, 10); }
// The baseline is the same code with one player a side, so the pair shows how the cost grows with
// the number of players.
void CollectTenAgainstTen_Baseline(benchmark::State& state) { Collect(state, 1); }
BENCHMARK(CollectTenAgainstTen_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(CollectTenAgainstTen)->Unit(benchmark::kMicrosecond);

}  // namespace
