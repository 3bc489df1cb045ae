#pragma once
// The headless client's shell: parses the command line, checks the data folder,
// starts its stages, runs the frame loop on the steady clock and stops the stages
// in reverse order. Its own progress lines go to `out`, failures to `err`; the
// engine's console is separate (echoed to standard error only with --verbose).
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "host/HostOptions.h"
#include "host/HostStage.h"

namespace kestrel::host {

/// Exit codes of the program.
enum ExitCode : int { kExitOk = 0, kExitFailure = 1, kExitUsage = 2 };

/// Time source and sleep of the frame loop (seconds); the steady clock unless replaced.
struct HostClock {
  std::function<double()> now;
  std::function<void(double until)> sleepUntil;
  static HostClock Steady();
};

class Host final : private HostContext {
 public:
  /// The frame interval while the engine names no target frame rate.
  static constexpr double kFrameInterval = 1.0 / 30.0;
  /// Seconds per frame at the engine's target frame rate (the quality setting
  /// sets it), else kFrameInterval; read each frame, as the settings may change it.
  static double FrameInterval();
  /// With --frames, a single frame longer than this stops the run (a script
  /// that never returns would keep the bound from being reached).
  static constexpr double kStuckFrameSeconds = 10.0;

  Host(std::ostream& out, std::ostream& err);
  ~Host() override;

  void AddStage(std::unique_ptr<HostStage> stage);
  /// Replacing the clock also turns the watchdog off.
  void SetClock(HostClock clock);

  /// Runs every phase and returns the process exit code.
  int Run(const std::vector<std::string>& args);

  /// Asks a running frame loop to stop cleanly after the current frame, and
  /// a script call in progress to end (ScriptStop); safe to call from a
  /// signal handler.
  static void RequestStop();
  /// Routes SIGINT and SIGTERM to RequestStop.
  static void InstallSignalHandlers();

  long FramesRun() const { return frames_; }

 private:
  bool Parse(const std::vector<std::string>& args, int& exitCode);
  bool CheckData();
  bool Start();
  bool Loop();
  /// Stops the started stages in reverse order; false when one failed to stop.
  bool Stop();
  void Fail(std::string_view message);
  void WatchConsole(bool on);
  void ReportRefusals();

  // HostContext
  const HostOptions& Options() const override { return options_; }
  const std::string& DataDir() const override { return dataDir_; }
  void Progress(std::string_view line) override;

  std::ostream& out_;
  std::ostream& err_;
  std::mutex errMutex_;  // the console observer writes from any thread
  HostClock clock_;
  HostOptions options_;
  std::string dataDir_;
  std::vector<std::unique_ptr<HostStage>> stages_;
  size_t started_ = 0;
  bool watchdog_ = true;
  long frames_ = 0;
  /// Interface views opened in the run, and their classes, for the summary.
  int viewsOpened_ = 0;
  std::vector<std::string> viewKinds_;
};

}  // namespace kestrel::host
