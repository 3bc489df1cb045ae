/*
 * Keeps waiting tasks in two stores under one mutex: a list for the next run and a multimap keyed
 * by absolute due time. RunDue takes what is due out of both while it holds the lock, then runs it
 * with the lock released.
 */
#include "engine/TaskQueue.h"

#include <algorithm>
#include <cmath>

#include "engine/detail/Guard.h"

namespace kestrel::engine {

TaskQueue::TaskQueue(std::string name) : name_(std::move(name)), clock_(std::make_shared<SteadyClock>()) {}

TaskQueue& TaskQueue::Main() {
  // Never deleted, so a post made during static destruction still finds a live queue.
  static TaskQueue* queue = new TaskQueue("main");
  return *queue;
}

// Takes no lock itself: callers hold mutex_, which SetClock also holds while it replaces clock_.
int64_t TaskQueue::NowNs() const { return clock_->Now().count(); }

void TaskQueue::Post(Task task) {
  if (!task) return;
  std::lock_guard<std::mutex> lock(mutex_);
  ready_.push_back(std::move(task));
}

void TaskQueue::PostAfter(double seconds, Task task) {
  if (!task) return;
  if (!(seconds > 0)) seconds = 0;  // NaN and negatives run at the next turn
  std::lock_guard<std::mutex> lock(mutex_);
  // The cap, about 3.2 years, keeps infinity and huge delays within what llround can return.
  double ns = std::min(seconds * 1e9, 1e17);
  delayed_.emplace(NowNs() + static_cast<int64_t>(std::llround(ns)), std::move(task));
}

size_t TaskQueue::RunDue() {
  std::vector<Task> run;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    run.swap(ready_);
    int64_t now = NowNs();
    // upper_bound also takes in a task due exactly now.
    auto end = delayed_.upper_bound(now);
    for (auto it = delayed_.begin(); it != end; ++it) run.push_back(std::move(it->second));
    delayed_.erase(delayed_.begin(), end);
  }
  // The lock is released by now, so a task may call Post or PostAfter without deadlock.
  for (Task& task : run) detail::Guarded(nullptr, task);
  return run.size();
}

size_t TaskQueue::Pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return ready_.size() + delayed_.size();
}

void TaskQueue::Clear() {
  std::vector<Task> ready;
  std::multimap<int64_t, Task> delayed;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ready.swap(ready_);
    delayed.swap(delayed_);
  }
  // Destroyed outside the lock: a task's captures may post on destruction.
}

void TaskQueue::SetClock(std::shared_ptr<IClock> clock) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Due times already stored are not rebased; they are compared with the new clock's readings.
  clock_ = clock ? std::move(clock) : std::make_shared<SteadyClock>();
}

}  // namespace kestrel::engine
