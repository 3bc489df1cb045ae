#pragma once
// An item carried on the body: its controller knows whether the item is
// stowed (neither the character's held item nor its item in use), tells the
// server every change and keeps the owner's carry mode in line. Beside it, a
// state that uses an item over a fixed engine time while the owner shows the
// progress; the concrete use states derive from it. Main thread only.

#include <any>
#include <cstdint>

#include "character/core/ActionState.h"
#include "character/items/ControllerSupport.h"

namespace kestrel::character {

class StowedItemController : public HeldItemController {
 public:
  /// Follows the character's held item and item in use, and takes the stowed flag at once.
  StowedItemController(LocalCharacterAgent& owner, Equipment& item);
  ~StowedItemController() override;
  bool IsStowed() const { return stowed_; }
  /// A change is sent to the server, then the refresh hook runs; the same value does nothing.
  void SetStowed(bool stowed);
  /// Stowed unless the item is the held item or the item in use.
  void Refresh();
  /// The owner carries it stowed (3) or in the hands (2).
  void ApplyCarryMode();
  /// The owner's active controller; input 5 on this item starts the held controller's timed state with
  /// the item's use duration.
  EquipmentController* HandleUse(int32_t event);
  void Release() override;
  /// The carry mode follows the flag.
  void OnRefresh() override { ApplyCarryMode(); }

 private:
  void OnCharacterChanged() { Refresh(); }
  void Unsubscribe();
  bool stowed_ = false;
  bool subscribed_ = false;
};

/// Uses the item for the duration of its use row; the progress runs from 0 to 1 and the use completes in
/// the first update past 1. Input 23 aborts, input 11 runs the event hook and aborts; both go back to the
/// stowed state and the slot item.
class TimedUseState : public ActionState {
 public:
  static constexpr uint8_t kUseAction = 39;
  /// The end time from now, then the state entered.
  void Begin();
  /// The use row's duration (ConfigTable49 by equipment id); 0 without it.
  virtual float GetDuration() const;
  float GetEndTime() const { return endTime_; }
  void OnEnter(ActionState* previous) override;
  void OnUpdate() override;
  void OnExit() override;
  void HandleInput(int32_t code, const std::any& argument) override;

 protected:
  virtual void OnStart() {}
  virtual void OnCompleted(float progress) { (void)progress; }
  virtual void OnEvent(const std::any& argument) { (void)argument; }
  /// The item whose progress the owner shows.
  virtual const Equipment* GetProgressSource() const;

 private:
  void Abort();
  float endTime_ = 0;
  float duration_ = 0;
};

}  // namespace kestrel::character
