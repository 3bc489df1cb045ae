/*
 * Keeps instances of prefabs for reuse: Spawn takes a parked instance or makes one, and Despawn
 * parks it again under an inactive transform. Parked instances are listed per prefab instance id.
 * Handed-out ones are held in two maps, spawn order to entry and instance id to spawn order, which
 * must change together. The static slot names the current pool; Awake sets it, and GetInstance
 * finds or creates a pool when it is empty. Destroyed objects turn their handles null, and the
 * lists are cleaned of them while counting, spawning or pruning.
 */
#include "render/pool/ObjectPool.h"

#include <string>

#include "core/ListPool.h"
#include "core/Log.h"
#include "engine/ComponentRegistry.h"
#include "engine/Player.h"
#include "engine/Resources.h"
#include "engine/SerializedFields.h"

namespace kestrel::render {

using engine::GameObject;
using engine::Ref;
using engine::Transform;

Ref<ObjectPool>& ObjectPool::Slot() {
  static Ref<ObjectPool> slot;
  return slot;
}

Ref<ObjectPool> ObjectPool::GetInstance() {
  Ref<ObjectPool>& slot = Slot();
  if (slot) return slot;
  slot = engine::Player::Current().FindObjectOfType<ObjectPool>(true);
  if (slot) {
    slot->gameObject()->SetActive(false);
    return slot;
  }
  // Added while its object is active, so the new pool wakes like a placed one (its awake takes
  // the slot and runs its start-up preload, which a new pool has none of); the object goes
  // inactive before anything is parked, so parked instances never wake in it.
  Ref<GameObject> root = GameObject::Create(kRootName);
  slot = root->AddComponent<ObjectPool>();
  root->SetActive(false);
  return slot;
}

bool ObjectPool::HasInstance() { return static_cast<bool>(Slot()); }

Ref<Transform> ObjectPool::ParkRoot() {
  // Once made, the child stays the parking place even if the pool's own object goes inactive
  // later.
  if (parkRoot_) return parkRoot_;
  if (!gameObject()->activeSelf()) return transform();
  Ref<GameObject> parked = GameObject::Create("Parked");
  parked->SetActive(false);
  parked->transform()->SetParent(transform(), false);
  parkRoot_ = parked->transform();
  return parkRoot_;
}

void ObjectPool::Register() {
  engine::ComponentRegistry::Register<ObjectPool>("ObjectPool");
  engine::SerializedFields::Of<ObjectPool>("ObjectPool")
      .Field("StartupMode", &ObjectPool::startupMode)
      .Custom("StartupPools", [](ObjectPool& pool, const engine::FieldValue& v) {
        if (!v.IsArray()) return false;
        // Collected in a local list, so the pool's entries are replaced as a whole. A bad entry is
        // logged and skipped without failing the field, and the logged index counts skipped
        // entries too.
        std::vector<StartupPool> pools;
        for (size_t i = 0; i < v.size(); ++i) {
          const engine::FieldValue entry = v.At(i);
          StartupPool p;
          std::string path;
          if (!entry.Member("PreloadCount").Get(p.PreloadCount) || !entry.Member("Prefab").Get(path)) {
            Log::Error("ObjectPool: start-up pool " + std::to_string(i) + " needs a count and a prefab path: " +
                       entry.Dump());
            continue;
          }
          p.Prefab = engine::Resources::Load<GameObject>(path);
          if (!p.Prefab) {
            Log::Error("ObjectPool: no prefab at '" + path + "' for start-up pool " + std::to_string(i));
            continue;
          }
          pools.push_back(std::move(p));
        }
        pool.startupPools = std::move(pools);
        return true;
      });
}

void ObjectPool::Awake() {
  // The pool that woke last takes the slot, replacing an earlier one.
  Slot() = Ref<ObjectPool>(this);
  if (startupMode == kPreloadOnAwake) PreloadStartupPools();
}

void ObjectPool::Start() {
  if (startupMode == kPreloadOnStart) PreloadStartupPools();
}

ObjectPool::Tally& ObjectPool::GetTally() {
  static Tally tally;
  return tally;
}

void ObjectPool::PreloadStartupPools() {
  if (preloaded_) return;
  preloaded_ = true;
  if (startupPools.empty()) return;
  ++GetTally().startupPreloads;
  for (const StartupPool& p : startupPools) {
    // Checked before EnsurePool, which ignores a prefab that has a list already. With the same
    // prefab entered twice, counts 3 and 5, three instances are parked and the tally grows by 3,
    // not 6.
    const bool fresh = p.Prefab && !HasPool(p.Prefab);
    EnsurePool(p.Prefab, p.PreloadCount);
    if (fresh) GetTally().preloaded += CountPooled(p.Prefab);
  }
}

bool ObjectPool::HasPool(const Ref<GameObject>& prefab) const { return prefab && parked_.count(prefab->GetInstanceID()); }

const std::vector<Ref<GameObject>>* ObjectPool::ParkedOf(const Ref<GameObject>& prefab) const {
  if (!prefab) return nullptr;
  auto it = parked_.find(prefab->GetInstanceID());
  return it == parked_.end() ? nullptr : &it->second;
}

std::vector<Ref<GameObject>>& ObjectPool::ListOf(const Ref<GameObject>& prefab) {
  // Creates an empty list when there is none, after which HasPool is true and EnsurePool no longer
  // preloads. The prefab must not be null.
  return parked_[prefab->GetInstanceID()];
}

void ObjectPool::EnsurePool(const Ref<GameObject>& prefab, int preloadCount) {
  if (!prefab || HasPool(prefab)) return;
  if (preloadCount < 0) {
    Log::Error("ObjectPool: a preload count of " + std::to_string(preloadCount) + " for " + prefab->name() +
               " is negative; the pool starts empty");
    preloadCount = 0;
  }
  // The reference stays valid if other prefabs get lists meanwhile, since an unordered_map does
  // not move its elements.
  std::vector<Ref<GameObject>>& list = ListOf(prefab);
  list.reserve(static_cast<size_t>(preloadCount));
  for (int i = 0; i < preloadCount; ++i) {
    Ref<GameObject> instance = Object::Instantiate(prefab, ParkRoot(), false);
    if (instance) list.push_back(instance);
  }
}

Ref<GameObject> ObjectPool::Spawn(const Ref<GameObject>& prefab, engine::Vector3 position, engine::Quaternion rotation,
                                  const Ref<Transform>& parent, bool worldPositionStays) {
  if (!prefab) {
    Log::Error("ObjectPool: spawn without a prefab");
    return nullptr;
  }
  if (!HasPool(prefab)) EnsurePool(prefab, 1);
  std::vector<Ref<GameObject>>& list = ListOf(prefab);
  Ref<GameObject> instance;
  // Takes from the back and throws away handles whose instance was destroyed while parked, until a
  // live one turns up or the list is empty.
  while (!list.empty() && !instance) {
    instance = list.back();
    list.pop_back();
  }
  ++GetTally().spawns;
  if (instance) ++GetTally().reused;
  // Made under the inactive root, so it wakes only where it is placed.
  if (!instance) instance = Object::Instantiate(prefab, ParkRoot(), false);
  if (!instance) return nullptr;
  uint64_t order = nextOrder_++;
  // Recorded before the reparenting below, which can wake the instance, so code run on waking
  // already finds it spawned.
  spawned_[order] = Spawned{instance, prefab};
  orderOf_[instance->GetInstanceID()] = order;
  Ref<Transform> t = instance->transform();
  // The pose is set first, so the flag decides what it means under the parent. With the pool at
  // the origin, position x = 1 and an unrotated, unscaled parent at x = 5, the instance ends at
  // world x = 1 if the flag is true and at x = 6 if it is false.
  t->SetPositionAndRotation(position, rotation);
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
  instance->transform()->SetParent(ParkRoot(), false);
  // Parked at the back, where Spawn takes from: the instance despawned last is reused first.
  ListOf(prefab).push_back(instance);
}

void ObjectPool::Despawn(const Ref<GameObject>& instance) {
  if (!instance) return;
  auto it = orderOf_.find(instance->GetInstanceID());
  if (it == orderOf_.end()) {
    if (instance->transform()->parent() == ParkRoot()) return;  // already parked: a second recycle
    Object::Destroy(instance);
    return;
  }
  auto entry = spawned_.find(it->second);
  // Copied out, because erasing the entry destroys the handle it holds.
  Ref<GameObject> prefab = entry->second.prefab;
  spawned_.erase(entry);
  orderOf_.erase(it);
  if (prefab) {
    Park(instance, prefab);
  } else {
    Object::Destroy(instance);  // nothing left to spawn it for
  }
}

void ObjectPool::DespawnStatic(const Ref<GameObject>& instance) {
  if (instance && HasInstance()) Slot()->Despawn(instance);
}

void ObjectPool::DespawnWhere(const Ref<GameObject>& prefab) {
  PruneSpawned();
  using Objects = std::vector<Ref<GameObject>>;
  std::unique_ptr<Objects> mine = ListPool::Get<Objects>();
  // Walks in spawn order, so after A, B, C are despawned together the next spawn returns C. The
  // copied handles also stay valid while Despawn erases the entries they came from.
  for (const auto& [order, s] : spawned_)
    if (!prefab || s.prefab == prefab) mine->push_back(s.instance);
  for (const auto& instance : *mine) Despawn(instance);
  mine->clear();
  ListPool::Release(std::move(mine));
}

void ObjectPool::DespawnAllOf(const Ref<GameObject>& prefab) {
  // The guard matters: a null prefab passed on to DespawnWhere would despawn everything.
  if (prefab) DespawnWhere(prefab);
}

void ObjectPool::DespawnAll() { DespawnWhere(nullptr); }

bool ObjectPool::IsSpawned(const Ref<GameObject>& instance) const {
  return instance && orderOf_.count(instance->GetInstanceID()) > 0;
}

int ObjectPool::CountAllPooled() {
  int n = 0;
  for (auto& [id, list] : parked_) {
    // Counting also drops the handles of destroyed instances, which is why the count methods are
    // not const.
    std::erase_if(list, [](const Ref<GameObject>& go) { return !go; });
    n += static_cast<int>(list.size());
  }
  return n;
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
  // The emptied list still counts as a pool, so the next Spawn makes its instance directly instead
  // of going through EnsurePool.
  it->second.clear();
}

void ObjectPool::DestroyAll(const Ref<GameObject>& prefab) {
  if (!prefab) return;
  // Despawning comes first, so that handed-out instances join the parked list and are destroyed
  // with it.
  DespawnAllOf(prefab);
  DestroyPooled(prefab);
}

void ObjectPool::PruneSpawned() {
  for (auto it = spawned_.begin(); it != spawned_.end();) {
    if (it->second.instance) {
      ++it;
      continue;
    }
    // The id map is searched by spawn order, as the instance is gone and its handle can't be asked
    // for the id. An order number belongs to one instance, so the search ends at the first match.
    for (auto o = orderOf_.begin(); o != orderOf_.end(); ++o)
      if (o->second == it->first) {
        orderOf_.erase(o);
        break;
      }
    it = spawned_.erase(it);
  }
}

}  // namespace kestrel::render
