#pragma once
// The wall reinforcement: held on an interact target of the map that the
// character looks at, has in reach and can walk to, for one timed operation
// whose start, cancel and completion the server hears (message 380, phases
// 1, 2 and 4). The targets are those whose triggers the character stands
// in, in the order it entered them. Main thread only.

#include <any>
#include <vector>

#include "character/core/ConfirmedOnRelease.h"
#include "character/items/OperableToolController.h"

namespace kestrel::settings {
class ToolAssetI;
}

namespace kestrel::character {

class InteractTarget;
class WallReinforcementReadyState;

class WallReinforcementController : public OperableToolController, public IConfirmedOnRelease {
 public:
  static constexpr int32_t kStartPhase = 1, kCancelPhase = 2, kCompletePhase = 4;

  using OperableToolController::OperableToolController;
  WallReinforcementItem& GetWallItem() const { return dynamic_cast<WallReinforcementItem&>(*GetToolItem()); }
  const settings::ToolAssetI* GetConfig() const { return item_.GetAssetAsTypeA(); }
  /// Stowed (id 0), operate (column 8), no target (column 2, slot C), ready (column 2), equip (column 3), draw
  /// (column 4); then the base.
  void SetupStates() override;

  /// The interact target (pointer) entered or left; one already kept is not added again.
  void OnTriggerEnter(const std::any& component) override;
  void OnTriggerExit(const std::any& component) override;
  void AddTarget(InteractTarget* target);
  void RemoveTarget(InteractTarget* target);

  /// The first target in reach that the character can walk to; the pending hint says why none was.
  bool FindInteractTarget(InteractTarget*& out);
  bool IsOperatePathBlocked(const InteractTarget& target) const;
  WallReinforcementReadyState* GetReadyState() const { return ready_; }
  ActionState* GetNoTargetState() const { return GetStateSlotC(); }

  /// Message 380 for the item and the target.
  void SendPhase(int32_t phase, const InteractTarget& target, std::optional<engine::Vector3> position = {},
                 std::optional<engine::Vector3> euler = {});
  /// The target's stage cleared, back to the slot item, the state report.
  void Finish();

 private:
  std::vector<InteractTarget*> targets_;
  WallReinforcementReadyState* ready_ = nullptr;
};

class WallReinforcementStowedState final : public OperableToolStowedState {
 public:
  void OnUpdate() override;
  void OnExit() override;
  bool IsShown() const { return shown_; }

 private:
  bool shown_ = false;
};

class WallReinforcementOperateState final : public OperableToolUseState {
 public:
  /// Keeps the target and enters.
  void Begin(InteractTarget* target);
  void StartWithTarget(const std::any& target) override;
  void OnEnter(ActionState* previous) override;
  /// Input 11 sends the cancel phase; 11 and 23 both end the operation.
  void HandleInput(int32_t code, const std::any& argument) override;
  /// Kinds 0 and 1 the first time, 2 the second; another kind is logged and gives 0.
  float GetUseDuration() override;
  std::string GetCaption() override;
  void OnUseComplete() override;
  InteractTarget* GetTarget() const { return target_; }

 private:
  WallReinforcementController* Wall() const { return static_cast<WallReinforcementController*>(GetController()); }
  InteractTarget* target_ = nullptr;
};

class WallReinforcementNoTargetState final : public SimpleActionState {
 public:
  void OnEnter(ActionState* previous) override;
  void OnUpdate() override;
};

class WallReinforcementReadyState final : public SimpleActionState {
 public:
  void OnUpdate() override;
  /// The second set-up pass, in the place the rope's ready state has its own step: reports action 0 with
  /// (0, 0) and nothing else (no base step).
  void Prepare() override;
};

class WallReinforcementEquipState final : public EquipState {
 public:
  void OnEnter(ActionState* previous) override;
  void OnUpdate() override;

 protected:
  void OnEquipped() override;

 private:
  InteractTarget* found_ = nullptr;
};

}  // namespace kestrel::character
