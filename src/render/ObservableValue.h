#pragma once
// A value with a change event raised only when a write changes it.

#include <functional>
#include <utility>

#include "engine/ui/UiEvent.h"

namespace kestrel::render {

template <class T>
class ObservableValue {
 public:
  using Changed = engine::UiEvent<const T&>;

  explicit ObservableValue(T initial = T{}) : value_(std::move(initial)) {}
  const T& Get() const { return value_; }
  void Set(const T& value) {
    if (value == value_) return;
    value_ = value;
    changed_.Invoke(value_);
  }
  int AddChanged(typename Changed::Listener listener) { return changed_.AddListener(std::move(listener)); }
  bool RemoveChanged(int token) { return changed_.RemoveListener(token); }

 private:
  T value_;
  Changed changed_;
};

/// Two ints compared by both components.
struct IntPair {
  int x = 0;
  int y = 0;
  bool operator==(const IntPair&) const = default;
};

}  // namespace kestrel::render
