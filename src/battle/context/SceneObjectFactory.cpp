#include "battle/context/SceneObjectFactory.h"

#include "core/Log.h"

namespace kestrel::battle {

SceneObjectFactory::Maker& SceneObjectFactory::MakerRef() {
  static Maker maker;
  return maker;
}

IWorldObject* SceneObjectFactory::Create(ecs::PackedId id, const engine::Vector3& position,
                                         const engine::Quaternion& rotation, int32_t physicsObjectId, int32_t team) {
  IWorldObject* object = MakerRef() ? MakerRef()(id, position, rotation, physicsObjectId, team) : nullptr;
  if (!object) Log::ErrorFormat("SceneObjectFactory: no scene object of physics object kind {0}", physicsObjectId);
  return object;
}

}  // namespace kestrel::battle
