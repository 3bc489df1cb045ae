#pragma once
// Battle-scoped managers: components that exist at most once at a time. The
// component registers itself when the engine wakes it and deregisters when the
// engine destroys it; GetInstance never creates one and answers null while no
// component of the type is alive.
//
//   class CullingManager final : public BattleSingleton<CullingManager> {
//    protected:
//     void OnInit() override { BattleSingleton::OnInit(); ... }
//   };
//
// A second component of the type logs an error and stays unregistered; its
// destruction leaves the registered one alone. Main thread only.

#include <string>

#include "core/Log.h"
#include "core/TypeName.h"
#include "engine/Behaviour.h"

namespace kestrel {

template <class T>
class BattleSingleton : public engine::Behaviour {
 public:
  /// The registered component, or null (a destroyed one reads null too).
  static T* GetInstance() { return Instance().get(); }

  void Awake() override {
    if (GetInstance()) {
      Log::Error("BattleSingleton<" + kestrel::TypeName<T>() + ">: an instance is registered already; the duplicate stays unregistered");
      return;
    }
    Instance() = engine::Ref<T>(static_cast<T*>(this));
    OnInit();
  }

  void OnDestroy() override {
    if (Instance().get() != this) return;
    Instance() = nullptr;
    OnRelease();
  }

 protected:
  BattleSingleton() = default;
  /// Right after registration; overrides call this first.
  virtual void OnInit() {}
  /// Right after deregistration; overrides call this last.
  virtual void OnRelease() {}

 private:
  static engine::Ref<T>& Instance() {
    static engine::Ref<T> ref;
    return ref;
  }
};

}  // namespace kestrel
