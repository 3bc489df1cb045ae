#pragma once
// A first-in first-out queue on one circular buffer: after the buffer has
// grown to the working size, pushing and popping allocate nothing.

#include <cstddef>
#include <utility>
#include <vector>

#include "core/CollectionErrors.h"

namespace kestrel {

template <class T>
class RingQueue {
 public:
  explicit RingQueue(size_t capacity = 16) : buffer_(capacity < 1 ? 1 : capacity) {}

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  size_t capacity() const { return buffer_.size(); }

  void push_back(T value) {
    if (count_ == buffer_.size()) Grow();
    buffer_[(head_ + count_) % buffer_.size()] = std::move(value);
    ++count_;
  }

  T& front() {
    if (count_ == 0) throw InvalidOperationError("queue is empty");
    return buffer_[head_];
  }

  /// Removes and returns the oldest element.
  T pop_front() {
    if (count_ == 0) throw InvalidOperationError("queue is empty");
    T value = std::exchange(buffer_[head_], T());
    head_ = (head_ + 1) % buffer_.size();
    --count_;
    return value;
  }

  void clear() {
    while (count_ > 0) pop_front();
    head_ = 0;
  }

  void swap(RingQueue& other) noexcept {
    buffer_.swap(other.buffer_);
    std::swap(head_, other.head_);
    std::swap(count_, other.count_);
  }

 private:
  void Grow() {
    std::vector<T> bigger(buffer_.size() * 2);
    for (size_t i = 0; i < count_; ++i) bigger[i] = std::move(buffer_[(head_ + i) % buffer_.size()]);
    buffer_.swap(bigger);
    head_ = 0;
  }

  std::vector<T> buffer_;
  size_t head_ = 0;
  size_t count_ = 0;
};

}  // namespace kestrel
