#pragma once
// The Interceptor: a device the character mounts on a floor in front of it
// or on the wall it looks at. The placement search probes the surface with
// rays, keeps the device's box clear and checks the character can stand in
// front of it; the server makes the object, so spawning only reports the
// placement with the objects it is set over. Main thread only.

#include <cstdint>

#include "character/items/PlacedToolBase.h"

namespace kestrel::settings {
class InterceptorConfig;
}

namespace kestrel::character {

class InterceptorController final : public ConfiguredToolController {
 public:
  static constexpr int32_t kObjectKind = 38;
  /// Walls carrying these tags take no device.
  static constexpr const char* kExcludedTags[2] = {"NoDeviceMount", "Glass"};
  /// The widest angle between the wall's face and the aim that still mounts (degrees).
  static constexpr float kMaxWallAngle = 80.0f;
  /// The path scales of the preview search and of the re-test while placing.
  static constexpr float kPreviewPathScale = 1.0f, kPlacingPathScale = 0.6f;

  using ConfiguredToolController::ConfiguredToolController;

  void Initialize() override;
  void SetupStates() override;
  Equipment& GetItem() const { return item_; }
  const settings::InterceptorConfig* GetConfig() const;
  int32_t ObjectKind() const override { return kObjectKind; }
  /// Reports the placement; the object itself comes from the server.
  battle::IWorldObject* SpawnObject() override;
  /// 12 for a device pointing down, else 22.
  void PlayPlaceAction() override;
  /// 13 for a recalled device pointing down, else 23; then the item inactive.
  void PlayRecallAction() override;
  bool CanKeepPlacing() override;
  bool IsPlacementValid() override;
  float PlaceObjectMark() const override;
  float RecallMark() const override;

  bool IsFloorMode() const { return floorMode_; }
  /// The placements reported, on the floor and against a wall.
  struct Tally {
    int onFloor = 0;
    int onWall = 0;
  };
  static Tally& GetTally();
  bool RecalledPointsDown() const { return recalledPointsDown_; }
  void SetRecalledPointsDown(bool on) { recalledPointsDown_ = on; }
  /// The tests at a point with a path scale, over the character values the last search copied.
  bool FloorTest(engine::Vector3 point, float pathScale) const;
  bool WallTest(engine::Vector3 point, float pathScale) const;

 protected:
  const settings::PlacedToolConfig* ToolConfig() const override;

 private:
  bool floorMode_ = false;
  engine::Vector3 position_;
  engine::Vector3 eye_;
  engine::Vector3 aim_{0, 0, 1};
  float bodyHeight_ = 0;
  bool recalledPointsDown_ = false;
};

/// Place step 1: the hands at the anchor model put at the placement; a floor device aims the copy down.
class InterceptorPlaceStartState final : public DeployableToolPlaceStartState {
 protected:
  void FillPose(LerpData& own) override;
  void FillPoseMore(LerpData& pose) override;
};

/// Recall step 1: the character stays where it is; the recalled device's facing is read.
class InterceptorRecallStartState final : public DeployableToolRecallStartState {
 protected:
  void FillPose(LerpData& own) override;
  void AfterPose() override;
};

}  // namespace kestrel::character
