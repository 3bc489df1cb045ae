#pragma once
// The base of the items the character holds on a target for one timed
// operation (the board, its breaker, the wall reinforcement): the operate
// state slot, a use state that shows its progress on the agent for the
// duration its subclass answers, and the stowed state that starts the
// operate state on the operate input. Main thread only.

#include <any>
#include <memory>
#include <string>

#include "character/core/Equipment.h"
#include "character/core/EquipmentController.h"
#include "character/items/StandardStates.h"

namespace kestrel::character {

class BattleTimer;

/// The items of the operating tools.
class OperableToolItem : public Equipment {
 public:
  using Equipment::Equipment;
};
/// The board; its linked item is the breaker, the companion its rows name (MakeCompanion).
class BarricadeItem final : public OperableToolItem {
 public:
  using OperableToolItem::OperableToolItem;
  void Prepare() override;
  /// Its row's take-out time and scale: the release of its button within that time has the equip go on to
  /// fix it across the opening.
  battle::FloatPair GetDrawTimes(const Equipment* selected, bool alternate) const override;

 private:
  std::unique_ptr<Equipment> ownBreaker_;
};
class BarricadeBreakerItem final : public OperableToolItem {
 public:
  using OperableToolItem::OperableToolItem;
};
class WallReinforcementItem final : public OperableToolItem {
 public:
  using OperableToolItem::OperableToolItem;
};

/// Registers the kinds under their stems ("Barricade", "BarricadeBreaker", "WallReinforcement", and the
/// timed-use item "TimedUse") with their controllers.
void RegisterOperableToolKinds();
/// Registers the placed tools ("Interceptor", "SupplyPack", "WireObstacle"): plain items with their
/// controllers and, on other players' characters, their remote modules.
void RegisterPlacedToolKinds();

/// The item mode (the item's counter); only a change is submitted.
void SetItemMode(Equipment& item, int32_t mode);

class OperableToolController : public EquipmentController {
 public:
  using EquipmentController::EquipmentController;
  /// The item as an operating tool; another class raises std::bad_cast.
  OperableToolItem* GetToolItem() const;
  ActionState* GetOperateState() const { return operateState_; }
  void SetOperateState(ActionState* state) { operateState_ = state; }

 private:
  ActionState* operateState_ = nullptr;
};

/// A timed use with its progress on the agent. Its per-frame step only ticks
/// the use timer (no Tick transitions). Left early, the completion hook does
/// not run and the progress display ends.
class OperableToolUseState : public ActionState {
 public:
  ~OperableToolUseState() override;
  void OnEnter(ActionState* previous) override;
  void OnUpdate() override;
  void OnExit() override;
  /// The stowed state's operate input: the subclass takes its target, then enters.
  virtual void StartWithTarget(const std::any& target) {
    (void)target;
    Enter();
  }
  virtual float GetUseDuration() = 0;
  virtual std::string GetCaption() = 0;
  virtual void OnUseComplete() {}
  /// The use begins (the entry, just before its timer starts).
  virtual void OnUseStarted() {}
  /// The state was left while its use timer still ran (before the timer stops).
  virtual void OnUseAbandoned() {}
  bool IsUseRunning() const;

 protected:
  /// The use timer ran out: the hook, then the controller's idle state.
  void CompleteUse();

 private:
  BattleTimer* useTimer_ = nullptr;
};

/// Stowed: the hint hidden on entry; input 9 starts the operate state with its argument.
class OperableToolStowedState : public TimedActionState {
 public:
  static constexpr int32_t kOperateInput = 9;
  void OnEnter(ActionState* previous) override;
  void HandleInput(int32_t code, const std::any& argument) override;
};

}  // namespace kestrel::character
