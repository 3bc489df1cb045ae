#pragma once
// A growable circular buffer indexed from its head. Element i lives at storage
// slot (head + i) mod capacity; slots outside the live range hold a default T,
// so move-only elements (pooled chunks, commands) are released as soon as they
// leave. Capacity grows to capacity + 4 while that is more than double, else
// doubles: 4, 8, 16 ... from empty, 5, 10 ... from 1. A default-constructed
// ring allocates nothing until its first push. Not locked.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "core/CollectionErrors.h"

namespace kestrel {

template <class T>
class RingBuffer {
 public:
  RingBuffer() = default;
  explicit RingBuffer(int capacity) {
    if (capacity < 0) throw IndexOutOfRangeError("RingBuffer capacity must not be negative: " + std::to_string(capacity));
    buffer_.resize(static_cast<size_t>(capacity));
  }

  int GetCount() const { return count_; }
  int Capacity() const { return static_cast<int>(buffer_.size()); }
  bool Empty() const { return count_ == 0; }

  T& GetItem(int index) { return buffer_[Slot(CheckIndex(index))]; }
  const T& GetItem(int index) const { return buffer_[Slot(CheckIndex(index))]; }
  T& operator[](int index) { return GetItem(index); }
  const T& operator[](int index) const { return GetItem(index); }

  void PushBack(T value) {
    EnsureCapacity(count_ + 1);
    buffer_[static_cast<size_t>(tail_)] = std::move(value);
    tail_ = (tail_ + 1) % Capacity();
    ++count_;
    ++version_;
  }

  /// Removes and returns the head element; InvalidOperationError when empty.
  T PopFront() {
    if (count_ == 0) throw InvalidOperationError("RingBuffer is empty");
    T value = std::exchange(buffer_[static_cast<size_t>(head_)], T());
    head_ = (head_ + 1) % Capacity();
    --count_;
    ++version_;
    return value;
  }

  T& PeekFront() {
    if (count_ == 0) throw std::logic_error("RingBuffer is empty");
    return buffer_[static_cast<size_t>(head_)];
  }
  T& PeekBack() {
    if (count_ == 0) throw std::logic_error("RingBuffer is empty");
    return GetItem(count_ - 1);
  }
  /// The head element, or null when empty.
  T* TryPeekFront() { return count_ == 0 ? nullptr : &buffer_[static_cast<size_t>(head_)]; }

  /// Every live slot back to a default T; the capacity stays.
  void Clear() {
    for (int i = 0; i < count_; ++i) buffer_[Slot(i)] = T();
    head_ = tail_ = count_ = 0;
    ++version_;
  }

  void EnsureCapacity(int minimum) {
    const int capacity = Capacity();
    if (capacity >= minimum) return;
    int grown = capacity + 4 > capacity * 2 ? capacity + 4 : capacity * 2;
    if (grown < minimum) grown = minimum;
    SetCapacity(grown);
  }

  /// Moves the elements in order into new storage of n slots (n >= count).
  void SetCapacity(int n) {
    if (n < count_) throw IndexOutOfRangeError("RingBuffer capacity below its count");
    std::vector<T> bigger(static_cast<size_t>(n));
    for (int i = 0; i < count_; ++i) bigger[static_cast<size_t>(i)] = std::move(buffer_[Slot(i)]);
    buffer_.swap(bigger);
    head_ = 0;
    tail_ = count_ == n ? 0 : count_;
    ++version_;
  }

  /// Changes with every structural change (push, pop, clear, reallocation).
  int Version() const { return version_; }

 private:
  int CheckIndex(int index) const {
    if (index < 0 || index >= count_) {
      throw IndexOutOfRangeError("RingBuffer index " + std::to_string(index) + " outside 0.." +
                                 std::to_string(count_ - 1));
    }
    return index;
  }
  size_t Slot(int index) const { return static_cast<size_t>((head_ + index) % Capacity()); }

  std::vector<T> buffer_;
  int head_ = 0;
  int tail_ = 0;
  int count_ = 0;
  int version_ = 0;
};

}  // namespace kestrel
