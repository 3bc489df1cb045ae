#pragma once
// Grouping maps (a key to a list of values) and lazy filters.

#include <algorithm>
#include <utility>

#include "core/LazySequence.h"

namespace kestrel {

class CollectionExtras {
 public:
  /// Appends the value to the key's list; true when the list was created for it.
  template <class Map, class K, class V>
  static bool AddToGroup(Map& map, const K& key, V&& value) {
    auto it = map.find(key);
    if (it != map.end()) {
      it->second.push_back(std::forward<V>(value));
      return false;
    }
    map[key].push_back(std::forward<V>(value));
    return true;
  }

  /// Removes the first occurrence of the value from the key's list; an emptied
  /// list stays in the map.
  template <class Map, class K, class V>
  static bool RemoveFromGroup(Map& map, const K& key, const V& value) {
    auto it = map.find(key);
    if (it == map.end()) return false;
    auto& list = it->second;
    auto pos = std::find(list.begin(), list.end(), value);
    if (pos == list.end()) return false;
    list.erase(pos);
    return true;
  }

  /// The items that pass the predicate (lazy).
  template <class Seq, class Pred>
  static auto Filter(Seq&& seq, Pred pred) {
    return FilterMapSequence<detail::StoredSource<Seq>, Pred, Identity>(
        detail::StoredSource<Seq>(std::forward<Seq>(seq)), std::move(pred), Identity{});
  }

  /// The selector's result for each item that passes the predicate (lazy).
  template <class Seq, class Pred, class Sel>
  static auto FilterMap(Seq&& seq, Pred pred, Sel sel) {
    return FilterMapSequence<detail::StoredSource<Seq>, Pred, Sel>(detail::StoredSource<Seq>(std::forward<Seq>(seq)),
                                                                  std::move(pred), std::move(sel));
  }

 private:
  struct Identity {
    template <class T>
    const T& operator()(const T& v) const {
      return v;
    }
  };
};

}  // namespace kestrel
