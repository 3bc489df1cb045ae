/*
 * Spawns instances of the prefab through the shared object pool, at the prefab's own position and
 * rotation, and despawns them on release.
 */
#include "battle/PrefabInstancePool.h"

#include "core/Log.h"
#include "render/pool/ObjectPool.h"

namespace kestrel::battle {

engine::Ref<engine::Transform> PrefabInstancePool::Get(const engine::Ref<engine::Transform>& parent) {
  if (!prefab_) {
    Log::Error("PrefabInstancePool: the prefab is missing; no instance is made.");
    return nullptr;
  }
  engine::Ref<engine::Transform> pt = prefab_->transform();
  engine::Ref<engine::GameObject> go =
      render::ObjectPool::GetInstance()->Spawn(prefab_, pt->position(), pt->rotation(), parent, true);
  if (!go) return nullptr;
  engine::Ref<engine::Transform> t = go->transform();
  // Set after spawning, because keeping the world pose under a scaled parent can leave a local
  // scale other than one.
  t->SetLocalScale(engine::Vector3::one());
  return t;
}

void PrefabInstancePool::Release(const engine::Ref<engine::Transform>& instance) {
  if (!instance) return;
  render::ObjectPool::GetInstance()->Despawn(instance->gameObject());
}

}  // namespace kestrel::battle
