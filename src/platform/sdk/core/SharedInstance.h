#pragma once
// The SDK layer's process-wide instances (context, hub, facade): created on
// first use, exactly once under concurrent first use, and never released
// while the program runs; Reset drops one so tests start from a fresh one.
// The class makes SharedInstance<T> a friend for its private constructor.

#include <mutex>

namespace kestrel::platform::sdk {

template <class T>
class SharedInstance {
 public:
  static T& Get() {
    std::lock_guard<std::mutex> lock(Mutex());
    T*& slot = Slot();
    if (!slot) slot = new T();
    return *slot;
  }
  static void Reset() {
    std::lock_guard<std::mutex> lock(Mutex());
    delete Slot();
    Slot() = nullptr;
  }

 private:
  static std::mutex& Mutex() {
    static auto* m = new std::mutex();
    return *m;
  }
  static T*& Slot() {
    static T* slot = nullptr;
    return slot;
  }
};

}  // namespace kestrel::platform::sdk
