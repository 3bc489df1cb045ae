#include "render/PrefabSpawner.h"

#include "core/Log.h"

namespace kestrel::render {

void PrefabRegistry::Unregister(std::string_view name) {
  auto it = prefabs_.find(name);
  if (it != prefabs_.end()) prefabs_.erase(it);
}

bool PrefabRegistry::TryGet(std::string_view name, engine::Ref<engine::GameObject>& prefab) const {
  auto it = prefabs_.find(name);
  if (it == prefabs_.end()) {
    prefab = nullptr;
    return false;
  }
  prefab = it->second;
  return true;
}

engine::Ref<engine::GameObject> PrefabSpawner::SpawnObject(std::string_view name,
                                                           const engine::Ref<engine::Transform>& parent,
                                                           engine::Vector3 position, engine::Quaternion rotation,
                                                           bool worldPositionStays) {
  engine::Ref<engine::GameObject> prefab;
  if (!PrefabRegistry::GetInstance()->TryGet(name, prefab)) {
    Log::Error(std::string(kUnknownPrefab).append(name));
    return nullptr;
  }
  if (!prefab) return nullptr;
  return ObjectPool::SpawnStatic(prefab, position, rotation, parent, worldPositionStays);
}

}  // namespace kestrel::render
