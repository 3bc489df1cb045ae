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

namespace detail {
using Instances = std::unordered_map<int64_t, engine::Ref<engine::GameObject>>;
/// Makes the key's instance under root 4 unless a live one is kept.
void PreloadInstance(Instances& entries, int64_t key, const engine::Ref<engine::GameObject>& prefab);
engine::Ref<engine::GameObject> FindInstance(const Instances& entries, int64_t key);
void DeactivateInstances(Instances& entries);
}  // namespace detail

/// A cache of instances under scene root 4; each Tag has a dictionary of its own.
template <class Tag>
class InstanceCache {
 public:
  static void Preload(int64_t key, const engine::Ref<engine::GameObject>& prefab) {
    detail::PreloadInstance(Entries(), key, prefab);
  }
  static engine::Ref<engine::GameObject> Get(int64_t key) { return detail::FindInstance(Entries(), key); }
  /// Deactivates every live instance.
  static void DeactivateAll() { detail::DeactivateInstances(Entries()); }
  static int Count() { return static_cast<int>(Entries().size()); }
  static void Clear() { Entries().clear(); }

 private:
  static detail::Instances& Entries() {
    static auto* entries = new detail::Instances();
    return *entries;
  }
};

class PrefabCache final : public InstanceCache<PrefabCache> {};
class PrefabCacheB final : public InstanceCache<PrefabCacheB> {};

/// Instances under scene root 3, filed by their component in the StateRegistry (where the action states
/// find the anchor models by object kind).
class PrefabCacheA {
 public:
  static void Preload(int64_t key, const engine::Ref<engine::Component>& prefab);
};

}  // namespace kestrel::world
