#pragma once
// Base of services that accept requests at any time and carry them out a few
// per frame: Update takes requests in arrival order and hands each to Process
// until a limit stops it for the frame: requests in progress (MaxActive),
// requests taken this frame (MaxPerFrame), or real time since the last one
// (more than MinInterval must have passed; exactly the interval is too short).
// The int limits compare as unsigned, so -1 means unlimited and 0 means never.
// Real time is the engine's (Time::realtimeSinceStartup); a clock that went
// back (a new player) counts as the interval having passed. A Process that
// throws loses that request (it is logged) and the loop goes on; the
// in-progress count is lowered either way. Main thread only.

#include <cstdint>
#include <exception>

#include "core/Log.h"
#include "core/RingQueue.h"
#include "core/SystemGroup.h"
#include "engine/Time.h"

namespace kestrel {

template <class TSelf, class T>
class ThrottledQueue : public ISystem {
 public:
  void Enqueue(const T& request) { queue_.push_back(request); }

  virtual int MaxActive() const { return -1; }
  virtual int MaxPerFrame() const { return -1; }
  virtual float MinInterval() const { return 0.0f; }

  void Init() override {
    activeCount_ = 0;
    processedThisFrame_ = 0;
    // The time of an earlier run's clock would hold back the first starts.
    lastProcessTime_ = 0.0f;
  }

  void Update() override {
    processedThisFrame_ = 0;
    float now = Now();
    while (!queue_.empty()) {
      if (static_cast<uint32_t>(processedThisFrame_) >= static_cast<uint32_t>(MaxPerFrame())) break;
      if (static_cast<uint32_t>(activeCount_) >= static_cast<uint32_t>(MaxActive())) break;
      if (MinInterval() > 0.0f && now >= lastProcessTime_ && now - lastProcessTime_ <= MinInterval()) break;
      lastProcessTime_ = now;
      ++activeCount_;
      ++processedThisFrame_;
      T request = queue_.pop_front();
      try {
        Process(request);
      } catch (const std::exception& e) {
        Log::Exception(e);
        Log::Error("ThrottledQueue: a request was lost because processing it failed");
      } catch (...) {
        Log::Error("ThrottledQueue: a request was lost because processing it failed");
      }
      --activeCount_;
      now = Now();
    }
  }

  /// Drops the pending requests without processing them.
  void Release() override { queue_.clear(); }

  int PendingCount() const { return static_cast<int>(queue_.size()); }
  int ActiveCount() const { return activeCount_; }
  int ProcessedThisFrame() const { return processedThisFrame_; }
  float LastProcessTime() const { return lastProcessTime_; }

 protected:
  ThrottledQueue() : queue_(100) {}
  virtual void Process(T& request) = 0;
  /// The engine's real time in seconds; a queue with a clock of its own overrides it.
  virtual float Now() const { return engine::Time::realtimeSinceStartup(); }

  // Queues whose requests run on after Process returns replace Update and
  // lower activeCount_ themselves.
  RingQueue<T> queue_;
  int activeCount_ = 0;
  int processedThisFrame_ = 0;
  float lastProcessTime_ = 0.0f;
};

}  // namespace kestrel
