#pragma once
// The WireObstacle: laid on a free floor spot in front of the character (no
// walking test) and called back later. The server makes the object, so
// spawning only reports the placement; the recall asks the server only once
// the whole recall time has run. Main thread only.

#include <cstdint>

#include "character/items/PlacedToolBase.h"

namespace kestrel::settings {
class WireObstacleConfig;
}

namespace kestrel::character {

class WireObstacleController final : public FloorToolController {
 public:
  static constexpr int32_t kObjectKind = 28;
  using FloorToolController::FloorToolController;

  void Initialize() override;
  void SetupStates() override;
  Equipment& GetItem() const { return item_; }
  const settings::WireObstacleConfig* GetConfig() const;
  int32_t ObjectKind() const override { return kObjectKind; }
  /// Reports the placement; the object itself comes from the server.
  battle::IWorldObject* SpawnObject() override;
  /// Action 23, then the item inactive.
  void PlayRecallAction() override;

 protected:
  const settings::FloorToolConfig* FloorConfig() const override;
  bool NeedsWalkTest() const override { return false; }
};

/// Place step 1: the character stays where it is.
class WireObstaclePlaceStartState final : public DeployableToolPlaceStartState {
 protected:
  void FillPose(LerpData& own) override;
};

/// Recall step 1: the character stays where it is; the placed preview shown at the wire.
class WireObstacleRecallStartState final : public DeployableToolRecallStartState {
 protected:
  void FillPose(LerpData& own) override;
};

/// Recall step 2 without the recall mark: the placed preview stays and nothing is asked yet.
class WireObstacleRecallState final : public DeployableToolRecallState {
 public:
  WireObstacleRecallState() { SetRecallMarkFlag(false); }
};

/// Recall step 3: back to the slot item, then the placed preview hidden and the recall asked (366).
class WireObstacleRecallEndState final : public DeployableToolFinishState {
 public:
  void OnEnter(ActionState* previous) override;
};

}  // namespace kestrel::character
