// CPU of one idle frame at the lobby: the client's stage ticked at 30 frames a
// second on the host's clock, beside the same frame loop with nothing in it
// (the cost of sleeping and waking alone). Each iteration is one frame
// interval; its reported time is the process's CPU time over it (every
// thread), so the ratio compares CPU, not wall time. IdleFrameWarm runs the
// same frames back to back, beside the bare loop: on a machine where a 33 ms
// sleep leaves the caches cold, the gap between the two is the refill.
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#endif

#include "bench_main.h"
#include "host/ClientStage.h"
#include "host/Host.h"

using namespace kestrel::host;

namespace {

// 5 s of frames per benchmark; KESTREL_IDLE_FRAMES gives more (for a profiler;
// under callgrind the counts start with the first idle frame).
int Frames() {
  const char* n = std::getenv("KESTREL_IDLE_FRAMES");
  return n && std::atoi(n) > 0 ? std::atoi(n) : 150;
}

double CpuSeconds(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

class BenchContext final : public HostContext {
 public:
  const HostOptions& Options() const override { return options; }
  const std::string& DataDir() const override { return dataDir; }
  void Progress(std::string_view line) override { lines.emplace_back(line); }
  bool Said(std::string_view text) const {
    for (const std::string& l : lines) {
      if (l.find(text) != std::string::npos) return true;
    }
    return false;
  }
  HostOptions options;
  std::string dataDir;
  std::vector<std::string> lines;
};

// The client, started once per process (its modules are process-wide) and run
// to the lobby before the first measured frame.
struct Client {
  Client() {
    namespace fs = std::filesystem;
    persistent = fs::temp_directory_path() / ("kestrel-bench-host-" + std::to_string(::getpid()));
    context.dataDir = KESTREL_SOURCE_DATA_DIR;
    context.options.noUpdate = true;
    context.options.persistentDir = persistent.string();
    std::string error;
    if (!stage.Start(context, error)) throw std::runtime_error("the client did not start: " + error);
    // Bounded by wall time, not a frame count: on a loaded machine the
    // loopback peers may need more frames than usual to answer.
    FrameInfo frame;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int i = 0; !context.Said("lobby reached") && std::chrono::steady_clock::now() < deadline; ++i) {
      frame.frame = i + 1;
      frame.deltaTime = Host::kFrameInterval;
      if (stage.Frame(frame, error) == FrameResult::Failed) throw std::runtime_error("start-up failed: " + error);
      if (i >= 600) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!context.Said("lobby reached")) throw std::runtime_error("the lobby was not reached");
  }
  ~Client() {
    stage.Stop();
    std::error_code ec;
    std::filesystem::remove_all(persistent, ec);
  }
  BenchContext context;
  ClientStage stage;
  std::filesystem::path persistent;
};

// One frame loop as Host::Loop runs it; `frame` is the frame's work. Without
// `sleep` the frames run back to back: the same work on warm caches, which
// tells the frame's own cost from what waking after a sleep costs it.
template <class F>
void FrameLoop(benchmark::State& state, F&& frame, bool sleep = true) {
  HostClock clock = HostClock::Steady();
  double deadline = clock.now();
  // One clock read per frame: reading the process clock is itself a system call.
  const double threadStart = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
  double cpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
  double inFrame = 0;
  for (auto _ : state) {
    deadline += Host::kFrameInterval;
    if (sleep) clock.sleepUntil(deadline);
    const double now = clock.now();
    if (now > deadline + Host::kFrameInterval) deadline = now;
    const double inFrameStart = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    frame();
    inFrame += CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - inFrameStart;
    const double next = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    state.SetIterationTime(next - cpu);
    cpu = next;
  }
  state.counters["main_thread_us"] = benchmark::Counter(
      (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - threadStart) * 1e6, benchmark::Counter::kAvgIterations);
  // The main thread's CPU inside the frame's work alone, without the sleep and wake.
  state.counters["in_frame_us"] = benchmark::Counter(inFrame * 1e6, benchmark::Counter::kAvgIterations);
}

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
    client = new Client();
    kestrel::bench::AtEnd([] {
      delete client;
      client = nullptr;
    });
  }
  return *client;
}

void ClientFrames(benchmark::State& state, bool sleep) {
  Client& client = TheClient();
  static long n = 0;
  std::string error;
#ifdef CALLGRIND_ZERO_STATS
  // Under callgrind the counts start here, at the lobby: the start-up is not the idle frame.
  CALLGRIND_ZERO_STATS;
#endif
  FrameLoop(
      state,
      [&] {
        FrameInfo f;
        f.frame = ++n;
        f.deltaTime = Host::kFrameInterval;
        if (client.stage.Frame(f, error) == FrameResult::Failed) state.SkipWithError(error.c_str());
      },
      sleep);
}

void IdleFrame(benchmark::State& state) { ClientFrames(state, true); }

// Back to back: the frame's work on warm caches, beside the loop alone.
void IdleFrameWarm_Baseline(benchmark::State& state) {
  FrameLoop(state, [] {}, false);
}
void IdleFrameWarm(benchmark::State& state) { ClientFrames(state, false); }

}  // namespace

BENCHMARK(IdleFrame_Baseline)->UseManualTime()->Iterations(Frames())->Unit(benchmark::kMicrosecond);
BENCHMARK(IdleFrameWarm_Baseline)->UseManualTime()->Iterations(Frames())->Unit(benchmark::kMicrosecond);
BENCHMARK(IdleFrame)->UseManualTime()->Iterations(Frames())->Unit(benchmark::kMicrosecond);
BENCHMARK(IdleFrameWarm)->UseManualTime()->Iterations(Frames())->Unit(benchmark::kMicrosecond);
