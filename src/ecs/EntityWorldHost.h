#pragma once
// The process-wide entity world and a static entity API for game code. The
// host and its world are made on first use (register system types before);
// when the ordering rules of the system types form a cycle, making it fails
// with SystemOrderCycleError, now and on every later use.

#include <memory>
#include <vector>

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

  // The typed component operations on the default world (see EntityWorld).

  template <class T>
  static T* AddComponent(const EntityId& entity, std::shared_ptr<T> object) {
    return GetWorld().AddComponent(entity, std::move(object));
  }
  template <class T>
    requires std::is_base_of_v<engine::Object, T>
  static T* AddComponent(const EntityId& entity, engine::Ref<T> object) {
    return GetWorld().AddComponent(entity, object);
  }
  template <class T>
  static T* SetComponent(const EntityId& entity, std::shared_ptr<T> object) {
    return GetWorld().SetComponent(entity, std::move(object));
  }
  template <class T>
    requires std::is_base_of_v<engine::Object, T>
  static T* SetComponent(const EntityId& entity, engine::Ref<T> object) {
    return GetWorld().SetComponent(entity, object);
  }
  template <class T>
  static T* GetComponent(const EntityId& entity) {
    return GetWorld().GetComponent<T>(entity);
  }
  template <class T>
  static T* TryGetComponent(const EntityId& entity) {
    return GetWorld().TryGetComponent<T>(entity);
  }
  template <class T>
  static void RemoveComponent(const EntityId& entity) {
    GetWorld().RemoveComponent<T>(entity);
  }
  template <class T>
  static void TryRemoveComponent(const EntityId& entity) {
    GetWorld().TryRemoveComponent<T>(entity);
  }
  template <class T>
  static void AddComponentValue(const EntityId& entity, const T& value = T{}) {
    GetWorld().AddComponentValue(entity, value);
  }
  template <class T>
  static void SetComponentValue(const EntityId& entity, const T& value = T{}) {
    GetWorld().SetComponentValue(entity, value);
  }
  template <class T>
  static T& GetComponentValue(const EntityId& entity) {
    return GetWorld().GetComponentValue<T>(entity);
  }
  template <class T>
  static T& TryGetComponentValue(const EntityId& entity, bool& exists) {
    return GetWorld().TryGetComponentValue<T>(entity, exists);
  }
  template <class T>
  static void ReplaceComponentValue(const EntityId& entity, T value) {
    GetWorld().ReplaceComponentValue(entity, value);
  }
  template <class T>
  static void RemoveComponentValue(const EntityId& entity) {
    GetWorld().RemoveComponentValue<T>(entity);
  }
  template <class T>
  static void TryRemoveComponentValue(const EntityId& entity) {
    GetWorld().TryRemoveComponentValue<T>(entity);
  }
  template <class T>
  static bool HasComponent(const EntityId& entity) {
    return GetWorld().HasComponent<T>(entity);
  }
  /// AddComponentValue with the all-zero T on the entity and on each entity
  /// listed in its EntityChildren (direct children only).
  template <class T>
  static void AddComponentValueWithChildren(EntityId entity);

  EntityWorld World;

 private:
  friend class Singleton<EntityWorldHost>;
  EntityWorldHost();
};

/// The entity ids of an object's child entities, in the order found under the
/// object (the object itself excluded).
class EntityChildren : public ComponentBase {
 public:
  std::vector<EntityId> Items;
};

template <class T>
void EntityWorldHost::AddComponentValueWithChildren(EntityId entity) {
  AddComponentValue<T>(entity);
  const EntityChildren* children = TryGetComponent<EntityChildren>(entity);
  if (!children) return;
  for (const EntityId& child : children->Items) AddComponentValue<T>(child);
}

}  // namespace kestrel::ecs
