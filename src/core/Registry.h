/*
 * Wraps a hash map; lookups copy the value out, while ForEach lends references.
 */
#pragma once
// A dictionary-backed registry of values by key, made with an initial capacity.

#include <cstddef>
#include <functional>
#include <unordered_map>
#include <utility>

namespace kestrel {

template <class K, class V>
class Registry {
 public:
  explicit Registry(size_t capacity = 0) { items_.reserve(capacity); }

  /// Adds or replaces.
  void Add(const K& key, V value) { items_.insert_or_assign(key, std::move(value)); }
  bool Remove(const K& key) { return items_.erase(key) != 0; }
  bool Contains(const K& key) const { return items_.count(key) != 0; }
  // On a miss `out` keeps what the caller had in it, so test the result first.
  bool TryGetValue(const K& key, V& out) const {
    auto it = items_.find(key);
    if (it == items_.end()) return false;
    out = it->second;
    return true;
  }
  size_t Count() const { return items_.size(); }
  void Clear() { items_.clear(); }
  // The action runs inside the map's own iteration, in no set order, so it must not add to or
  // remove from this registry.
  void ForEach(const std::function<void(const K&, const V&)>& action) const {
    for (const auto& [k, v] : items_) action(k, v);
  }

 private:
  std::unordered_map<K, V> items_;
};

}  // namespace kestrel
