#pragma once
// Makes the battle object of a packed id by the id's kind (bits 54-63), with
// its model from the physics-object row of the config id; thrown kinds also
// need the throwable row of that id. A kind without a class, or a missing
// row, gives no object and leaves nothing behind. The objects are kept until
// the battle ends (SceneObjectStore). Install hands the factory to the battle
// layer's SceneObjectFactory. Main thread only.

#include <cstdint>
#include <vector>

#include "battle/context/BattleObjects.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace kestrel::battle {
class BattleSession;
}
namespace kestrel::character {
class Equipment;
}

namespace kestrel::world {

class ObjectFactory {
 public:
  /// The new object after its Init; null (logged) for an unknown kind or a missing row.
  static battle::IWorldObject* Create(ecs::PackedId id, const engine::Vector3& position,
                                      const engine::Quaternion& rotation, int32_t configId, int32_t teamId);
  /// The kind of the devices an item keeps one of per launch slot (its spawn data).
  static constexpr uint32_t kSlotDeviceKind = 15;
  /// The owner's item and character give the config id and team; null (logged) without them. A slot
  /// device is the item's own (SpawnSlotDevice): it is spawned and no world object is made, so null too.
  static battle::IWorldObject* CreateForOwner(battle::BattleSession* session, ecs::PackedId id,
                                              const engine::Vector3& position, const engine::Quaternion& rotation);
  /// The item's device of the id's slot spawned at the pose (once); a sensor sits on the level's mount
  /// volume there. False (logged) when the item keeps no such device.
  static bool SpawnSlotDevice(character::Equipment& item, ecs::PackedId id, const engine::Vector3& position,
                              const engine::Quaternion& rotation);
  /// Slot devices spawned since start-up (the road's summary).
  static int SlotDevicesSpawned();
  static bool HasKind(uint32_t kind);
  /// Installs the factory as the battle layer's maker.
  static void Install();

 private:
  static battle::IWorldObject* Make(ecs::PackedId id, const engine::Vector3& position,
                                    const engine::Quaternion& rotation, int32_t configId, int32_t teamId);
  /// The object of a kind, not placed and without its id (the maker sets both).
  static battle::IWorldObject* MakeUnplaced(int kind, int32_t configId, int32_t teamId);
};

}  // namespace kestrel::world
