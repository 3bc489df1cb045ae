#pragma once
// One-shot timers of a character on the battle clock, so that they pause,
// rewind and re-simulate with the battle session. A timer is started for an
// action step, gets completion callbacks in a fluent style and may drive the
// agent's two-component blend value from its current value to a target.
//
//   scheduler.StartTimer(0.4f).OnComplete([&] { Land(); }).BindProgress(0, 1);
//
// Timers are pooled per scheduler: a finished or cancelled timer goes back to
// the pool before its callbacks run, so callers never keep one after it ends.
// Main thread only.

#include <functional>
#include <memory>
#include <vector>

#include "engine/Vector.h"

namespace kestrel::character {

class CharacterTimerScheduler;

/// The blend value a timer drives (the character agent implements it).
class IBlendVectorTarget {
 public:
  virtual ~IBlendVectorTarget() = default;
  virtual engine::Vector2 GetBlendVector() const = 0;
  virtual void SetBlendVector(engine::Vector2 value) = 0;
};

class BattleClockTimer {
 public:
  explicit BattleClockTimer(CharacterTimerScheduler& owner) : owner_(&owner) {}

  /// Callbacks cleared, started now on the battle clock. Progress and IsDone
  /// keep their old values until the next update.
  void Start(float duration);
  /// -1 before the start, 1 (done) for a duration of 0 or less, else the
  /// unclamped fraction elapsed (done at 1 or more).
  BattleClockTimer& UpdateProgress(float now);
  /// Adds a callback, called after the ones added before.
  BattleClockTimer& OnComplete(std::function<void()> callback);
  /// Adds a callback that receives the seconds elapsed past the deadline.
  BattleClockTimer& OnCompleteLate(std::function<void(float)> callback);
  /// Lets this timer blend the target's value from where it is now to (x, y).
  BattleClockTimer& BindProgress(float x, float y);
  BattleClockTimer& BindProgress(engine::Vector2 to);
  void ClearCallbacks();

  float GetStartTime() const { return startTime_; }
  void SetStartTime(float t) { startTime_ = t; }
  float GetDuration() const { return duration_; }
  float GetEndTime() const { return startTime_ + duration_; }
  float GetProgress() const { return progress_; }
  void SetProgress(float p) { progress_ = p; }
  bool IsDone() const { return done_; }
  void SetDone(bool done) { done_ = done; }
  bool HasCallbacks() const { return !onComplete_.empty() || !onCompleteLate_.empty(); }

 private:
  friend class CharacterTimerScheduler;
  CharacterTimerScheduler* owner_;
  float startTime_ = 0;
  float duration_ = 0;
  std::vector<std::function<void()>> onComplete_;
  std::vector<std::function<void(float)>> onCompleteLate_;
  float progress_ = 0;
  bool done_ = false;
};

class TimerProgressListener {
 public:
  explicit TimerProgressListener(IBlendVectorTarget& target) : target_(&target) {}
  virtual ~TimerProgressListener() = default;
  virtual void OnProgress(bool done, float progress) = 0;
  BattleClockTimer* boundTimer = nullptr;

 protected:
  IBlendVectorTarget* target_;
};

/// Blends the target's value linearly (unclamped) between two vectors; done sets the target exactly.
class Vector2ProgressListener final : public TimerProgressListener {
 public:
  using TimerProgressListener::TimerProgressListener;
  /// From the target's value now to `to`.
  void Prepare(engine::Vector2 to);
  void OnProgress(bool done, float progress) override;

 private:
  engine::Vector2 from_;
  engine::Vector2 to_;
};

class CharacterTimerScheduler {
 public:
  explicit CharacterTimerScheduler(IBlendVectorTarget& agent);
  CharacterTimerScheduler(const CharacterTimerScheduler&) = delete;
  CharacterTimerScheduler& operator=(const CharacterTimerScheduler&) = delete;

  /// A pooled timer, started now and running; chain its callbacks in the same frame.
  BattleClockTimer& StartTimer(float duration);
  /// Once per frame: progress at the battle time, the bound blend, then the
  /// finished timers back to the pool and their callbacks, in start order
  /// (onComplete before onCompleteLate). A throwing callback is logged and
  /// the others still run.
  void Update();
  /// Stops every running timer without its callbacks and unbinds the blend
  /// (which stays where it is). Timers already finishing in this update still fire.
  void CancelAll();
  /// The running timers keep running and finish silently.
  void DetachCallbacks();
  void BindProgressListener(engine::Vector2 to, BattleClockTimer& timer);

  size_t RunningCount() const { return running_.size(); }
  size_t PoolSize() const { return pool_.size(); }
  size_t TimerCount() const { return timers_.size(); }

 private:
  BattleClockTimer& TakeFromPool();
  void ReturnToPool(BattleClockTimer& timer) { pool_.push_back(&timer); }
  bool CollectIfDone(BattleClockTimer& timer);

  Vector2ProgressListener listener_;
  TimerProgressListener* listeners_[1];
  std::vector<BattleClockTimer*> running_;
  std::vector<BattleClockTimer*> finished_;
  std::vector<BattleClockTimer*> pool_;
  std::vector<std::unique_ptr<BattleClockTimer>> timers_;  // every timer made, for its life
  // The callbacks of the timer being finished (swapped out, so their memory is reused).
  std::vector<std::function<void()>> onComplete_;
  std::vector<std::function<void(float)>> onCompleteLate_;
};

}  // namespace kestrel::character
