#pragma once
// Main-thread pool of plain objects of any default-constructible type:
//
//   std::unique_ptr<std::vector<int>> list = ListPool::Get<std::vector<int>>();
//   ... fill and use ...
//   list->clear();                       // the pool resets nothing itself
//   ListPool::Release(std::move(list));
//
// A stored object is handed out again exactly as it was released. One
// TypePool<T> per type, created on first use; ClearAll (battle teardown) drops
// every stored object. In builds with debug checks, releasing an object that
// the pool already holds is reported and ignored. No lock.

#include <algorithm>
#include <memory>
#include <vector>

#include "core/Log.h"
#include "core/PoolRegistry.h"

namespace kestrel {

namespace detail {
PoolRegistry& ListPoolRegistry();
PoolRegistry& RecordPoolRegistry();
// The two pool families: one pool per type in each, cleared together.
struct ListFamily {
  static PoolRegistry& Registry() { return ListPoolRegistry(); }
};
struct RecordFamily {
  static PoolRegistry& Registry() { return RecordPoolRegistry(); }
};
}  // namespace detail

template <class T, class Family = detail::ListFamily>
class TypePool final : public detail::ClearablePool {
 public:
  static TypePool& GetInstance() {
    if (!instance_) {
      auto pool = std::unique_ptr<TypePool>(new TypePool());
      instance_ = pool.get();
      Family::Registry().Register(std::move(pool));
    }
    return *instance_;
  }
  static bool HasInstance() { return instance_ != nullptr; }

  std::unique_ptr<T> Get() {
    if (items_.empty()) return std::make_unique<T>();
    std::unique_ptr<T> item = std::move(items_.back());
    items_.pop_back();
    return item;
  }

  void Release(std::unique_ptr<T> item) {
    if (!item) return;
#if KESTREL_DEBUG_CHECKS
    if (std::any_of(items_.begin(), items_.end(), [&](const std::unique_ptr<T>& p) { return p.get() == item.get(); })) {
      Log::Error("ListPool: an object was released twice; the second release is ignored");
      (void)item.release();  // the pool already owns it
      return;
    }
#endif
    items_.push_back(std::move(item));
  }

  /// Release without the debug scan, for callers that catch double releases
  /// themselves (battle commands keep an idle flag): the scan costs a pass
  /// over the pool, and their pools hold thousands.
  void ReleaseTrusted(std::unique_ptr<T> item) {
    if (item) items_.push_back(std::move(item));
  }

  void Prewarm(int count) {
    for (int i = 0; i < count; ++i) items_.push_back(std::make_unique<T>());
  }

  void Clear() override {
    items_.clear();
    if (instance_ == this) instance_ = nullptr;
  }

  size_t Count() const { return items_.size(); }

 private:
  TypePool() { items_.reserve(1); }
  std::vector<std::unique_ptr<T>> items_;
  static inline TypePool* instance_ = nullptr;
};

class ListPool {
 public:
  template <class T>
  static std::unique_ptr<T> Get() {
    return TypePool<T>::GetInstance().Get();
  }
  template <class T>
  static void Release(std::unique_ptr<T> item) {
    TypePool<T>::GetInstance().Release(std::move(item));
  }
  template <class T>
  static void Prewarm(int count) {
    TypePool<T>::GetInstance().Prewarm(count);
  }
  static void ClearAll() { detail::ListPoolRegistry().ClearAll(); }
  /// Pools created since the last ClearAll.
  static size_t RegistryCount() { return detail::ListPoolRegistry().Count(); }
};

/// The second family, for pooled message records: a type pooled here and in
/// ListPool has two separate pools.
class RecordPool {
 public:
  template <class T>
  static std::unique_ptr<T> Get() {
    return TypePool<T, detail::RecordFamily>::GetInstance().Get();
  }
  template <class T>
  static void Release(std::unique_ptr<T> item) {
    TypePool<T, detail::RecordFamily>::GetInstance().Release(std::move(item));
  }
  template <class T>
  static size_t Count() {
    return TypePool<T, detail::RecordFamily>::HasInstance() ? TypePool<T, detail::RecordFamily>::GetInstance().Count()
                                                            : 0;
  }
  static void ClearAll() { detail::RecordPoolRegistry().ClearAll(); }
};

}  // namespace kestrel
