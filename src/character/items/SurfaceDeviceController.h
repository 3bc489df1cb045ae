#pragma once
// A device the character puts on a free spot in front of itself (resolved
// against its check box) or drops at its feet with a quick action, and takes
// back by walking up to it once it has run out. The device phase records it:
// 0 none, 1 placing, 3 placed, 5 dropped. Main thread only.

#include <any>
#include <string>
#include <vector>

#include "character/items/DeployableToolController.h"
#include "character/items/DeviceSupport.h"
#include "character/items/StandardStates.h"
#include "character/operations/AgentOperation.h"
#include "world/queries/PhysicsQuery.h"

namespace kestrel::settings {
class DeviceToolConfig;
}

namespace kestrel::character {

class SurfaceDeviceController;

/// The button that drops the device at the character's feet.
class SurfaceDeviceQuickAction final : public CounterHolder {
 public:
  static constexpr int32_t kOperationId = 28001;
  explicit SurfaceDeviceQuickAction(SurfaceDeviceController& controller);
  /// While the item's config allows the current motion state.
  bool IsUsable() const;
  /// The drop.
  void Trigger();

 private:
  SurfaceDeviceController& controller_;
};

class SurfaceDeviceController : public DeployableToolController {
 public:
  static constexpr int32_t kObjectKind = 35;
  static constexpr int32_t kTextId = 13015;
  /// Shown once while the device can be set up and none is out, with its feedback event.
  static constexpr int32_t kReadyHint = 89, kReadyFeedback = 368;
  static constexpr float kReadyFeedbackSeconds = 2.7f;

  SurfaceDeviceController(LocalCharacterAgent& owner, Equipment& item);
  ~SurfaceDeviceController() override;

  void Initialize() override;
  void Release() override;
  void SetupStates() override;
  void OnTriggerEnter(const std::any& component) override;
  void OnTriggerExit(const std::any& component) override;

  /// The check record from the character: position, view rotation, body height and the check box.
  void RefreshPlacementInput();
  /// The quick drop: at the middle of the feet and the view point, reported, dropped (phase 5).
  void DeployDirect();
  /// Run by the idle state once no uses are left: the dropped device is taken back when the character comes near
  /// again, after it first went beyond the leave distance.
  void RecallWhenNear();
  /// The agent is ready for the device (the two ready marks of the agent).
  virtual bool BothReadyFlags() const;
  /// (first, second) anchor indices by side and stance; another motion state than 1 to 3 is logged and stands.
  std::pair<int32_t, int32_t> GetStanceAnchors(bool behind) const;

  std::string GetDisplayText() const;
  const settings::DeviceToolConfig& GetDeviceConfig() const;
  SurfaceDeviceQuickAction& GetQuickAction() { return quickAction_; }
  DeviceTargetTracker& GetTracker() { return tracker_; }
  const world::PlacementRequest& GetCheckRecord() const { return check_; }
  bool IsDropped() const { return dropped_; }
  void SetDropped(bool on) { dropped_ = on; }
  /// The item view's value (the place progress); changes under 0.001 are ignored.
  float GetViewValue() const { return viewValue_; }
  void SetViewValue(float value);

  int32_t ObjectKind() const override { return kObjectKind; }
  ecs::PackedId NewObjectId() override;
  void UpdatePlacement() override { RefreshPlacementInput(); }
  bool IsPlacementValid() override;
  battle::IWorldObject* SpawnObject() override { return SpawnPlacedObject(); }
  void OnPlaceMark() override;
  void RestoreStance(float duration) override;
  engine::Vector2 RecallActionTiming() const override { return {0, 1}; }
  engine::Vector2 PlaceActionTiming() const override;
  float PlaceStanceMark() const override;
  float PlaceObjectMark() const override;

 private:
  world::PlacementRequest check_;
  std::vector<world::PlacementCheckBox> boxes_;
  SurfaceDeviceQuickAction quickAction_;
  DeviceTargetTracker tracker_;
  bool dropped_ = false;
  float viewValue_ = 0;
};

/// The stowed state: offers the use while a placement is found, else the quick drop; without uses left it looks
/// out for the dropped device to take back.
class SurfaceDeviceIdleState final : public TimedActionState {
 public:
  void OnUpdate() override;

 private:
  bool hintShown_ = false;
};

/// The walk onto the device's anchors at the placement, by side and stance.
class SurfaceDevicePlaceStartState final : public DeployableToolPlaceStartState {
 protected:
  void FillPose(LerpData& own) override;
};

/// Placing: phase 1 while it runs, then 3 when it finished or back to 0; a device already out abandons at once.
class SurfaceDevicePlaceState final : public DeployableToolPlaceState {
 public:
  void OnEnter(ActionState* previous) override;
  void OnUpdate() override;
  void OnExit() override;
};

}  // namespace kestrel::character
