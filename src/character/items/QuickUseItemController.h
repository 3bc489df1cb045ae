#pragma once
// An item used in one quick motion while the character keeps holding its
// current item: the quick-use input on the stowed item equips it and the
// controller in hand plays the short use (action 16) in its own state
// machine, telling the server where the character looks. Main thread only.

#include "character/items/StandardStates.h"
#include "character/weapons/StowedItemController.h"

namespace kestrel::character {

class BattleTimer;

class QuickUseItemController : public StowedItemController {
 public:
  /// The input of the quick use, the use's action and the item row column of the operation offered while
  /// another item is in use.
  static constexpr int32_t kQuickUseInput = 12;
  static constexpr uint8_t kQuickUseAction = 16;

  using StowedItemController::StowedItemController;
  /// The quick-use stowed state (id 0), then the empty slots: primary (column 3), draw (column 4).
  void SetupStates() override;
  /// The base's choice; its use operation becomes the item row's column-35 operation while another item is
  /// in use.
  int32_t SelectOperationId() override;
  /// The quick use asked by the stowed state: nothing during action 16 or when the state in hand refuses it;
  /// else the item equipped, the quick-use state of the controller in hand entered and message 550 sent.
  void QuickUse();
  /// The quick uses begun since start-up (each told the server its pose).
  static int UsesBegun();
};

/// The quick-use item's stowed state: input 12 is the quick use.
class QuickUseStowedState final : public TimedActionState {
 public:
  void HandleInput(int32_t code, const std::any& argument) override;
};

/// Runs in the controller in hand: action 16 for the quick-use duration times the in-use item's column 3;
/// then that controller's ready state. Left early, its end does not run.
class QuickUseState final : public ActionState {
 public:
  void OnEnter(ActionState* previous) override;
  void OnUpdate() override;
  void OnExit() override;
  void OnDone();

 private:
  BattleTimer* timer_ = nullptr;
};

}  // namespace kestrel::character
