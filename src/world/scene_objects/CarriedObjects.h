#pragma once
// Objects a character carries (kinds 16 and 25): the server has one of its
// player's items make it on the character (363 with the attach flag) and lets
// it go again (363 without). Let go, it lies free where it is until it is
// picked up or removed. Its holder is the character of the id's owner byte
// while held. Main thread only.

#include <cstdint>

#include "battle/context/SceneObjectControl.h"
#include "character/core/Equipment.h"
#include "world/scene_objects/SceneObjectWrapper.h"

namespace kestrel::world {

class CarriedObjectModel final : public ViewedSceneObject {
 public:
  CarriedObjectModel(ecs::PackedId id, const config::PhysicsObjectRow* data, int32_t teamId)
      : ViewedSceneObject(id, data, teamId, nullptr) {}
};

/// Kinds 16 and 25. The owner's carried item makes it unplaced and spawns it under the id.
class CarriedObject final : public SceneObjectWrapper,
                            public character::ISpawnedItemObject,
                            public battle::ICarriedObject {
 public:
  CarriedObject(ecs::PackedId id, int32_t configId, int32_t team);

  ecs::PackedId GetId() const override { return SceneObjectWrapper::GetId(); }
  void SetId(ecs::PackedId id) override;
  void SetPosition(const engine::Vector3& position) override;
  void SetRotation(const engine::Quaternion& rotation) override;
  void SetActive(bool active) override;
  /// The owner's item that made it, when that item takes objects back.
  battle::ISourceItem* GetSourceItem() const override;

  battle::ICarrier* GetHolder() const override;
  void SetHeld(bool held) override;
  void OnPicked(bool feedback) override;
  /// Leaves its holder and stays in the world where it is.
  void Release(ecs::PackedId id) override;
  engine::Vector3 GetPosition() const override;
  engine::Quaternion GetRotation() const override;
  void SetPose(const engine::Vector3& position, const engine::Quaternion& rotation) override;

  bool IsHeld() const { return held_; }

 private:
  bool held_ = false;
};

}  // namespace kestrel::world
