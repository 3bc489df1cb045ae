#pragma once
// One inactive instance of a prefab per key, made ahead of use under a hidden
// scene root and handed out later; item code keys them by the item, so each
// item has its own. A destroyed instance is made again by the next preload of
// its key; meanwhile Get reads it as none. Main thread only.

#include <cstdint>
#include <unordered_map>

#include "engine/Component.h"
#include "engine/GameObject.h"

namespace kestrel::world {

/// Instances under scene root 4.
class PrefabCache {
 public:
  static void Preload(int64_t key, const engine::Ref<engine::GameObject>& prefab);
  static engine::Ref<engine::GameObject> Get(int64_t key);
  /// Deactivates every live instance.
  static void DeactivateAll();
  static int Count() { return static_cast<int>(Entries().size()); }
  static void Clear() { Entries().clear(); }

 private:
  static std::unordered_map<int64_t, engine::Ref<engine::GameObject>>& Entries();
};

/// A second cache of instances under scene root 4.
class PrefabCacheB {
 public:
  static void Preload(int64_t key, const engine::Ref<engine::GameObject>& prefab);
  static engine::Ref<engine::GameObject> Get(int64_t key);
  static void Clear() { Entries().clear(); }

 private:
  static std::unordered_map<int64_t, engine::Ref<engine::GameObject>>& Entries();
};

/// Instances under scene root 3, filed by their component in the StateRegistry (where the action states
/// find the anchor models by object kind).
class PrefabCacheA {
 public:
  static void Preload(int64_t key, const engine::Ref<engine::Component>& prefab);
};

}  // namespace kestrel::world
