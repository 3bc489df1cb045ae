#pragma once
// The base of the controllers of items that are prepared, held and thrown:
// the prepare, hold, throw and return states beside the standard ones, and
// the hooks its thrown kinds fill (the prepare request, the withdrawal of a
// prepared object). Main thread only.

#include "character/core/ActionState.h"
#include "character/items/ControllerSupport.h"

namespace kestrel::character {

class ItemActionController : public HeldItemController {
 public:
  /// The controller row's columns of the throw, prepare, hold and return states.
  static constexpr int kThrowColumn = 8, kPrepareColumn = 12, kHoldColumn = 13, kReturnColumn = 14;

  using HeldItemController::HeldItemController;
  /// Every standard state still missing: the stowed state, equip (column 3), draw (column 4), hold,
  /// throw, return and prepare.
  void SetupStates() override;
  /// Made when the prepare state is entered.
  virtual void RequestPrepare() {}
  /// Takes back what a preparation made (nothing here).
  virtual void WithdrawPrimed() {}

  ActionState* GetPrepareState() const { return prepareState_; }
  ActionState* GetHoldState() const { return holdState_; }
  ActionState* GetThrowState() const { return throwState_; }
  ActionState* GetReturnState() const { return returnState_; }

 protected:
  ActionState* prepareState_ = nullptr;
  ActionState* holdState_ = nullptr;
  ActionState* throwState_ = nullptr;
  ActionState* returnState_ = nullptr;
};

/// The prepare state: the controller's prepare request on entry.
class ItemPrepareState : public ActionState {
 public:
  void OnEnter(ActionState* previous) override;
};

class ItemHoldState : public ActionState {};
class ItemThrowState : public ActionState {};
class ItemReturnState : public ActionState {};

}  // namespace kestrel::character
