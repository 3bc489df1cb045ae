#pragma once
// A growable circular buffer indexed from its head. Element i lives at storage
// slot (head + i) mod capacity; slots outside the live range hold a default T,
// so move-only elements (pooled chunks, commands) are released as soon as they
// leave. Capacity grows to capacity + 4 while that is more than double, else
// doubles: 4, 8, 16 ... from empty, 5, 10 ... from 1. A default-constructed
// ring allocates nothing until its first push. Not locked.
//
// InsertSorted keeps a ring ordered by a comparer (elements that compare equal
// keep their arrival order) and shifts only the elements that compare greater,
// so appending in order costs one comparison. Enumerators remember the ring's
// version and fail once the ring changed structurally.

#include <cstddef>
#include <initializer_list>
#include <stdexcept>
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
  RingBuffer(const RingBuffer&) = default;
  RingBuffer& operator=(const RingBuffer&) = default;
  RingBuffer(RingBuffer&& other) noexcept { *this = std::move(other); }
  /// The moved-from ring is left empty with no storage.
  RingBuffer& operator=(RingBuffer&& other) noexcept {
    if (this != &other) {
      buffer_ = std::move(other.buffer_);
      other.buffer_.clear();
      head_ = std::exchange(other.head_, 0);
      tail_ = std::exchange(other.tail_, 0);
      count_ = std::exchange(other.count_, 0);
      ++version_;
      ++other.version_;
    }
    return *this;
  }
  RingBuffer(std::initializer_list<T> values) : RingBuffer(4) {
    for (const T& value : values) PushBack(value);
  }

  int GetCount() const { return count_; }
  int Capacity() const { return static_cast<int>(buffer_.size()); }
  bool Empty() const { return count_ == 0; }

  T& GetItem(int index) { return buffer_[Slot(CheckIndex(index))]; }
  const T& GetItem(int index) const { return buffer_[Slot(CheckIndex(index))]; }
  T& operator[](int index) { return GetItem(index); }
  const T& operator[](int index) const { return GetItem(index); }

  /// Writes at logical index `index` without a check against the count: only
  /// the storage bounds are checked (InsertSorted writes one past the last).
  void SetItem(int index, T value) {
    if (index < 0 || Capacity() == 0) throw IndexOutOfRangeError("RingBuffer slot " + std::to_string(index));
    buffer_[Slot(index)] = std::move(value);
  }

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

  /// Changes with every structural change (push, pop, clear, insert, removal, reallocation).
  int Version() const { return version_; }

  /// Shrinks the storage to the count when less than 90% of it is used.
  void TrimExcess() {
    if (count_ < static_cast<int>(static_cast<double>(Capacity()) * 0.9)) SetCapacity(count_);
  }

  /// Inserts after every element that does not compare greater than `value`
  /// (`compare(a, b)` is negative, 0 or positive).
  template <class Compare>
  void InsertSorted(T value, Compare&& compare) {
    EnsureCapacity(count_ + 1);
    int i = count_;
    while (i >= 1 && compare(buffer_[Slot(i - 1)], value) >= 1) {
      buffer_[Slot(i)] = std::move(buffer_[Slot(i - 1)]);
      --i;
    }
    buffer_[Slot(i)] = std::move(value);
    tail_ = (tail_ + 1) % Capacity();
    ++count_;
    ++version_;
  }

  /// Removes the element at logical `index` (0 <= index < count); later ones move toward the head.
  void RemoveAt(int index) {
    CheckIndex(index);
    for (int j = index; j + 1 < count_; ++j) buffer_[Slot(j)] = std::move(buffer_[Slot(j + 1)]);
    tail_ = (tail_ + Capacity() - 1) % Capacity();
    buffer_[static_cast<size_t>(tail_)] = T();
    --count_;
    ++version_;
  }

  /// Removes the last element equal to `value`; nothing when none is.
  template <class Equal>
  void RemoveLast(const T& value, Equal&& equal) {
    for (int n = count_ - 1; n >= 0; --n) {
      if (equal(buffer_[Slot(n)], value)) {
        RemoveAt(n);
        return;
      }
    }
  }
  void RemoveLast(const T& value) {
    RemoveLast(value, [](const T& a, const T& b) { return a == b; });
  }

  /// The elements oldest first.
  std::vector<T> ToArray() const {
    std::vector<T> out;
    out.reserve(static_cast<size_t>(count_));
    for (int i = 0; i < count_; ++i) out.push_back(buffer_[Slot(i)]);
    return out;
  }

  /// Copies the elements oldest first into `array` from `start` on.
  void CopyTo(std::vector<T>& array, int start) const {
    if (start < 0 || start > static_cast<int>(array.size())) {
      throw IndexOutOfRangeError("RingBuffer copy start " + std::to_string(start));
    }
    if (static_cast<int>(array.size()) - start < count_) {
      throw std::invalid_argument("RingBuffer copy destination too small");
    }
    for (int i = 0; i < count_; ++i) array[static_cast<size_t>(start + i)] = buffer_[Slot(i)];
  }

  /// Walks the ring oldest first; any structural change of the ring makes
  /// MoveNext and Reset fail with InvalidOperationError.
  class Enumerator {
   public:
    explicit Enumerator(RingBuffer& ring) : ring_(&ring), version_(ring.version_) {}
    bool MoveNext() {
      CheckVersion();
      if (index_ == kFinished) return false;
      ++index_;
      if (index_ == ring_->count_) {
        index_ = kFinished;
        return false;
      }
      return true;
    }
    T& GetCurrent() {
      if (index_ == kNotStarted) throw InvalidOperationError("RingBuffer enumeration has not started");
      if (index_ == kFinished) throw InvalidOperationError("RingBuffer enumeration has finished");
      return ring_->buffer_[ring_->Slot(index_)];
    }
    void Reset() {
      CheckVersion();
      index_ = kNotStarted;
    }

   private:
    static constexpr int kNotStarted = -1;
    static constexpr int kFinished = -2;
    void CheckVersion() const {
      if (ring_->version_ != version_) throw InvalidOperationError("RingBuffer changed during enumeration");
    }
    RingBuffer* ring_;
    int version_;
    int index_ = kNotStarted;
  };
  Enumerator GetEnumerator() { return Enumerator(*this); }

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
