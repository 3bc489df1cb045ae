#pragma once
// A device set up in front of the character and recalled later, worked from
// either side: while placing and recalling the character's hands go to
// anchors of the device's anchor model chosen by the side it stands on and by
// its stance. A recall from behind is also told to the server and to the
// item's model. Main thread only.

#include <vector>

#include "character/items/DeployableToolController.h"
#include "character/items/DeviceSupport.h"
#include "world/queries/PhysicsQuery.h"

namespace kestrel::settings {
class TwoSidedDeviceConfig;
}

namespace kestrel::character {

class TwoSidedDeviceController : public DeployableToolController {
 public:
  static constexpr int32_t kObjectKind = 29;

  using DeployableToolController::DeployableToolController;

  void Initialize() override;
  void SetupStates() override;

  const settings::TwoSidedDeviceConfig& GetDeviceConfig() const;
  /// The character's position, view rotation, body height and the check box into the record.
  void FillPlacementInput(world::PlacementRequest& record) const;
  /// (first, second) anchor indices: the side's; crouching in motion state 3, standing in any other.
  std::pair<int32_t, int32_t> GetAnchorIndices(bool behind) const;
  const world::PlacementRequest& GetPlacementInput() const { return input_; }
  /// The recall played; from behind the model shows it and 463 kind 10 goes first. The side is where the last
  /// pose put the anchor model (it is not moved here).
  void PlayRecallAction() override;

  int32_t ObjectKind() const override { return kObjectKind; }
  void UpdatePlacement() override { FillPlacementInput(input_); }
  bool IsPlacementValid() override;
  battle::IWorldObject* SpawnObject() override;
  void OnRecallEnd() override;
  engine::Vector2 RecallActionTiming() const override;
  engine::Vector2 PlaceActionTiming() const override;
  float PlaceStanceMark() const override;
  float PlaceObjectMark() const override;

 private:
  world::PlacementRequest input_;
  std::vector<world::PlacementCheckBox> boxes_;
};

/// The walk onto the device's anchors at the placement.
class TwoSidedDevicePlaceStartState final : public DeployableToolPlaceStartState {
 protected:
  void FillPose(LerpData& own) override;
};

/// The walk onto the anchors of the device being recalled.
class TwoSidedDeviceRecallStartState final : public DeployableToolRecallStartState {
 protected:
  void FillPose(LerpData& own) override;
};

}  // namespace kestrel::character
