#pragma once
// The wait objects a coroutine can yield, and the engine's coroutine handle.
//
//   null (or any plain value)  resume in the next frame's coroutine pass
//   WaitForSeconds(s)          first coroutine pass with Time.time >= yield time + s
//   WaitForSecondsRealtime(s)  the same on realtimeSinceStartup
//   WaitForEndOfFrame          the end of the current frame
//   WaitForFixedUpdate         after the next fixed step's FixedUpdate
//   AsyncOperation             the first coroutine pass after isDone
//   CustomYieldInstruction     keepWaiting polled in each later coroutine pass
//   Coroutine                  the moment it ends (stopped: the next frame)
//   a nested enumerator        runs as a child coroutine; resumes when it ends
//
// Apart from end of frame and child ends, a wait never resumes in the frame
// it was yielded in.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Enumerator.h"
#include "engine/Object.h"

namespace kestrel::engine {

class Behaviour;
class Player;

/// Waits `seconds` of scaled game time.
class WaitForSeconds : public YieldInstruction {
 public:
  explicit WaitForSeconds(float seconds) : seconds_(seconds) {}
  float seconds() const { return seconds_; }

 private:
  float seconds_;
};

/// Waits `seconds` of real time (unaffected by timeScale).
class WaitForSecondsRealtime : public YieldInstruction {
 public:
  explicit WaitForSecondsRealtime(float seconds) : waitTime_(seconds) {}
  float waitTime() const { return waitTime_; }

 private:
  float waitTime_;
};

class WaitForEndOfFrame : public YieldInstruction {};
class WaitForFixedUpdate : public YieldInstruction {};

/// A wait whose end the object decides: polled once per frame.
class CustomYieldInstruction : public YieldInstruction {
 public:
  virtual bool keepWaiting() = 0;
};

/// Waits until the predicate is true.
class WaitUntil final : public CustomYieldInstruction {
 public:
  explicit WaitUntil(std::function<bool()> predicate) : predicate_(std::move(predicate)) {}
  bool keepWaiting() override { return predicate_ && !predicate_(); }

 private:
  std::function<bool()> predicate_;
};

/// Waits while the predicate is true.
class WaitWhile final : public CustomYieldInstruction {
 public:
  explicit WaitWhile(std::function<bool()> predicate) : predicate_(std::move(predicate)) {}
  bool keepWaiting() override { return predicate_ && predicate_(); }

 private:
  std::function<bool()> predicate_;
};

/// Progress of background work (loads, requests), finished by its owner with Complete.
class AsyncOperation : public YieldInstruction {
 public:
  using Completed = std::function<void(AsyncOperation&)>;

  bool isDone() const { return done_; }
  float progress() const { return progress_; }
  int priority() const { return priority_; }
  void SetPriority(int p) { priority_ = p; }
  bool allowSceneActivation() const { return allowSceneActivation_; }
  void SetAllowSceneActivation(bool allow) { allowSceneActivation_ = allow; }

  /// Called once on completion; added after completion it is called at once.
  void AddCompleted(Completed handler);

  /// For the owner of the work.
  void SetProgress(float progress);
  void Complete();

 protected:
  /// Forgets the handlers not yet called (for owners that cancel).
  void DropCompletedHandlers() { completed_.clear(); }

 private:
  bool done_ = false;
  float progress_ = 0;
  int priority_ = 0;
  bool allowSceneActivation_ = true;
  std::vector<Completed> completed_;
};

/// The handle StartCoroutine returns. Yield it to wait for the coroutine to end.
class Coroutine final : public YieldInstruction, public std::enable_shared_from_this<Coroutine> {
 public:
  Coroutine(EnumeratorPtr routine, Behaviour* owner);
  ~Coroutine() override;
  Coroutine(const Coroutine&) = delete;
  Coroutine& operator=(const Coroutine&) = delete;

  /// False once the routine has ended, raised or been stopped.
  bool isRunning() const { return !done_; }
  Ref<Behaviour> owner() const { return owner_; }

 private:
  friend class Player;
  friend class Behaviour;

  enum class Wait : uint8_t { Frame, Seconds, Realtime, EndOfFrame, FixedUpdate, Async, Custom, Child };

  EnumeratorPtr routine_;
  Ref<Behaviour> owner_;
  Wait wait_ = Wait::Frame;
  bool done_ = false;
  bool running_ = false;  // inside MoveNext
  bool nested_ = false;   // started by a parent yielding an enumerator
  int64_t yieldFrame_ = 0;
  double until_ = 0;
  YieldInstructionPtr waitObject_;
  std::shared_ptr<Coroutine> child_;                 // what this one waits on
  std::vector<std::shared_ptr<Coroutine>> waiters_;  // who waits on this one
};

using CoroutinePtr = std::shared_ptr<Coroutine>;

}  // namespace kestrel::engine
