#pragma once
// Scene objects that the server places by id and that are shown by a pooled
// prefab instance (no model of their own): the context keeps each one with
// what made it (asset, a value, pose, the kind its maker gave it) so that a
// replay can make it again. Instances come from the scene's object pool and go
// back to it. The running battle has one registry, emptied when its context
// goes. Main thread only.

#include <cstdint>
#include <string>
#include <unordered_map>

#include "ecs/PackedId.h"
#include "engine/GameObject.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::battle {

struct PooledObjectRecord {
  int kind = 0;  ///< the maker's class of object; removals name it
  std::string asset;
  int32_t value = 0;
  engine::Vector3 position{};
  engine::Quaternion rotation = engine::Quaternion::identity();
};

class PooledObjectRegistry {
 public:
  /// The key of the registry's clean-up in the context's disposables.
  static constexpr int kDisposableKey = 16112;
  /// The running battle's registry; null without a battle context.
  static PooledObjectRegistry* ForActiveBattle();

  /// Loads the prefab at the asset path (a model's prefab, when the path is a
  /// model) once and registers it with the prefab registry; "" (logged) when
  /// there is none.
  static std::string EnsurePrefab(const std::string& name, int preload = 1);

  /// Spawns the record's asset at its pose and files it; false (logged,
  /// nothing filed) for a taken id or an asset that spawns nothing.
  bool Create(ecs::PackedId id, const PooledObjectRecord& record);
  /// The record of the id, or null.
  const PooledObjectRecord* Find(ecs::PackedId id) const;
  engine::Ref<engine::GameObject> GetInstance(ecs::PackedId id) const;
  /// Gives the instance back to its pool and forgets the id; false when unknown.
  bool Remove(ecs::PackedId id);
  size_t Count() const { return entries_.size(); }
  /// Everything back to the pool (the context's end).
  void Clear();
  ~PooledObjectRegistry() { Clear(); }

 private:
  struct Entry {
    PooledObjectRecord record;
    engine::Ref<engine::GameObject> instance;
  };
  std::unordered_map<ecs::PackedId, Entry> entries_;
};

}  // namespace kestrel::battle
