/*
 * Runs each job once, on a worker or on the thread that completes its handle, whichever claims its
 * shared state first. Schedule queues the state for the pool, or runs it inline when the pool has
 * no workers. Dependencies, parallel loops and combined handles are all built from plain jobs that
 * call Complete on other handles.
 */
#include "engine/Jobs.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/Debug.h"

namespace kestrel::engine {

namespace {
enum : int { kQueued = 0, kRunning = 1, kDone = 2 };
}

// Held by the handles and by the queue, so a job still runs after its last handle is gone.
struct JobHandle::State {
  std::function<void()> job;
  std::atomic<int> status{kQueued};
  std::mutex mutex;
  std::condition_variable done;

  /// Runs the job when this caller claims it first; false when another thread has it.
  bool TryRun() {
    int expected = kQueued;
    // The exchange from queued to running succeeds for one caller only; the others get false and
    // leave the job alone.
    if (!status.compare_exchange_strong(expected, kRunning, std::memory_order_acq_rel)) return false;
    try {
      job();
    } catch (const std::exception& e) {
      Debug::LogError(std::string("A background job failed: ") + e.what());
    } catch (...) {
      Debug::LogError("A background job failed");
    }
    // Frees the captures before the job reads as done, so a kept handle does not keep them alive.
    job = nullptr;
    {
      // Storing under the mutex keeps a waiter from missing the notify between testing the status
      // and falling asleep.
      std::lock_guard<std::mutex> lock(mutex);
      status.store(kDone, std::memory_order_release);
    }
    done.notify_all();
    return true;
  }
};

namespace {

class Pool {
 public:
  ~Pool() { Resize(0); }

  void Push(std::shared_ptr<JobHandle::State> state) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back(std::move(state));
    }
    wake_.notify_one();
  }

  // Replaces all workers: the old ones empty the queue and end before the new ones start.
  void Resize(int count) {
    std::vector<std::thread> old;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
      old.swap(workers_);
    }
    wake_.notify_all();
    // Joined without holding mutex_, which the workers need to take their remaining jobs.
    for (auto& t : old) t.join();
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = false;
    for (int i = 0; i < count; ++i) workers_.emplace_back([this] { Run(); });
    size_.store(count, std::memory_order_release);
  }

  int Size() const { return size_.load(std::memory_order_acquire); }

 private:
  void Run() {
    for (;;) {
      std::shared_ptr<JobHandle::State> next;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping with nothing left
        next = std::move(queue_.front());
        queue_.pop_front();
      }
      // Does nothing when Complete has already claimed this job, whose entry stays in the queue
      // until popped.
      next->TryRun();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<JobHandle::State>> queue_;
  std::vector<std::thread> workers_;
  bool stopping_ = false;
  std::atomic<int> size_{0};
};

Pool& ThePool() {
  static Pool pool;
  return pool;
}

}  // namespace

bool JobHandle::IsCompleted() const { return !state_ || state_->status.load(std::memory_order_acquire) == kDone; }

void JobHandle::Complete() {
  // True from TryRun means the job has just finished on this thread; otherwise another thread has
  // claimed it, and the wait below lasts until it is done.
  if (!state_ || state_->TryRun()) return;
  std::unique_lock<std::mutex> lock(state_->mutex);
  state_->done.wait(lock, [&] { return state_->status.load(std::memory_order_acquire) == kDone; });
}

JobHandle JobSystem::Schedule(std::function<void()> job) {
  JobHandle handle;
  handle.state_ = std::make_shared<JobHandle::State>();
  handle.state_->job = job ? std::move(job) : [] {};
  if (ThePool().Size() == 0)
    handle.state_->TryRun();
  else
    ThePool().Push(handle.state_);
  return handle;
}

JobHandle JobSystem::Schedule(std::function<void()> job, JobHandle dependsOn) {
  if (!dependsOn.state_) return Schedule(std::move(job));
  return Schedule([dependsOn, job = std::move(job)]() mutable {
    // The worker either runs the dependency itself or blocks until it is done.
    dependsOn.Complete();
    if (job) job();
  });
}

JobHandle JobSystem::ScheduleParallelFor(int length, int innerBatch, std::function<void(int)> body, JobHandle dependsOn) {
  // An empty loop still yields a handle that waits for the dependency.
  if (length <= 0 || !body) return Schedule([] {}, dependsOn);
  const int batch = innerBatch < 1 ? 1 : innerBatch;
  // The parts share one body, which several workers may call at the same time.
  auto shared = std::make_shared<std::function<void(int)>>(std::move(body));
  std::vector<JobHandle> parts;
  // Rounds up: length 10 with batch 4 gives 13 / 4 = 3 parts, covering 0 to 3, 4 to 7 and 8 to 9.
  parts.reserve(static_cast<size_t>((length + batch - 1) / batch));
  for (int begin = 0; begin < length; begin += batch) {
    const int end = begin + batch < length ? begin + batch : length;
    parts.push_back(Schedule(
        [shared, begin, end] {
          for (int i = begin; i < end; ++i) (*shared)(i);
        },
        dependsOn));
  }
  return CombineDependencies(std::move(parts));
}

JobHandle JobSystem::CombineDependencies(std::vector<JobHandle> handles) {
  return Schedule([handles = std::move(handles)]() mutable {
    for (JobHandle& h : handles) h.Complete();
  });
}

void JobSystem::SetWorkerCount(int count) { ThePool().Resize(count < 0 ? 0 : count); }

int JobSystem::WorkerCount() { return ThePool().Size(); }

}  // namespace kestrel::engine
