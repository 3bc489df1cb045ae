#pragma once
// Lazily created, never destroyed process-wide instances.
//
//   class ModuleManager : public Singleton<ModuleManager> {
//     friend class Singleton<ModuleManager>;
//     ModuleManager() = default;
//   };
//
// The instance is made on the first GetInstance and lives to the end of the
// process (it is deliberately never deleted, so no static destruction order
// can reach a dead manager). A constructor that throws leaves no instance, and
// every later GetInstance raises the same error again.
//
// Singletons that own an engine object, and components reached as singletons,
// are in core/GameObjectSingleton.h.

#include <exception>

namespace kestrel {

template <class T>
class Singleton {
 public:
  static T& GetInstance() {
    static Holder holder;
    if (holder.error) std::rethrow_exception(holder.error);
    return *holder.value;
  }

 protected:
  Singleton() = default;
  ~Singleton() = default;
  Singleton(const Singleton&) = delete;
  Singleton& operator=(const Singleton&) = delete;

 private:
  struct Holder {
    T* value = nullptr;
    std::exception_ptr error;
    Holder() {
      try {
        value = new T();
      } catch (...) {
        error = std::current_exception();
      }
    }
  };
};

}  // namespace kestrel
