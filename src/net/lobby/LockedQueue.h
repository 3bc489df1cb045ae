#pragma once
// First-in-first-out queue whose every operation takes its own lock: the hand-
// over between socket threads and the main thread, and the store of the lobby
// runtime's object pools. No callback runs under the lock.

#include <deque>
#include <mutex>
#include <utility>

namespace kestrel::net {

template <class T>
class LockedQueue {
 public:
  LockedQueue() = default;
  LockedQueue(const LockedQueue&) = delete;
  LockedQueue& operator=(const LockedQueue&) = delete;

  /// Appends the item; an empty (null) item is appended like any other.
  void Enqueue(T item) {
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(item));
  }
  /// The oldest item, or an empty T when the queue is empty.
  T Dequeue() {
    std::lock_guard lock(mutex_);
    if (items_.empty()) return T{};
    T item = std::move(items_.front());
    items_.pop_front();
    return item;
  }
  /// Moves the oldest item into item and returns true; false (and an empty T) when empty.
  bool TryDequeue(T& item) {
    std::lock_guard lock(mutex_);
    if (items_.empty()) {
      item = T{};
      return false;
    }
    item = std::move(items_.front());
    items_.pop_front();
    return true;
  }
  int Count() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(items_.size());
  }
  void Clear() {
    std::deque<T> gone;
    {
      std::lock_guard lock(mutex_);
      gone.swap(items_);
    }
    // Items are destroyed outside the lock, so their destructors may use the queue.
  }

 private:
  mutable std::mutex mutex_;
  std::deque<T> items_;
};

}  // namespace kestrel::net
