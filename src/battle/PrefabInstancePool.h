#pragma once
// Instances of one prefab, handed out as transforms and taken back, over the
// scene's object pool (parked instances are reused before new ones are made).

#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace kestrel::battle {

class PrefabInstancePool {
 public:
  explicit PrefabInstancePool(engine::Ref<engine::GameObject> prefab) : prefab_(std::move(prefab)) {}

  /// An instance under `parent`, keeping its world position, with local scale
  /// one; null (logged) when the prefab is gone.
  engine::Ref<engine::Transform> Get(const engine::Ref<engine::Transform>& parent);
  /// Gives an instance back; a missing transform is ignored.
  void Release(const engine::Ref<engine::Transform>& instance);

  const engine::Ref<engine::GameObject>& prefab() const { return prefab_; }

 private:
  engine::Ref<engine::GameObject> prefab_;
};

}  // namespace kestrel::battle
