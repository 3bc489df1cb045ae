// What the host benches share: the host's context for a client run outside
// the host, the process's CPU clocks and the host's frame loop, timed by the
// CPU each frame costs.
#pragma once

#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/Debug.h"
#include "host/ClientStage.h"
#include "host/Host.h"
#include "host/HostStage.h"
#include "ui/ViewManager.h"

namespace kestrel::host::bench {

// Frames per benchmark; KESTREL_IDLE_FRAMES gives more (for a profiler; under
// callgrind the counts start with the first measured frame).
inline int Frames(int fallback) {
  const char* n = std::getenv("KESTREL_IDLE_FRAMES");
  return n && std::atoi(n) > 0 ? std::atoi(n) : fallback;
}

inline double CpuSeconds(clockid_t clock) {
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
  // The first error the client logged (an error, exception or assert), empty
  // while there is none: a run that logs one is not the client's usual frame.
  std::string FirstError() const {
    std::lock_guard<std::mutex> lock(errorMutex);
    return firstError;
  }
  void Logged(const engine::LogEntry& e) {
    if (e.type != engine::LogType::Error && e.type != engine::LogType::Exception && e.type != engine::LogType::Assert) {
      return;
    }
    std::lock_guard<std::mutex> lock(errorMutex);
    if (firstError.empty()) firstError = e.condition.empty() ? "(an empty error)" : e.condition;
  }
  HostOptions options;
  std::string dataDir;
  std::vector<std::string> lines;
  mutable std::mutex errorMutex;
  std::string firstError;
};

// The client, started once per process (its modules are process-wide) with
// the options `configure` sets, and run until it says `reached` before the
// first measured frame.
//
// With `settle`, it also runs on until the interface has been still for a
// while (no view opened, hidden or closed): reaching the lobby is followed by
// the sign-in and the lobby's first pages, whose view loads would otherwise
// land in the first measured frames and be counted as the idle frame's.
struct Client {
  Client(const std::function<void(HostOptions&)>& configure, std::string_view reached, bool settle = false) {
    namespace fs = std::filesystem;
    persistent = fs::temp_directory_path() / ("kestrel-bench-host-" + std::to_string(::getpid()));
    context.dataDir = KESTREL_SOURCE_DATA_DIR;
    context.options.noUpdate = true;
    context.options.persistentDir = persistent.string();
    configure(context.options);
    // The host's console is not here: the errors are kept for the benchmarks to check.
    engine::Debug::SetObserver([this](const engine::LogEntry& e) { context.Logged(e); });
    std::string error;
    if (!stage.Start(context, error)) throw std::runtime_error("the client did not start: " + error);
    // Bounded by wall time, not a frame count: on a loaded machine the
    // loopback peers may need more frames than usual to answer.
    FrameInfo frame;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int i = 0; !context.Said(reached) && std::chrono::steady_clock::now() < deadline; ++i) {
      frame.frame = ++frames;
      frame.deltaTime = Host::kFrameInterval;
      if (stage.Frame(frame, error) == FrameResult::Failed) throw std::runtime_error("start-up failed: " + error);
      if (i >= 600) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!context.Said(reached)) throw std::runtime_error("the client never said: " + std::string(reached));
    if (settle) Settle(std::chrono::steady_clock::now() + std::chrono::seconds(30));
  }
  // Runs frames at a few milliseconds apart until no view has changed for
  // kStillFrames frames and kStillTime of wall time (the peers answer in wall time).
  void Settle(std::chrono::steady_clock::time_point deadline) {
    constexpr int kStillFrames = 90;
    constexpr auto kStillTime = std::chrono::seconds(2);
    long changes = 0;
    ui::ViewManager::SetTrace([&changes](std::string_view, std::type_index, const ui::BaseView&, const std::any*) {
      ++changes;
    });
    long seen = -1;
    int stillFrames = 0;
    auto stillSince = std::chrono::steady_clock::now();
    std::string error;
    FrameInfo frame;
    while (std::chrono::steady_clock::now() < deadline) {
      frame.frame = ++frames;
      frame.deltaTime = Host::kFrameInterval;
      if (stage.Frame(frame, error) == FrameResult::Failed) {
        ui::ViewManager::SetTrace(nullptr);
        throw std::runtime_error("settling failed: " + error);
      }
      if (changes != seen) {
        seen = changes;
        stillFrames = 0;
        stillSince = std::chrono::steady_clock::now();
      } else if (++stillFrames >= kStillFrames && std::chrono::steady_clock::now() - stillSince >= kStillTime) {
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ui::ViewManager::SetTrace(nullptr);
  }
  ~Client() {
    stage.Stop();
    engine::Debug::SetObserver(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(persistent, ec);
  }
  BenchContext context;
  ClientStage stage;
  std::filesystem::path persistent;
  long frames = 0;  // frames run so far, start-up included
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

}  // namespace kestrel::host::bench
