#pragma once
// A weapon carried on the body that also tells the server whether it is the
// item in the character's hands (message 520, on change only) and gives the
// agent a finer carry mode: 3 stowed, 1 in the hands, 2 in use but not held.
// Its ready state takes input 7: the hands switch to it and the input goes
// on to the controller then in hand. Main thread only.

#include "character/items/StandardStates.h"
#include "character/weapons/StowedItemController.h"

namespace kestrel::character {

class HeldReportWeaponController : public StowedItemController {
 public:
  /// Follows the character's held item from the start (a message only when the weapon already is held).
  HeldReportWeaponController(LocalCharacterAgent& owner, Equipment& item);
  ~HeldReportWeaponController() override;
  bool IsHeld() const { return held_; }
  /// The ready slot (column 2), then the stowed (id 0), equip (column 3) and draw (column 4) slots left empty.
  void SetupStates() override;
  /// The held flag follows the character's held item; a change is sent and the carry mode republished.
  void OnHeldItemChanged();
  /// 3 while stowed, else 1 held or 2 only in use.
  int32_t GetStatusValue() const;
  void OnRefresh() override;
  void Release() override;

 private:
  void Unsubscribe();
  bool held_ = false;
  bool subscribed_ = false;
};

/// Input 7: the hands switch to this weapon, then input 7 goes to the controller in hand when its item
/// may start an action.
class HeldReportWeaponReadyState final : public SimpleActionState {
 public:
  static constexpr int32_t kHandOnInput = 7;
  void HandleInput(int32_t code, const std::any& argument) override;
};

}  // namespace kestrel::character
