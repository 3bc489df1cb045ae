#pragma once
// List removals that move the last element into the freed slot instead of
// shifting the rest: linear at most, and the survivors' order is not kept.

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace kestrel {

class ListUtil {
 public:
  /// Removes every element the predicate accepts; each element is tested once.
  template <class T, class Pred>
  static void RemoveAllSwapBack(std::vector<T>& list, Pred&& predicate) {
    size_t n = list.size();
    for (size_t i = 0; i < n;) {
      if (predicate(list[i])) {
        --n;
        if (i != n) list[i] = std::move(list[n]);  // tested again on the next step
      } else {
        ++i;
      }
    }
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(n), list.end());
  }

  /// Removes the first element equal to `item`; nothing when absent.
  template <class T>
  static void RemoveSwapBack(std::vector<T>& list, const T& item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return;
    if (it + 1 != list.end()) *it = std::move(list.back());
    list.pop_back();
  }
};

}  // namespace kestrel
