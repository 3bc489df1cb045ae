#pragma once
// A device used on a target object rather than placed freely: standing in a
// target's trigger, with the target in reach and a walkable path to its
// anchor, the item offers its timed operation; starting it walks the
// character onto the anchor and runs the operation with progress, which the
// cancel input aborts. The device phase goes 3 (placed) -> 2 (operating) ->
// 4 (operated), or back to 3 when the operation is left early. Main thread only.

#include <any>
#include <memory>
#include <string>

#include "character/items/DeployableToolController.h"
#include "character/items/DeviceSupport.h"
#include "character/items/ThrownObjectInterfaces.h"
#include "core/Handler.h"

namespace kestrel::settings {
class DeviceToolConfig;
}

namespace kestrel::character {

class TargetDeviceController : public DeployableToolController {
 public:
  static constexpr int32_t kObjectKind = 35;
  static constexpr int32_t kTextId = 13016;

  TargetDeviceController(LocalCharacterAgent& owner, Equipment& item);
  ~TargetDeviceController() override;

  /// The base's, then the anchor model and the placed preview kept ready, the operation made and the battle's
  /// object news followed.
  void Initialize() override;
  void Release() override;
  void SetupStates() override;
  /// The base table; the cancel input during the operation aborts.
  void SetupTransitions() override;
  /// The base update, then the operation offered while the target can be used.
  void UpdateStates() override;
  /// With a target: it becomes the recall target and the operation's approach starts.
  void RequestRecall() override;
  void OnTriggerEnter(const std::any& component) override;
  void OnTriggerExit(const std::any& component) override;

  /// Whether the target can be used now: in reach, near enough, its anchor reachable on foot.
  bool FindTarget();
  std::string GetDisplayText() const;
  /// The item's config; the defaults without an asset.
  const settings::DeviceToolConfig& GetDeviceConfig() const;
  DeviceTargetTracker& GetTracker() { return tracker_; }
  OfferedOperation* GetOperation() const { return operation_.get(); }

  int32_t ObjectKind() const override { return kObjectKind; }
  engine::Vector2 RecallActionTiming() const override;
  engine::Vector2 PlaceActionTiming() const override;
  float PlaceStanceMark() const override;
  float PlaceObjectMark() const override;

 private:
  IDeviceTarget* TargetObject() const;
  DeviceTargetTracker tracker_;
  std::unique_ptr<OfferedOperation> operation_;
};

/// The walk onto the target's anchor; its trigger is switched off and on again after, so it is judged anew.
class TargetDeviceApproachState : public DeployableToolPoseState {
 protected:
  void AfterPose() override;
};

/// The timed operation on the target with progress; the phase becomes 2 on entry and 4 at the end (with
/// 463 kind 2 [0]); left early while still 2 it goes back to 3. A phase change to 3 from elsewhere, or any
/// change the server makes, hands the character back.
class TargetDeviceOperateState : public ActionState {
 public:
  void OnEnter(ActionState* previous) override;
  void OnUpdate() override;
  void OnExit() override;
  /// Works handed back before their end (the objective changed under them), for the host's summary.
  static int HandBacks();

 private:
  void HandBack();
  BattleTimer* timer_ = nullptr;
  BattleTimer* phaseTimer_ = nullptr;
  Handler<> changed_;
  Handler<int32_t, int32_t> serverChanged_;
};

}  // namespace kestrel::character
