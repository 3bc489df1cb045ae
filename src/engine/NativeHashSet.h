#pragma once
// A set of plain values for job code, a handle like NativeList (copies share
// one set, Dispose frees it for every copy). Walking it yields the members
// in a fixed order for the same calls: the order they were added, except
// that a removal moves the last member into the removed one's place.

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/NativeArray.h"

namespace kestrel::engine {

template <class T>
class NativeHashSet {
 public:
  NativeHashSet() = default;
  NativeHashSet(int capacity, Allocator allocator) : state_(std::make_shared<State>()) {
    const size_t n = static_cast<size_t>(capacity < 0 ? 0 : capacity);
    state_->items.reserve(n);
    state_->index.reserve(n);
    state_->allocator = allocator;
    state_->created = true;
    NativeAllocations::Allocated(allocator);
  }

  bool IsCreated() const { return state_ && state_->created; }
  int Count() const { return IsCreated() ? static_cast<int>(state_->items.size()) : 0; }
  /// False when it was a member already.
  bool Add(const T& value) {
    State& s = Checked();
    if (!s.index.emplace(value, s.items.size()).second) return false;
    s.items.push_back(value);
    return true;
  }
  bool Remove(const T& value) {
    State& s = Checked();
    auto it = s.index.find(value);
    if (it == s.index.end()) return false;
    const size_t at = it->second;
    s.index.erase(it);
    if (at + 1 != s.items.size()) {
      s.items[at] = s.items.back();
      s.index[s.items[at]] = at;
    }
    s.items.pop_back();
    return true;
  }
  bool Contains(const T& value) const { return IsCreated() && state_->index.count(value) != 0; }
  void Clear() {
    State& s = Checked();
    s.items.clear();
    s.index.clear();
  }
  /// The members in walking order.
  const std::vector<T>& Items() const { return Checked().items; }
  void Dispose() {
    if (state_) state_->Free();
  }

 private:
  struct State {
    std::vector<T> items;
    std::unordered_map<T, size_t> index;
    Allocator allocator = Allocator::None;
    bool created = false;
    void Free() {
      if (created) NativeAllocations::Freed(allocator);
      items = {};
      index = {};
      created = false;
    }
    ~State() { Free(); }
  };
  State& Checked() const {
    if (!IsCreated()) throw NativeArrayDisposedError("The native set has been disposed or was never created.");
    return *state_;
  }
  std::shared_ptr<State> state_;
};

}  // namespace kestrel::engine
