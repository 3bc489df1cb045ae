#pragma once
// A value with a change event raised only when a write changes it.
//
// The value is written and read on one thread (the main thread); listeners
// may be added and removed from any thread, also while a write raises the
// event: the list is an immutable snapshot replaced under a short lock, so a
// write calls the listeners that were there when it began, outside the lock.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace kestrel::render {

template <class T>
class ObservableValue {
 public:
  using Listener = std::function<void(const T&)>;

  explicit ObservableValue(T initial = T{}) : value_(std::move(initial)) {}
  ObservableValue(const ObservableValue&) = delete;
  ObservableValue& operator=(const ObservableValue&) = delete;

  const T& Get() const { return value_; }
  void Set(const T& value) {
    if (value == value_) return;
    value_ = value;
    const std::shared_ptr<const Listeners> now = Snapshot();
    if (!now) return;
    for (const auto& entry : *now) entry.second(value_);
  }

  /// A token for RemoveChanged; a null listener is not added (token 0).
  int AddChanged(Listener listener) {
    if (!listener) return 0;
    const int token = nextToken_.fetch_add(1) + 1;
    Update([&](Listeners& list) {
      list.emplace_back(token, listener);
      return true;
    });
    return token;
  }
  bool RemoveChanged(int token) {
    return Update([&](Listeners& list) {
      for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->first != token) continue;
        list.erase(it);
        return true;
      }
      return false;
    });
  }
  int ListenerCount() const {
    const std::shared_ptr<const Listeners> now = Snapshot();
    return now ? static_cast<int>(now->size()) : 0;
  }

 private:
  using Listeners = std::vector<std::pair<int, Listener>>;

  std::shared_ptr<const Listeners> Snapshot() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return listeners_;
  }
  /// Lets `change` edit a copy of the list and puts the copy in its place;
  /// false (nothing replaced) when `change` says so. Snapshots taken earlier stay as they were.
  template <class Change>
  bool Update(Change change) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto next = listeners_ ? std::make_shared<Listeners>(*listeners_) : std::make_shared<Listeners>();
    if (!change(*next)) return false;
    listeners_ = std::move(next);
    return true;
  }

  T value_;
  mutable std::mutex mutex_;
  std::shared_ptr<const Listeners> listeners_;
  std::atomic<int> nextToken_{0};
};

/// Two ints compared by both components (a width and a height, two counts).
struct IntPair {
  int x = 0;
  int y = 0;
  bool operator==(const IntPair&) const = default;
};

/// A size that announces its changes: the screen's, the battle's.
using ObservableSize = ObservableValue<IntPair>;

}  // namespace kestrel::render
