/*
 * Calls functions at fixed intervals in two ways. A system timer owns a thread that sleeps on a
 * condition variable until the timer is enabled and due, then calls the tick with the mutex
 * released. A manual timer is a handle on an entry in state shared with its service; Advance picks
 * the due entries there and runs each tick on a short-lived thread that it joins. In both, a new
 * timer stays silent until SetEnabled gives it a due time.
 */
#include "net/channels/PeriodicTimer.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace kestrel::net {

using std::chrono::milliseconds;

namespace {

class SystemTimer final : public PeriodicTimer {
 public:
  SystemTimer(milliseconds interval, std::function<void()> tick)
      : interval_(std::max(interval, milliseconds(1))), tick_(std::move(tick)) {
    thread_ = std::thread([this] { Run(); });
  }
  ~SystemTimer() override { Dispose(); }

  void SetEnabled(bool enabled) override {
    std::lock_guard lock(mutex_);
    enabled_ = enabled;
    // Restarts the interval even when the timer is already enabled, so repeated calls keep pushing
    // the next tick back.
    due_ = Clock::now() + interval_;
    wake_.notify_all();
  }
  bool IsEnabled() const override {
    std::lock_guard lock(mutex_);
    return enabled_;
  }
  void Dispose() override {
    {
      std::lock_guard lock(mutex_);
      if (disposed_) return;
      disposed_ = true;
      enabled_ = false;
      // A disabled timer's thread waits without a timeout, so without this wake the join below
      // would not return.
      wake_.notify_all();
    }
    if (thread_.get_id() == std::this_thread::get_id()) {
      thread_.detach();
    } else if (thread_.joinable()) {
      thread_.join();
    }
  }

 private:
  using Clock = std::chrono::steady_clock;

  void Run() {
    std::unique_lock lock(mutex_);
    while (!disposed_) {
      if (!enabled_) {
        wake_.wait(lock);
        continue;
      }
      if (Clock::now() < due_) {
        // SetEnabled or Dispose can end this wait early, so the loop checks every condition again
        // before it ticks.
        wake_.wait_until(lock, due_);
        continue;
      }
      // A late tick does not make the next ones pile up.
      due_ = std::max(due_ + interval_, Clock::now());
      // With a 100 ms interval, a tick due at 1000 but reached at 1350 moves the due time to 1350,
      // not 1100: one more tick follows at once, then the next is due at 1450. The lock is
      // released because the tick may call SetEnabled or IsEnabled, which take the same mutex.
      lock.unlock();
      if (tick_) tick_();
      lock.lock();
    }
  }

  const milliseconds interval_;
  const std::function<void()> tick_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool enabled_ = false;
  bool disposed_ = false;
  Clock::time_point due_{};
  std::thread thread_;
};

}  // namespace

TimerService& TimerService::System() {
  struct Service final : TimerService {
    std::unique_ptr<PeriodicTimer> CreateTimer(milliseconds interval, std::function<void()> tick) override {
      return std::make_unique<SystemTimer>(interval, std::move(tick));
    }
  };
  static Service service;
  return service;
}

// Held by shared pointer from the service and from each of its timers, so a timer can still be
// disposed after the service is gone.
struct ManualTimerService::State {
  struct Entry {
    milliseconds interval{};
    std::function<void()> tick;
    bool enabled = false;
    bool disposed = false;
    bool running = false;
    milliseconds due{};
  };

  mutable std::mutex mutex;
  std::condition_variable idle;
  milliseconds now{0};
  std::vector<std::shared_ptr<Entry>> entries;
  std::thread::id worker;
};

namespace {

class ManualTimer final : public PeriodicTimer {
 public:
  using State = ManualTimerService::State;
  ManualTimer(std::shared_ptr<State> state, std::shared_ptr<State::Entry> entry)
      : state_(std::move(state)), entry_(std::move(entry)) {}
  ~ManualTimer() override { Dispose(); }

  void SetEnabled(bool enabled) override {
    std::lock_guard lock(state_->mutex);
    if (entry_->disposed) return;
    entry_->enabled = enabled;
    entry_->due = state_->now + entry_->interval;
  }
  bool IsEnabled() const override {
    std::lock_guard lock(state_->mutex);
    return entry_->enabled;
  }
  void Dispose() override {
    std::unique_lock lock(state_->mutex);
    entry_->disposed = true;
    entry_->enabled = false;
    std::erase(state_->entries, entry_);
    // Waits until Advance has marked a running tick as ended. A call from the tick's own thread
    // skips the wait, since Advance is itself waiting for that thread.
    if (state_->worker != std::this_thread::get_id()) {
      state_->idle.wait(lock, [this] { return !entry_->running; });
    }
  }

 private:
  std::shared_ptr<State> state_;
  std::shared_ptr<State::Entry> entry_;
};

}  // namespace

ManualTimerService::ManualTimerService() : state_(std::make_shared<State>()) {}
ManualTimerService::~ManualTimerService() = default;

std::unique_ptr<PeriodicTimer> ManualTimerService::CreateTimer(milliseconds interval, std::function<void()> tick) {
  auto entry = std::make_shared<State::Entry>();
  entry->interval = std::max(interval, milliseconds(1));
  entry->tick = std::move(tick);
  std::lock_guard lock(state_->mutex);
  state_->entries.push_back(entry);
  return std::make_unique<ManualTimer>(state_, entry);
}

// A timer enabled at 0 with an interval of 30 ticks at 30, 60 and 90 during Advance(100); the
// clock ends at 100 and the next tick is due at 120. A negative step counts as 0.
void ManualTimerService::Advance(milliseconds by) {
  std::unique_lock lock(state_->mutex);
  const milliseconds target = state_->now + std::max(by, milliseconds(0));
  for (;;) {
    std::shared_ptr<State::Entry> next;
    // Searched afresh for every tick, because a tick may create, disable or dispose timers while
    // the lock is free. On equal due times the timer created first wins.
    for (const auto& e : state_->entries) {
      if (e->enabled && e->due <= target && (!next || e->due < next->due)) next = e;
    }
    if (!next) break;
    // The clock stands at the due time during the tick, so Now and SetEnabled called from it count
    // from that moment.
    state_->now = next->due;
    next->due += next->interval;
    next->running = true;
    std::function<void()> tick = next->tick;
    lock.unlock();
    std::thread worker([this, &tick] {
      {
        std::lock_guard g(state_->mutex);
        state_->worker = std::this_thread::get_id();
      }
      if (tick) tick();
    });
    worker.join();
    lock.lock();
    state_->worker = {};
    next->running = false;
    state_->idle.notify_all();
  }
  state_->now = target;
}

milliseconds ManualTimerService::Now() const {
  std::lock_guard lock(state_->mutex);
  return state_->now;
}

}  // namespace kestrel::net
