#pragma once
// A physics object the server announces by a physics-object row alone (the
// laid wire, kind 28; kind 38): the row's prefab is spawned at the pose and
// its physics body is the object. No kind class and no item are involved. A
// missing row, a row without a prefab path or a prefab without a body gives
// no object (logged). Removal gives the instance back to the pool. The
// objects are kept until the battle ends (SceneObjectStore). Main thread only.

#include <cstdint>

#include "battle/context/BattleObjects.h"
#include "engine/Object.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"
#include "world/scene_objects/PhysicsObjectBody.h"

namespace kestrel::world {

class SpawnedPhysicsObject : public battle::IWorldObject {
 public:
  /// The new object, active at the pose; null (logged) without a usable row or prefab.
  static battle::IWorldObject* Spawn(ecs::PackedId id, uint32_t rowId, const engine::Vector3& position,
                                     const engine::Quaternion& rotation);
  /// How many Spawn made in this process.
  static int MadeCount();

  SpawnedPhysicsObject(ecs::PackedId id, uint32_t rowId, engine::Ref<PhysicsObjectBody> body);
  ecs::PackedId GetId() const override { return id_; }
  uint32_t GetRowId() const { return rowId_; }
  PhysicsObjectBody* GetBody() const;
  void OnRemoved() override;
  void Dispose() override { OnRemoved(); }

 private:
  ecs::PackedId id_;
  uint32_t rowId_;
  engine::Ref<PhysicsObjectBody> body_;
};

}  // namespace kestrel::world
