#pragma once
// A player on a manual clock, stepped a frame at a time, and a loop that steps
// until a condition holds. The loop has a real-time guard so a hung test fails
// instead of hanging, and pauses briefly between steps so worker threads (web
// requests, a peer) get to run.
#include <chrono>
#include <functional>
#include <memory>

#include "engine/Clock.h"
#include "engine/Player.h"

namespace kestrel::testing {

/// Calls `step` until `done` holds; false when `guardSeconds` of real time ran out first.
bool StepUntil(const std::function<bool()>& done, const std::function<void()>& step, double guardSeconds = 60,
               std::chrono::microseconds pause = std::chrono::microseconds(100));

struct FramePace {
  double frameSeconds = 0.1;  ///< game time a plain Frame() advances
  double guardSeconds = 60;   ///< real-time limit of RunUntil
  std::chrono::microseconds pause{100};
};

class FrameDriver {
 public:
  explicit FrameDriver(FramePace pace = {}) : pace_(pace) {}

  /// A fresh clock at zero and a player on it (a new run of the program).
  void NewPlayer() {
    clock = std::make_shared<engine::ManualClock>();
    player = std::make_unique<engine::Player>(clock);
  }

  /// Advances the clock and runs one frame.
  void Frame(double seconds) {
    clock->AdvanceSeconds(seconds);
    player->Tick();
  }
  void Frame() { Frame(pace_.frameSeconds); }

  /// Frames until `done` holds; false when the guard ran out first.
  bool RunUntil(const std::function<bool()>& done) { return RunUntil(done, pace_.guardSeconds); }
  bool RunUntil(const std::function<bool()>& done, double guardSeconds) {
    return StepUntil(done, [this] { Frame(); }, guardSeconds, pace_.pause);
  }

  std::shared_ptr<engine::ManualClock> clock;
  std::unique_ptr<engine::Player> player;

 private:
  FramePace pace_;
};

}  // namespace kestrel::testing
