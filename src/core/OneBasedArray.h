#pragma once
// A fixed-length array whose positions count from 1, the way the server data
// and the scripts number slots. Clear drops the storage; afterwards only
// GetCount works (it answers 0) and every other access is an error.

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "core/CollectionErrors.h"

namespace kestrel {

template <class T>
class OneBasedArray {
  static_assert(!std::is_same_v<T, bool>, "use a byte or an enum: positions hand out references");

 public:
  explicit OneBasedArray(int length) : items_(std::vector<T>(length > 0 ? static_cast<size_t>(length) : 0)) {}

  /// The storage, or null after Clear.
  const std::vector<T>* GetItems() const { return items_ ? &*items_ : nullptr; }
  void SetItems(std::vector<T> items) { items_ = std::move(items); }

  int GetCount() const { return items_ ? static_cast<int>(items_->size()) : 0; }

  const T& GetAt(int position) const { return Slot(position); }
  void SetAt(int position, T value) { Slot(position) = std::move(value); }

  void Clear() { items_.reset(); }

  /// The 1-based position of the first element matching `predicate`, or -1.
  int FindPosition(const std::function<bool(const T&)>& predicate) const {
    if (!predicate) throw ArgumentNullError("OneBasedArray: predicate is null");
    const std::vector<T>& items = Items();
    for (size_t i = 0; i < items.size(); ++i) {
      if (predicate(items[i])) return static_cast<int>(i) + 1;
    }
    return -1;
  }

  /// Visits every element in order, empty ones included; a null action does nothing.
  void ForEach(const std::function<void(const T&)>& action) const {
    const std::vector<T>& items = Items();
    if (!action) return;
    for (const T& item : items) action(item);
  }

 private:
  const std::vector<T>& Items() const {
    if (!items_) throw NullReferenceError("OneBasedArray: the array was cleared");
    return *items_;
  }
  std::vector<T>& Items() {
    if (!items_) throw NullReferenceError("OneBasedArray: the array was cleared");
    return *items_;
  }
  static size_t Index(int position, size_t size) {
    if (position < 1 || static_cast<size_t>(position) > size) {
      throw IndexOutOfRangeError("OneBasedArray: position " + std::to_string(position) + " outside 1.." +
                                 std::to_string(size));
    }
    return static_cast<size_t>(position) - 1;
  }
  const T& Slot(int position) const {
    const std::vector<T>& items = Items();
    return items[Index(position, items.size())];
  }
  T& Slot(int position) {
    std::vector<T>& items = Items();
    return items[Index(position, items.size())];
  }

  std::optional<std::vector<T>> items_;
};

}  // namespace kestrel
