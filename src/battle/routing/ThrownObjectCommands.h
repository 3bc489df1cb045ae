#pragma once
// Received commands of thrown and physics objects: another player's throw is
// created here, moved by the thrower's reports, handed back to the item
// controller that threw it and removed. The thrower's own client simulates
// its objects, so most relays skip the local player's. None is recorded: the
// objects' own timeline commands carry what a replay needs.

#include <cstdint>

#include "battle/commands/CommandLayers.h"
#include "battle/context/BattleObjects.h"
#include "battle/context/ThrownObjectInterfaces.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_requests.gen.h"
#include "net/battle/messages/messages_world.gen.h"

namespace kestrel::battle::routing {

/// What the object relays read from an object id.
struct ObjectIds {
  /// The owner player (bits 32-39).
  static uint8_t OwnerOf(ecs::PackedId id) { return static_cast<uint8_t>((id.value >> 32) & 0xFF); }
  /// The 16-bit id of the item the object came from (bits 0-15).
  static uint16_t ItemOf(ecs::PackedId id) { return static_cast<uint16_t>(id.value & 0xFFFF); }
  /// The owner's item of the object gets one use back (a refused throw or a placed item returned).
  static void GiveItemBack(ecs::PackedId id);
};

template <class T, class M>
class ObjectRelayCommand : public MessageCommand<T, M> {
 public:
  bool IsRecorded() const override { return false; }
  void PrepareReplay() override {}
};

/// Another client's thrown object starts its flight with the time it has left (filled by the router).
class ThrownObjectLaunchCommand final : public PooledCommand<ThrownObjectLaunchCommand> {
 public:
  ThrownObjectLaunchCommand* Init(ecs::PackedId id, uint32_t remainingMs, engine::Vector3 position,
                                  engine::Vector3 angles, engine::Vector3 velocity) {
    id_ = id;
    remainingMs_ = remainingMs;
    position_ = position;
    angles_ = angles;
    velocity_ = velocity;
    return this;
  }
  ThrownObjectLaunchCommand* Init(const net::BattleMessage437& message);
  bool IsRecorded() const override { return false; }
  void Execute() override;
  void PrepareReplay() override {}
  ecs::PackedId GetId() const { return id_; }
  uint32_t GetRemainingMs() const { return remainingMs_; }

 private:
  ecs::PackedId id_;
  uint32_t remainingMs_ = 0;
  engine::Vector3 position_, angles_, velocity_;
};

#define KESTREL_OBJECT_RELAY(NAME, MESSAGE)                                         \
  class NAME final : public ObjectRelayCommand<NAME, net::MESSAGE> {               \
   public:                                                                          \
    void Execute() override;                                                        \
  };

/// The server's answer to a throw: the own one reports its use, another's is created.
KESTREL_OBJECT_RELAY(ThrownObjectSpawnCommandA, BattleMessage201)
/// Another player's throw from its object record; a refused own one is taken away.
KESTREL_OBJECT_RELAY(ThrownObjectSpawnCommandB, BattleMessage432)
/// A throw accepted is created once; refused, the item comes back and the object goes.
KESTREL_OBJECT_RELAY(ThrownObjectSpawnCommandC, BattleMessage341)
/// Another player's object made at the origin.
KESTREL_OBJECT_RELAY(ThrownObjectCreateCommand, BattleMessage176)
/// A physics object of a kind and value, filed with the world objects.
KESTREL_OBJECT_RELAY(SceneObjectSpawnCommand, BattleMessage462)
KESTREL_OBJECT_RELAY(ThrownObjectUseCommand, BattleMessage180)
/// The object lands: the use goes to its controller and its flight ends.
KESTREL_OBJECT_RELAY(ThrownObjectLandCommand, BattleMessage184)
KESTREL_OBJECT_RELAY(ThrownObjectMoveCommand, BattleMessage439)
KESTREL_OBJECT_RELAY(ThrownObjectMoveCommandB, BattleMessage216)
/// Motion of every owner's object (the local player's included) unless it moves by itself.
KESTREL_OBJECT_RELAY(PhysicsObjectSyncCommand, BattleMessage183)
KESTREL_OBJECT_RELAY(PhysicsObjectSyncCommandB, BattleMessage203)
KESTREL_OBJECT_RELAY(PhysicsObjectSyncCommandC, BattleMessage434)
KESTREL_OBJECT_RELAY(PhysicsObjectSyncCommandD, BattleMessage343)
/// The local player's own object is switched off.
KESTREL_OBJECT_RELAY(ThrownObjectDisableCommand, BattleMessage435)
/// The flight is over: the local player may pick it up; the own controller hears it is gone.
KESTREL_OBJECT_RELAY(ThrownObjectEndCommand, BattleMessage181)
KESTREL_OBJECT_RELAY(ThrownObjectRemoveCommand, BattleMessage186)
/// The removals of a thrown object (368 with kind 18) by mode: 1 dispose, 2 discard, 3 release.
KESTREL_OBJECT_RELAY(ThrownObjectDisposeCommand, BattleMessage368)
KESTREL_OBJECT_RELAY(ThrownObjectDiscardCommand, BattleMessage368)
KESTREL_OBJECT_RELAY(ThrownObjectReleaseCommand, BattleMessage368)

#undef KESTREL_OBJECT_RELAY

}  // namespace kestrel::battle::routing
