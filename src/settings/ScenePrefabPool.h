#pragma once
// Instances of scene prefabs kept for reuse by key: a device's view goes back
// here when the device leaves the world and comes out again when it returns.
// Parked instances sit inactive under the pool's root. Least form. Main
// thread only.

#include <cstdint>
#include <functional>

#include "engine/GameObject.h"

namespace kestrel::settings {

class ScenePrefabPool {
 public:
  using Factory = std::function<engine::Ref<engine::GameObject>()>;
  /// A parked instance of the key (made active, off the root), or a new one from the factory.
  static engine::Ref<engine::GameObject> Get(uint64_t key, const Factory& factory);
  /// Parks the instance under the key; a missing one does nothing.
  static void Release(uint64_t key, const engine::Ref<engine::GameObject>& instance);
  static size_t Parked(uint64_t key);
  /// Destroys every parked instance and the root.
  static void Clear();
};

}  // namespace kestrel::settings
