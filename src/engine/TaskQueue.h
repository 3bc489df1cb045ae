#pragma once
// Serial task queues run on the main thread. Any thread may post a task, at
// once or after a real-time delay; the owner runs what is due with RunDue.
// The main queue is run by the current player at the start of every frame,
// right after the time advance, so its tasks see the frame's time.
//
// A task posted while RunDue runs waits for the next run, so a task that
// re-posts itself cannot stall a frame. Delays are measured on the queue's
// clock (the steady clock unless a test installs a manual one). A task that
// throws is logged and the others still run.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Clock.h"

namespace kestrel::engine {

class TaskQueue {
 public:
  using Task = std::function<void()>;

  explicit TaskQueue(std::string name = "queue");
  TaskQueue(const TaskQueue&) = delete;
  TaskQueue& operator=(const TaskQueue&) = delete;

  /// The main thread's queue, run by the player at each frame's start.
  static TaskQueue& Main();

  /// Any thread.
  void Post(Task task);
  /// Any thread; runs at the first RunDue at least `seconds` of real time later.
  void PostAfter(double seconds, Task task);

  /// Runs the tasks posted before this call and the delayed ones now due, in
  /// posting order (delayed ones by due time); returns how many ran.
  size_t RunDue();

  size_t Pending() const;
  /// Drops every waiting task (tests; the host at shutdown).
  void Clear();
  /// Null puts the steady clock back.
  void SetClock(std::shared_ptr<IClock> clock);
  const std::string& name() const { return name_; }

 private:
  int64_t NowNs() const;

  std::string name_;
  mutable std::mutex mutex_;
  std::shared_ptr<IClock> clock_;
  std::vector<Task> ready_;
  std::multimap<int64_t, Task> delayed_;  // due time (ns on clock_) -> task
};

}  // namespace kestrel::engine
