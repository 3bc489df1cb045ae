#pragma once
// Dictionaries whose values are made on first access.
//
// DictionaryExtensions::GetOrAdd: the stored value, or one made by the factory
// (or value-initialised), stored and returned. FactoryDictionary: a read-only
// view whose indexer never misses; ContainsKey and TryGetValue never create.

#include <functional>
#include <string>
#include <unordered_map>
#include <utility>

#include "core/CollectionErrors.h"

namespace kestrel {

class DictionaryExtensions {
 public:
  /// The factory runs only for a missing key, before anything is stored, so a
  /// throwing factory leaves the dictionary unchanged. An empty std::function
  /// for a missing key raises NullReferenceError.
  template <class Map, class K, class Factory>
  static typename Map::mapped_type& GetOrAdd(Map& map, const K& key, Factory&& factory) {
    auto it = map.find(key);
    if (it != map.end()) return it->second;
    if constexpr (std::is_constructible_v<bool, Factory&>) {
      if (!static_cast<bool>(factory)) throw NullReferenceError("GetOrAdd: no factory for a missing key");
    }
    typename Map::mapped_type value = std::invoke(factory, key);
    return map.emplace(key, std::move(value)).first->second;
  }

  /// As above with a value-initialised value (a null pointer for pointers).
  template <class Map, class K>
  static typename Map::mapped_type& GetOrAdd(Map& map, const K& key) {
    auto it = map.find(key);
    if (it != map.end()) return it->second;
    return map.emplace(key, typename Map::mapped_type{}).first->second;
  }
};

template <class K, class V, class Hash = std::hash<K>, class Eq = std::equal_to<K>>
class FactoryDictionary {
 public:
  using Factory = std::function<V(const K&)>;
  using Map = std::unordered_map<K, V, Hash, Eq>;

  /// An empty factory raises ArgumentNullError.
  explicit FactoryDictionary(Factory factory, Eq equality = Eq()) : inner_(0, Hash(), equality), factory_(std::move(factory)) {
    if (!factory_) throw ArgumentNullError("FactoryDictionary: factory is null");
  }

  /// The stored value, made by the factory on first read.
  V& operator[](const K& key) { return DictionaryExtensions::GetOrAdd(inner_, key, factory_); }

  size_t GetCount() const { return inner_.size(); }
  bool ContainsKey(const K& key) const { return inner_.count(key) != 0; }
  bool TryGetValue(const K& key, V& value) const {
    auto it = inner_.find(key);
    if (it == inner_.end()) {
      value = V{};
      return false;
    }
    value = it->second;
    return true;
  }
  /// The stored pairs (live view).
  const Map& Items() const { return inner_; }
  typename Map::const_iterator begin() const { return inner_.begin(); }
  typename Map::const_iterator end() const { return inner_.end(); }

 private:
  Map inner_;
  Factory factory_;
};

}  // namespace kestrel
