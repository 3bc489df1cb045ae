#pragma once
// A word of independent flag bits that reports every change to its listeners.
// Listeners may be added and removed from any thread; the flags themselves
// belong to the main thread.

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/Callback.h"

namespace kestrel {

class FlagSet {
 public:
  explicit FlagSet(int32_t flags = 0, Callback<> changed = {});
  FlagSet(const FlagSet& other);
  FlagSet& operator=(const FlagSet& other);

  int32_t flags() const { return flags_; }
  bool Has(int32_t mask) const { return (flags_ & mask) == mask; }

  void Set(int32_t mask);
  void Clear(int32_t mask);
  void ClearAll();

  void AddChanged(const Callback<>& handler);
  void RemoveChanged(const Callback<>& handler);

 private:
  void Assign(int32_t flags);
  using Shared = std::shared_ptr<const Callback<>>;
  int32_t flags_;
  std::atomic<Shared> changed_;
};

}  // namespace kestrel
