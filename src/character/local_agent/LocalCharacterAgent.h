#pragma once
// The agent of the local player's character: input drives it. This is its
// start-up, its mode value, its down entry and what its item controllers
// read of it: the controllers by slot, the held one, the pending switch and
// its deadline, the state driving a timed switch, the input phase; the input
// handling and the switching steps grow here.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "battle/context/ContextEvent.h"
#include "character/core/CharacterAgent.h"

namespace kestrel::character {

class ActionState;
class EquipmentController;

class LocalCharacterAgent : public CharacterAgent {
 public:
  static constexpr const char* kTypeName = "LocalCharacterAgent";
  /// The config id of the fixed item the character holds while down (fixed items are named by their equipment ids 3, 4, 5).
  static constexpr int32_t kDownItemConfigId = 4;

  /// Two controllers of a switch (the second may be none).
  struct ControllerPair {
    EquipmentController* First = nullptr;
    EquipmentController* Second = nullptr;
  };

  LocalCharacterAgent();
  ~LocalCharacterAgent() override;
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new LocalCharacterAgent(*this));
  }

  int32_t GetMode() const { return mode_; }
  /// Raises ModeChanged only on a change.
  void SetMode(int32_t mode);
  battle::ContextEvent<> ModeChanged;

  /// Selects the character's fixed item of the config id (its equipment id); false, logged, when it has none.
  bool Equip(int32_t itemConfigId);
  /// The base down entry, then the fixed item of the down state in hand.
  void EnterDown(int32_t a, int32_t b, const engine::Vector3& direction) override;

  // ---- item controllers ----
  /// The agent keeps the controller for its life.
  EquipmentController* AdoptController(std::unique_ptr<EquipmentController> controller);
  /// Files a controller under its slot; false when the slot is taken.
  bool RegisterController(uint16_t slotId, EquipmentController* controller);
  EquipmentController* FindController(uint16_t slotId) const;
  /// In registration order.
  const std::vector<std::pair<uint16_t, EquipmentController*>>& GetEquipmentControllers() const {
    return controllers_;
  }
  EquipmentController* GetHeldController() const { return held_; }
  void SetHeldController(EquipmentController* controller) { held_ = controller; }
  /// The controller of the item in use; none without one.
  EquipmentController* GetActiveEquipmentController() const;
  /// The controller of the first item of the selected item's swap pair.
  EquipmentController* GetCurrentController() const;
  const std::optional<ControllerPair>& GetPendingSwitch() const { return pendingSwitch_; }
  void SetPendingSwitch(std::optional<ControllerPair> pair) { pendingSwitch_ = pair; }
  std::optional<float>& SwitchDeadline() { return switchDeadline_; }
  /// The state that began the timed item switch in progress; none without one.
  const ActionState* GetSwitchingState() const { return switchingState_; }
  void SetSwitchingState(const ActionState* state) { switchingState_ = state; }

  /// The held controller's current state's answers (false without one).
  bool HeldItemAllowsUse() const;
  bool IsHeldItemBusy() const;
  bool HeldItemCanStartAction() const;

  // ---- what the states and controllers tell the agent ----
  /// The character controller's overlap recovery, and the carried movement reset while busy.
  void ApplyStatePhysics(bool notBusy, bool overlapRecovery);
  bool GetOverlapRecovery() const { return overlapRecovery_; }
  engine::Vector2 GetCarriedMovement() const { return carriedMovement_; }
  void SetCarriedMovement(engine::Vector2 v) { carriedMovement_ = v; }
  /// The movement state follows the held state (the movement machine grows here).
  void RefreshMoveState() {}
  /// Hands switch to the slot item (the switching step grows here; the last request is kept).
  void SwitchToSlotEquipmentThen(int32_t mode, std::function<void()> callback);
  int32_t GetLastSwitchMode() const { return lastSwitchMode_; }
  int32_t GetSwitchRequestCount() const { return switchRequests_; }
  /// Continues a pending switch through the held controller's secondary state; false without one.
  bool ContinuePendingSwitch();
  bool GetUseRequest() const { return useRequest_; }
  void SetUseRequest(bool on) { useRequest_ = on; }
  float GetInputBlockTime() const { return inputBlockTime_; }
  void SetInputBlockTime(float t) { inputBlockTime_ = t; }
  int32_t GetInputPhase() const { return inputPhase_; }
  void SetInputPhase(int32_t phase) { inputPhase_ = phase; }
  int32_t GetMotionState() const;

 protected:
  LocalCharacterAgent(const LocalCharacterAgent& other);
  void OnReleasing() override;

 private:
  int32_t mode_ = 0;
  std::vector<std::unique_ptr<EquipmentController>> owned_;
  std::vector<std::pair<uint16_t, EquipmentController*>> controllers_;
  EquipmentController* held_ = nullptr;
  std::optional<ControllerPair> pendingSwitch_;
  std::optional<float> switchDeadline_;
  const ActionState* switchingState_ = nullptr;
  bool overlapRecovery_ = true;
  engine::Vector2 carriedMovement_{};
  int32_t lastSwitchMode_ = 0;
  int32_t switchRequests_ = 0;
  bool useRequest_ = false;
  float inputBlockTime_ = 0;
  int32_t inputPhase_ = 0;
};

}  // namespace kestrel::character
