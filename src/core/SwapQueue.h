#pragma once
// A double-buffered queue: any number of producer threads Enqueue into the
// back buffer; one consumer thread Swaps the buffers and then Dequeues the
// front one until IsEmpty, while new items collect in the back for the next
// cycle. Enqueue, Swap and Clear take the lock; Dequeue and IsEmpty touch only
// the front and take none, so only the consumer may call them (and Clear).

#include <mutex>

#include "core/RingQueue.h"

namespace kestrel {

template <class T>
class SwapQueue {
 public:
  explicit SwapQueue(int capacity = 16)
      : front_(capacity > 0 ? static_cast<size_t>(capacity) : 1), back_(capacity > 0 ? static_cast<size_t>(capacity) : 1) {}

  void Enqueue(T item) {
    std::lock_guard<std::mutex> lock(mutex_);
    back_.push_back(std::move(item));
  }

  /// Oldest item of the front buffer; an empty front raises InvalidOperationError.
  T Dequeue() { return front_.pop_front(); }

  bool IsEmpty() const { return front_.empty(); }

  void Swap() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Items the consumer left in the front stay ahead of the newer ones.
    if (front_.empty()) {
      front_.swap(back_);
    } else {
      while (!back_.empty()) front_.push_back(back_.pop_front());
    }
  }

  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    front_.clear();
    back_.clear();
  }

 private:
  std::mutex mutex_;
  RingQueue<T> front_;
  RingQueue<T> back_;
};

}  // namespace kestrel
