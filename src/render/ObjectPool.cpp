/*
 * Reuses instances per prefab instead of creating and destroying them. Spawn takes a parked
 * instance or makes one, and records it in spawned_ under a rising order number, with orderOf_
 * leading from the instance ID to that number. Recycle follows the same path back, removes both
 * records and parks the instance under the pool's transform. The two maps must change together.
 * Instances may be destroyed from outside, so their handles are tested before use or counting.
 */
#include "render/ObjectPool.h"

#include "engine/Player.h"

namespace kestrel::render {

using engine::GameObject;
using engine::Ref;
using engine::Transform;

Ref<ObjectPool> ObjectPool::GetInstance() {
  static Ref<ObjectPool> cached;
  if (cached) return cached;
  // The search includes inactive objects, because the root created below is inactive.
  cached = engine::Player::Current().FindObjectOfType<ObjectPool>(true);
  if (!cached) {
    Ref<GameObject> root = GameObject::Create("ObjectPool");
    // Inactive before anything is parked, so parked instances never wake in it.
    root->SetActive(false);
    cached = root->AddComponent<ObjectPool>();
  }
  return cached;
}

bool ObjectPool::HasPool(const Ref<GameObject>& prefab) const { return prefab && parked_.count(prefab->GetInstanceID()); }

const std::vector<Ref<GameObject>>* ObjectPool::ParkedOf(const Ref<GameObject>& prefab) const {
  if (!prefab) return nullptr;
  auto it = parked_.find(prefab->GetInstanceID());
  return it == parked_.end() ? nullptr : &it->second;
}

std::vector<Ref<GameObject>>& ObjectPool::ListOf(const Ref<GameObject>& prefab) {
  // The lookup creates an empty list for a new prefab. After a first Spawn, HasPool is therefore
  // true and CreatePool no longer fills that pool.
  return parked_[prefab->GetInstanceID()];
}

void ObjectPool::CreatePool(const Ref<GameObject>& prefab, int initialSize) {
  if (!prefab || HasPool(prefab)) return;
  std::vector<Ref<GameObject>>& list = ListOf(prefab);
  for (int i = 0; i < initialSize; ++i) {
    Ref<GameObject> instance = Object::Instantiate(prefab, transform(), false);
    if (instance) list.push_back(instance);
  }
}

Ref<GameObject> ObjectPool::Spawn(const Ref<GameObject>& prefab, engine::Vector3 position, engine::Quaternion rotation,
                                  const Ref<Transform>& parent, bool worldPositionStays) {
  if (!prefab) return nullptr;
  std::vector<Ref<GameObject>>& list = ListOf(prefab);
  Ref<GameObject> instance;
  // Takes the last parked instance first and drops handles whose object has been destroyed, until
  // a live one turns up or the list is empty.
  while (!list.empty() && !instance) {
    instance = list.back();
    list.pop_back();
  }
  if (!instance) instance = Object::Instantiate(prefab);
  if (!instance) return nullptr;
  uint64_t order = nextOrder_++;
  spawned_[order] = Spawned{instance, prefab};
  orderOf_[instance->GetInstanceID()] = order;
  Ref<Transform> t = instance->transform();
  t->SetPositionAndRotation(position, rotation);
  // Parented after the pose is set: with worldPositionStays the pose holds in the world, without
  // it the local pose carries over and counts relative to the parent.
  t->SetParent(parent, worldPositionStays);
  return instance;
}

Ref<GameObject> ObjectPool::SpawnStatic(const Ref<GameObject>& prefab, engine::Vector3 position,
                                        engine::Quaternion rotation, const Ref<Transform>& parent,
                                        bool worldPositionStays) {
  return GetInstance()->Spawn(prefab, position, rotation, parent, worldPositionStays);
}

void ObjectPool::Park(const Ref<GameObject>& instance, const Ref<GameObject>& prefab) {
  // The local pose is kept, so a parent's scale does not creep into the instance.
  instance->transform()->SetParent(transform(), false);
  ListOf(prefab).push_back(instance);
}

void ObjectPool::Recycle(const Ref<GameObject>& instance) {
  if (!instance) return;
  auto it = orderOf_.find(instance->GetInstanceID());
  if (it == orderOf_.end()) {
    if (instance->transform()->parent() == transform()) return;  // already parked: a second recycle
    Object::Destroy(instance);
    return;
  }
  auto entry = spawned_.find(it->second);
  // Copied out first, since erasing the entry ends the life of its prefab handle.
  Ref<GameObject> prefab = entry->second.prefab;
  spawned_.erase(entry);
  orderOf_.erase(it);
  if (prefab) {
    Park(instance, prefab);
  } else {
    Object::Destroy(instance);  // nothing left to spawn it for
  }
}

void ObjectPool::RecycleAll(const Ref<GameObject>& prefab) {
  if (!prefab) return;
  PruneSpawned();
  // Collected first, because Recycle erases from spawned_ and would upset a loop running over it.
  std::vector<Ref<GameObject>> mine;
  for (const auto& [order, s] : spawned_)
    if (s.prefab == prefab) mine.push_back(s.instance);
  for (const auto& instance : mine) Recycle(instance);
}

int ObjectPool::CountPooled(const Ref<GameObject>& prefab) {
  if (!prefab) return 0;
  auto it = parked_.find(prefab->GetInstanceID());
  if (it == parked_.end()) return 0;
  std::erase_if(it->second, [](const Ref<GameObject>& go) { return !go; });
  return static_cast<int>(it->second.size());
}

int ObjectPool::CountSpawned(const Ref<GameObject>& prefab) {
  if (!prefab) return 0;
  PruneSpawned();
  int n = 0;
  for (const auto& [order, s] : spawned_)
    if (s.prefab == prefab) ++n;
  return n;
}

void ObjectPool::DestroyPooled(const Ref<GameObject>& prefab) {
  if (!prefab) return;
  auto it = parked_.find(prefab->GetInstanceID());
  if (it == parked_.end()) return;
  for (const auto& go : it->second)
    if (go) Object::Destroy(go);
  // The empty list stays in the map, so HasPool still answers true for this prefab.
  it->second.clear();
}

void ObjectPool::DestroyAll(const Ref<GameObject>& prefab) {
  // Recycling comes first, so that the spawned instances are parked by the time the parked ones
  // are destroyed.
  RecycleAll(prefab);
  DestroyPooled(prefab);
}

void ObjectPool::PruneSpawned() {
  for (auto it = spawned_.begin(); it != spawned_.end();) {
    if (it->second.instance) {
      ++it;
      continue;
    }
    // A destroyed instance can no longer be asked for its ID, so its record is found by order
    // number, with a search through the whole map.
    for (auto o = orderOf_.begin(); o != orderOf_.end(); ++o)
      if (o->second == it->first) {
        orderOf_.erase(o);
        break;
      }
    it = spawned_.erase(it);
  }
}

}  // namespace kestrel::render
