#pragma once
// Singletons tied to engine objects.
//
// GameObjectSingleton<T, C>: a plain singleton whose constructor creates a game
// object named `name` and adds one component C to it (not kept across scene
// loads). Both are reached through weak handles, which read null once the
// engine has destroyed them; the singleton itself stays.
//
// ComponentSingleton<T>: a component reached as a singleton: the live T found
// in the scene, or a new game object named after T (at the origin, identity
// rotation, unit scale) holding a new T. A component class that derives from
// it calls Register from its Awake and Deregister from its OnDestroy: the
// first to wake becomes the instance, a later one logs an error and stays
// unregistered.

#include <string>
#include <utility>

#include "core/Log.h"
#include "core/Singleton.h"
#include "core/TypeName.h"
#include "engine/GameObject.h"
#include "engine/Player.h"

namespace kestrel {

template <class T, class C>
class GameObjectSingleton : public Singleton<T> {
 public:
  engine::Ref<engine::GameObject> gameObject() const { return gameObject_; }
  engine::Ref<C> component() const { return component_; }

 protected:
  explicit GameObjectSingleton(std::string name)
      : gameObject_(engine::GameObject::Create(std::move(name))),
        component_(gameObject_->template AddComponent<C>()) {}

  engine::Ref<engine::GameObject> gameObject_;
  engine::Ref<C> component_;
};

template <class T>
class ComponentSingleton {
 public:
  /// The live instance: the cached one, else one found in the scene (inactive
  /// objects included), else a new one.
  static engine::Ref<T> GetInstance() {
    engine::Ref<T>& cached = Cached();
    if (cached) return cached;
    cached = engine::Player::Current().template FindObjectOfType<T>(true);
    if (!cached) {
      engine::Ref<engine::GameObject> go = engine::GameObject::Create(TypeName<T>());
      go->transform()->SetLocalPosition({0, 0, 0});
      go->transform()->SetLocalRotation(engine::Quaternion::identity());
      go->transform()->SetLocalScale({1, 1, 1});
      cached = go->template AddComponent<T>();
    }
    return cached;
  }
  /// Whether a live instance is cached (never creates one).
  static bool Exists() { return static_cast<bool>(Cached()); }
  static bool HasInstance() { return Exists(); }

 protected:
  /// From the component's Awake: it becomes the instance unless a live one is registered.
  static void Register(T* self) {
    if (Cached()) {
      Log::Error("ComponentSingleton<" + TypeName<T>() + ">: a second instance woke; it stays unregistered");
      return;
    }
    Cached() = engine::Ref<T>(self);
  }
  /// From the component's OnDestroy.
  static void Deregister(T* self) {
    if (Cached().get() == self) Cached() = nullptr;
  }

 private:
  static engine::Ref<T>& Cached() {
    static engine::Ref<T> ref;
    return ref;
  }
};

}  // namespace kestrel
