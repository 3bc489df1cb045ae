#pragma once
// A move-only handle of one array rented from ArrayPool, for scratch buffers
// and the results of non-allocating queries. The pool may hand out a longer
// array than asked for, so loop to the count a query returned, not to
// GetLength. Dispose (or the destructor) clears the whole array and returns it.

#include <string>
#include <utility>
#include <vector>

#include "core/ArrayPool.h"
#include "core/CollectionErrors.h"

namespace kestrel {

template <class T>
class PooledArray {
 public:
  PooledArray() = default;
  static PooledArray Create(int length) { return PooledArray(ArrayPool::Rent<T>(length)); }

  PooledArray(PooledArray&& other) noexcept : array_(std::move(other.array_)), live_(std::exchange(other.live_, false)) {}
  PooledArray& operator=(PooledArray&& other) noexcept {
    if (this != &other) {
      Dispose();
      array_ = std::move(other.array_);
      live_ = std::exchange(other.live_, false);
    }
    return *this;
  }
  PooledArray(const PooledArray&) = delete;
  PooledArray& operator=(const PooledArray&) = delete;
  ~PooledArray() { Dispose(); }

  T& ItemRef(int index) {
    if (index < 0 || index >= GetLength()) throw IndexOutOfRangeError("PooledArray index " + std::to_string(index));
    return array_[static_cast<size_t>(index)];
  }
  int GetLength() const { return static_cast<int>(array_.size()); }
  std::vector<T>& AsArray() { return array_; }
  bool IsLive() const { return live_; }

  void Dispose() {
    if (!live_) return;
    live_ = false;
    for (T& item : array_) item = T();
    ArrayPool::Return(std::move(array_));
    array_.clear();
  }

 private:
  explicit PooledArray(std::vector<T> array) : array_(std::move(array)), live_(true) {}
  std::vector<T> array_;
  bool live_ = false;
};

}  // namespace kestrel
