#pragma once
// A thrown charge set off later with its trigger item: thrown with the
// thrown-item sequence, then, while the charge is out, a trigger operation
// (the hands go to the trigger item, whose controller runs the two-phase
// trigger with this controller's fire and finished steps) and a retrieve
// operation while the charge is in reach. A charge that goes away takes the
// controller back to the stowed state. Main thread only.

#include <functional>
#include <memory>

#include "character/core/DespawnSubscription.h"
#include "character/items/ItemActionController.h"
#include "character/items/ThrownDeviceController.h"
#include "character/items/ThrownObjectInterfaces.h"
#include "character/local_agent/AgentListeners.h"
#include "character/operations/OperationButtons.h"

namespace kestrel::battle {
class BattleContext;
}

namespace kestrel::character {

class TriggerItemController;
class ThrownChargeOutState;
class ThrownChargeTriggerState;
class ThrownChargeRetrieveState;

/// A charge thrown by hand: its trigger item is the companion its rows name (MakeCompanion), when they name one.
class ThrownChargeItem final : public ThrownItem {
 public:
  using ThrownItem::ThrownItem;
  void Prepare() override;

 private:
  std::unique_ptr<Equipment> ownTrigger_;
};

class ThrownChargeController : public ItemActionController, public IChannelIndexed {
 public:
  static constexpr int32_t kRetrieveInput = 10, kTriggerInput = 12;
  /// The hint of a charge that is no longer in the battle when it should go off.
  static constexpr int32_t kChargeGoneHint = 1000;

  ThrownChargeController(LocalCharacterAgent& owner, Equipment& item);
  ~ThrownChargeController() override;

  /// 18 here.
  virtual int32_t GetObjectKind() const { return 18; }
  /// The charge-out, trigger and retrieve (column 10) states, the base's, the two operations, the trigger
  /// controller (found or made once) and the states' wiring.
  void SetupStates() override;
  void SetupTransitions() override;
  /// Base update, a requested trigger as input 12, the retrieve operation's key from the charge's position.
  void UpdateStates() override;
  /// The charge spawned; its id, or none when nothing was made.
  void OnRelease() override;
  /// The trigger operation while the charge can go off, else the base choice.
  int32_t SelectOperationId() override;
  /// The flags cleared and the charge forgotten.
  void ResetFlags() override;
  void Release() override;
  /// A removed object's id (a PackedId) forgets the charge when it is the charge.
  void OnNotify(const std::any& argument) override;
  /// The battle's removal of an object, heard from the battle context while the controller lives: the
  /// notice above with the object's id, so a charge the server took away takes the controller back to
  /// the stowed state instead of leaving its trigger offered for a charge that is gone.
  void OnObjectRemoved(ecs::PackedId id);

  bool IsChargeRetrievable();
  /// The charge-out state is current and the trigger controller can be used.
  bool CanTrigger();
  /// The trigger operation's callback: the trigger goes as input 12 at the next update.
  void RequestTrigger();

  ecs::PackedId GetChargeId() const { return chargeId_; }
  void SetChargeId(ecs::PackedId id) { chargeId_ = id; }
  void ClearCharge() { chargeId_ = {}; }
  void ClearChargeIf(ecs::PackedId id) {
    if (id == chargeId_) chargeId_ = {};
  }
  bool HasCharge() const { return chargeId_ != ecs::PackedId{}; }
  bool HasNoCharge() const { return !HasCharge(); }
  bool IsTriggerRequested() const { return triggerRequested_; }
  int32_t GetPanelSlot() const { return panelSlot_; }
  void SetPanelSlot(int32_t slot) { panelSlot_ = slot; }
  /// Its slot listener's panel index.
  void SetChannelIndex(int32_t index) override { SetPanelSlot(index); }

  ChargeRequests& GetRequests() const { return *requests_; }
  TriggerItemController* GetTriggerController() const { return triggerController_; }
  OfferedOperation* GetRetrieveOperation() const { return retrieveOperation_.get(); }
  OfferedOperation* GetTriggerOperation() const { return triggerOperation_.get(); }
  ThrownChargeOutState* GetChargeOutState() const { return chargeOut_; }
  ThrownChargeTriggerState* GetTriggerState() const { return trigger_; }
  ThrownChargeRetrieveState* GetRetrieveState() const { return retrieve_; }

 protected:
  void SetRequests(std::unique_ptr<ChargeRequests> requests);

 private:
  TriggerItemController* FindTriggerController();

  ecs::PackedId chargeId_;
  std::unique_ptr<ChargeRequests> requests_;
  bool triggerRequested_ = false;
  int32_t panelSlot_ = 0;
  std::unique_ptr<OfferedOperation> retrieveOperation_;
  std::unique_ptr<OfferedOperation> triggerOperation_;
  /// The trigger operation as the operation panel shows it.
  std::unique_ptr<TimedOperationButton> triggerButton_;
  TriggerItemController* triggerController_ = nullptr;
  ThrownChargeOutState* chargeOut_ = nullptr;
  ThrownChargeTriggerState* trigger_ = nullptr;
  ThrownChargeRetrieveState* retrieve_ = nullptr;
  DespawnSubscription despawns_;
};

/// The thrown charges of object kind 18 with the thrown objects' requests.
class PlainThrownChargeController final : public ThrownChargeController {
 public:
  using ThrownChargeController::ThrownChargeController;
};

/// Kind 31: its spawn report is message 431.
class ThrownChargeKind31Requests final : public ChargeRequests {
 public:
  void ReportSpawn(ecs::PackedId id, const engine::Vector3& position, const engine::Vector3& euler,
                   const engine::Vector3& direction) override;
};

class ThrownChargeKind31Controller final : public ThrownChargeController {
 public:
  ThrownChargeKind31Controller(LocalCharacterAgent& owner, Equipment& item);
  int32_t GetObjectKind() const override { return 31; }
};

/// While the charge is out: the trigger operation shown in the controller's panel slot, input codes as
/// transition events, the per-frame and exit callbacks; its put-away leaves the hands empty at once.
class ThrownChargeOutState final : public ActionState {
 public:
  void Configure(OfferedOperation* operation, AgentOperation* button, std::function<void()> perFrame,
                 std::function<void()> onExit);
  bool IsOperationShown() const { return shown_; }
  /// Takes the trigger button off the panel (the controller going away while the charge is out).
  void HideButton();
  void OnEnter(ActionState* previous) override;
  void OnUpdate() override;
  void OnExit() override;
  void HandleInput(int32_t code, const std::any& argument) override;
  void StartStateB(const std::any& target, std::function<void()> callback, int64_t value) override;

 private:
  OfferedOperation* operation_ = nullptr;
  AgentOperation* button_ = nullptr;
  std::function<void()> perFrame_;
  std::function<void()> onExit_;
  bool shown_ = false;
};

/// The trigger report, then the hands to the trigger item's fire state; the trigger controller gets input
/// 12 with the fire step between its phases and the finished step at its end.
class ThrownChargeTriggerState final : public ActionState {
 public:
  void SetTriggerController(TriggerItemController* controller) { triggerController_ = controller; }
  void RequestEnter() override;
  /// The hands are on the trigger item.
  void OnSwitched();
  /// Sets the charge off when it is still in the battle; a vanished one shows hint 1000 and is forgotten.
  void FireStep();
  void FinishedStep();
  /// The controller's primary (equip) state with these arguments.
  void EnterPrimaryWith(std::function<void()> callback, bool quick, bool send);

 private:
  ThrownChargeController& Charge() const;
  TriggerItemController* triggerController_ = nullptr;
};

/// As the device's retrieve with the charge as target; the transitions take it to the stowed state.
class ThrownChargeRetrieveState final : public ObjectRetrieveState {
 protected:
  ecs::PackedId GetTargetId() const override;
  DeviceRequests* GetRequests() const override;
  void Finish() override;
};

}  // namespace kestrel::character
