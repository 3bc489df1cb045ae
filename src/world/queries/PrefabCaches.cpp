#include "world/queries/PrefabCaches.h"

#include "core/CollectionErrors.h"
#include "core/StateRegistry.h"
#include "engine/Transform.h"
#include "world/queries/PhysicsQuery.h"

namespace kestrel::world {

namespace {

using Instances = std::unordered_map<int64_t, engine::Ref<engine::GameObject>>;

engine::Ref<engine::GameObject> MakeInstance(const engine::Ref<engine::GameObject>& prefab,
                                             const engine::Ref<engine::GameObject>& root) {
  if (!prefab) throw NullReferenceError("prefab cache: no prefab");
  engine::Ref<engine::GameObject> instance = engine::Object::Instantiate(prefab, root->transform(), true);
  if (!instance) throw NullReferenceError("prefab cache: the prefab could not be instantiated");
  instance->SetActive(false);
  return instance;
}

void PreloadInto(Instances& entries, int64_t key, const engine::Ref<engine::GameObject>& prefab,
                 const engine::Ref<engine::GameObject>& root) {
  auto it = entries.find(key);
  if (it != entries.end() && it->second) return;
  entries[key] = MakeInstance(prefab, root);
}

engine::Ref<engine::GameObject> GetFrom(const Instances& entries, int64_t key) {
  auto it = entries.find(key);
  return it == entries.end() ? engine::Ref<engine::GameObject>() : it->second;
}

}  // namespace

Instances& PrefabCache::Entries() {
  static auto* entries = new Instances();
  return *entries;
}

void PrefabCache::Preload(int64_t key, const engine::Ref<engine::GameObject>& prefab) {
  PreloadInto(Entries(), key, prefab, PhysicsQuery::GetSceneRoot4());
}

engine::Ref<engine::GameObject> PrefabCache::Get(int64_t key) { return GetFrom(Entries(), key); }

void PrefabCache::DeactivateAll() {
  for (auto& [key, instance] : Entries()) {
    if (instance) instance->SetActive(false);
  }
}

Instances& PrefabCacheB::Entries() {
  static auto* entries = new Instances();
  return *entries;
}

void PrefabCacheB::Preload(int64_t key, const engine::Ref<engine::GameObject>& prefab) {
  PreloadInto(Entries(), key, prefab, PhysicsQuery::GetSceneRoot4());
}

engine::Ref<engine::GameObject> PrefabCacheB::Get(int64_t key) { return GetFrom(Entries(), key); }

void PrefabCacheA::Preload(int64_t key, const engine::Ref<engine::Component>& prefab) {
  if (StateRegistry::Find(key)) return;
  if (!prefab) throw NullReferenceError("prefab cache: no prefab");
  // The clone's component at the prefab component's place on its object.
  const auto originals = prefab->gameObject()->GetComponents<engine::Component>();
  size_t index = 0;
  while (index < originals.size() && originals[index] != prefab) ++index;
  engine::Ref<engine::GameObject> instance = MakeInstance(prefab->gameObject(), PhysicsQuery::GetSceneRoot3());
  const auto clones = instance->GetComponents<engine::Component>();
  if (index >= clones.size()) throw NullReferenceError("prefab cache: the instance lacks the prefab's component");
  StateRegistry::Set(key, clones[index]);
}

}  // namespace kestrel::world
