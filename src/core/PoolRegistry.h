#pragma once
// The list behind the clearable static pools (ListPool, ArrayPool): each
// per-type pool enters itself when it is created, and ClearAll empties and
// forgets every one of them at once.

#include <memory>
#include <vector>

namespace kestrel::detail {

class ClearablePool {
 public:
  virtual ~ClearablePool() = default;
  virtual void Clear() = 0;
};

class PoolRegistry {
 public:
  void Register(std::unique_ptr<ClearablePool> pool) { pools_.push_back(std::move(pool)); }
  /// Clears every registered pool in registration order, then forgets them.
  void ClearAll();
  size_t Count() const { return pools_.size(); }

 private:
  std::vector<std::unique_ptr<ClearablePool>> pools_;
};

}  // namespace kestrel::detail
