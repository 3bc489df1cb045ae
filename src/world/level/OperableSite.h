#pragma once
// A map's own operable object (a mounted gun fixed to the level): the model
// its operable view reads (the physics-object row, the pose, the reach and
// the anchor offset). When the map starts, the view is posed from the site,
// given a kind-25 id whose owner is the map's number for it, and put into
// play, so the battle tracks it and the character's operate item finds it;
// when the map goes, the view leaves the battle. Main thread only.

#include <cstdint>
#include <memory>

#include "character/core/RemoteStationModule.h"
#include "ecs/PackedId.h"
#include "engine/Behaviour.h"
#include "world/scene_objects/SceneObjectView.h"

namespace kestrel::world {

class OperableSite final : public engine::Behaviour, public IItemModel {
 public:
  /// The map's number for the object (the owner part of its id).
  int32_t number = 0;
  /// The physics-object row: its first preload buff names the object's weapon.
  int32_t configId = 0;
  /// The anchor point's offset on the object (where the operate button is looked for).
  engine::Vector3 anchorOffset;
  /// The box around the anchor the aim must meet, and how far the eye and the aim line may be from it.
  engine::Vector3 reachBox{0.5f, 0.5f, 0.5f};
  float maxDistance = 2.5f;
  float maxLineDistance = 1.0f;
  float edgeAngle = 60.0f;

  /// The id the battle knows the object by.
  ecs::PackedId GetObjectId() const;

  character::Character* GetOwnerCharacter() const override { return nullptr; }
  engine::Vector3 GetAnchorOffset() const override { return anchorOffset; }
  const character::OperateReach* GetReach() const override { return &reach_; }
  engine::Vector3 GetPosition() const override;
  engine::Quaternion GetRotation() const override;
  int32_t GetConfigId() const override { return configId; }

  /// The view on the same object, posed and put into play; a site without one is logged and does nothing.
  void Start() override;
  void OnDestroy() override;

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new OperableSite(*this));
  }

 private:
  character::OperateReach reach_;
  engine::Ref<OperableObjectView> view_;
};

}  // namespace kestrel::world
