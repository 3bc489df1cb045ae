#pragma once
// Background jobs: work handed to a small pool of worker threads, with a
// handle the main thread checks or waits on. Completing a job that no worker
// has picked up yet runs it on the completing thread, so waiting never
// stalls on a busy pool. With no workers (SetWorkerCount(0), as in most
// tests) a job runs inside Schedule. A job that throws is logged and counts
// as finished. A job must not touch game objects: it reads and writes only
// the buffers it was given, and the main thread reads them after Complete.
//
//   JobHandle h = JobSystem::Schedule([buf] { Fill(buf); });
//   ...
//   if (h.IsCompleted()) { h.Complete(); Use(buf); }

#include <functional>
#include <memory>
#include <vector>

namespace kestrel::engine {

class JobHandle {
 public:
  /// A default handle names no job and reads as completed.
  JobHandle() = default;

  bool IsCompleted() const;
  /// Waits for the job (or runs it here when no worker has started it).
  void Complete();
  /// Both name the same job (two default handles are equal).
  bool operator==(const JobHandle& other) const { return state_ == other.state_; }

  struct State;

 private:
  friend class JobSystem;
  std::shared_ptr<State> state_;
};

class JobSystem {
 public:
  static JobHandle Schedule(std::function<void()> job);
  /// Runs after `dependsOn` has completed (a default handle: at once).
  static JobHandle Schedule(std::function<void()> job, JobHandle dependsOn);
  /// `body` for every index below `length`, `innerBatch` indices per job (at least 1), after
  /// `dependsOn`; the handle completes when every index has run.
  static JobHandle ScheduleParallelFor(int length, int innerBatch, std::function<void(int)> body,
                                       JobHandle dependsOn = {});
  /// A handle that completes when all of them have.
  static JobHandle CombineDependencies(std::vector<JobHandle> handles);
  /// Jobs start as they are scheduled here, so there is nothing to flush.
  static void ScheduleBatchedJobs() {}
  /// Joins the current workers (after their queued jobs) and starts `count` new ones; 0 runs jobs inline.
  static void SetWorkerCount(int count);
  static int WorkerCount();
};

}  // namespace kestrel::engine
