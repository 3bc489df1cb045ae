#pragma once
// The concrete gun controllers: the mounted gun a character operates (its
// take-up, a continuous aim and reloads that return to the aim) and the gun
// whose states all come from its controller row. Main thread only.

#include <functional>

#include "character/weapons/WeaponController.h"
#include "character/weapons/WeaponStates.h"

namespace kestrel::character {

class MountedWeaponController : public WeaponController {
 public:
  using WeaponController::WeaponController;
  /// The continuous aim (column 5), the take-up as primary state (column 3) and the put-away state.
  void SetupStates() override;
  /// Both made on first use from column 18: a magazine reload and the state after it, each returning to the aim.
  ActionState* GetReloadState() override;
  ActionState* GetAfterReloadState() override;

 protected:
  /// The gun's round is a hitscan shot, cast and reported as a carried firearm's.
  void OnFired(int32_t fireKind) override { FireHitscan(fireKind); }

 private:
  ActionState* reloadState_ = nullptr;
  ActionState* afterReloadState_ = nullptr;
};

class ConfiguredWeaponController : public WeaponController {
 public:
  /// The scene-object kind of a launcher's projectile (the server-driven linear projectile).
  static constexpr int32_t kLaunchedObjectKind = 23;
  using WeaponController::WeaponController;
  /// Aim (column 5), extra A (6), equip (3), ready (2), the strike as extra B (11, also the quick action),
  /// the put-away state and draw (4).
  void SetupStates() override;

 protected:
  /// A firearm's shot is cast and reported after the round is used; a launcher launches its projectile.
  void OnFired(int32_t fireKind) override;
  int32_t GetProjectileObjectKind() const override;
};

/// The mounted gun taken into the hands: the item's take-up timing for the agent's switch; then the aim.
class MountedTakeUpState : public ActionState {
 public:
  void SetImmediate(bool on) { immediate_ = on; }
  void SetCompletion(std::function<void()> completion) { completion_ = std::move(completion); }
  void OnEnter(ActionState* previous) override;
  void OnUpdate() override;
  void OnExit() override;
  /// The state's own completion (the aim state entered), then the stored callback.
  void Complete();

 private:
  WeaponController& Weapon() const;
  bool immediate_ = false;
  BattleTimer* timer_ = nullptr;
  std::function<void()> completion_;
};

/// Aim that fire input only pulls and releases; reloads go straight to the controller's reload state.
class ContinuousAimState : public WeaponAimState {
 public:
  void OnEnter(ActionState* previous) override;
  void HandleInput(int32_t code, const std::any& argument) override;

 protected:
  bool NeedsReload() const override;
  /// A further condition of the automatic reload (yes here).
  virtual bool AllowsReload() const { return true; }
  void EnterReloadOrRefill() override;
  void EnterReloadState() override;
};

/// Fire input returns to the aim state rather than ready, and the quick action is not taken; so does its end.
class AimReturnPhaseState12 final : public WeaponPhaseState12 {
 protected:
  void OnTimeout() override;
  ActionState* FireInputTarget() const override { return Weapon().GetAimState(); }
  bool TakesQuickAction() const override { return false; }
};

/// Fire input returns to the aim state rather than ready, and the quick action is not taken.
class AimReturnPhaseState0 final : public WeaponPhaseState0 {
 protected:
  ActionState* FireInputTarget() const override { return Weapon().GetAimState(); }
  bool TakesQuickAction() const override { return false; }
};

/// The gun controllers of the firearm stems.
void RegisterWeaponControllers();

}  // namespace kestrel::character
