#pragma once
// A dictionary whose every operation runs under one lock per instance, for
// maps shared by socket threads and the main thread. Single operations are
// atomic; compound steps of a caller (test then add) are not. Keys, Values
// and CopyTo return copies taken under the lock, so they never read the map
// while another thread changes it; ForEach holds the lock for the whole walk.

#include <functional>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/CollectionErrors.h"

namespace kestrel {

template <class TKey, class TValue>
class LockedDictionary {
 public:
  using Pair = std::pair<TKey, TValue>;

  void Add(const TKey& key, TValue value) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!inner_.emplace(key, std::move(value)).second) {
      throw DuplicateKeyError("LockedDictionary: an entry with the same key already exists");
    }
  }
  void Add(const Pair& pair) { Add(pair.first, pair.second); }

  bool ContainsKey(const TKey& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return inner_.find(key) != inner_.end();
  }

  std::vector<TKey> Keys() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<TKey> keys;
    keys.reserve(inner_.size());
    for (const auto& entry : inner_) keys.push_back(entry.first);
    return keys;
  }

  std::vector<TValue> Values() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<TValue> values;
    values.reserve(inner_.size());
    for (const auto& entry : inner_) values.push_back(entry.second);
    return values;
  }

  bool Remove(const TKey& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    return inner_.erase(key) != 0;
  }

  /// Removes the entry only when it holds exactly `pair.second`.
  bool Remove(const Pair& pair) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = inner_.find(pair.first);
    if (it == inner_.end() || !(it->second == pair.second)) return false;
    inner_.erase(it);
    return true;
  }

  bool TryGetValue(const TKey& key, TValue& value) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = inner_.find(key);
    if (it == inner_.end()) {
      value = TValue();
      return false;
    }
    value = it->second;
    return true;
  }

  /// The stored value (a copy); a missing key raises KeyNotFoundError.
  TValue Get(const TKey& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = inner_.find(key);
    if (it == inner_.end()) throw KeyNotFoundError("LockedDictionary: key not found");
    return it->second;
  }

  /// Stores or replaces the value.
  void Set(const TKey& key, TValue value) {
    std::lock_guard<std::mutex> lock(mutex_);
    inner_.insert_or_assign(key, std::move(value));
  }

  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    inner_.clear();
  }

  bool Contains(const Pair& pair) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = inner_.find(pair.first);
    return it != inner_.end() && it->second == pair.second;
  }

  /// Copies every pair into `array` from `index` on (the array grows as needed).
  void CopyTo(std::vector<Pair>& array, int index) const {
    if (index < 0) throw IndexOutOfRangeError("LockedDictionary: negative index");
    std::lock_guard<std::mutex> lock(mutex_);
    size_t at = static_cast<size_t>(index);
    if (array.size() < at + inner_.size()) array.resize(at + inner_.size());
    for (const auto& entry : inner_) array[at++] = Pair(entry.first, entry.second);
  }

  int Count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(inner_.size());
  }

  bool IsReadOnly() const { return false; }

  /// Visits every entry under the lock; the action must not call back into
  /// this dictionary.
  void ForEach(const std::function<void(const TKey&, const TValue&)>& action) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& entry : inner_) action(entry.first, entry.second);
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<TKey, TValue> inner_;
};

}  // namespace kestrel
