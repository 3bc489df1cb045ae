#pragma once
// An array-backed last-in-first-out stack, used as a free list of reusable
// objects. Pop on an empty stack gives a default T (null for handles); the
// storage doubles when full, and a stack made with capacity 0 grows to 4 on
// its first push. Iteration runs bottom to top (the reverse of the pop order)
// and does not notice pushes or pops made meanwhile. Not locked.

#include <algorithm>
#include <utility>
#include <vector>

#include "core/CollectionErrors.h"

namespace kestrel {

template <class T>
class ObjectStack {
 public:
  ObjectStack() : ObjectStack(4) {}
  explicit ObjectStack(int capacity) {
    if (capacity < 0) throw IndexOutOfRangeError("ObjectStack capacity must not be negative");
    items_.resize(static_cast<size_t>(capacity));
  }

  int GetCount() const { return count_; }
  int Capacity() const { return static_cast<int>(items_.size()); }

  void Push(T value) {
    if (count_ == Capacity()) items_.resize(items_.empty() ? 4 : items_.size() * 2);
    items_[static_cast<size_t>(count_++)] = std::move(value);
  }

  T Pop() {
    if (count_ == 0) return T();
    return std::exchange(items_[static_cast<size_t>(--count_)], T());
  }

  void Clear() {
    for (int i = 0; i < count_; ++i) items_[static_cast<size_t>(i)] = T();
    count_ = 0;
  }

  bool Contains(const T& value) const {
    return std::find(items_.begin(), items_.begin() + count_, value) != items_.begin() + count_;
  }

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.begin() + count_; }

 private:
  std::vector<T> items_;
  int count_ = 0;
};

}  // namespace kestrel
