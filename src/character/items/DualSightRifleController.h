#pragma once
// A rifle with two sights: mode 0 and the sniper sight (mode 1). Inputs 19
// and 20 switch to mode 1 and mode 0 through a timed switch state; the aim
// sensitivity follows the mode. The item carries the mode (battle state).
// Main thread only.

#include <functional>

#include "character/weapons/WeaponController.h"
#include "character/weapons/WeaponStates.h"

namespace kestrel::character {

class LinkedWeaponItem;

class DualSightRifleController : public WeaponController {
 public:
  /// The inputs that ask for the sniper sight and for the plain sight.
  static constexpr int32_t kSightOnInput = 19, kSightOffInput = 20;
  static constexpr int kAimColumn = 5, kTransitionColumn = 6, kStrikeColumn = 11, kSightOnColumn = 16,
                       kSightOffColumn = 17;
  /// The codes of message 191 for a switch to mode 1 and to mode 0.
  static constexpr int32_t kSightOnCode = 101, kSightOffCode = 102;
  static constexpr uint8_t kSwitchAction = 29;

  using WeaponController::WeaponController;

  /// Idle, slot C (column 2), the column-5 state, the transition (6), primary (3), the column-11 state,
  /// draw (4), sight on (16), sight off (17).
  void SetupStates() override;

  /// The item as the two-sight rifle; std::bad_cast for another item.
  LinkedWeaponItem& GetSightItem() const;
  /// The item's mode; a mode other than 0 or 1 is logged once and read as 0.
  int32_t GetSightMode();

  /// 1 in mode 0; the sniper-sight percentage / 100 in mode 1.
  float GetAimFactor(float aimWeight) override;
  float GetAimFactorB() override;
  /// 1 in mode 1; the weapon's own answer in mode 0.
  int32_t GetAimFlag() override;

  ActionState* GetSightOnState() const { return sightOn_; }
  ActionState* GetSightOffState() const { return sightOff_; }
  class DualSightRifleTransitionState* GetSightTransition() const { return transition_; }
  /// The switch state of an input (19 on, 20 off); none for another input.
  ActionState* SwitchStateFor(int32_t input) const;
  /// The mode an input asks for: 1, 0, or -1 for another input.
  static int32_t TargetModeOf(int32_t input);

 private:
  ActionState* sightOn_ = nullptr;
  ActionState* sightOff_ = nullptr;
  class DualSightRifleTransitionState* transition_ = nullptr;
  bool badModeLogged_ = false;
};

/// A timed switch to one mode: refused when the item already is in it; the mode set at the start, the
/// action and message 191 with the item's switch duration and its row's factor; slot C at the end.
class DualSightRifleSwitchState : public ActionState {
 public:
  explicit DualSightRifleSwitchState(int32_t mode) : mode_(mode) {}
  int32_t GetTargetMode() const { return mode_; }
  float GetEndTime() const { return endTime_; }
  void Enter() override;
  void OnEnter(ActionState* previous) override;
  void OnUpdate() override;

 private:
  int32_t mode_;
  float endTime_ = 0;
};

class DualSightRifleOnState final : public DualSightRifleSwitchState {
 public:
  DualSightRifleOnState() : DualSightRifleSwitchState(1) {}
};

class DualSightRifleOffState final : public DualSightRifleSwitchState {
 public:
  DualSightRifleOffState() : DualSightRifleSwitchState(0) {}
};

/// The column-5 state: a switch goes through the transition state; in mode 1 the trigger zones are off
/// while it is current.
class DualSightRifleReadyState final : public WeaponAimState {
 public:
  void OnEnter(ActionState* previous) override;
  void OnExit() override;
  void HandleInput(int32_t code, const std::any& argument) override;
};

/// Remembers a switch asked during the transition and enters it when the transition ends.
class DualSightRifleTransitionState final : public AimOutTransitionState {
 public:
  void HandleInput(int32_t code, const std::any& argument) override;
};

/// Slot C, where a finished switch returns: switches at once.
class DualSightRifleDirectState final : public WeaponReadyState {
 public:
  void HandleInput(int32_t code, const std::any& argument) override;
};

}  // namespace kestrel::character
