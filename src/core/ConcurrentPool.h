#pragma once
// Thread-safe pool of plain objects of any default-constructible type, used
// from the socket threads and the main thread at once. Like ListPool it resets
// nothing; unlike it, it is never cleared. In builds with debug checks,
// releasing an object that the pool already holds is reported and ignored.

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "core/Log.h"

namespace kestrel {

template <class T>
class ConcurrentPool {
 public:
  static std::unique_ptr<T> Get() {
    Store& store = GetStore();
    {
      std::lock_guard<std::mutex> lock(store.mutex);
      if (!store.items.empty()) {
        std::unique_ptr<T> item = std::move(store.items.back());
        store.items.pop_back();
        return item;
      }
    }
    return std::make_unique<T>();
  }

  static void Release(std::unique_ptr<T> item) {
    if (!item) return;
    Store& store = GetStore();
    std::lock_guard<std::mutex> lock(store.mutex);
#if KESTREL_DEBUG_CHECKS
    if (std::any_of(store.items.begin(), store.items.end(),
                    [&](const std::unique_ptr<T>& p) { return p.get() == item.get(); })) {
      Log::Error("ConcurrentPool: an object was released twice; the second release is ignored");
      (void)item.release();  // the pool already owns it
      return;
    }
#endif
    store.items.push_back(std::move(item));
  }

  static size_t Count() {
    Store& store = GetStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    return store.items.size();
  }

 private:
  struct Store {
    std::mutex mutex;
    std::vector<std::unique_ptr<T>> items;
  };
  static Store& GetStore() {
    static Store* store = new Store();  // lives to the end of the process, used from any thread
    return *store;
  }
};

}  // namespace kestrel
