#pragma once
// A keyed registry that may be changed while it is iterated. ForEach walks a
// snapshot of the values taken when it starts: an action may add, replace or
// remove entries (an object unregistering itself, one spawning another) and
// the walk still visits exactly the values of that snapshot; the change shows
// in the next ForEach. The snapshot is rebuilt lazily, at most once per burst
// of changes, and its storage is reused. Main thread only.

#include <functional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/CollectionErrors.h"

namespace kestrel {

namespace detail {
template <class F>
struct IsNullableCallable : std::false_type {};
template <class R, class... A>
struct IsNullableCallable<std::function<R(A...)>> : std::true_type {};
template <class F>
constexpr bool kNullable = IsNullableCallable<std::remove_cvref_t<F>>::value ||
                           std::is_pointer_v<std::remove_cvref_t<F>> ||
                           std::is_null_pointer_v<std::remove_cvref_t<F>>;
}  // namespace detail

template <class K, class V, class Map = std::unordered_map<K, V>>
class SnapshotDictionary {
 public:
  explicit SnapshotDictionary(int capacity = 0) : SnapshotDictionary(Map(), capacity) {
    if constexpr (requires(Map& m) { m.reserve(size_t{}); }) {
      if (capacity > 0) entries_.reserve(static_cast<size_t>(capacity));
    }
  }
  /// Takes over `entries`; a capacity of 0 means its current count.
  SnapshotDictionary(Map entries, int capacity) : entries_(std::move(entries)) {
    size_t reserve = capacity > 0 ? static_cast<size_t>(capacity) : entries_.size();
    values_.reserve(reserve);
    dirty_ = !entries_.empty();
  }

  int GetCount() const { return static_cast<int>(entries_.size()); }

  const V& GetItem(const K& key) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) throw KeyNotFoundError("SnapshotDictionary: key not found");
    return it->second;
  }
  void SetItem(const K& key, V value) {
    entries_.insert_or_assign(key, std::move(value));
    MarkDirty();
  }
  void Add(const K& key, V value) {
    if (!entries_.emplace(key, std::move(value)).second) {
      throw DuplicateKeyError("SnapshotDictionary: an entry with the same key already exists");
    }
    MarkDirty();
  }
  void Clear() {
    entries_.clear();
    MarkDirty();
  }
  bool ContainsKey(const K& key) const { return entries_.find(key) != entries_.end(); }
  bool Remove(const K& key) {
    bool removed = entries_.erase(key) != 0;
    MarkDirty();
    return removed;
  }
  bool TryGetValue(const K& key, V& value) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) {
      value = V();
      return false;
    }
    value = it->second;
    return true;
  }

  /// Runs `action` for every value of the snapshot. Calling ForEach on the
  /// same container from inside an action raises InvalidOperationError.
  template <class F>
  void ForEach(F&& action) {
    if (iterating_) throw InvalidOperationError("SnapshotDictionary: nested ForEach on the same container");
    if constexpr (detail::kNullable<F>) {
      if (!action) throw ArgumentNullError("SnapshotDictionary: ForEach action is null");
    }
    if (entries_.empty()) return;
    RefreshSnapshot();
    iterating_ = true;
    struct EndWalk {
      SnapshotDictionary* self;
      ~EndWalk() {
        self->iterating_ = false;
        if (self->dirty_) self->values_.clear();
      }
    } end{this};
    for (const V& value : values_) action(value);
  }

  bool IsDirty() const { return dirty_; }
  bool IsIterating() const { return iterating_; }
  /// Values held by the snapshot (0 while stale).
  size_t SnapshotSize() const { return values_.size(); }
  size_t SnapshotCapacity() const { return values_.capacity(); }

 private:
  void MarkDirty() {
    dirty_ = true;
    if (!iterating_) values_.clear();
  }
  void RefreshSnapshot() {
    if (!dirty_) return;
    for (const auto& entry : entries_) values_.push_back(entry.second);
    dirty_ = false;
  }

  std::vector<V> values_;
  Map entries_;
  bool dirty_ = false;
  bool iterating_ = false;
};

}  // namespace kestrel
