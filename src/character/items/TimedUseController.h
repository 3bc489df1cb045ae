#pragma once
// An item whose use is one timed action (16), started from a fixed
// operation (30003) that is offered only while the item's button shows its
// use operation and the character's body override is on. Choosing it
// switches the hands to the item; once it is equipped the use plays and is
// reported, and when it has run its time the hands go back to the pair in
// use. Main thread only.

#include <memory>

#include "character/core/EquipmentController.h"
#include "character/items/StandardStates.h"

namespace kestrel::character {

class BattleTimer;
class TimedOperation;

class TimedUseController : public EquipmentController {
 public:
  static constexpr int32_t kUseOperationId = 30003;
  static constexpr int kUseColumn = 9;

  TimedUseController(LocalCharacterAgent& owner, Equipment& item);
  ~TimedUseController() override;
  /// The use operation withdrawn from the agent.
  void Release() override;
  /// Primary (column 3), draw (column 4), use (column 9), stowed; then the base.
  void SetupStates() override;
  /// Primary to use when its step is done.
  void SetupTransitions() override;
  /// The states, then the use operation shown while the button shows the use and the body override is on.
  void UpdateStates() override;
  TimedOperation& GetUseOperation() const { return *operation_; }
  ActionState* GetUseState() const { return use_; }
  /// The operation's first action: the hands switch into the primary state.
  void BeginUse();
  /// The use ran its time: the hands go back to the pair in use.
  void EndUse();

 private:
  std::unique_ptr<TimedOperation> operation_;
  ActionState* use_ = nullptr;
  bool shown_ = false;
};

/// Plays and reports action 16 with (column 13 + column 14, row E column 3) and tells the server the item is in
/// use; its timer runs column 13 times row E column 3. Its entry runs no base entering (no Entered event).
class TimedItemUseState final : public ActionState {
 public:
  static constexpr uint8_t kUseAction = 16;
  ~TimedItemUseState() override;
  void OnEnter(ActionState* previous) override;
  void OnUpdate() override;
  void OnExit() override;
  /// At the end: the controller's EndUse. A stop before the end adds nothing.
  void OnTimerDone();
  void OnTimerStopped() {}

 private:
  BattleTimer* timer_ = nullptr;
};

}  // namespace kestrel::character
