/*
 * Forwards creation to two replaceable makers, one for objects with an id and pose and one for
 * objects still to be placed. A missing maker and a maker that returns null end the same way, in a
 * logged null.
 */
#include "battle/context/SceneObjectFactory.h"

#include "core/Log.h"

namespace kestrel::battle {

// The function-local static is built on first use, so a maker can be installed even during static
// initialisation.
SceneObjectFactory::Maker& SceneObjectFactory::MakerRef() {
  static Maker maker;
  return maker;
}

SceneObjectFactory::UnplacedMaker& SceneObjectFactory::UnplacedMakerRef() {
  static UnplacedMaker maker;
  return maker;
}

IWorldObject* SceneObjectFactory::CreateUnplaced(int kind, int32_t physicsObjectId, int32_t team) {
  // Calling an empty std::function would throw, hence the test first.
  IWorldObject* object = UnplacedMakerRef() ? UnplacedMakerRef()(kind, physicsObjectId, team) : nullptr;
  if (!object) {
    Log::ErrorFormat("SceneObjectFactory: no unplaced scene object of kind {0} (physics object {1})", kind,
                     physicsObjectId);
  }
  return object;
}

IWorldObject* SceneObjectFactory::Create(ecs::PackedId id, const engine::Vector3& position,
                                         const engine::Quaternion& rotation, int32_t physicsObjectId, int32_t team) {
  IWorldObject* object = MakerRef() ? MakerRef()(id, position, rotation, physicsObjectId, team) : nullptr;
  if (!object) {
    // The kind is read from the id's bits from 54 up: a value of 5 * 2^54 + 9 logs kind 5.
    Log::ErrorFormat("SceneObjectFactory: no scene object for id {0} (kind {1}, physics object {2})", id.ToString(),
                     static_cast<uint32_t>(id.value >> 54), physicsObjectId);
  }
  return object;
}

}  // namespace kestrel::battle
