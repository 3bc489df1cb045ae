#pragma once
// Singleton base for classes whose only parameterless constructor is
// non-public. A class opts in by declaring that constructor private or
// protected and befriending its base:
//
//   class EffectSpawner : public ReflectedSingleton<EffectSpawner> {
//     friend class ReflectedSingleton<EffectSpawner>;
//     EffectSpawner() = default;
//   };
//
// A class whose parameterless constructor is public (or that grants no access
// to a hidden one) gets SingletonException at GetInstance. Unlike Singleton<T>,
// a constructor that throws leaves no instance and the next access tries again.
// Main thread only: the first access must not race.

#include <memory>
#include <typeindex>

#include "core/SingletonException.h"
#include "core/TypeName.h"

namespace kestrel {

template <class T>
class ReflectedSingleton {
 public:
  static T& GetInstance() {
    if (!instance_) Create();
    return *instance_;
  }
  static bool HasInstance() { return instance_ != nullptr; }

 protected:
  ReflectedSingleton() = default;
  ~ReflectedSingleton() = default;
  ReflectedSingleton(const ReflectedSingleton&) = delete;
  ReflectedSingleton& operator=(const ReflectedSingleton&) = delete;

 private:
  static void Create() {
    if constexpr (std::is_default_constructible_v<T>) {
      Fail("has a public parameterless constructor; a reflected singleton needs a non-public one");
    } else if constexpr (requires { new T(); }) {
      instance_ = new T();  // never deleted: lives to the end of the process
    } else {
      Fail("has no parameterless constructor reachable by its singleton base");
    }
  }
  [[noreturn]] static void Fail(const char* what) {
    std::type_index type(typeid(T));
    throw SingletonException(type, "no singleton of " + TypeName(typeid(T)) + ": the type " + what);
  }

  static inline T* instance_ = nullptr;
};

}  // namespace kestrel
