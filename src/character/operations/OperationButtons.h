#pragma once
// The concrete buttons of the local character's operation panel: a timed
// operation shown as a button, the extra weapon toggle, the set-up of an
// auxiliary item, the toxin removal and the sniper sight switch. Each polls its press flag of the input state every
// frame and turns a press into hand switches, controller input or requests.
// Main thread only.

#include <cstdint>

#include "character/operations/AgentOperation.h"

namespace kestrel::character {

class BattleTimer;
class DualSightRifleController;
class ExtraWeaponController;
class TimedUseBinding;
class RemoveToxinController;
class TimedOperation;

/// A timed operation as a button of the operation panel: its id, usable while the operation is available,
/// a press runs it.
class TimedOperationButton final : public AgentOperation {
 public:
  TimedOperationButton(LocalCharacterAgent& agent, const TimedOperation& operation)
      : AgentOperation(agent), operation_(operation) {}
  int32_t GetOperationId() const override;
  bool IsShownUsable() const override;
  void Press() override;

 private:
  const TimedOperation& operation_;
};

/// Takes the extra weapon out, or puts it back when it is in hand; 5001 shows "take out", 5002 "put back".
class ExtraWeaponToggle final : public AgentOperation {
 public:
  static constexpr int32_t kTakeOutId = 5001, kPutBackId = 5002;
  /// The controller of the character's extra item, set up at once; none (logged) without the item.
  /// Follows the agent's item switches: 5002 once its controller comes into the hands, 5001 once it leaves.
  explicit ExtraWeaponToggle(LocalCharacterAgent& agent);
  ~ExtraWeaponToggle() override;
  ExtraWeaponController* GetController() const { return controller_; }
  void Update() override;
  void Release() override;
  /// Held while the controller carries its timed use: the release confirms a use the press started.
  bool TakesHold() const override;
  void Press() override;
  void LetGo() override;
  /// Frames in which the character's movement (a climb, a vault, a rope entry, lying down) kept the
  /// hands from switching to or from the extra item, pressed or not.
  struct Tally {
    int heldByMovement = 0;
  };
  static Tally& GetTally();

 private:
  TimedUseBinding* UseBinding() const;
  void OnHeldControllerRemoved(EquipmentController* controller);
  void OnHeldControllerAdded(EquipmentController* controller);
  ExtraWeaponController* controller_ = nullptr;
  // A release that came before the frame took its press: the use it starts is confirmed at once.
  bool confirmOnTrigger_ = false;
};

/// Only sets up the controller of an item the character carries beside its slots.
class AuxiliaryItemSetup final : public AgentOperation {
 public:
  AuxiliaryItemSetup(LocalCharacterAgent& agent, Equipment* item);
  EquipmentController* GetController() const { return controller_; }

 private:
  EquipmentController* controller_ = nullptr;
};

/// The operation the removal button offers on the action channel.
class ToxinRemovalOperation final : public CounterHolder {
 public:
  static constexpr int32_t kOperationId = 15005;
  ToxinRemovalOperation();
  int64_t GetValue() const { return value_; }

 private:
  int64_t value_;
};

/// Offered while the held item can interact and the character has a removal target. A press switches the
/// hands to the removal item (message 348 and action 16 when it is in hand); 1.27 s later the removal ends
/// (message 350, the item idle, the slot item back) unless the body override is on or the battle replays.
/// Not again within 2 s of a press.
class ToxinRemovalButton final : public AgentOperation {
 public:
  static constexpr uint8_t kRemovalAction = 16;
  static constexpr float kActionDuration = 1.267f, kEndDelay = 1.27f, kRepeatDelay = 2.0f;
  ToxinRemovalButton(LocalCharacterAgent& agent, Equipment& item);
  ~ToxinRemovalButton() override;
  RemoveToxinController* GetController() const { return controller_; }
  ToxinRemovalOperation& GetOperation() { return operation_; }
  bool IsUsed() const;
  void Update() override;
  void Release() override;
  void Press() override;

 private:
  void OnSwitched();
  void OnEnded();
  RemoveToxinController* controller_ = nullptr;
  ToxinRemovalOperation operation_;
  /// Engine time until which a press is refused.
  float usedUntil_ = -1;
  BattleTimer* timer_ = nullptr;
};

/// The sniper sight of the rifle in the primary slot: 9003 takes the rifle out, 9001 switches to the
/// sniper sight and 9002 back, by the rifle's mode. A rifle taken out by this button goes to the sniper
/// sight at once.
class SightSwitchButton final : public AgentOperation {
 public:
  static constexpr int32_t kSightOnId = 9001, kSightOffId = 9002, kTakeOutId = 9003;
  explicit SightSwitchButton(LocalCharacterAgent& agent);
  /// The primary slot's rifle, looked up once it exists; a controller of another kind is logged and the
  /// button stays without one.
  DualSightRifleController* GetController();
  bool IsUsed() const { return used_; }
  void Update() override;
  void Press() override;

 private:
  DualSightRifleController* controller_ = nullptr;
  bool looked_ = false;
  bool used_ = false;
};

}  // namespace kestrel::character
