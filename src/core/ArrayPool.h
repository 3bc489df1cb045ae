#pragma once
// Scratch arrays for main-thread code that needs them every frame or every
// message. Arrays are vectors handed out by value (moved, so no allocation):
//
//   std::vector<float> weights = ArrayPool::Rent<float>(inputs);  // size >= inputs
//   ...
//   ArrayPool::Return(std::move(weights));
//
// New arrays are rounded up to a power of two so that later requests of
// similar sizes reuse them. Arrays come back as their last user left them.
// One pool per element type, created on first use; ClearAll (battle teardown)
// empties every pool. No lock: one thread at a time.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/PoolRegistry.h"

namespace kestrel {

namespace detail {
PoolRegistry& ArrayPoolRegistry();
/// The smallest power of two not below `n` (0 for n <= 0); beyond 2^30 the
/// exact length, so a huge request cannot overflow.
size_t NextPowerOfTwo(int n);
}  // namespace detail

template <class T>
class ArrayPoolOf final : public detail::ClearablePool {
 public:
  static ArrayPoolOf& GetInstance() {
    if (!instance_) {
      auto pool = std::unique_ptr<ArrayPoolOf>(new ArrayPoolOf());
      instance_ = pool.get();
      detail::ArrayPoolRegistry().Register(std::move(pool));
    }
    return *instance_;
  }
  static bool HasInstance() { return instance_ != nullptr; }

  std::vector<T> Rent(int minimumLength) {
    size_t minimum = minimumLength > 0 ? static_cast<size_t>(minimumLength) : 0;
    while (!items_.empty()) {
      std::vector<T> array = std::move(items_.back());
      items_.pop_back();
      if (array.size() >= minimum) return array;
      // too short: dropped, and the search goes on
    }
    return std::vector<T>(detail::NextPowerOfTwo(minimumLength));
  }

  /// Takes the array back; an empty (moved-from) array is ignored.
  void Return(std::vector<T>&& array) {
    if (array.empty()) return;
    items_.push_back(std::move(array));
  }

  /// Empties the pool and detaches it; the next use makes a fresh pool.
  void Clear() override {
    items_.clear();
    if (instance_ == this) instance_ = nullptr;
  }

  size_t Count() const { return items_.size(); }

 private:
  ArrayPoolOf() { items_.reserve(1); }
  std::vector<std::vector<T>> items_;
  static inline ArrayPoolOf* instance_ = nullptr;
};

class ArrayPool {
 public:
  template <class T>
  static std::vector<T> Rent(int minimumLength) {
    return ArrayPoolOf<T>::GetInstance().Rent(minimumLength);
  }
  template <class T>
  static void Return(std::vector<T>&& array) {
    ArrayPoolOf<T>::GetInstance().Return(std::move(array));
  }
  static void ClearAll() { detail::ArrayPoolRegistry().ClearAll(); }
  /// Pools created since the last ClearAll.
  static size_t RegistryCount() { return detail::ArrayPoolRegistry().Count(); }
};

}  // namespace kestrel
