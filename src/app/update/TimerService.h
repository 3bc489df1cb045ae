#pragma once
// One-shot delayed actions on the main thread, run from the update system's
// group once their delay (engine real time) has passed. Actions fall due in
// order of their due time, equal times in the order they were scheduled; an
// action scheduled while actions run waits for the next update.

#include <cstdint>
#include <functional>
#include <vector>

#include "core/Singleton.h"
#include "core/SystemGroup.h"

namespace kestrel::app {

class TimerService : public ISystem, public Singleton<TimerService> {
 public:
  /// Runs `action` once, `delay` seconds from now (0 or less: the next update).
  void Schedule(float delay, std::function<void()> action);
  int PendingCount() const { return static_cast<int>(timers_.size()); }

  void Init() override {}
  void Update() override;
  /// Drops the pending actions.
  void Release() override { timers_.clear(); }

 private:
  friend class Singleton<TimerService>;
  TimerService() = default;

  struct Timer {
    double due;
    uint64_t order;
    std::function<void()> action;
  };
  std::vector<Timer> timers_;
  uint64_t next_ = 0;
};

}  // namespace kestrel::app
