#pragma once
// A small list kept in ascending order in which no two elements compare
// equal, with positional access. Add returns the position at which the item
// landed (the interface root uses it as the sibling index of a new layer).
// Linear search: these lists hold a handful of elements.

#include <functional>
#include <vector>

#include "core/PriorityQueue.h"

namespace kestrel {

template <class T, class Comparer = DefaultComparer<T>>
class SortedIndexList {
 public:
  SortedIndexList() = default;
  explicit SortedIndexList(int capacity) { Reserve(capacity); }
  SortedIndexList(int capacity, Comparer comparer) : comparer_(std::move(comparer)) { Reserve(capacity); }

  /// Inserts at the sorted position and returns it; -1 when an equal element exists.
  int Add(const T& item) {
    if (IndexOf(item) >= 0) return -1;
    size_t i = items_.size();
    items_.emplace_back();
    while (i >= 1 && comparer_.Compare(items_[i - 1], item) > 0) {
      items_[i] = std::move(items_[i - 1]);
      --i;
    }
    items_[i] = item;
    return static_cast<int>(i);
  }

  int IndexOf(const T& item) const {
    for (size_t i = 0; i < items_.size(); ++i) {
      if (comparer_.Compare(items_[i], item) == 0) return static_cast<int>(i);
    }
    return -1;
  }

  /// Removes the element equal to `item`; its former position, or -1.
  int Remove(const T& item) {
    int index = IndexOf(item);
    if (index < 0) return -1;
    items_.erase(items_.begin() + index);
    return index;
  }

  void RemoveAt(int index) {
    CheckIndex(index);
    items_.erase(items_.begin() + index);
  }

  int Count() const { return static_cast<int>(items_.size()); }
  void Clear() { items_.clear(); }

  const T& operator[](int index) const {
    CheckIndex(index);
    return items_[static_cast<size_t>(index)];
  }

 private:
  void Reserve(int capacity) {
    if (capacity > 0) items_.reserve(static_cast<size_t>(capacity));
  }
  void CheckIndex(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= items_.size()) {
      throw IndexOutOfRangeError("SortedIndexList: index out of range");
    }
  }

  std::vector<T> items_;
  Comparer comparer_;
};

}  // namespace kestrel
