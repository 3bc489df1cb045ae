/*
 * Builds inactive prefab instances and files them by key in one of two places. The detail
 * functions serve the InstanceCache templates and work on whichever map they are handed, while
 * PrefabCacheA puts a component of its instance in the StateRegistry. Both go through
 * MakeInstance, and both check for an existing entry first, so a repeated preload is cheap.
 */
#include "world/queries/PrefabCaches.h"

#include "core/CollectionErrors.h"
#include "core/StateRegistry.h"
#include "engine/Transform.h"
#include "world/queries/PhysicsQuery.h"

namespace kestrel::world {

namespace {

engine::Ref<engine::GameObject> MakeInstance(const engine::Ref<engine::GameObject>& prefab,
                                             const engine::Ref<engine::GameObject>& root) {
  if (!prefab) throw NullReferenceError("prefab cache: no prefab");
  engine::Ref<engine::GameObject> instance = engine::Object::Instantiate(prefab, root->transform(), true);
  if (!instance) throw NullReferenceError("prefab cache: the prefab could not be instantiated");
  instance->SetActive(false);
  return instance;
}

}  // namespace

namespace detail {

// A live instance is kept even if a different prefab is passed. MakeInstance runs before the key
// is inserted, so a throw adds no entry.
void PreloadInstance(Instances& entries, int64_t key, const engine::Ref<engine::GameObject>& prefab) {
  auto it = entries.find(key);
  if (it != entries.end() && it->second) return;
  entries[key] = MakeInstance(prefab, PhysicsQuery::GetSceneRoot4());
}

engine::Ref<engine::GameObject> FindInstance(const Instances& entries, int64_t key) {
  auto it = entries.find(key);
  return it == entries.end() ? engine::Ref<engine::GameObject>() : it->second;
}

void DeactivateInstances(Instances& entries) {
  for (auto& [key, instance] : entries) {
    if (instance) instance->SetActive(false);
  }
}

}  // namespace detail

void PrefabCacheA::Preload(int64_t key, const engine::Ref<engine::Component>& prefab) {
  if (StateRegistry::Find(key)) return;
  if (!prefab) throw NullReferenceError("prefab cache: no prefab");
  // The clone's component at the prefab component's place on its object.
  const auto originals = prefab->gameObject()->GetComponents<engine::Component>();
  size_t index = 0;
  while (index < originals.size() && originals[index] != prefab) ++index;
  engine::Ref<engine::GameObject> instance = MakeInstance(prefab->gameObject(), PhysicsQuery::GetSceneRoot3());
  const auto clones = instance->GetComponents<engine::Component>();
  // Relies on the clone listing its components in the prefab's order: a prefab component found at
  // index 2 is matched by clones[2].
  if (index >= clones.size()) throw NullReferenceError("prefab cache: the instance lacks the prefab's component");
  StateRegistry::Set(key, clones[index]);
}

}  // namespace kestrel::world
