#pragma once
// Bounded lookups in arrays and sequences, and a short-circuiting Any.

#include <algorithm>
#include <cstddef>
#include <vector>

#include "core/ArrayPool.h"
#include "core/CollectionErrors.h"

namespace kestrel {

struct ArrayUtil {
  /// value = the element and true; default and false for a null array or an index out of range.
  template <class T>
  static bool TryGetAt(const std::vector<T>* array, int index, T& value) {
    value = T{};
    if (!array || index < 0 || static_cast<size_t>(index) >= array->size()) return false;
    value = (*array)[index];
    return true;
  }
  template <class T>
  static bool TryGetAt(const std::vector<T>& array, int index, T& value) {
    return TryGetAt(&array, index, value);
  }

  /// Grows a pooled parameter array so that `index` is in use: a shorter array is
  /// replaced by one rented at max(idCount + 1, index + 1) with the used elements
  /// copied and the rest cleared (the old one goes back to the pool); then the
  /// used count becomes index + 1. Nothing when index is already in use.
  template <class T>
  static void EnsureSlot(std::vector<T>& array, int& used, int index, int idCount) {
    if (index < used || index < 0) return;
    if (array.size() < static_cast<size_t>(index) + 1) {
      std::vector<T> grown = ArrayPool::Rent<T>(std::max(idCount + 1, index + 1));
      size_t keep = std::min(static_cast<size_t>(std::max(used, 0)), array.size());
      std::copy_n(array.begin(), keep, grown.begin());
      std::fill(grown.begin() + static_cast<std::ptrdiff_t>(keep), grown.end(), T{});
      ArrayPool::Return(std::move(array));
      array = std::move(grown);
    }
    used = index + 1;
  }
};

struct SequenceUtil {
  /// The first index in [from, to) (both clamped to [0, count]) whose element equals value; -1 when none.
  template <class List, class T>
  static int IndexOfInRange(const List& list, const T& value, int from, int to) {
    int count = static_cast<int>(list.size());
    int start = std::min(count, std::max(0, from));
    int end = std::min(count, std::max(0, to));
    for (int i = start; i < end; ++i)
      if (list[i] == value) return i;
    return -1;
  }
};

struct EnumerableUtil {
  /// Stops at the first element the predicate accepts. A null sequence raises NullReferenceError.
  template <class Seq, class Pred>
  static bool Any(const Seq* sequence, Pred&& predicate) {
    if (!sequence) throw NullReferenceError("EnumerableUtil.Any: the sequence is null");
    for (const auto& x : *sequence)
      if (predicate(x)) return true;
    return false;
  }
};

}  // namespace kestrel
