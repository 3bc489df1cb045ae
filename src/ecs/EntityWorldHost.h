#pragma once
// The process-wide entity world and a static entity API for game code. The
// host and its world are made on first use (register system types before);
// when the ordering rules of the system types form a cycle, making it fails
// with SystemOrderCycleError, now and on every later use.

#include <memory>

#include "core/Singleton.h"
#include "ecs/EntityWorld.h"

namespace kestrel::ecs {

class EntityWorldHost : public Singleton<EntityWorldHost> {
 public:
  static EntityWorldHost& Instance() { return GetInstance(); }
  /// Whether the host has been made (never makes it).
  static bool HasInstance();

  static EntityWorld& GetWorld() { return Instance().World; }
  /// False when there is no host yet.
  static bool IsAlive(const EntityId& entity) { return HasInstance() && GetWorld().IsAlive(entity); }
  static void Activate(const EntityId& entity) { GetWorld().Activate(entity); }
  static void Deactivate(const EntityId& entity) { GetWorld().Deactivate(entity); }

  /// Runs the systems; called once per frame by the main game object or the battle context.
  void Update() { World.RunSystems(); }
  /// Destroys every entity; called by the battle context's reset.
  void Clear() { World.Clear(); }

  template <class T>
  static void AddComponent(const EntityId& entity, const T& value) {
    GetWorld().AddComponent(entity, value);
  }
  template <class T>
  static std::shared_ptr<T> AddComponent(const EntityId& entity, std::shared_ptr<T> object) {
    return GetWorld().AddComponentObject(entity, std::move(object));
  }
  template <class T>
    requires std::is_base_of_v<engine::Object, T>
  static engine::Ref<T> AddComponent(const EntityId& entity, engine::Ref<T> object) {
    return GetWorld().AddComponentObject(entity, object);
  }
  template <class T>
  static void SetValueComponent(const EntityId& entity, const T& value) {
    GetWorld().AddOrReplaceComponent(entity, value);
  }
  template <class T>
  static void RemoveComponent(const EntityId& entity) {
    GetWorld().RemoveComponent<T>(entity);
  }
  template <class T>
  static T& GetComponentValue(const EntityId& entity) {
    return GetWorld().GetComponentValue<T>(entity);
  }
  template <class T>
  static T* GetComponent(const EntityId& entity) {
    return GetWorld().GetComponent<T>(entity);
  }
  template <class T>
  static T* TryGetComponent(const EntityId& entity) {
    return GetWorld().TryGetComponent<T>(entity);
  }

  EntityWorld World;

 private:
  friend class Singleton<EntityWorldHost>;
  EntityWorldHost();
};

}  // namespace kestrel::ecs
