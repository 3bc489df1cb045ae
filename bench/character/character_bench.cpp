// Ten characters' timer schedulers with eight running timers each, stepped
// once a frame on the battle clock, beside a plain vector of deadlines doing
// the same restarts. Each frame also reports its heap allocations.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "CharacterBenchWorld.h"
#include "character/CharacterTimers.h"
#include "support/CountingAllocator.h"

namespace kestrel::character {
namespace {

constexpr int kAgents = 10;
constexpr int kTimers = 8;
constexpr float kFrame = 1.0f / 60;

float Duration(int i) { return 0.1f + 0.05f * static_cast<float>(i % kTimers); }

void ReportAllocations(benchmark::State& state, long before) {
  testing::ReportAllocationsPerFrame(state, kestrel::testing::AllocationCount() - before);
}

void Timers_Baseline(benchmark::State& state) {
  std::vector<float> deadlines(kAgents * kTimers);
  float now = 0;
  for (size_t i = 0; i < deadlines.size(); ++i) deadlines[i] = Duration(static_cast<int>(i));
  int fired = 0;
  long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    now += kFrame;
    for (size_t i = 0; i < deadlines.size(); ++i)
      if (deadlines[i] <= now) {
        ++fired;
        // Counts from now rather than from the old deadline, so the part of a frame by which it
        // overshot is not made up.
        deadlines[i] = now + Duration(static_cast<int>(i));
      }
    benchmark::DoNotOptimize(fired);
  }
  ReportAllocations(state, before);
}
BENCHMARK(Timers_Baseline);

struct Agent : IBlendVectorTarget {
  engine::Vector2 GetBlendVector() const override { return blend; }
  void SetBlendVector(engine::Vector2 v) override { blend = v; }
  void Restart(int i) {
    // The completion starts the timer again under the same index, which keeps eight of them
    // running. It captures this, so an Agent must not move; Timers holds each one through a
    // unique_ptr for that reason.
    scheduler.StartTimer(Duration(i)).OnComplete([this, i] {
      ++fired;
      Restart(i);
    });
  }
  engine::Vector2 blend;
  CharacterTimerScheduler scheduler{*this};
  int fired = 0;
};

void Timers(benchmark::State& state) {
  battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
  battle::ActiveBattle::SetSession(std::make_unique<battle::BattleSession>(battle::ActiveBattle::GetContext()));
  // A reference into the session, usable only until ActiveBattle::Clear.
  settings::SessionClock& clock = battle::ActiveBattle::GetSession()->GetClock();
  float now = 0;
  std::vector<std::unique_ptr<Agent>> agents;
  for (int a = 0; a < kAgents; ++a) {
    agents.push_back(std::make_unique<Agent>());
    for (int i = 0; i < kTimers; ++i) agents.back()->Restart(i);
    // 1e9 s never runs out here, so this timer with its progress binding stays active beside the
    // eight that restart.
    agents.back()->scheduler.StartTimer(1e9f).BindProgress(1, 1);
  }
  auto frame = [&] {
    now += kFrame;
    clock.SetTime(now);
    for (auto& agent : agents) agent->scheduler.Update();
  };
  for (int i = 0; i < 120; ++i) frame();  // warm: every timer has finished and restarted
  long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    frame();
    benchmark::ClobberMemory();
  }
  ReportAllocations(state, before);
  // The schedulers go while the session whose clock they ran on still exists.
  agents.clear();
  battle::ActiveBattle::Clear();
}
BENCHMARK(Timers);

}  // namespace
}  // namespace kestrel::character
