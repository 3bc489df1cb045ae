/*
 * Keeps a map from name to prefab and a list of the same names in step, because the unordered map
 * alone would lose the registration order. Register fills both and then has the object pool ensure
 * a pool; Clear walks the list to destroy instances before it empties all three containers.
 */
#include "render/pool/PrefabRegistry.h"

#include "core/CollectionErrors.h"
#include "render/pool/ObjectPool.h"

namespace kestrel::render {

using engine::GameObject;
using engine::Ref;

bool PrefabRegistry::Contains(std::string_view name) { return GetInstance()->prefabs_.count(name) > 0; }

Ref<GameObject> PrefabRegistry::Register(const std::string& name, const Ref<GameObject>& prefab, int preloadCount) {
  if (!prefab) throw ArgumentNullError("Value cannot be null.");
  Ref<PrefabRegistry> registry = GetInstance();
  // Both checks come before the first write, so a refused call leaves map and list matching.
  if (registry->prefabs_.count(name)) throw InvalidOperationError(name + kDuplicateSuffix);
  registry->prefabs_.emplace(name, prefab);
  registry->order_.push_back(name);
  ObjectPool::GetInstance()->EnsurePool(prefab, preloadCount);
  return prefab;
}

void PrefabRegistry::Clear() {
  Ref<PrefabRegistry> registry = GetInstance();
  Ref<ObjectPool> pool = ObjectPool::GetInstance();
  // The lookup by operator[] inserts nothing, since Register puts each listed name in the map too.
  for (const std::string& name : registry->order_) pool->DestroyAll(registry->prefabs_[name]);
  registry->prefabs_.clear();
  registry->order_.clear();
  registry->typePrefabs_.clear();
}

bool PrefabRegistry::TryGet(std::string_view name, Ref<GameObject>& prefab) const {
  auto it = prefabs_.find(name);
  if (it == prefabs_.end()) {
    prefab = nullptr;
    return false;
  }
  prefab = it->second;
  return true;
}

}  // namespace kestrel::render
