#pragma once
// An item whose use is one timed action (16), started from a fixed
// operation (30003) that is offered only while the item's button shows its
// use operation and the character's body override is on. Choosing it
// switches the hands to the item; once it is equipped the reporting use runs
// its two phases and, done, puts the item away and takes the slot item back
// in hand. Main thread only.

#include <memory>

#include "character/core/EquipmentController.h"
#include "character/items/StandardStates.h"

namespace kestrel::character {

class TimedOperation;

class TimedUseController : public EquipmentController {
 public:
  static constexpr int32_t kUseOperationId = 30003;
  static constexpr int kUseColumn = 9;

  TimedUseController(LocalCharacterAgent& owner, Equipment& item);
  ~TimedUseController() override;
  /// The use operation withdrawn from the agent.
  void Release() override;
  /// Primary (column 3), draw (column 4), the reporting use (column 9), stowed; then the base.
  void SetupStates() override;
  /// Primary to use when its step is done.
  void SetupTransitions() override;
  /// The states, then the use operation shown while the button shows the use and the body override is on.
  void UpdateStates() override;
  TimedOperation& GetUseOperation() const { return *operation_; }
  ActionState* GetUseState() const { return use_; }
  /// The operation's first action: the hands switch into the primary state.
  void BeginUse();

 private:
  std::unique_ptr<TimedOperation> operation_;
  ActionState* use_ = nullptr;
  bool shown_ = false;
};

}  // namespace kestrel::character
