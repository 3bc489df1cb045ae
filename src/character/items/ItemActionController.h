#pragma once
// The base of the controllers of items the local character throws: hold the
// item ready, optionally prepare it, throw it at the release moment of the
// throw action and hand the hands back to the slot item. The three state
// flags carry the use button (1 pressed, 0 released) and the preparation
// (2 started). Concrete kinds pick the standard or the prepare transition
// set and fill the hooks (aim, release, after-prepare). Main thread only.

#include "battle/commands/Properties.h"
#include "character/core/ActionState.h"
#include "character/core/ConfirmedOnRelease.h"
#include "character/core/UseStates.h"
#include "character/items/ControllerSupport.h"
#include "character/items/StandardStates.h"
#include "character/items/ToolItems.h"

namespace kestrel::character {

class BattleTimer;

/// The thrown items: their timing row gives the throw duration, the release time and the prepare duration.
using ThrownItem = Row84Item;

/// A thrown item that is armed by its preparation (the flag going inactive clears).
class ArmedThrownItem : public ThrownItem, public battle::IProperty<battle::prop::SetReadyFlag> {
 public:
  using ThrownItem::ThrownItem;
  using ThrownItem::Get;
  using ThrownItem::Set;
  bool Get(battle::prop::SetReadyFlag) const override { return armed_; }
  void Set(battle::prop::SetReadyFlag, const bool& value) override { armed_ = value; }
  bool IsArmed() const { return armed_; }

 private:
  bool armed_ = false;
};

class ItemActionController : public HeldItemController, public IConfirmedOnRelease {
 public:
  /// The controller row's columns of the throw, prepare, hold and return states.
  static constexpr int kThrowColumn = 8, kPrepareColumn = 12, kHoldColumn = 13, kReturnColumn = 14;
  /// The character action codes of the hold, the preparation and the throw.
  static constexpr uint8_t kHoldAction = 37, kPrepareAction = 36, kThrowAction = 28;

  using HeldItemController::HeldItemController;

  /// The item when it is a thrown item, else null (no failure).
  ThrownItem* TryGetItem() const;
  /// The timing row's durations (0 without a thrown item or its row).
  float GetThrowDuration() const;
  float GetReleaseTime() const;
  float GetPrepareDuration() const;

  /// Every slot still empty: ready (column 2), equip (3), draw (4), stowed, hold (13), prepare (12),
  /// throw (8), return (14). Subclasses fill their own slots first.
  void SetupStates() override;
  /// The standard set.
  void SetupTransitions() override;
  /// Equip to ready; ready to hold on flag 1; hold to throw on flag 0; throw to return to stowed.
  void ApplyStandardTransitions();
  /// As the standard set with the preparation between ready and hold; a release during it throws.
  void ApplyPrepareTransitions();
  /// Flag 1 set and flag 2 clear.
  bool IsPrepareWanted() const;
  /// Made when the prepare state is entered: arms an item that has the armed flag, then reports the
  /// preparation (action 36) in every case.
  virtual void RequestPrepare();
  /// Takes back what a preparation made (nothing here).
  virtual void WithdrawPrimed() {}
  /// Per frame: the base update, then the preview.
  void UpdateStates() override;
  /// While the item is in hand and held: its physics object row is the battle's preview.
  virtual void UpdatePreview();

  // The hooks the states call.
  virtual void OnAim(bool on) { (void)on; }
  /// The release moment of the throw: the thrown object is made here.
  virtual void OnRelease() {}
  virtual void OnPrepared() {}
  /// The throw state entered: the throw action and its report (a device's own action in its place).
  virtual void OnActionStart(float duration);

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

/// The item held, nothing happening.
class ThrowReadyState final : public SimpleActionState {};
/// Taking the item into the hands.
class ThrowEquipState final : public EquipState {};

/// Action 37 and its report; the aim hook on while held.
class ThrowHoldState : public ActionState {
 public:
  void OnEnter(ActionState* previous) override;
  void OnExit() override;
};

/// The controller's prepare request, flag 2 and the preparation's action, then done after the prepare
/// duration (a transition taken in the same update goes first).
class ThrowPrepareState : public ActionState {
 public:
  void OnEnter(ActionState* previous) override;
  void OnUpdate() override;
  void OnExit() override;

 private:
  BattleTimer* timer_ = nullptr;
};

/// The throw action; the release hook at the release time (the item then inactive), done at its end.
class ThrowReleaseState : public ActionState {
 public:
  void OnEnter(ActionState* previous) override;
  void OnUpdate() override;
  void OnExit() override;
  bool HasReleased() const { return released_; }

 private:
  BattleTimer* releaseTimer_ = nullptr;
  BattleTimer* endTimer_ = nullptr;
  bool released_ = false;
};

/// The hands back to the slot item, then done at once.
class ThrowReturnState final : public ConfirmStateA {};

}  // namespace kestrel::character
