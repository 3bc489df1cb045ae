#include "host/Host.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <ostream>
#include <thread>

#include "engine/Debug.h"

namespace kestrel::host {

namespace {

std::atomic<bool> gStopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "RequestStop runs in a signal handler");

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

Host::Host(std::ostream& out, std::ostream& err) : out_(out), err_(err), clock_(HostClock::Steady()) {}

Host::~Host() { Stop(); }

void Host::AddStage(std::unique_ptr<HostStage> stage) { stages_.push_back(std::move(stage)); }

void Host::SetClock(HostClock clock) { clock_ = std::move(clock); }

void Host::RequestStop() { gStopRequested.store(true); }

void Host::InstallSignalHandlers() {
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
}

void Host::Progress(std::string_view line) { out_ << "kestrel: " << line << std::endl; }

void Host::Fail(std::string_view message) { err_ << "kestrel: error: " << message << std::endl; }

int Host::Run(const std::vector<std::string>& args) {
  gStopRequested.store(false);
  int exitCode = kExitOk;
  if (!Parse(args, exitCode)) return exitCode;
  if (!CheckData()) return kExitFailure;
  bool ok = Start() && Loop();
  Stop();
  if (!ok) return kExitFailure;
  Progress("stopped cleanly");
  return kExitOk;
}

bool Host::Parse(const std::vector<std::string>& args, int& exitCode) {
  std::string error;
  auto parsed = ParseHostOptions(args, error);
  if (!parsed) {
    Fail(error);
    err_ << HostUsage();
    exitCode = kExitUsage;
    return false;
  }
  options_ = *parsed;
  if (options_.help) {
    out_ << HostUsage();
    exitCode = kExitOk;
    return false;
  }
  engine::Debug::SetEcho(options_.verbose);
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
  bool ok = true;
  std::string why = "done";
  for (;;) {
    if (gStopRequested.load()) {
      why = "interrupted";
      break;
    }
    if (options_.frames && frames_ >= *options_.frames) break;
    deadline += kFrameInterval;
    if (options_.seconds && deadline - start > *options_.seconds) {
      clock_.sleepUntil(start + *options_.seconds);
      break;
    }
    clock_.sleepUntil(deadline);
    const double now = clock_.now();
    // A long frame drops the backlog instead of running a burst of catch-up frames.
    if (now > deadline + kFrameInterval) deadline = now;
    FrameInfo info{++frames_, now - previous, now - start};
    previous = now;
    FrameResult result = FrameResult::Continue;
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
    if (result != FrameResult::Continue) break;
  }
  Progress("ran " + std::to_string(frames_) + " frame(s) in " + Fixed(clock_.now() - start, 2) +
           " s (" + why + ")");
  return ok;
}

void Host::Stop() {
  while (started_ > 0) {
    HostStage& stage = *stages_[--started_];
    std::string error;
    bool ok = Guarded([&] { stage.Stop(); return true; }, error);
    if (ok) {
      Progress("stopped " + stage.Name());
    } else {
      Fail("stopping " + stage.Name() + ": " + error);
    }
  }
}

}  // namespace kestrel::host
