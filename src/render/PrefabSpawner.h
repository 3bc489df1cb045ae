#pragma once
// Prefabs by name and spawning them through the scene's object pool.
//
// PrefabRegistry is the scene's singleton component holding name -> prefab;
// PrefabSpawner::Spawn<T> looks a name up there and spawns the prefab with
// ObjectPool::SpawnStatic, answering the instance's T. An unknown name is
// logged and gives null; a registered prefab that was destroyed gives null
// quietly. Main thread only.

#include <string>
#include <string_view>
#include <unordered_map>

#include "core/GameObjectSingleton.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "render/ObjectPool.h"

namespace kestrel::render {

class PrefabRegistry final : public engine::Behaviour {
 public:
  /// The scene's registry (found, or made on a new object).
  static engine::Ref<PrefabRegistry> GetInstance() { return ComponentSingleton<PrefabRegistry>::GetInstance(); }

  /// Adds or replaces the prefab under the name.
  void Register(std::string name, const engine::Ref<engine::GameObject>& prefab) {
    prefabs_[std::move(name)] = prefab;
  }
  void Unregister(std::string_view name);
  /// Whether the name is registered (its prefab may since have been destroyed).
  bool TryGet(std::string_view name, engine::Ref<engine::GameObject>& prefab) const;
  int Count() const { return static_cast<int>(prefabs_.size()); }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  std::unordered_map<std::string, engine::Ref<engine::GameObject>, Hash, std::equal_to<>> prefabs_;
};

struct PrefabSpawner {
  static constexpr const char* kUnknownPrefab = "PrefabSpawner: no prefab is registered under the name ";

  /// The registered prefab spawned at the pose under the parent; null for an
  /// unknown name (logged) or a destroyed prefab.
  static engine::Ref<engine::GameObject> SpawnObject(std::string_view name, const engine::Ref<engine::Transform>& parent,
                                                     engine::Vector3 position, engine::Quaternion rotation,
                                                     bool worldPositionStays);

  template <class T>
  static engine::Ref<T> Spawn(std::string_view name, const engine::Ref<engine::Transform>& parent,
                              engine::Vector3 position, engine::Quaternion rotation, bool worldPositionStays) {
    engine::Ref<engine::GameObject> go = SpawnObject(name, parent, position, rotation, worldPositionStays);
    if constexpr (std::is_same_v<T, engine::GameObject>) {
      return go;
    } else {
      return go ? go->GetComponent<T>() : engine::Ref<T>();
    }
  }
  /// At the origin with no rotation, parented without keeping the world pose.
  template <class T>
  static engine::Ref<T> Spawn(std::string_view name, const engine::Ref<engine::Transform>& parent) {
    return Spawn<T>(name, parent, engine::Vector3{0, 0, 0}, engine::Quaternion::identity(), false);
  }
};

}  // namespace kestrel::render
