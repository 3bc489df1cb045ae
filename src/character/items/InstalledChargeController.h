#pragma once
// The base of the charges the character installs by hand on a floor or a wall
// and sets off later with its linked trigger item. The install check finds
// where the charge would sit; the reach, walk and facing tests decide whether
// the character can put it there. An installed charge is remembered under one
// key of the entry table until it is set off, recalled or gone; meanwhile the
// trigger operation is shown on the agent's operation panel and sets it off
// through the trigger item's two-phase action. Kinds answer the install
// input, the stand-off and their config. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "character/items/DeployableToolController.h"
#include "character/local_agent/AgentListeners.h"
#include "character/operations/AgentOperation.h"
#include "character/operations/OperationButtons.h"
#include "settings/InstalledChargeConfigs.h"
#include "world/queries/ExplosiveInstallQuery.h"

namespace kestrel::settings {
class InstalledChargeConfig;
struct ChargeInstallValues;
}

namespace kestrel::character {

class TriggerItemController;
class TimedOperation;

/// A placed charge that may refuse to go off now (the scene's installed charges implement it).
class IChargeReadiness {
 public:
  virtual ~IChargeReadiness() = default;
  virtual bool CanSetOff() const = 0;
};

/// A placed charge that tells its placer when it no longer holds the prop it was planted on.
class IPlacedChargeLink {
 public:
  virtual ~IPlacedChargeLink() = default;
  virtual void SetUnlinkCallback(std::function<void()> callback) = 0;
};

class InstalledChargeController;

/// The item classes "PlantedCharge" and "HeatCharge" with their controllers (from RegisterItemKinds).
void RegisterInstalledChargeKinds();

class InstalledChargeController : public DeployableToolController, public IChannelIndexed {
 public:
  /// Place actions on a floor and on a wall.
  static constexpr uint8_t kFloorPlaceAction = 12, kWallPlaceAction = 22;
  /// The trigger found no charge; the charge refused to go off.
  static constexpr int32_t kNoChargeHint = 1000, kRefusedHint = 11401;
  /// The character attribute that keeps charges from going off while it is 1.
  static constexpr int32_t kNoTriggerAttribute = 26;
  static constexpr float kFacingCosine = 0.9f;
  static constexpr float kReachScale = 0.6f;

  /// The trigger controller (found under the linked item's slot or made and set up) and the trigger operation.
  InstalledChargeController(LocalCharacterAgent& owner, Equipment& item);
  ~InstalledChargeController() override;

  /// The entry table's key of the installed charge.
  static const void* ChargeKey();
  /// The world's install check, installed at start-up; without one every placement is refused (status 2).
  using InstallCheck = std::function<bool(const world::ExplosiveInstallInput&, world::ExplosiveInstallResult&)>;
  static void SetInstallCheck(InstallCheck check);

  /// The trigger operation off the panel, then the base's release.
  void Release() override;
  /// The recall and recall-end slots, then the base's.
  void SetupStates() override;
  /// The base update; the trigger operation shown while a charge is remembered and the trigger item can be
  /// used in the current pose, hidden otherwise.
  void UpdateStates() override;
  /// The item's column-35 operation while a charge is remembered.
  int32_t SelectOperationId() override;

  battle::IWorldObject* SpawnObject() override { return SpawnPlacedObject(); }
  /// The base spawn; the new object is remembered as the installed charge.
  battle::IWorldObject* SpawnPlacedObject();
  void RememberCharge(ecs::PackedId id);
  void ForgetCharge();
  /// The remembered charge; none when nothing is installed.
  std::optional<ecs::PackedId> GetRememberedCharge() const;

  /// False while attribute 26 is 1; else the object's readiness, or true without one.
  bool CanTrigger(battle::IWorldObject& object) const;
  /// The trigger operation's action: 31, the hands to the trigger item, then its fire and return steps.
  void TriggerCharge();
  /// The fire step between the trigger's two phases: 374 for a charge that may go off, else a hint.
  void FireStep();
  /// The item's config allows the current motion state.
  bool IsTriggerAvailable();

  /// The install check, then the reach and walk tests (or, low, the capsule at the second point and the
  /// facing test); a refusal leaves the last preview and a pending hint.
  bool IsPlacementValid() override;
  /// Hands the install input to the kind to fill.
  void UpdatePlacement() override;
  /// The base's answer, in an install pose only.
  bool CanDeploy() override;
  /// False in motion states 12 to 17, 20, 21, 29 and 30.
  bool IsInstallPose() const;
  /// Action 12 on a floor, 22 on a wall.
  void PlayPlaceAction() override;
  /// The base's, then the item hidden.
  void PlayRecallAction() override;
  /// The base's, then the body aim blended in over the pose's duration.
  void SendPoseFromRecord() override;
  /// The body aim over the duration, when one is set.
  void BlendBodyAim(float duration);
  /// Where the body goes and how it faces while installing (see the .cpp).
  void ComputeBodyPose(bool onFloor, engine::Vector3 position, engine::Quaternion rotation, engine::Vector3 grip,
                       float aimPitch);

  // ---- the kind's answers ----
  virtual float GetStandOff() const;
  virtual void FillInstallInput(world::ExplosiveInstallInput& input) = 0;
  /// The kind's config; none (logged by the kind) falls back to the defaults.
  virtual const settings::InstalledChargeConfig* GetChargeConfig() const = 0;
  engine::Vector2 RecallActionTiming() const override;
  engine::Vector2 PlaceActionTiming() const override;
  float PlaceDelay() const override;
  float PlaceStanceMark() const override;

  /// The ray, the stance fields, the radius and the surface and obstacle masks of the charge's config.
  void FillInstallHead(world::ExplosiveInstallInput& input) const;
  /// The check mask and the values after it, in the input's order, with the size vector given.
  static void FillInstallTail(world::ExplosiveInstallInput& input, int32_t checkMask,
                              const settings::ChargeInstallValues& values, engine::Vector3 sizeVector);

  TriggerItemController* GetTriggerController() const { return trigger_; }
  TimedOperation& GetTriggerOperation() const { return *operation_; }
  TimedOperationButton& GetTriggerButton() const { return *button_; }
  int32_t GetOperationSlot() const { return operationSlot_; }
  void SetOperationSlot(int32_t slot) { operationSlot_ = slot; }
  /// The trigger shows in the charge's own panel slot, over its button, while a charge is down.
  void SetChannelIndex(int32_t index) override;
  const world::ExplosiveInstallInput& GetInstallInput() const { return input_; }
  std::optional<engine::Vector3> GetBodyPosition() const { return bodyPosition_; }
  engine::Quaternion GetBodyFacing() const { return bodyFacing_; }
  std::optional<engine::Quaternion> GetBodyFacingCopy() const { return bodyFacingCopy_; }
  std::optional<engine::Quaternion> GetBodyAim() const { return bodyAim_; }
  void SetBodyPosition(std::optional<engine::Vector3> p) { bodyPosition_ = p; }

 protected:
  /// Cleared as the controller goes, for callbacks that may outlive it.
  std::shared_ptr<bool> Alive() const { return alive_; }

 private:
  TriggerItemController* trigger_ = nullptr;
  std::unique_ptr<TimedOperation> operation_;
  std::unique_ptr<TimedOperationButton> button_;
  /// None until the charge's panel button gives its slot: a charge off the panel covers no other button.
  int32_t operationSlot_ = -1;
  bool operationShown_ = false;
  world::ExplosiveInstallInput input_;
  ecs::PackedId charge_;
  std::optional<engine::Vector3> bodyPosition_;
  engine::Quaternion bodyFacing_ = engine::Quaternion::identity();
  std::optional<engine::Quaternion> bodyFacingCopy_;
  std::optional<engine::Quaternion> bodyAim_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

/// The recall without the recall-mark step: the recall is sent when it ends.
class InstalledChargeRecallState final : public DeployableToolRecallState {
 public:
  void OnEnter(ActionState* previous) override;
};

/// The recall's end: the placed preview hidden and the recall sent (366).
class InstalledChargeRecallEndState final : public DeployableToolFinishState {
 public:
  void OnEnter(ActionState* previous) override;
};

/// A recall start that keeps the body where it is and forgets the remembered charge once its pose is out.
class InstalledChargeRecallStartState : public DeployableToolRecallStartState {
 protected:
  void FillPose(LerpData& own) override;
  void AfterPose() override;
};

/// A place start whose body aim blends in with the pose.
class InstalledChargePlaceStartState : public DeployableToolPlaceStartState {
 protected:
  void ApplyPose(float duration) override;
  InstalledChargeController* Charge() const;
};

}  // namespace kestrel::character
