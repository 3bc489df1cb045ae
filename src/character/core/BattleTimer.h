#pragma once
// The one-shot timer battle code waits with: started through a handle
// variable, polled by its owner once per frame, with progress, completion
// and cancel callbacks. Time is the battle session's clock (which jumps back
// in a replay) unless the timer has a clock of its own. Handles and entries
// are pooled (16 of each up front); an entry goes back to its pool before
// any completion or cancel callback runs. Main thread only.
//
//   BattleTimer::Start(timer_, std::nullopt, 0.4f)->OnComplete([this] { Land(); });
//   ...each frame: if (timer_) timer_->Update();
//   ...on leaving: BattleTimer::Stop(timer_);

#include <functional>
#include <optional>

namespace kestrel::character {

class BattleTimerEntry;

class BattleTimer {
 public:
  using CompletedHandler = std::function<void(float endTime, float duration)>;
  using Clock = std::function<float()>;

  /// Makes the 16 handles and 16 entries of the pools.
  static void Prewarm();
  /// Stops what the variable held, rents a handle and gives it a fresh run
  /// from `start` (the session's Now when none) over `duration`.
  static BattleTimer* Start(BattleTimer*& variable, std::optional<float> start, float duration);
  /// Stops what the variable held and rents a handle without a run.
  static BattleTimer* Renew(BattleTimer*& variable);
  /// Cancels a running run (its cancel callback runs), returns the handle, clears the variable.
  static void Stop(BattleTimer*& variable);
  static BattleTimer* Rent();
  static void Return(BattleTimer* handle);
  /// Idle handles and entries in the pools (tests).
  static size_t PooledHandles();
  static size_t PooledEntries();

  /// Advances the run; nothing without one.
  void Update();
  /// Cancels the running run (its cancel callback runs), then starts a new one.
  BattleTimer* Restart(std::optional<float> start, float duration);
  void CancelEntry();
  bool IsRunning() const { return entry_ != nullptr; }

  // Callback setters; on a handle without a run they are logged and do nothing.
  BattleTimer* OnCompleteWithTime(CompletedHandler handler);
  BattleTimer* OnComplete(std::function<void()> handler);
  BattleTimer* OnCancel(std::function<void()> handler);
  BattleTimer* OnProgress(std::function<void(float)> handler);
  /// The run's own clock; its start is `start`, or the clock's time now.
  BattleTimer* WithClock(Clock clock, std::optional<float> start = std::nullopt);
  void DetachEntry() { entry_ = nullptr; }

 private:
  friend struct BattleTimerPools;
  BattleTimer();
  bool Check(const char* what) const;
  BattleTimerEntry* entry_ = nullptr;
  std::function<void()> detach_;
};

class BattleTimerEntry {
 public:
  static BattleTimerEntry* Create(std::optional<float> start, float duration);
  static BattleTimerEntry* Rent();
  static void Return(BattleTimerEntry* entry);

  void SetClock(BattleTimer::Clock clock, std::optional<float> start);
  void SetCompletedWithTime(BattleTimer::CompletedHandler h) {
    timed_ = std::move(h);
    plain_ = nullptr;
  }
  void SetCompleted(std::function<void()> h) {
    plain_ = std::move(h);
    timed_ = nullptr;
  }
  void SetCancel(std::function<void()> h) { cancel_ = std::move(h); }
  void SetProgress(std::function<void(float)> h) { progress_ = std::move(h); }
  void ClearCallbacks();
  /// Progress while running; at the end the finished callback, the entry back
  /// to its pool, then the completion (timed: the nominal end and the duration).
  void Update(const std::function<void()>& finished);
  /// Back to its pool, then the cancel callback.
  void Cancel();
  float GetStartTime() const { return start_; }
  float GetDuration() const { return duration_; }

 private:
  friend struct BattleTimerPools;
  BattleTimerEntry() = default;
  float Now() const;
  float start_ = 0;
  float duration_ = 0;
  BattleTimer::CompletedHandler timed_;
  std::function<void()> plain_;
  std::function<void(float)> progress_;
  std::function<void()> cancel_;
  BattleTimer::Clock clock_;
};

}  // namespace kestrel::character
