#pragma once
// Makes the scene object of a physics-object kind under a packed id (thrown
// objects, placed devices). The networked objects install the maker; until
// then, and for a kind the maker does not know, there is no object. The
// object belongs to the world-object registry once it is added there.
// Main thread only.

#include <cstdint>
#include <functional>

#include "battle/context/BattleObjects.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::battle {

class SceneObjectFactory {
 public:
  using Maker = std::function<IWorldObject*(ecs::PackedId id, const engine::Vector3& position,
                                            const engine::Quaternion& rotation, int32_t physicsObjectId,
                                            int32_t team)>;
  /// Makes an object of a kind that is not placed yet: its maker sets its id, then places it.
  using UnplacedMaker = std::function<IWorldObject*(int kind, int32_t physicsObjectId, int32_t team)>;
  static void SetMaker(Maker maker) { MakerRef() = std::move(maker); }
  static void SetUnplacedMaker(UnplacedMaker maker) { UnplacedMakerRef() = std::move(maker); }
  /// The object, or null (logged) when nothing can make the kind.
  static IWorldObject* Create(ecs::PackedId id, const engine::Vector3& position, const engine::Quaternion& rotation,
                              int32_t physicsObjectId, int32_t team);
  /// The object of the kind without an id or a pose, or null (logged).
  static IWorldObject* CreateUnplaced(int kind, int32_t physicsObjectId, int32_t team);

 private:
  static Maker& MakerRef();
  static UnplacedMaker& UnplacedMakerRef();
};

}  // namespace kestrel::battle
