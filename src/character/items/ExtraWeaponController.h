#pragma once
// The controller of the character's extra item when it is a gun: taken out,
// it fires one shot (a day-long action 44, ended by the next action) and
// hands the hands back to the slot item. In motion state 2 the shot waits
// until the agent lets weapon actions through again. State flag 0 carries
// the use request. Main thread only.

#include <functional>

#include "character/items/StandardStates.h"
#include "character/weapons/WeaponController.h"

namespace kestrel::character {

class ExtraWeaponController : public WeaponController {
 public:
  /// The controller row's columns of the shot and of the wait before it.
  static constexpr int kFireColumn = 8, kWaitColumn = 7;
  /// The motion state in which the shot waits.
  static constexpr int32_t kWaitingMotionState = 2;
  /// The object kind of the projectile's id.
  static constexpr int32_t kProjectileKind = 23;

  using WeaponController::WeaponController;

  /// Equip (column 3), ready (column 2), the stowed idle state, draw (column 4), fire (8), wait (7).
  void SetupStates() override;
  /// The fire state, or the wait state while the owner is in motion state 2.
  ActionState* ChooseShotState() const;
  /// Flag 0 set: the chosen shot state is entered; false when it is not set.
  bool EnterShotIfWanted();
  ActionState* GetShotState() const { return fireState_; }
  ActionState* GetWaitState() const { return waitState_; }
  int32_t GetProjectileObjectKind() const override { return kProjectileKind; }
  /// The shots every extra gun of this process has fired (the host's summary reads it).
  static int ShotsFired();
  /// The times a gun of this process waited ready in the hands (its use request still held), and the
  /// shots that waited for the hands in motion state 2 (the host's summary reads both).
  static int ReadyHolds();
  static int ShotsWaited();

 private:
  ActionState* fireState_ = nullptr;
  ActionState* waitState_ = nullptr;
};

/// Taking the gun out; once it is in hand, the shot when it is wanted, else ready.
class ExtraWeaponEquipState final : public EquipState {
 protected:
  void OnEquipped() override;
};

/// The gun held: the weight fades out; a use request takes the shot.
class ExtraWeaponReadyState final : public SimpleActionState {
 public:
  void OnEnter(ActionState* previous) override;
  void OnUpdate() override;
  /// Hands an item switch to the primary (equip) state, entered with it.
  void ForwardSwitchRequest(std::function<void()> callback, bool quick, bool send);
};

/// The shot; back to the slot item once the gun's shot interval has passed (asked once).
class ExtraWeaponFireState final : public ActionState {
 public:
  void OnEnter(ActionState* previous) override;
  void OnUpdate() override;

 private:
  bool switched_ = false;
};

/// Waits until weapon actions go through again, then the shot; without a round back to the slot
/// item (asked once).
class ExtraWeaponWaitState final : public ActionState {
 public:
  void OnEnter(ActionState* previous) override;
  void OnUpdate() override;

 private:
  bool switched_ = false;
};

}  // namespace kestrel::character
