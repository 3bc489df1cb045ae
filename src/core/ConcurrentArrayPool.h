#pragma once
// Scratch arrays shared by the socket threads and the main thread. Any thread
// may rent and return at once; new arrays have exactly the requested length.
// One store per element type for the whole process; never cleared.

#include <mutex>
#include <vector>

namespace kestrel {

template <class T>
class ConcurrentArrayPoolOf {
 public:
  static std::vector<T> Rent(int minimumLength) {
    size_t minimum = minimumLength > 0 ? static_cast<size_t>(minimumLength) : 0;
    Store& store = GetStore();
    for (;;) {
      std::vector<T> array;
      {
        std::lock_guard<std::mutex> lock(store.mutex);
        if (store.items.empty()) break;
        array = std::move(store.items.back());
        store.items.pop_back();
      }
      if (array.size() >= minimum) return array;
    }
    return std::vector<T>(minimum);
  }

  /// Takes the array back; an empty (moved-from) array is ignored.
  static void Return(std::vector<T>&& array) {
    if (array.empty()) return;
    Store& store = GetStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    store.items.push_back(std::move(array));
  }

  static size_t Count() {
    Store& store = GetStore();
    std::lock_guard<std::mutex> lock(store.mutex);
    return store.items.size();
  }

 private:
  struct Store {
    std::mutex mutex;
    std::vector<std::vector<T>> items;
  };
  static Store& GetStore() {
    static Store* store = new Store();  // lives to the end of the process, used from any thread
    return *store;
  }
};

class ConcurrentArrayPool {
 public:
  template <class T>
  static std::vector<T> Rent(int minimumLength) {
    return ConcurrentArrayPoolOf<T>::Rent(minimumLength);
  }
  template <class T>
  static void Return(std::vector<T>&& array) {
    ConcurrentArrayPoolOf<T>::Return(std::move(array));
  }
};

}  // namespace kestrel
