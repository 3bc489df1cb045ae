#include "host/Host.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>
#include <ostream>
#include <thread>

#include "core/Log.h"
#include "core/Refusals.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "script/ScriptStop.h"
#include "ui/ViewManager.h"

namespace kestrel::host {

namespace {

std::atomic<bool> gStopRequested{false};
std::atomic<const char*> gStopReason{nullptr};
static_assert(std::atomic<bool>::is_always_lock_free, "RequestStop runs in a signal handler");
static_assert(std::atomic<const char*>::is_always_lock_free, "RequestStop runs in a signal handler");

std::atomic<bool> gWatched{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// Stops the run at the next frame's start; safe in a signal handler. A script
// call still running a while later is stopped by the watchdog; a run with no
// watchdog (a replaced clock) stops a script call at once.
void StopWith(const char* reason) {
  gStopReason.store(reason);
  gStopRequested.store(true);
  if (!gWatched.load()) script::ScriptStop::Request(reason);
}

// Watches the frame loop from its own thread: a frame stuck in a script (a
// loop that never returns) would otherwise keep the run from ever checking
// its bounds. Past the --seconds bound, or with --frames after one frame ran
// for Host::kStuckFrameSeconds, it stops the run as a signal would. A frame
// that goes on for kStopGrace after a stop was asked is stuck: its script
// call is stopped. A frame that ends in time is left to finish, so a stop
// never cuts a healthy script call short (which would log it as failed).
class Watchdog {
 public:
  Watchdog(std::optional<double> seconds, bool framesBound)
      : seconds_(seconds), framesBound_(framesBound), origin_(std::chrono::steady_clock::now()) {
    thread_ = std::thread([this] { Run(); });
  }
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  void FrameBegan() { frameStart_.store(Now()); }
  void FrameEnded() { frameStart_.store(-1.0); }

 private:
  double Now() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - origin_).count(); }
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!wake_.wait_for(lock, std::chrono::milliseconds(20), [this] { return done_; })) {
      const double now = Now();
      if (seconds_ && now > *seconds_ + kBoundGrace) {
        StopWith("the --seconds bound was reached");
      }
      const double began = frameStart_.load();
      if (framesBound_ && began >= 0 && now - began > Host::kStuckFrameSeconds) {
        StopWith("a frame ran for more than 10 s, so the --frames bound cannot be reached");
        script::ScriptStop::Request(gStopReason.load());
      }
      if (!gStopRequested.load()) continue;
      if (stopSeen_ < 0) stopSeen_ = now;
      if (began >= 0 && now - std::max(began, stopSeen_) > kStopGrace && !script::ScriptStop::Requested()) {
        script::ScriptStop::Request(gStopReason.load());
      }
    }
  }

  static constexpr double kBoundGrace = 0.5;
  static constexpr double kStopGrace = 0.5;
  double stopSeen_ = -1.0;  // the watchdog thread's own
  const std::optional<double> seconds_;
  const bool framesBound_;
  const std::chrono::steady_clock::time_point origin_;
  std::atomic<double> frameStart_{-1.0};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  std::thread thread_;
};

extern "C" void OnStopSignal(int) { Host::RequestStop(); }

// Runs a stage call, turning an escaping exception into a failure with its text.
template <typename F>
bool Guarded(F&& f, std::string& error) {
  try {
    return f();
  } catch (const std::exception& e) {
    error = std::string("uncaught exception: ") + e.what();
  } catch (...) {
    error = "uncaught exception of unknown type";
  }
  return false;
}

// Multi-line texts (script tracebacks) become one line.
std::string OneLine(std::string_view text) {
  std::string s;
  s.reserve(text.size());
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      s += " | ";
    } else {
      s += c == '\t' ? ' ' : c;
    }
  }
  while (s.size() >= 3 && s.compare(s.size() - 3, 3, " | ") == 0) s.resize(s.size() - 3);
  return s;
}

const char* ConsoleTypeName(engine::LogType t) {
  switch (t) {
    case engine::LogType::Error: return "error";
    case engine::LogType::Assert: return "assert";
    case engine::LogType::Warning: return "warning";
    case engine::LogType::Log: return "info";
    case engine::LogType::Exception: return "exception";
  }
  return "?";
}

std::string ConsoleLine(const engine::LogEntry& e) {
  return std::string("[") + ConsoleTypeName(e.type) + "] " + OneLine(e.condition);
}

std::string Fixed(double v, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}

}  // namespace

HostClock HostClock::Steady() {
  using clock = std::chrono::steady_clock;
  auto origin = clock::now();
  HostClock c;
  c.now = [origin] { return std::chrono::duration<double>(clock::now() - origin).count(); };
  c.sleepUntil = [origin](double until) {
    std::this_thread::sleep_until(origin + std::chrono::duration_cast<clock::duration>(
                                               std::chrono::duration<double>(until)));
  };
  return c;
}

double Host::FrameInterval() {
  const int rate = engine::Application::targetFrameRate();
  return rate > 0 ? 1.0 / rate : kFrameInterval;
}

Host::Host(std::ostream& out, std::ostream& err) : out_(out), err_(err), clock_(HostClock::Steady()) {}

Host::~Host() {
  Stop();
  WatchConsole(false);
}

void Host::AddStage(std::unique_ptr<HostStage> stage) { stages_.push_back(std::move(stage)); }

void Host::SetClock(HostClock clock) {
  clock_ = std::move(clock);
  watchdog_ = false;  // it measures real time, which a replaced clock does not keep
}

void Host::RequestStop() { StopWith("stop requested"); }

void Host::InstallSignalHandlers() {
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
}

void Host::Progress(std::string_view line) { out_ << "kestrel: " << line << std::endl; }

void Host::Fail(std::string_view message) {
  std::lock_guard<std::mutex> lock(errMutex_);
  err_ << "kestrel: error: " << OneLine(message) << std::endl;
}

void Host::WatchConsole(bool on) {
  if (!on) {
    engine::Debug::SetObserver(nullptr);
    Log::SetVerbose(Log::kVerbose);
    return;
  }
  const bool verbose = options_.verbose;
  // A release build writes no warnings or info; --verbose asks for them all the same.
  if (verbose) Log::SetVerbose(true);
  engine::Debug::SetObserver([this, verbose](const engine::LogEntry& e) {
    const bool failure =
        e.type == engine::LogType::Error || e.type == engine::LogType::Exception || e.type == engine::LogType::Assert;
    if (!failure && !verbose) return;
    std::string line = ConsoleLine(e);
    std::lock_guard<std::mutex> lock(errMutex_);
    err_ << line << '\n' << std::flush;
  });
}

void Host::ReportRefusals() {
  std::vector<Refusals::Entry> all = Refusals::All();
  if (all.empty()) {
    Progress("refused nothing (config tables, bundles, scripts)");
    return;
  }
  for (Refusals::Kind kind : {Refusals::Kind::Table, Refusals::Kind::Bundle, Refusals::Kind::Script}) {
    std::string names;
    int count = 0;
    for (const Refusals::Entry& e : all) {
      if (e.kind != kind) continue;
      ++count;
      names += (names.empty() ? "" : "; ") + e.name + " (" + OneLine(e.reason) + ")";
    }
    if (count == 0) continue;
    std::lock_guard<std::mutex> lock(errMutex_);
    err_ << "kestrel: refused " << count << " " << Refusals::KindName(kind) << (count == 1 ? "" : "s") << ": "
         << names << std::endl;
  }
}

int Host::Run(const std::vector<std::string>& args) {
  gStopRequested.store(false);
  gStopReason.store(nullptr);
  frames_ = 0;  // a host run again counts its own frames
  script::ScriptStop::Clear();
  int exitCode = kExitOk;
  if (!Parse(args, exitCode)) return exitCode;
  WatchConsole(true);
  Refusals::Clear();
  if (!CheckData()) return kExitFailure;
  viewsOpened_ = 0;
  viewKinds_.clear();
  // Every view opened is counted for the summary; --ui-trace also prints each step.
  ui::ViewManager::SetTrace([this](std::string_view what, std::type_index type, const ui::BaseView& view,
                                   const std::any* data) {
    if (what == "open") {
      ++viewsOpened_;
      const std::string kind = type.name();
      if (std::find(viewKinds_.begin(), viewKinds_.end(), kind) == viewKinds_.end()) viewKinds_.push_back(kind);
    }
    if (options_.uiTrace) out_ << ui::ViewManager::DescribeTrace(what, type, view, data) << std::endl;
  });
  bool ok = Start() && Loop();
  ok = Stop() && ok;
  ui::ViewManager::SetTrace(nullptr);
  if (viewsOpened_ > 0) {
    Progress("summary: the interface opened " + std::to_string(viewsOpened_) + " views of " +
             std::to_string(viewKinds_.size()) + " kinds");
  }
  ReportRefusals();
  if (!ok) return kExitFailure;
  Progress("stopped cleanly");
  return kExitOk;
}

bool Host::Parse(const std::vector<std::string>& args, int& exitCode) {
  std::string error;
  auto parsed = ParseHostOptions(args, error);
  if (!parsed) {
    Fail(error);
    // The error alone: the options' whole text would bury it.
    err_ << "kestrel: see kestrel --help for the options\n";
    exitCode = kExitUsage;
    return false;
  }
  options_ = *parsed;
  if (options_.help) {
    out_ << HostUsage();
    exitCode = kExitOk;
    return false;
  }
  return true;
}

bool Host::CheckData() {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path dir = fs::absolute(options_.dataDir, ec);
  if (ec || !fs::is_directory(dir, ec)) {
    Fail("data folder '" + options_.dataDir + "' not found (give one with --data DIR)");
    return false;
  }
  // Listing it proves it is readable before any stage depends on it.
  fs::directory_iterator probe(dir, ec);
  if (ec) {
    Fail("data folder '" + options_.dataDir + "' cannot be read: " + ec.message());
    return false;
  }
  dataDir_ = dir.lexically_normal().string();
  Progress("data folder " + dataDir_);
  return true;
}

bool Host::Start() {
  for (auto& stage : stages_) {
    std::string error;
    bool ok = Guarded([&] { return stage->Start(*this, error); }, error);
    if (!ok) {
      Fail("failed to start " + stage->Name() + (error.empty() ? "" : ": " + error));
      return false;
    }
    ++started_;
    Progress("started " + stage->Name());
  }
  return true;
}

bool Host::Loop() {
  std::string bound;
  if (options_.frames) bound = std::to_string(*options_.frames) + " frame(s)";
  if (options_.seconds) bound += (bound.empty() ? "" : " or ") + Fixed(*options_.seconds, 2) + " s";
  Progress(bound.empty() ? "running until interrupted" : "running for " + bound);

  const double start = clock_.now();
  double previous = start;
  double deadline = start;
  double pacedAt = 0;
  bool ok = true;
  std::string why = "done";
  std::optional<Watchdog> watchdog;
  if (watchdog_) watchdog.emplace(options_.seconds, options_.frames.has_value());
  gWatched.store(watchdog.has_value());
  for (;;) {
    if (gStopRequested.load()) {
      const char* reason = gStopReason.load();
      why = reason && std::string_view(reason) != "stop requested" ? reason : "interrupted";
      break;
    }
    if (options_.frames && frames_ >= *options_.frames) break;
    const double interval = FrameInterval();
    if (interval != pacedAt) {
      pacedAt = interval;
      Progress("frames paced at " + Fixed(1.0 / interval, 0) + " a second");
    }
    deadline += interval;
    if (options_.seconds && deadline - start > *options_.seconds) {
      clock_.sleepUntil(start + *options_.seconds);
      break;
    }
    clock_.sleepUntil(deadline);
    const double now = clock_.now();
    // A long frame drops the backlog instead of running a burst of catch-up frames.
    if (now > deadline + interval) deadline = now;
    FrameInfo info{++frames_, now - previous, now - start};
    previous = now;
    FrameResult result = FrameResult::Continue;
    if (watchdog) watchdog->FrameBegan();
    for (auto& stage : stages_) {
      std::string error;
      bool threw = !Guarded([&] { result = stage->Frame(info, error); return true; }, error);
      if (threw) result = FrameResult::Failed;
      if (result == FrameResult::Failed) {
        Fail(stage->Name() + " failed in frame " + std::to_string(frames_) +
             (error.empty() ? "" : ": " + error));
        ok = false;
        break;
      }
      if (result == FrameResult::Quit) {
        why = stage->Name() + " asked to quit";
        break;
      }
    }
    if (watchdog) watchdog->FrameEnded();
    if (result == FrameResult::Failed && gStopRequested.load()) {
      const char* reason = gStopReason.load();
      why = reason ? reason : "interrupted";
    }
    if (result != FrameResult::Continue) break;
  }
  watchdog.reset();
  gWatched.store(false);
  // Scripts that the stages' Stop runs (module release) run normally again.
  script::ScriptStop::Clear();
  Progress("ran " + std::to_string(frames_) + " frame(s) in " + Fixed(clock_.now() - start, 2) +
           " s (" + why + ")");
  return ok;
}

bool Host::Stop() {
  bool all = true;
  while (started_ > 0) {
    HostStage& stage = *stages_[--started_];
    std::string error;
    bool ok = Guarded([&] { stage.Stop(); return true; }, error);
    if (ok) {
      Progress("stopped " + stage.Name());
    } else {
      Fail("stopping " + stage.Name() + ": " + error);
      all = false;
    }
  }
  return all;
}

}  // namespace kestrel::host
