/*
 * Resolves a name to its prefab and leaves the instance to the pool.
 */
#include "render/PrefabSpawner.h"

#include <string>

#include "core/Log.h"

namespace kestrel::render {

engine::Ref<engine::GameObject> PrefabSpawner::SpawnObject(std::string_view name,
                                                           const engine::Ref<engine::Transform>& parent,
                                                           engine::Vector3 position, engine::Quaternion rotation,
                                                           bool worldPositionStays) {
  engine::Ref<engine::GameObject> prefab;
  // The result tells whether the name is registered, not whether the prefab still exists, so the
  // null test below is a separate case and only a missing name is logged.
  if (!PrefabRegistry::GetInstance()->TryGet(name, prefab)) {
    Log::Error(std::string(kUnknownPrefab).append(name));
    return nullptr;
  }
  if (!prefab) return nullptr;
  return ObjectPool::SpawnStatic(prefab, position, rotation, parent, worldPositionStays);
}

}  // namespace kestrel::render
