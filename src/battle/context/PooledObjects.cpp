/*
 * Ties pooled prefab instances to packed ids for as long as one battle context lives.
 * ForActiveBattle hands out a single static registry and rebinds it when the context changes;
 * Create passes the record's asset through EnsurePrefab, spawns it and files record and instance
 * together. Remove and Clear are the two ways out, and both give the instance back to the object
 * pool.
 */
#include "battle/context/PooledObjects.h"

#include <exception>

#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "core/Log.h"
#include "render/PrefabSpawner.h"
#include "render/models/ModelAsset.h"
#include "render/pool/ObjectPool.h"
#include "render/pool/PrefabRegistry.h"
#include "session/AssetProvider.h"
#include "session/OptionalAsset.h"

namespace kestrel::battle {

PooledObjectRegistry* PooledObjectRegistry::ForActiveBattle() {
  // Never destroyed: instances go back to the pool at the context's end, not at exit.
  static PooledObjectRegistry& registry = *new PooledObjectRegistry();
  static BattleContext* boundTo = nullptr;
  BattleContext* context = ActiveBattle::GetContext();
  if (!context) return nullptr;
  // A changed context empties what the last one left and hooks the clean-up once per binding. The
  // clean-up also resets boundTo, so a later context that happens to get the same address still
  // counts as new.
  if (context != boundTo) {
    registry.Clear();
    boundTo = context;
    context->GetDisposableTable().Add(kDisposableKey, [] {
      registry.Clear();
      boundTo = nullptr;
    });
  }
  return &registry;
}

std::string PooledObjectRegistry::EnsurePrefab(const std::string& name, int preload) {
  if (name.empty()) {
    Log::Error("PooledObjectRegistry: an object names no prefab");
    return {};
  }
  if (render::PrefabRegistry::Contains(name)) return name;
  session::AssetProvider& provider = session::AssetProvider::GetInstance();
  // A model the preload did not walk registers its prefab, as the preload would; each spawn takes the meshes.
  engine::Ref<render::ModelAsset> model;
  {
    session::OptionalAssetScope optional(name);
    model = provider.Load<render::ModelAsset>(name);
  }
  // The plain prefab load runs only when no model was found, and outside the optional scope.
  engine::Ref<engine::GameObject> prefab = model ? model->prefab : provider.Load<engine::GameObject>(name);
  if (!prefab) {
    Log::Error("PooledObjectRegistry: no prefab could be loaded for " + name);
    return {};
  }
  // A throwing registration becomes an empty name, which Create answers with false before it
  // spawns anything.
  try {
    render::PrefabRegistry::Register(name, prefab, preload);
  } catch (const std::exception& e) {
    Log::Error("PooledObjectRegistry: the prefab " + name + " could not be registered: " + e.what());
    return {};
  }
  return name;
}

bool PooledObjectRegistry::Create(ecs::PackedId id, const PooledObjectRecord& record) {
  // Checked before the spawn, since an instance made for a taken id would have no entry through
  // which to return to the pool.
  if (entries_.count(id)) {
    Log::Error("PooledObjectRegistry: an object is filed already under " + id.ToString());
    return false;
  }
  const std::string name = EnsurePrefab(record.asset);
  if (name.empty()) return false;
  engine::Ref<engine::GameObject> instance =
      render::PrefabSpawner::SpawnObject(name, nullptr, record.position, record.rotation, false);
  if (!instance) {
    Log::Error("PooledObjectRegistry: " + name + " spawned nothing for " + id.ToString());
    return false;
  }
  entries_.emplace(id, Entry{record, std::move(instance)});
  return true;
}

const PooledObjectRecord* PooledObjectRegistry::Find(ecs::PackedId id) const {
  auto it = entries_.find(id);
  return it == entries_.end() ? nullptr : &it->second.record;
}

engine::Ref<engine::GameObject> PooledObjectRegistry::GetInstance(ecs::PackedId id) const {
  auto it = entries_.find(id);
  return it == entries_.end() ? nullptr : it->second.instance;
}

bool PooledObjectRegistry::Remove(ecs::PackedId id) {
  auto it = entries_.find(id);
  if (it == entries_.end()) return false;
  // The reference is moved out first because erasing the entry destroys it; the id is already free
  // when the despawn runs.
  engine::Ref<engine::GameObject> instance = std::move(it->second.instance);
  entries_.erase(it);
  if (instance) render::ObjectPool::DespawnStatic(instance);
  return true;
}

void PooledObjectRegistry::Clear() {
  // Despawning walks a local map, so a call back into the registry cannot disturb the loop. The
  // clear that follows is needed because a moved-from map has no guaranteed content.
  auto entries = std::move(entries_);
  entries_.clear();
  for (auto& [id, entry] : entries) {
    if (entry.instance) render::ObjectPool::DespawnStatic(entry.instance);
  }
}

}  // namespace kestrel::battle
