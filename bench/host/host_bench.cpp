// CPU of one idle frame at the lobby: the client's stage ticked at 30 frames a
// second on the host's clock, beside the same frame loop with nothing in it
// (the cost of sleeping and waking alone). Each iteration is one frame
// interval; its reported time is the process's CPU time over it (every
// thread), so the ratio compares CPU, not wall time. IdleFrameWarm runs the
// same frames back to back, beside the bare loop: on a machine where a 33 ms
// sleep leaves the caches cold, the gap between the two is the refill. The
// measured frames begin once the lobby has settled: its sign-in and first pages
// are start-up, not the idle frame.
#include <benchmark/benchmark.h>

#include <string>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#endif

#include "HostBench.h"
#include "bench_main.h"

using namespace kestrel::host;
using namespace kestrel::host::bench;

namespace {

void IdleFrame_Baseline(benchmark::State& state) {
  FrameLoop(state, [] {});
}

// The client, started on first use and stopped when the runs end, inside
// main: its modules are process-wide, so it starts once and serves every
// benchmark and repetition; made after the baselines ran, so their process has
// no client threads, and none of its threads outlives main.
Client& TheClient() {
  static Client* client = nullptr;
  if (!client) {
    // No match asked for: the lobby's match flow and its loopback battle
    // server would otherwise run through the measured frames.
    client = new Client([](HostOptions& o) { o.noMatch = true; }, "lobby reached", /*settle=*/true);
    kestrel::bench::AtEnd([] {
      delete client;
      client = nullptr;
    });
  }
  return *client;
}

void ClientFrames(benchmark::State& state, bool sleep) {
  Client& client = TheClient();
  std::string error;
#ifdef CALLGRIND_ZERO_STATS
  // Run with --instr-atstart=no the start-up goes uninstrumented, at several times the speed.
  CALLGRIND_START_INSTRUMENTATION;
  // Under callgrind the counts start here, at the lobby: the start-up is not the idle frame.
  CALLGRIND_ZERO_STATS;
#endif
  FrameLoop(
      state,
      [&] {
        FrameInfo f;
        f.frame = ++client.frames;
        f.deltaTime = Host::kFrameInterval;
        if (client.stage.Frame(f, error) == FrameResult::Failed) state.SkipWithError(error.c_str());
      },
      sleep);
#ifdef CALLGRIND_DUMP_STATS
  // The measured frames in a dump of their own: the stop at exit is not the frame.
  CALLGRIND_DUMP_STATS;
#endif
}

void IdleFrame(benchmark::State& state) { ClientFrames(state, true); }

// Back to back: the frame's work on warm caches, beside the loop alone.
void IdleFrameWarm_Baseline(benchmark::State& state) {
  FrameLoop(state, [] {}, false);
}
void IdleFrameWarm(benchmark::State& state) { ClientFrames(state, false); }

}  // namespace

BENCHMARK(IdleFrame_Baseline)->UseManualTime()->Iterations(Frames(150))->Unit(benchmark::kMicrosecond);
BENCHMARK(IdleFrameWarm_Baseline)->UseManualTime()->Iterations(Frames(150))->Unit(benchmark::kMicrosecond);
BENCHMARK(IdleFrame)->UseManualTime()->Iterations(Frames(150))->Unit(benchmark::kMicrosecond);
BENCHMARK(IdleFrameWarm)->UseManualTime()->Iterations(Frames(150))->Unit(benchmark::kMicrosecond);
