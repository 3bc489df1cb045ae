// The end of a 10 s replay with 200 remote commands received during it (the
// catch-up re-simulates the span in 1/30 s steps, within one frame) beside the
// same 200 commands run once through the live timeline; and the shot probe
// along a line of 2,000 colliders beside a raw ray cast over them. Each
// reports "allocs" per iteration.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/commands/CommandCenter.h"
#include "battle/commands/ValueCommands.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/util/HitProbe.h"
#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "support/CountingAllocator.h"

namespace {

using namespace kestrel;
using namespace kestrel::battle;

constexpr int kCommands = 200;
constexpr float kRewind = 10;

void ReportAllocs(benchmark::State& state, long before) {
  state.counters["allocs"] = benchmark::Counter(
      static_cast<double>(kestrel::testing::AllocationCount() - before) / static_cast<double>(state.iterations()));
}

struct Target : IProperty<prop::SetFloatB> {
  float Get(prop::SetFloatB) const override { return value; }
  void Set(prop::SetFloatB, const float& v) override { value = v; }
  float value = 0;
};

struct Battle {
  Battle() : clock(std::make_shared<engine::ManualClock>()), player(clock) {
    ActiveBattle::SetContext(std::make_unique<BattleContext>());
    ActiveBattle::SetSession(std::make_unique<BattleSession>(ActiveBattle::GetContext()));
    SetFloatBCommand::Prewarm(4 * kCommands);
  }
  ~Battle() { ActiveBattle::Clear(); }
  static BattleSession& session() { return *ActiveBattle::GetSession(); }
  /// Live at 30 s, then a replay of 10 s during which 200 commands arrive over 10 s.
  void ReplayWithQueuedCommands() {
    session().SetState(BattleSession::kLive);
    session().GetTimeline().Clear();
    Advance(30);
    session().StartReplay(nullptr, nullptr, kRewind);
    for (int i = 0; i < kCommands; ++i) {
      Advance(kRewind / kCommands);
      session().SubmitRemote(Made(i));
    }
  }
  ITimelineCommand* Made(int i) { return SetFloatBCommand::Get()->Init(&target, static_cast<float>(i)); }
  void Advance(float seconds) {
    clock->AdvanceSeconds(seconds);
    session().TickClock();
  }
  std::shared_ptr<engine::ManualClock> clock;
  engine::Player player;
  Target target;
};

// The time since `start`: each iteration's set-up stays out of its figure
// without pausing the timer, whose own cost is close to these iterations'.
double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void CatchUp_Baseline(benchmark::State& state) {
  Battle battle;
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    Battle::session().GetTimeline().Clear();
    Battle::session().SetState(BattleSession::kLive);
    const auto start = std::chrono::steady_clock::now();
    // Live, a received command runs at once and is recorded.
    for (int i = 0; i < kCommands; ++i) Battle::session().SubmitRemote(battle.Made(i));
    state.SetIterationTime(Seconds(start));
  }
  ReportAllocs(state, before);
}
BENCHMARK(CatchUp_Baseline)->UseManualTime()->Unit(benchmark::kMicrosecond);

void CatchUp(benchmark::State& state) {
  Battle battle;
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    battle.ReplayWithQueuedCommands();
    const auto start = std::chrono::steady_clock::now();
    Battle::session().EndReplay();
    state.SetIterationTime(Seconds(start));
  }
  ReportAllocs(state, before);
}
BENCHMARK(CatchUp)->UseManualTime()->Unit(benchmark::kMicrosecond);

/// 2,000 small boxes across the line of fire (every second one on the shot's path).
struct Range {
  Range() : player(std::make_shared<engine::ManualClock>()) {
    for (int i = 0; i < 2000; ++i) {
      auto go = engine::GameObject::Create("box");
      go->transform()->SetPosition({(i % 2) * 3.0f, 0, 1.0f + 0.5f * static_cast<float>(i / 2)});
      go->transform()->SetLocalScale({0.2f, 0.2f, 0.2f});
      go->AddComponent<engine::BoxCollider>();
    }
  }
  engine::Player player;
};

void ShotProbe_Baseline(benchmark::State& state) {
  Range range;
  std::vector<engine::RaycastHit> hits(HitProbe::kBufferSize);
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    benchmark::DoNotOptimize(engine::Physics::RaycastNonAlloc({0, 0, 0}, {0, 0, 1}, hits, 1000));
  }
  ReportAllocs(state, before);
}
BENCHMARK(ShotProbe_Baseline)->Unit(benchmark::kMicrosecond);

void ShotProbe(benchmark::State& state) {
  Range range;
  int done = 0;
  const HitProbe::ShotHitHandler onTarget;
  const std::function<void()> finished = [&done] { ++done; };
  const long before = kestrel::testing::AllocationCount();
  for (auto _ : state) {
    HitProbe::ProbeShot(onTarget, finished, false, {0, 0, 0}, {0, 0, 1}, 1000);
  }
  benchmark::DoNotOptimize(done);
  ReportAllocs(state, before);
}
BENCHMARK(ShotProbe)->Unit(benchmark::kMicrosecond);

}  // namespace
