// CPU of one battle frame as the running client plays it: the client started
// with the loopback battle match of four peer players a side on the sample
// map (nine characters with the local one), the bot playing its default plan
// and the battle screen's views open, ticked at 30 frames a second on the
// host's clock beside the same frame loop with nothing in it. Each iteration
// is one frame interval; its time is the process's CPU over it (every thread,
// the in-process battle peer's included); in_frame_us is the main thread's
// CPU inside the frame alone.
#include <benchmark/benchmark.h>

#include <string>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#endif

#include "HostBench.h"
#include "battle/session/BattleSession.h"
#include "bench_main.h"
#include "world/GameMain.h"

using namespace kestrel::host;
using namespace kestrel::host::bench;

namespace {

void BattleFrame_Baseline(benchmark::State& state) {
  FrameLoop(state, [] {});
}

// Started on first use, after the baseline ran, and stopped inside main.
Client& TheClient() {
  static Client* client = nullptr;
  if (!client) {
    client = new Client(
        [](HostOptions& o) {
          o.battle = true;
          o.bot = true;
          o.peerPlayers = 4;
          // One long round: the battle goes on through every measured frame.
          o.rounds = 1;
          o.roundSeconds = 3600;
        },
        "battle session started by the server's clock");
    kestrel::bench::AtEnd([] {
      delete client;
      client = nullptr;
    });
  }
  return *client;
}

void BattleFrame(benchmark::State& state) {
  Client& client = TheClient();
  std::string error;
#ifdef CALLGRIND_ZERO_STATS
  // Under callgrind the counts start with the battle's first running frame.
  CALLGRIND_ZERO_STATS;
#endif
  FrameLoop(state, [&] {
    FrameInfo f;
    f.frame = ++client.frames;
    f.deltaTime = Host::kFrameInterval;
    if (client.stage.Frame(f, error) == FrameResult::Failed) state.SkipWithError(error.c_str());
  });
  if (client.context.Said("battle ended")) state.SkipWithError("the battle ended while frames were measured");
  const kestrel::battle::BattleSession* session = kestrel::world::GameMain::GetInstance().GetSession();
  state.counters["players"] = session ? static_cast<double>(session->GetPlayerEntries().size()) : 0;
  state.counters["local_agent"] = kestrel::battle::BattleSession::GetLocalAgent() ? 1 : 0;
}

}  // namespace

BENCHMARK(BattleFrame_Baseline)->UseManualTime()->Iterations(Frames(300))->Unit(benchmark::kMicrosecond);
BENCHMARK(BattleFrame)->UseManualTime()->Iterations(Frames(300))->Unit(benchmark::kMicrosecond);
