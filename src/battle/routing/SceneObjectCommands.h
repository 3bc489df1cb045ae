#pragma once
// Received commands of the battle's scene objects: impacts, server-driven
// states, thrown and physics objects made, objects carried and owned, picked
// up, removed and released, hits on the pieces of destructible objects and the
// listeners of an object's entity. The recorded ones undo their change before
// a replay so it can run again.

#include <cstdint>

#include "battle/commands/CommandLayers.h"
#include "battle/context/BattleObjects.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"
#include "net/battle/messages/messages_notices.gen.h"

namespace kestrel::battle::routing {

template <class T, class M, bool Recorded>
class SceneObjectCommand : public MessageCommand<T, M> {
 public:
  bool IsRecorded() const override { return Recorded; }
  void PrepareReplay() override {}
};

#define KESTREL_SCENE_OBJECT_COMMAND(NAME, MESSAGE, RECORDED)                          \
  class NAME final : public SceneObjectCommand<NAME, net::MESSAGE, RECORDED> {         \
   public:                                                                              \
    void Execute() override;                                                            \
  };
#define KESTREL_SCENE_OBJECT_COMMAND_UNDONE(NAME, MESSAGE)                             \
  class NAME final : public SceneObjectCommand<NAME, net::MESSAGE, true> {             \
   public:                                                                              \
    void Execute() override;                                                            \
    void PrepareReplay() override;                                                      \
  };

/// An entity runs into an object: the object takes the impact and its sound plays.
KESTREL_SCENE_OBJECT_COMMAND(ObjectImpactCommand, BattleMessage690, true)
/// A controllable object steered into a state (1 to 4).
KESTREL_SCENE_OBJECT_COMMAND(SceneObjectStateCommand, BattleMessage130, false)
/// A player's thrown object made by its thrower (the local player's only once).
KESTREL_SCENE_OBJECT_COMMAND(ThrownObjectSpawnCommand, BattleMessage129, false)
/// A physics object of a row made and filed; a replay takes it away.
KESTREL_SCENE_OBJECT_COMMAND_UNDONE(PhysicsObjectSpawnCommand, BattleMessage620)
/// A carried object attached to (or released by) a character; a replay detaches the attached one.
KESTREL_SCENE_OBJECT_COMMAND_UNDONE(CarriedObjectCommand, BattleMessage363)
/// An owned object made (the local player's not twice) or removed.
KESTREL_SCENE_OBJECT_COMMAND(OwnedObjectCommand, BattleMessage363, false)
/// An object removed by mode: 1 its own removal, 2 the owner's controller told, 3 picked up.
KESTREL_SCENE_OBJECT_COMMAND(ObjectRemoveCommand, BattleMessage368, false)
/// An object removed by its kind: kind 15 the launch released, kind 16 detached.
KESTREL_SCENE_OBJECT_COMMAND(KindObjectRemoveCommand, BattleMessage368, false)
/// Hits on pieces of destructible objects; a replay first puts the pieces back.
KESTREL_SCENE_OBJECT_COMMAND_UNDONE(PieceHitCommand, BattleMessage72)
/// The owner's item lets its object go and is switched off.
KESTREL_SCENE_OBJECT_COMMAND(EquipmentReleaseCommand, BattleMessage367, true)

#undef KESTREL_SCENE_OBJECT_COMMAND
#undef KESTREL_SCENE_OBJECT_COMMAND_UNDONE

/// A carried object taken from its holder; a replay gives it back where it was.
class ObjectPickupCommand final : public MessageCommand<ObjectPickupCommand, net::BattleMessage368> {
 public:
  void Execute() override;
  void PrepareReplay() override;
  void Dispose() override {
    saved_ = false;
    position_ = engine::Vector3();
    rotation_ = engine::Quaternion::identity();
    MessageCommand<ObjectPickupCommand, net::BattleMessage368>::Dispose();
  }
  engine::Vector3 GetSavedPosition() const { return position_; }
  engine::Quaternion GetSavedRotation() const { return rotation_; }

 private:
  bool saved_ = false;
  engine::Vector3 position_;
  engine::Quaternion rotation_ = engine::Quaternion::identity();
};

/// The listeners of an entity (by id and index) hear the first or the second event.
template <bool First>
class EntityListenerCommand final : public KeyedCommand<EntityListenerCommand<First>> {
 public:
  bool IsRecorded() const override { return false; }
  void Execute() override;
  void PrepareReplay() override {}
};
using EntityListenerCommandA = EntityListenerCommand<true>;
using EntityListenerCommandB = EntityListenerCommand<false>;

}  // namespace kestrel::battle::routing
