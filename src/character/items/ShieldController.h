#pragma once
// The shield: set down in front of the character and recalled later. The last
// valid placement is kept while the character stays within a metre of it and
// looks its way, so small movements do not lose it; the character's pose comes
// from two anchors of the shield's anchor object, by side and stance. Main
// thread only.

#include <optional>
#include <vector>

#include "character/items/DeployableToolController.h"
#include "character/items/DeviceSupport.h"
#include "world/queries/PhysicsQuery.h"

namespace kestrel::settings {
class ShieldConfig;
}

namespace kestrel::character {

class ShieldController : public DeployableToolController {
 public:
  static constexpr int32_t kObjectKind = 8;
  /// The last valid placement is kept within this (squared) distance and view angle.
  static constexpr float kKeepDistanceSq = 1.0f, kKeepAngle = 75.0f;

  using DeployableToolController::DeployableToolController;

  void Initialize() override;
  void SetupStates() override;

  const settings::ShieldConfig& GetShieldConfig() const;
  /// (first, second) anchor indices by side and stance; another motion state than 1 to 3 is logged and stands.
  std::pair<int32_t, int32_t> GetAnchorIndices(bool behind) const;
  const world::PlacementRequest& GetCandidate() const { return candidate_; }
  const std::optional<engine::Vector3>& GetLastValidPosition() const { return lastPosition_; }
  engine::Vector3 GetRecallPosition() const { return recallPosition_; }
  engine::Quaternion GetRecallRotation() const { return recallRotation_; }
  /// The recall told to the item view and played; from behind also 463 kind 10.
  void PlayRecallAction() override;

  int32_t ObjectKind() const override { return kObjectKind; }
  void UpdatePlacement() override;
  bool IsPlacementValid() override;
  battle::IWorldObject* SpawnObject() override;
  void OnRecallTarget(battle::IWorldObject& object) override;
  void OnRecallEnd() override;
  engine::Vector2 RecallActionTiming() const override;
  engine::Vector2 PlaceActionTiming() const override;
  float PlaceStanceMark() const override;
  float PlaceObjectMark() const override;

 private:
  bool KeepsLastPlacement() const;
  world::PlacementRequest candidate_;
  std::vector<world::PlacementCheckBox> boxes_;
  std::optional<engine::Vector3> lastPosition_;
  engine::Quaternion lastRotation_ = engine::Quaternion::identity();
  engine::Vector3 recallPosition_;
  engine::Quaternion recallRotation_ = engine::Quaternion::identity();
};

/// The walk onto the shield's anchors at the placement.
class ShieldPlaceStartState final : public DeployableToolPlaceStartState {
 protected:
  void FillPose(LerpData& own) override;
};

/// The walk onto the anchors of the shield being recalled; its triggers no longer hold the character.
class ShieldRecallStartState final : public DeployableToolRecallStartState {
 protected:
  void PreparePose(float duration) override;
  void FillPose(LerpData& own) override;
};

}  // namespace kestrel::character
