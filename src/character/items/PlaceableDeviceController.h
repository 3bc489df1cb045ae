#pragma once
// The base of the controllers of devices the local character sets down and
// later operates again from a distance: the placement preview while the
// device is held, the deploy sequence (a lead time and two timed phases, the
// server told at the start and the end), a background search for one of the
// character's own placed objects in view (offering the operate prompt), and
// the operate sequence on it (a timed switch and two timed phases). The
// placement check and the search run on every n-th frame. Main thread only.

#include <any>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "battle/commands/Properties.h"
#include "battle/context/SceneObjectControl.h"
#include "character/core/ConfirmedOnRelease.h"
#include "character/items/ControllerSupport.h"
#include "character/items/StandardStates.h"
#include "ecs/PackedId.h"
#include "engine/GameObject.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"
#include "world/queries/PoseRecord.h"

namespace kestrel::config {
class EquipmentRowC;
}
namespace kestrel::settings {
class PlaceableDeviceConfig;
}

namespace kestrel::character {

class BattleTimer;
class OfferedOperation;
class PlaceableItemBase;

/// A placed device object of the character's (the scene's objects implement it).
class IPlacedObject {
 public:
  virtual ~IPlacedObject() = default;
  virtual ecs::PackedId GetId() const = 0;
  virtual engine::Vector3 GetPosition() const = 0;
  virtual engine::Quaternion GetRotation() const = 0;
  virtual engine::Ref<engine::Transform> GetTransform() const = 0;
  virtual engine::Vector3 GetAimPoint() const = 0;
  /// Brackets a physics test against the object, so its own colliders do not block the test.
  virtual void ExcludeFromQueries() = 0;
  virtual void RestoreQueries() = 0;
};

/// The device's progress and prompt display (the device's view implements it).
class IPlacementProgressView {
 public:
  virtual ~IPlacementProgressView() = default;
  virtual void ShowDeployStart(const engine::Vector3& position, const engine::Quaternion& rotation) = 0;
  virtual void ShowDeployPhase1(const engine::Vector3& position, const engine::Quaternion& rotation) = 0;
  virtual void ShowDeployPhase2(float duration) = 0;
  virtual void ShowOperatePrompt(IPlacedObject& target, float duration) = 0;
  virtual void ShowOperateTarget(IPlacedObject* target) = 0;
  virtual void ShowOperatePhase2(float duration) = 0;
  virtual void ShowOperateDone() = 0;
  virtual void CancelDeploy() = 0;
  virtual void CancelOperate() = 0;
  /// A placement still waits to be confirmed by the server.
  virtual bool HasPendingPlacement() const = 0;
};

/// What a device item gives its controller (the device items implement it).
class IPlaceableDevice {
 public:
  virtual ~IPlaceableDevice() = default;
  virtual const settings::PlaceableDeviceConfig* GetDeviceConfig() const = 0;
  virtual ecs::PackedId GetDeviceId() = 0;
  /// Taken out of physics queries while the device is deployed.
  virtual IPlacedObject* GetHeldObject() const = 0;
  /// The target search's candidates.
  virtual const std::vector<IPlacedObject*>& GetPlacedObjects() const = 0;
  virtual IPlacementProgressView* GetProgressView() const = 0;
  virtual engine::Ref<engine::GameObject> GetPreviewObject() const = 0;
  /// Made inactive at the end of a deploy; none for a device without one.
  virtual battle::IProperty<battle::prop::SetActive>* GetCarriedModel() const = 0;
  /// False ends the target search at once.
  virtual bool IsSearchEnabled() const = 0;
  /// The hint ids' row.
  virtual const config::EquipmentRowC* GetHintRow() const = 0;
  virtual int32_t GetItemId() const = 0;
};

/// Controllers of placeable items: the item as one, and no states of its own.
class PlaceableItemController : public HeldItemController {
 public:
  using HeldItemController::HeldItemController;
};

class PlaceableDeviceController : public PlaceableItemController,
                                  public battle::IObjectRemovedNotice,
                                  public IConfirmedOnRelease {
 public:
  static constexpr int kDeployColumn = 8, kOperateColumn = 10;
  /// The input codes the states take: operate (from the prompt), take into the hands, put back.
  static constexpr int32_t kOperateInput = 10, kTakeInput = 13, kReturnInput = 14;
  /// The codes of message 191: first deploy phase over, first and second operate phases over.
  static constexpr int kDeployPhaseCode = 701, kOperatePhaseCode = 702, kOperateDoneCode = 703;

  PlaceableDeviceController(LocalCharacterAgent& owner, Equipment& item);
  ~PlaceableDeviceController() override;

  /// The operate prompt, made after the base set-up.
  void Setup() override;
  /// Every slot still empty: default (stowed), primary (equip), draw, slot C (aim), deploy, operate.
  void SetupStates() override;
  void SetupTransitions() override;
  /// The base update, then the operate prompt offered while the search finds a target.
  void UpdateStates() override;

  /// The item as a device; null (logged once) when it is none.
  IPlaceableDevice* GetTool() const;
  /// The server took one of the device's objects back: the item lets it go.
  void OnObjectRemoved(ecs::PackedId id) override;
  const settings::PlaceableDeviceConfig* GetDeviceConfig() const;
  OfferedOperation* GetOperatePrompt() const { return prompt_.get(); }
  ActionState* GetDeployState() const { return deploy_; }
  ActionState* GetOperateState() const { return operate_; }
  IPlacedObject* GetSelectedTarget() const { return selected_; }
  IPlacedObject* GetPendingTarget() const { return pending_; }
  void SetPendingTarget(IPlacedObject* target) { pending_ = target; }
  bool IsBusy() const { return busy_; }
  void SetBusy(bool on) { busy_ = on; }
  std::optional<engine::Vector3>& Point() { return point_; }
  engine::Quaternion& Rotation() { return rotation_; }
  /// Columns 33, 34 and 40 of the item's row.
  std::array<int32_t, 3> GetOperationIds() const { return operationIds_; }

  // ---- shared operations ----
  /// The placement refreshed and tested (on every n-th frame): aim blend; in slot C the preview and the hint.
  void CheckPlacement();
  /// Only while busy: the deploy undone on the view, the item inactive, the state height back, 360 mode 2,
  /// the hands back; the default state when asked.
  void CancelDeploy(bool returnToDefault);
  void CancelIfInvalid();
  void CancelOperate();
  void AimOn();
  void AimOff();
  void ShowPreview(engine::Vector3 position, engine::Quaternion rotation);
  void HidePreview();
  /// The best of the character's placed objects in reach and in sight (walkable: also reachable on foot),
  /// by its distance to the aim ray; false when none.
  bool SearchWalkableTarget();
  bool SearchVisibleTarget();
  /// The live pose copied as the deploy pose and 360 sent with it.
  void AnnounceDeployStart();
  /// The deploy pose's ids of the objects the device's box overlaps (kind 5 left out).
  void CollectOverlaps();
  void RequestPlacementDefault();
  /// 362, unless the view still waits for a placement; then not busy.
  void RequestPlacement(ecs::PackedId deviceId, const std::vector<ecs::PackedId>& ids,
                        std::optional<ecs::PackedId> id, engine::Vector3 position, engine::Vector3 euler);
  void AnnounceOperateStart();
  void ShowOperatePrompt(float duration);
  /// The prompt's press: the selected target becomes the pending one and input 10 runs.
  void OnOperatePressed();
  engine::Vector3 GetPosePosition() { return GetLivePose().GetPosition(); }
  engine::Quaternion GetPoseRotation() { return GetLivePose().GetRotation(); }

  // ---- hooks ----
  virtual world::PoseRecord& GetLivePose() { return livePose_; }
  virtual world::PoseRecord& GetDeployPose() { return deployPose_; }
  virtual void SetDeployPose(const world::PoseRecord& pose) { deployPose_ = pose; }
  /// The deploy start: the announcement (A), then nothing (B).
  virtual void OnDeployStartA() { AnnounceDeployStart(); }
  virtual void OnDeployStartB() {}
  virtual void OnDeployPhase1() {}
  /// After code 701: the overlaps, then the placement request.
  virtual void OnDeployPhase2() {
    CollectOverlaps();
    RequestPlacementDefault();
  }
  virtual void OnOperateBegin() { AnnounceOperateStart(); }
  virtual void OnOperatePrompt(float duration) { ShowOperatePrompt(duration); }
  virtual void UpdatePlacement() {}
  virtual bool IsPlacementValid() { return false; }
  virtual engine::Vector3 GetPreviewPosition() { return GetPosePosition(); }
  virtual engine::Quaternion GetPreviewRotation() { return GetPoseRotation(); }
  virtual int32_t GetValidHintId() const;
  virtual int32_t GetInvalidHintId() const;
  /// Runs one of the two searches; nothing here.
  virtual bool CanOperate() { return false; }
  virtual engine::Vector3 GetApproachPoint(IPlacedObject& candidate) {
    (void)candidate;
    return {};
  }
  virtual bool IsCandidate(IPlacedObject& candidate) {
    (void)candidate;
    return true;
  }

 protected:
  bool SearchTarget(bool walkable);
  /// Every n-th frame when n >= 2, else every frame.
  static bool IsCheckFrame(int32_t interval);

  ActionState* deploy_ = nullptr;
  ActionState* operate_ = nullptr;

 private:
  std::optional<engine::Vector3> point_;
  engine::Quaternion rotation_;
  IPlacedObject* pending_ = nullptr;
  IPlacedObject* selected_ = nullptr;
  std::unique_ptr<OfferedOperation> prompt_;
  std::array<int32_t, 3> operationIds_{};
  bool busy_ = false;
  bool promptWanted_ = false;
  world::PoseRecord livePose_;
  world::PoseRecord deployPose_;
  std::vector<ecs::PackedId> deployIds_;
  mutable bool loggedNoDevice_ = false;

 public:
  /// The deploy pose's overlapped ids (the pose record keeps object references).
  std::vector<ecs::PackedId>& GetDeployIds() { return deployIds_; }
};

// ---- states ----

/// Input 13: the hands to the device.
class PlaceableItemTakeState : public TimedActionState {
 public:
  void HandleInput(int32_t code, const std::any& argument) override;
};
class PlaceableItemPlainState : public ActionState {};
/// Input 14: the hands back to the slot item.
class PlaceableItemReturnState : public ActionState {
 public:
  void HandleInput(int32_t code, const std::any& argument) override;
};
class PlaceableItemRestState : public ActionState {};

/// The stowed device: preview hidden, aim off; input 10 operates.
class PlaceableDeviceStowedState final : public PlaceableItemTakeState {
 public:
  void OnEnter(ActionState* previous) override;
  void HandleInput(int32_t code, const std::any& argument) override;
};

/// Taking the device out, checking the placement; a confirm deploys or plays the hint and switches back.
class PlaceableDeviceEquipState final : public EquipState {
 public:
  void OnUpdate() override;
  bool CanConfirm() const;
  bool IsConfirmPressed() const;

 protected:
  void OnEquipped() override;
};

/// Slot C: the preview shown while the placement is valid.
class PlaceableDeviceAimState final : public SimpleActionState {
 public:
  void OnUpdate() override;
  void OnExit() override;
};

/// The deploy: lead time, phase 1, 701, phase 2, then the default state; an invalid placement cancels.
class PlaceableDeviceDeployState final : public ActionState {
 public:
  void OnEnter(ActionState* previous) override;
  void OnUpdate() override;
  void OnExit() override;
  bool IsBusy() const override { return true; }
  bool CanUseItem() const override { return false; }

 private:
  void OnLeadOver();
  void OnPhase1Over();
  void OnPhase2Over();
  BattleTimer* timer_ = nullptr;
  bool finished_ = false;
};

/// The operate: a timed switch, the countdown, phase 1, 702, phase 2, 703, then the default state.
class PlaceableDeviceOperateState final : public ActionState {
 public:
  void OnEnter(ActionState* previous) override;
  void OnUpdate() override;
  void OnExit() override;
  bool IsBusy() const override { return true; }
  bool CanUseItem() const override { return false; }
  /// The countdown's callback: 366 for the selected target.
  void RequestTargetAction();

 private:
  void OnSwitched();
  void OnPhase1Over();
  void OnPhase2Over();
  BattleTimer* timer_ = nullptr;
  // The hint view may run the countdown's callback after the state is gone (the agent torn down).
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

class PlaceableDeviceDrawState final : public DrawState {};

}  // namespace kestrel::character
