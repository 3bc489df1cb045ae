#pragma once
// Periodic timers whose ticks run on a thread of their own, never on the
// caller's: the system service waits on the steady clock; the manual service
// moves only when told, so that tests step time exactly and still see each
// tick on another thread.

#include <chrono>
#include <functional>
#include <memory>

namespace kestrel::net {

class PeriodicTimer {
 public:
  virtual ~PeriodicTimer() = default;
  /// Enabling makes the first tick fall one interval from now; disabling
  /// drops the ticks not yet started.
  virtual void SetEnabled(bool enabled) = 0;
  virtual bool IsEnabled() const = 0;
  /// Stops the timer for good and waits for a running tick to end; the tick
  /// itself must not dispose its own timer.
  virtual void Dispose() = 0;
};

class TimerService {
 public:
  virtual ~TimerService() = default;
  /// A disabled timer that will call tick every interval while enabled.
  virtual std::unique_ptr<PeriodicTimer> CreateTimer(std::chrono::milliseconds interval,
                                                     std::function<void()> tick) = 0;
  /// The steady-clock service, one thread per timer.
  static TimerService& System();
};

class ManualTimerService final : public TimerService {
 public:
  ManualTimerService();
  ~ManualTimerService() override;

  std::unique_ptr<PeriodicTimer> CreateTimer(std::chrono::milliseconds interval,
                                             std::function<void()> tick) override;
  /// Moves the clock on by `by`. Each tick that falls due in that span runs,
  /// in time order, on a worker thread; Advance returns once all have run.
  void Advance(std::chrono::milliseconds by);
  std::chrono::milliseconds Now() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace kestrel::net
