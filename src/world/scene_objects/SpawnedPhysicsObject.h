#pragma once
// A physics object the server announces by a physics-object row alone (the
// laid wire, kind 28; kind 38): the row's prefab is spawned at the pose and
// its physics body is the object. No kind class and no item are involved. A
// missing row, a row without a prefab path or a prefab without a body gives
// no object (logged). Removal gives the instance back to the pool. The
// object listens on its body's entity: either event the server sends for the
// entity (its removal, 368, and the entity events) takes it out of the world,
// so a laid wire taken back goes. The objects are kept until the battle ends
// (SceneObjectStore). Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/context/BattleObjects.h"
#include "battle/context/SceneObjectControl.h"
#include "ecs/EntityBehaviour.h"
#include "engine/Object.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"
#include "world/scene_objects/PhysicsObjectBody.h"

namespace kestrel::world {

class SpawnedPhysicsObject : public battle::IWorldObject, public battle::IEntityEventListener {
 public:
  /// The new object, active at the pose; null (logged) without a usable row or prefab.
  static battle::IWorldObject* Spawn(ecs::PackedId id, uint32_t rowId, const engine::Vector3& position,
                                     const engine::Quaternion& rotation);
  /// How many Spawn made in this process.
  static int MadeCount();
  /// How many the server's word about their entity took out of the world in this process.
  static int WithdrawnCount();
  /// Of the child entities under the withdrawn objects' bodies that had local moves to make when
  /// the object was made (a blend or a blend request), how many had none left (their authored
  /// moves had run to their end); a part that never moved does not count.
  static int SettledPartCount();
  /// Of the withdrawn objects, how many had a grounded body standing on the ground (no fall running).
  static int GroundedCount();

  SpawnedPhysicsObject(ecs::PackedId id, uint32_t rowId, engine::Ref<PhysicsObjectBody> body);
  ~SpawnedPhysicsObject() override;
  ecs::PackedId GetId() const override { return id_; }
  uint32_t GetRowId() const { return rowId_; }
  PhysicsObjectBody* GetBody() const;
  /// The entity behaviour of the body (what the battle files under (id, 0)); null without one.
  engine::Ref<ecs::EntityBehaviour> GetEntityBehaviour() const;
  void OnRemoved() override;
  void Dispose() override { OnRemoved(); }

  void OnEventA() override { Withdraw(); }
  void OnEventB() override { Withdraw(); }

 private:
  void Listen();
  void StopListening();
  /// Keeps the child entities that have local moves to make now.
  void NoteMovingParts();
  /// Out of the battle's world (which removes it), or straight away when the world does not hold it.
  void Withdraw();

  ecs::PackedId id_;
  uint32_t rowId_;
  engine::Ref<PhysicsObjectBody> body_;
  /// Put on the body's entity while the object is in the world; shared so that a listener list
  /// left on a pooled entity never points at a freed object.
  std::shared_ptr<battle::EntityEventListeners> listeners_;
  ecs::EntityId listenedEntity_;
  std::vector<ecs::EntityId> movingParts_;
};

}  // namespace kestrel::world
