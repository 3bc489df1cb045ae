// CPU of one battle frame as the running client plays it: the client started
// with the loopback battle match of four peer players a side on the sample
// map (eight characters at the start with the local one), the bot playing the
// battle road's plan and the battle screen's views open, ticked at 30 frames a
// second on the host's clock beside the same frame loop with nothing in it and
// beside the same battle's frame with the local agent and the bot held (what
// the local player's agent, its controllers and the bot cost is the difference;
// the whole frame's counter vs_without_agent is its CPU over that frame's).
// The run fails (an error and a non-zero exit) when the battle measured is not
// that one: a character or the local agent missing, the bot or the heads-up
// views not running, or an error logged. Each iteration
// is one frame interval; its time is the process's CPU over it (every thread,
// the in-process battle peer's included); in_frame_us is the main thread's
// CPU inside the frame alone.
#include <benchmark/benchmark.h>

#include <string>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#endif

#include "HostBench.h"
#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "bench_main.h"
#include "ui/ViewManager.h"
#include "ui/battle/BattleControlView.h"
#include "world/GameMain.h"

using namespace kestrel::host;
using namespace kestrel::host::bench;

namespace {

void BattleFrame_Baseline(benchmark::State& state) {
  FrameLoop(state, [] {});
}

// Started on first use, after the baseline ran, and stopped inside main.
constexpr int kPeerPlayers = 4;
// The battle start's characters: the peer's players but the one that joins later, and the local one.
constexpr size_t kCharacters = 2 * kPeerPlayers;

Client& TheClient() {
  static Client* client = nullptr;
  if (!client) {
    client = new Client(
        [](HostOptions& o) {
          o.battle = true;
          o.bot = true;
          o.peerPlayers = kPeerPlayers;
          // One long round: the battle goes on through every measured frame.
          o.rounds = 1;
          o.roundSeconds = 3600;
          o.roundSecondsGiven = true;  // not the bot plan's own round length
          // Every repetition measures the same battle: the client's player stays up.
          o.spareClient = true;
        },
        "battle session started by the server's clock");
    kestrel::bench::AtEnd([] {
      delete client;
      client = nullptr;
    });
  }
  return *client;
}

// What keeps the running battle from being the one this bench says it
// measures; empty when it is that battle. `agentFrames` are the local agent's
// frames that the measured frames should have added (none before them).
std::string Shortfall(const Client& client, uint64_t agentFramesBefore, uint64_t agentFrames) {
  const kestrel::battle::BattleSession* session = kestrel::world::GameMain::GetInstance().GetSession();
  if (!session || !session->IsStarted()) return "no battle session is running";
  const kestrel::battle::IBattleAgent* local = kestrel::battle::BattleSession::GetLocalAgent();
  if (!local || !local->IsLive()) return "the battle has no live local agent";
  const size_t players = session->GetPlayerEntries().size();
  if (players != kCharacters) {
    return "the battle started with " + std::to_string(players) + " characters, not " + std::to_string(kCharacters);
  }
  if (!client.context.Said("bot: plan")) return "the bot is not playing a plan";
  if (agentFrames && session->GetLocalAgentFrames() - agentFramesBefore != agentFrames) {
    return "the local agent ran " + std::to_string(session->GetLocalAgentFrames() - agentFramesBefore) + " of the " +
           std::to_string(agentFrames) + " measured frames";
  }
  if (!kestrel::ui::ViewManager::GetInstance().IsViewVisible<kestrel::ui::BattleControlView>()) {
    return "the battle screen's controls are not shown";
  }
  if (client.context.Said("battle ended")) return "the battle ended while frames were measured";
  const std::string logged = client.context.FirstError();
  if (!logged.empty()) return "the client logged an error: " + logged;
  return {};
}

void Fail(benchmark::State& state, const std::string& why) {
  state.SkipWithError(why.c_str());
  kestrel::bench::FailRun();
}

// One measured frame of the running battle.
void RunFrame(benchmark::State& state, Client& client, std::string& error) {
  FrameInfo f;
  f.frame = ++client.frames;
  f.deltaTime = Host::kFrameInterval;
  if (client.stage.Frame(f, error) == FrameResult::Failed) state.SkipWithError(error.c_str());
}

// The process's CPU per frame over a frame loop (the sleeps between frames cost none).
double CpuPerFrame(benchmark::State& state, double cpuBefore) {
  return state.iterations() ? (CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuBefore) / static_cast<double>(state.iterations())
                            : 0;
}
// What the frame without the local agent cost, for the whole frame's ratio to it.
double withoutAgentCpu = 0;

// The same battle with the local agent's frame and the bot held: the rest of the battle frame.
void BattleFrame_WithoutLocalAgent(benchmark::State& state) {
  Client& client = TheClient();
  std::string error;
  kestrel::battle::BattleSession* session = kestrel::world::GameMain::GetInstance().GetSession();
  if (const std::string why = Shortfall(client, 0, 0); !why.empty()) {
    Fail(state, "before the measured frames: " + why);
    return;
  }
  const uint64_t agentFramesBefore = session->GetLocalAgentFrames();
  session->HoldLocalAgent(true);
  client.stage.HoldBot(true);
  const double cpuBefore = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
  FrameLoop(state, [&] { RunFrame(state, client, error); });
  withoutAgentCpu = CpuPerFrame(state, cpuBefore);
  client.stage.HoldBot(false);
  session = kestrel::world::GameMain::GetInstance().GetSession();
  if (!session) {
    Fail(state, "after the measured frames: no battle session is running");
    return;
  }
  session->HoldLocalAgent(false);
  if (session->GetLocalAgentFrames() != agentFramesBefore) {
    Fail(state, "the local agent ran " + std::to_string(session->GetLocalAgentFrames() - agentFramesBefore) +
                    " frames while it was held");
    return;
  }
  if (const std::string why = Shortfall(client, 0, 0); !why.empty()) Fail(state, "after the measured frames: " + why);
}

void BattleFrame(benchmark::State& state) {
  Client& client = TheClient();
  std::string error;
  const kestrel::battle::BattleSession* session = kestrel::world::GameMain::GetInstance().GetSession();
  if (const std::string why = Shortfall(client, 0, 0); !why.empty()) {
    Fail(state, "before the measured frames: " + why);
    return;
  }
  const uint64_t agentFramesBefore = session->GetLocalAgentFrames();
#ifdef CALLGRIND_ZERO_STATS
  // Run with --instr-atstart=no the start-up goes uninstrumented, at several times the speed.
  CALLGRIND_START_INSTRUMENTATION;
  // Under callgrind the counts start with the battle's first running frame.
  CALLGRIND_ZERO_STATS;
#endif
  const double cpuBefore = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
  FrameLoop(state, [&] { RunFrame(state, client, error); });
  const double cpu = CpuPerFrame(state, cpuBefore);
#ifdef CALLGRIND_DUMP_STATS
  // The measured frames in a dump of their own: the stop at exit is not the frame.
  CALLGRIND_DUMP_STATS;
#endif
  if (const std::string why = Shortfall(client, agentFramesBefore, static_cast<uint64_t>(state.iterations()));
      !why.empty()) {
    Fail(state, "after the measured frames: " + why);
    return;
  }
  session = kestrel::world::GameMain::GetInstance().GetSession();
  state.counters["players"] = static_cast<double>(session->GetPlayerEntries().size());
  kestrel::battle::BattleContext* context = kestrel::battle::ActiveBattle::GetContext();
  state.counters["agents"] = context ? static_cast<double>(context->GetPlayers().size()) : 0;
  state.counters["views"] =
      static_cast<double>(kestrel::ui::ViewManager::GetInstance().GetVisibleViewTypes().size());
  // The whole frame beside the same battle's frame without the local agent and the bot.
  if (withoutAgentCpu > 0) state.counters["vs_without_agent"] = cpu / withoutAgentCpu;
}

}  // namespace

BENCHMARK(BattleFrame_Baseline)->UseManualTime()->Iterations(Frames(300))->Unit(benchmark::kMicrosecond);
BENCHMARK(BattleFrame_WithoutLocalAgent)->UseManualTime()->Iterations(Frames(300))->Unit(benchmark::kMicrosecond);
BENCHMARK(BattleFrame)->UseManualTime()->Iterations(Frames(300))->Unit(benchmark::kMicrosecond);
