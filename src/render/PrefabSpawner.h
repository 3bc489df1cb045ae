#pragma once
// Spawning registered prefabs by name through the scene's object pool.
//
// PrefabSpawner::Spawn<T> looks a name up in the prefab registry and spawns the prefab with
// ObjectPool::SpawnStatic, answering the instance's T. An unknown name is
// logged and gives null; a registered prefab that was destroyed gives null
// quietly. Main thread only.

#include <string_view>
#include <type_traits>

#include "engine/GameObject.h"
#include "render/pool/ObjectPool.h"
#include "render/pool/PrefabRegistry.h"

namespace kestrel::render {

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
