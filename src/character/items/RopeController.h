#pragma once
// The rope item's controller: it finds a rope point among the rope triggers
// the character stands in, throws the rope there (the action, time and
// camera by the kind of point), tells the server and hands the character to
// the rope entry movement state when the throw ends. While the rope is not in
// hand its stowed state watches for a rope point, offers the rope button and,
// with the player's automatic-rope option, throws by itself when the
// character runs at a wall. Main thread only.

#include <functional>

#include "character/core/EquipmentController.h"
#include "character/items/StandardStates.h"
#include "character/movement/MovementWorld.h"

namespace kestrel::character {

class BattleTimer;
class IRopeItem;
class RopeController;

/// The rope item's view: its first operation readies the rope in the hand.
class IRopeItemView {
 public:
  virtual ~IRopeItemView() = default;
  virtual bool ReadyRope() = 0;
};

class RopeStowedState final : public TimedActionState {
 public:
  void OnEnter(ActionState* previous) override;
  void OnUpdate() override;
  void OnExit() override;
  bool IsShown() const { return shown_; }

 private:
  RopeController& Rope() const;
  bool shown_ = false;
};

class RopeEquipState final : public EquipState {
 public:
  void OnEnter(ActionState* previous) override;

 protected:
  /// Throws at once at a rope point in reach, else the no-target state.
  void OnEquipped() override;
};

class RopeReadyState final : public SimpleActionState {
 public:
  void OnUpdate() override;
  /// The second set-up pass readies the rope through the item's view (its answer unused).
  void Prepare() override;
};

class RopeNoTargetState final : public SimpleActionState {
 public:
  void OnEnter(ActionState* previous) override;
  void OnUpdate() override;
};

/// Plays the throw by kind and reports it; at its end the rope entry, then the hold state.
class RopeThrowState final : public ActionState {
 public:
  void Begin(const RopeTargetResult& result, const void* segments, IRopeTrigger* trigger);
  const RopeTargetResult& GetResult() const { return result_; }
  void OnEnter(ActionState* previous) override;
  void OnUpdate() override;
  void OnExit() override;
  /// Input 11 cancels the throw: back to stowed and standing, the hands to the slot item.
  void HandleInput(int32_t code, const std::any& argument) override;

 private:
  RopeTargetResult result_;
  const void* segments_ = nullptr;
  IRopeTrigger* trigger_ = nullptr;
  float startTime_ = 0;
  float startVerticalVelocity_ = 0;
  engine::Vector3 startPosition_;
  BattleTimer* timer_ = nullptr;
};

/// The rope in use while the character is on it: any put-away goes straight to stowed.
class RopeHoldState final : public ActionState {
 public:
  void StartStateB(const std::any& target, std::function<void()> callback, int64_t value) override;
  void StartStateA() override;
  void HandleSwitchRequest(std::function<void()> callback, bool paired, int32_t mode) override;
};

class RopeController final : public EquipmentController {
 public:
  using EquipmentController::EquipmentController;
  /// The player's automatic-rope option, filled by the application from its settings store (none: off).
  static void SetAutoRopeOption(std::function<bool()> option);
  /// The player's automatic-rope option; off without a source.
  static bool IsAutoRopeOn();
  /// What the stowed rope's watch did over the run (the host reports it).
  struct Tally {
    int shownRunning = 0;  ///< frames a rope point was shown while the player ran
    int autoThrows = 0;    ///< times the rope threw by itself
    int noTarget = 0;      ///< times the rope came out with no rope point in view
  };
  static Tally& GetTally();

  /// Throw (column 8), stowed, hold (7), equip (3, primary), draw (4), no target (2, slot C), ready (2).
  void SetupStates() override;
  /// The default item's operation for the agent's held controller, else the use operation when usable, else the unavailable one.
  int32_t SelectOperationId() override;

  /// The rope item; an item of another class is logged and gives null.
  IRopeItem* GetRopeItem() const;
  /// The first of the agent's rope triggers (destroyed ones skipped) the finder finds a rope point for. With
  /// `setHint` (a real attempt) the pending hint is then none, else the no-rope-point hint; the stowed rope's
  /// watch leaves the shared pending hint to the item in hand.
  bool FindRopeTarget(IRopeTrigger*& trigger, RopeTargetResult& result, bool setHint = true);
  /// Whether the stowed rope may throw by itself at the result now (every condition in order).
  bool CanAutoThrow(const RopeTargetResult& result) const;
  /// The stowed state's watch: the shown flag and the automatic throw.
  bool WatchStowed(bool wasShown);

  RopeStowedState* GetStowedState() const { return stowed_; }
  RopeEquipState* GetEquipState() const { return equip_; }
  RopeReadyState* GetReadyState() const { return ready_; }
  RopeNoTargetState* GetNoTargetState() const { return noTarget_; }
  RopeThrowState* GetThrowState() const { return throw_; }
  RopeHoldState* GetHoldState() const { return hold_; }
  float GetAutoRopeNotBefore() const { return autoRopeNotBefore_; }
  /// Throws at the first rope point found; false without one.
  bool ThrowAtTarget();

 private:
  static std::function<bool()>& AutoRopeOption();
  RopeStowedState* stowed_ = nullptr;
  RopeEquipState* equip_ = nullptr;
  RopeReadyState* ready_ = nullptr;
  RopeNoTargetState* noTarget_ = nullptr;
  RopeThrowState* throw_ = nullptr;
  RopeHoldState* hold_ = nullptr;
  float autoRopeNotBefore_ = 0;
  bool wasRunning_ = false;
};

}  // namespace kestrel::character
