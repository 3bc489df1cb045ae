/*
 * Stores a binary heap in one array, with the children of slot i at 2i + 1 and 2i + 2. Push opens
 * a slot at the end and moves the item up; Pop and Remove take the last element out and move it
 * into the freed place. The comparer decides both the order and what Contains and Remove regard as
 * equal. Each change to the elements raises version_, which an enumerator compares with the value
 * it took at creation.
 */
#pragma once
// A max-heap ordered by a three-way comparer: the front element is a greatest
// one. Capacity is always 2^k - 1 (7, 15, 31, ...) and grows to 2c + 1 when
// full; slots past the count hold the default value so nothing removed stays
// alive. Enumerators walk slot (heap) order and fail once the queue changes.
// Not thread-safe: GetSyncRoot gives callers a mutex to lock around use.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <typeinfo>
#include <utility>
#include <vector>

#include "core/CollectionErrors.h"

namespace kestrel {

/// The default ordering: negative, zero or positive like a three-way compare.
template <class T>
struct DefaultComparer {
  // Needs only operator<. For 2 and 5 this is 0 - 1 = -1; subtracting the two comparison results,
  // not the values, cannot overflow.
  int Compare(const T& x, const T& y) const { return static_cast<int>(y < x) - static_cast<int>(x < y); }
};

/// Adapts a comparison function to a comparer.
template <class T>
class ComparisonComparer {
 public:
  using Comparison = std::function<int(const T&, const T&)>;
  explicit ComparisonComparer(Comparison comparison) : comparison_(std::move(comparison)) {
    if (!comparison_) throw ArgumentNullError("ComparisonComparer: comparison is null");
  }
  int Compare(const T& x, const T& y) const { return comparison_(x, y); }

 private:
  Comparison comparison_;
};

// T must be default constructible, since unused slots are filled with T().
template <class T, class Comparer = DefaultComparer<T>>
class PriorityQueue {
 public:
  static constexpr int kMinCapacity = 7;

  PriorityQueue() : PriorityQueue(Comparer()) {}
  explicit PriorityQueue(Comparer comparer) : comparer_(std::move(comparer)), slots_(kMinCapacity) {}
  /// Orders by a comparison function (the queue's comparer must be a ComparisonComparer).
  explicit PriorityQueue(typename ComparisonComparer<T>::Comparison comparison)
    requires std::is_same_v<Comparer, ComparisonComparer<T>>
      : PriorityQueue(Comparer(std::move(comparison))) {}

  PriorityQueue(const PriorityQueue&) = delete;
  PriorityQueue& operator=(const PriorityQueue&) = delete;
  // The mutex exists only if GetSyncRoot was called; deleting null does nothing.
  ~PriorityQueue() { delete syncRoot_.load(); }

  const Comparer& GetComparer() const { return comparer_; }
  int GetCount() const { return count_; }
  int GetCapacity() const { return capacity_; }
  bool IsSynchronized() const { return false; }
  bool IsReadOnly() const { return false; }

  /// A mutex for callers that lock the queue; one object even under a race.
  std::mutex& GetSyncRoot() {
    std::mutex* root = syncRoot_.load(std::memory_order_acquire);
    if (root) return *root;
    auto* fresh = new std::mutex;
    // When another thread stored its mutex first, the exchange fails and loads that one into root,
    // so the fresh one is dropped and both callers get the same object.
    if (syncRoot_.compare_exchange_strong(root, fresh, std::memory_order_acq_rel)) return *fresh;
    delete fresh;
    return *root;
  }

  void Push(T item) {
    if (count_ == capacity_) {
      // Keeps the 2^k - 1 form: 7 becomes 15, then 31.
      capacity_ = capacity_ * 2 + 1;
      slots_.resize(static_cast<size_t>(capacity_));
    }
    ++version_;
    ++count_;
    SiftUp(count_ - 1, std::move(item));
  }
  void Add(T item) { Push(std::move(item)); }

  const T& Peek() const {
    if (count_ == 0) throw InvalidOperationError("PriorityQueue: the queue is empty");
    return slots_[0];
  }

  T Pop() {
    if (count_ == 0) throw InvalidOperationError("PriorityQueue: the queue is empty");
    ++version_;
    T result = std::move(slots_[0]);
    --count_;
    // The last element leaves its slot before the sift, and count_ is already lowered, so SiftDown
    // does not see that slot as a child. With [9, 5, 8], 8 is taken out, compared with 5 and put
    // in slot 0, leaving [8, 5].
    T last = std::exchange(slots_[static_cast<size_t>(count_)], T());
    if (count_ > 0) {
      SiftDown(0, std::move(last));
    } else {
      slots_[0] = T();
    }
    return result;
  }

  void Clear() {
    ++version_;
    // Only the used slots need resetting, as the others already hold T(). The capacity stays as it
    // was.
    for (int i = 0; i < count_; ++i) slots_[static_cast<size_t>(i)] = T();
    count_ = 0;
  }

  bool Contains(const T& item) const { return IndexOf(item, 0) >= 0; }

  bool Remove(const T& item) {
    int index = IndexOf(item, 0);
    if (index < 0) return false;
    ++version_;
    --count_;
    T last = std::exchange(slots_[static_cast<size_t>(count_)], T());
    // If the match was the last slot itself, the exchange has already removed it and nothing needs
    // to move.
    if (index < count_) {
      int stopped = SiftDown(index, std::move(last));
      // The replacement comes from another branch and may be greater than its new parent. Removing
      // 3 from [10, 4, 9, 3, 2, 8, 7] puts 7 under 4; it cannot go down, so it goes up and gives
      // [10, 7, 9, 4, 2, 8]. Had it moved down, the child that took its place would already fit
      // under the parent.
      if (stopped == index) {
        T moved = std::move(slots_[static_cast<size_t>(index)]);
        SiftUp(index, std::move(moved));
      }
    }
    return true;
  }

  /// Copies the elements in slot order (heap order, not sorted).
  void CopyTo(std::span<T> destination, int index) const {
    // The index is checked against the size first, so the unsigned subtraction cannot wrap.
    if (index < 0 || static_cast<size_t>(index) > destination.size() ||
        destination.size() - static_cast<size_t>(index) < static_cast<size_t>(count_)) {
      throw IndexOutOfRangeError("PriorityQueue: destination too small");
    }
    for (int i = 0; i < count_; ++i) destination[static_cast<size_t>(index + i)] = slots_[static_cast<size_t>(i)];
  }

  /// Shrinks the capacity to the smallest 2^k - 1 holding the elements (at least 7).
  void TrimExcess() {
    uint32_t m = 0;
    // Sets one low bit for each binary digit of the count: 8 has four digits and gives 15, while 0
    // gives 0 and is raised to the minimum below. Slot order does not change, so version_ is left
    // alone and running enumerators can go on.
    for (uint32_t c = static_cast<uint32_t>(count_); c != 0; c >>= 1) m = (m << 1) | 1;
    if (m >= static_cast<uint32_t>(capacity_)) return;
    capacity_ = std::max(static_cast<int>(m), kMinCapacity);
    slots_.resize(static_cast<size_t>(capacity_));
    slots_.shrink_to_fit();
  }

  /// Checks the storage invariants (not heap order); throws at the first broken one.
  void Validate() const {
    if (count_ > capacity_) throw InvalidOperationError("PriorityQueue: count exceeds capacity");
    // A value of the form 2^k - 1 shares no bit with its successor: 7 & 8 is 0, but 6 & 7 is 6.
    if (((static_cast<uint32_t>(capacity_) + 1) & static_cast<uint32_t>(capacity_)) != 0 || capacity_ <= 0) {
      throw InvalidOperationError("PriorityQueue: capacity is not of the form 2^k - 1");
    }
    if (slots_.size() != static_cast<size_t>(capacity_)) {
      throw InvalidOperationError("PriorityQueue: slot array length differs from capacity");
    }
    // Unused slots are compared with T() through operator<, whatever comparer orders the queue.
    DefaultComparer<T> byDefault;
    for (int i = count_; i < capacity_; ++i) {
      if (byDefault.Compare(slots_[static_cast<size_t>(i)], T()) != 0) {
        throw InvalidOperationError("PriorityQueue: an unused slot still holds an element");
      }
    }
  }

  class Enumerator {
   public:
    explicit Enumerator(const PriorityQueue* queue) : queue_(queue), version_(queue->version_) {}

    bool MoveNext() {
      Check();
      if (index_ < 0) return false;
      if (index_ >= queue_->count_) {
        // -1 marks the end, so further calls return false until Reset. Otherwise index_ is the
        // next slot to read, and 0 means not started.
        index_ = -1;
        current_ = T();
        return false;
      }
      current_ = queue_->slots_[static_cast<size_t>(index_)];
      ++index_;
      return true;
    }
    void Reset() {
      // Reset does not take a new version: after a change to the queue it throws as MoveNext does,
      // and a new enumerator is needed.
      Check();
      index_ = 0;
      current_ = T();
    }
    const T& Current() const {
      if (index_ <= 0) throw InvalidOperationError("PriorityQueue: enumeration has not started or has ended");
      return current_;
    }
    void Dispose() {
      queue_ = nullptr;
      current_ = T();
    }

   private:
    void Check() const {
      if (!queue_) throw ObjectDisposedError("PriorityQueue<T>::Enumerator");
      if (queue_->version_ != version_) throw InvalidOperationError("PriorityQueue: the queue changed during enumeration");
    }
    const PriorityQueue* queue_;
    int index_ = 0;
    uint32_t version_;
    T current_{};
  };

  Enumerator GetEnumerator() const { return Enumerator(this); }

 private:
  int Cmp(const T& x, const T& y) const { return comparer_.Compare(x, y); }

  void SiftUp(int index, T item) {
    while (index > 0) {
      int parent = (index - 1) / 2;
      // An item equal to its parent stays below it. Parents are moved down into the gap, and the
      // item is written once at the end.
      if (Cmp(slots_[static_cast<size_t>(parent)], item) >= 0) break;
      slots_[static_cast<size_t>(index)] = std::move(slots_[static_cast<size_t>(parent)]);
      index = parent;
    }
    slots_[static_cast<size_t>(index)] = std::move(item);
  }

  // Returns the slot where the element came to rest.
  int SiftDown(int index, T item) {
    for (;;) {
      int child = index * 2 + 1;
      if (child >= count_) break;
      // The greater child must be the one that moves up, or it would end up below its smaller
      // sibling.
      if (child + 1 < count_ && Cmp(slots_[static_cast<size_t>(child)], slots_[static_cast<size_t>(child + 1)]) < 0) {
        ++child;
      }
      // Only a strictly smaller child stops the descent; an equal one moves up and the item sinks
      // further.
      if (Cmp(slots_[static_cast<size_t>(child)], item) < 0) break;
      slots_[static_cast<size_t>(index)] = std::move(slots_[static_cast<size_t>(child)]);
      index = child;
    }
    slots_[static_cast<size_t>(index)] = std::move(item);
    return index;
  }

  int IndexOf(const T& item, int index) const {
    if (index >= count_) return -1;
    int c = Cmp(item, slots_[static_cast<size_t>(index)]);
    // No element of a subtree is greater than its root, so a greater item cannot be below this
    // slot and the branch is skipped. A small item can still cost a visit to every slot.
    if (c > 0) return -1;
    if (c == 0) return index;
    int found = IndexOf(item, index * 2 + 1);
    return found >= 0 ? found : IndexOf(item, index * 2 + 2);
  }

  Comparer comparer_;
  int capacity_ = kMinCapacity;
  std::vector<T> slots_;
  uint32_t version_ = 0;
  int count_ = 0;
  std::atomic<std::mutex*> syncRoot_{nullptr};
};

}  // namespace kestrel
