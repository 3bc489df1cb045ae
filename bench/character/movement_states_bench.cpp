// The local agent's movement frame for 10,000 frames: the input step (stance
// buttons and sprint mode on a fixed schedule, look input every frame), the
// movement state's update with its look driver, and the one pending report
// sent. Beside it, the same motion commands and reports issued directly.
// Both report nanoseconds and heap allocations per frame (over the run and
// over its second half).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "CharacterBenchWorld.h"
#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/RequestSender.h"
#include "battle/commands/CommandCenter.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/session/InputState.h"
#include "battle/util/SessionScheduler.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/movement/MovementStates.h"
#include "net/channels/IMessageChannelSet.h"
#include "net/lobby/NetworkManager.h"

namespace kestrel::character {
namespace {

constexpr int kFrames = 10000;
constexpr const char* kSettings = R"({"kind": "settings", "type": "BattleSettings", "name": "Battle", "fields": {}})";

using FrameWindow = testing::FrameWindow<kFrames>;

struct Movement : testing::LocalAgentBenchWorld {
  Movement() : LocalAgentBenchWorld(kSettings) {}
};

/// The fixed input schedule of a 120-frame cycle: crouch, stand, sprint, run.
void Schedule(battle::InputState& in, int frame) {
  const int f = frame % 120;
  in.CrouchRequest = f == 0;
  in.StandRequest = f == 30;
  in.MoveMode = f >= 60 && f < 90 ? 3 : 2;
  in.Move = {0, 1};
  in.TouchDelta = {0.5f, f % 2 ? 0.2f : -0.2f};
}

void AgentMovementFrames(benchmark::State& state) {
  Movement world;
  battle::InputState& in = battle::InputState::GetInstance();
  FrameWindow w;
  for (auto _ : state) {
    w.Next();
    Schedule(in, w.frame);
    world.agent->TickAgent();
  }
  benchmark::DoNotOptimize(world.channels.sent);
  w.Report(state);
  state.counters["sent"] = benchmark::Counter(static_cast<double>(world.channels.sent));
}
BENCHMARK(AgentMovementFrames)->Iterations(kFrames);

/// The baseline: the motion commands and state reports of the same schedule, issued directly.
void AgentMovementFrames_Baseline(benchmark::State& state) {
  Movement world;
  Character& c = *world.character;
  FrameWindow w;
  for (auto _ : state) {
    w.Next();
    const int f = w.frame % 120;
    const int motion = f < 30 ? 3 : f >= 60 && f < 90 ? 2 : 1;
    if (f == 0 || f == 30 || f == 60 || f == 90) {
      battle::CommandCenter::SetMotionState(&c, motion);
      world.agent->QueueStateReport(motion);
    }
    world.agent->GetReports().SendPending(*world.agent);
  }
  benchmark::DoNotOptimize(world.channels.sent);
  w.Report(state);
  state.counters["sent"] = benchmark::Counter(static_cast<double>(world.channels.sent));
}
BENCHMARK(AgentMovementFrames_Baseline)->Iterations(kFrames);

}  // namespace
}  // namespace kestrel::character
