#pragma once
// The action states of a gun's controller. The timed states (reloads,
// chambering and the other timed gun actions) each play a character action
// for a duration taken from the weapon row, tell the server when they start
// and how they end (phase 1 started, 2 interrupted, 4 completed), change the
// ammunition when they complete and enter the next state. Beside them: the
// ready state in which the gun is held and fired, the aim state, the timed
// transition that lowers the aim, the put-away state and the gun strike.
// The input events reach them through the controller's dispatch: 0 to 3
// every frame (0 none held, 1 and 3 the fire buttons, 2 the held fire), the
// others when they happen (4 reload, 5 and 6 the aim switch, 7 quick action,
// 11 action released). Main thread only.

#include <cstdint>
#include <functional>
#include <optional>

#include "battle/commands/CommandRecords.h"
#include "character/core/ActionState.h"
#include "character/items/StandardStates.h"

namespace kestrel::character {

class BattleTimer;
class WeaponController;

/// A callback with the completion time.
using TimeCallback = std::function<void(float time)>;

class TimedWeaponState : public ActionState {
 public:
  /// The timed gun state `kind` (0 to 13): its action and duration column are the weapon rules' table's.
  explicit TimedWeaponState(int32_t kind);

  /// The controller as a gun's: std::bad_cast otherwise.
  WeaponController& Weapon() const;
  TimedWeaponState& SetReleasesAim(bool on) {
    releasesAim_ = on;
    return *this;
  }
  bool ReleasesAim() const { return releasesAim_; }
  float GetEndTime() const { return endTime_; }
  int32_t GetKind() const { return kind_; }
  int32_t GetActionId() const { return actionId_; }
  /// (own column, column 33) of the weapon row; (0, 0) without the row.
  battle::FloatPair GetParameters() const;

  void OnEnter(ActionState* previous) override;
  void OnUpdate() override;
  void OnExit() override;
  void HandleInput(int32_t code, const std::any& argument) override;
  /// Hands an item switch to the controller's primary (equip) state, which is entered with it.
  void ForwardSwitchRequest(std::function<void()> callback, bool quick, bool send);

 protected:
  /// The timed action: end time, the character action, the action-state and the started requests.
  virtual void Begin();
  /// The first update after the end time.
  virtual void OnTimeout() = 0;
  /// Between the action-state request and the started request (the trigger release of two states).
  virtual void BeforeStarted() {}
  /// Where fire input goes when a round is ready (ready here).
  virtual ActionState* FireInputTarget() const;
  /// Whether the quick action (input 7) enters the controller's cancel state.
  virtual bool TakesQuickAction() const { return true; }
  void SendItemAction(int32_t phase) const;
  void EnterSlot(int slot);
  void EnterReady();

 private:
  int32_t kind_;
  int32_t actionId_ = 0;
  bool releasesAim_ = true;
  float endTime_ = 0;
};

/// Magazine reload; then the controller's after-reload state.
class WeaponPhaseState0 : public TimedWeaponState {
 public:
  WeaponPhaseState0() : TimedWeaponState(0) {}
 protected:
  void OnTimeout() override;
};
/// Empty reload (the trigger released); chamber-fed guns chamber next.
class WeaponPhaseState1 final : public TimedWeaponState {
 public:
  WeaponPhaseState1() : TimedWeaponState(1) {}
 protected:
  void OnTimeout() override;
  void BeforeStarted() override;
};
/// The first round of a round-by-round reload.
class WeaponPhaseState2 final : public TimedWeaponState {
 public:
  WeaponPhaseState2() : TimedWeaponState(2) {}
 protected:
  void OnTimeout() override;
};
/// Loads round after round while the gun can take more; each round is reported completed.
class WeaponPhaseState3 final : public TimedWeaponState {
 public:
  WeaponPhaseState3() : TimedWeaponState(3) {}
  void OnExit() override;
  int32_t GetCycles() const { return cycles_; }
 protected:
  void Begin() override;
  void OnTimeout() override;
 private:
  int32_t cycles_ = 0;
};
class WeaponPhaseState4 final : public TimedWeaponState {
 public:
  WeaponPhaseState4() : TimedWeaponState(4) {}
 protected:
  void OnTimeout() override;
};
/// Chambers a spare round.
class WeaponPhaseState5 final : public TimedWeaponState {
 public:
  WeaponPhaseState5() : TimedWeaponState(5) {}
 protected:
  void OnTimeout() override;
};
class WeaponPhaseState6 final : public TimedWeaponState {
 public:
  WeaponPhaseState6() : TimedWeaponState(6) {}
 protected:
  void OnTimeout() override;
};
class WeaponPhaseState7 final : public TimedWeaponState {
 public:
  WeaponPhaseState7() : TimedWeaponState(7) {}
 protected:
  void OnTimeout() override;
};
/// Chambers a loaded round, then the state of slot 6.
class WeaponPhaseState8 final : public TimedWeaponState {
 public:
  WeaponPhaseState8() : TimedWeaponState(8) {}
 protected:
  void OnTimeout() override;
};
/// Chambers a loaded round, then the end of chambering.
class WeaponPhaseState9 final : public TimedWeaponState {
 public:
  WeaponPhaseState9() : TimedWeaponState(9) {}
 protected:
  void OnTimeout() override;
};
/// Ready at its end; the player wanting to aim takes the aim state at once; its cancel is ready.
class WeaponPhaseState10 final : public TimedWeaponState {
 public:
  WeaponPhaseState10() : TimedWeaponState(10) {}
  void OnUpdate() override;
  void HandleInput(int32_t code, const std::any& argument) override;
 protected:
  void OnTimeout() override;
};
/// The end of chambering: aim, the aim-out transition or ready.
class WeaponPhaseState11 final : public TimedWeaponState {
 public:
  WeaponPhaseState11() : TimedWeaponState(11) {}
  /// A switch asked for now goes to the primary state (not quick, reported).
  void HandleSwitchRequest(std::function<void()> callback, bool paired, int32_t mode) override;
 protected:
  void OnTimeout() override;
};
class WeaponPhaseState12 : public TimedWeaponState {
 public:
  WeaponPhaseState12() : TimedWeaponState(12) {}
 protected:
  void OnTimeout() override;
};
/// Ready at its end; the trigger is released when it begins.
class WeaponPhaseState13 final : public TimedWeaponState {
 public:
  WeaponPhaseState13() : TimedWeaponState(13) {}
 protected:
  void OnTimeout() override;
  void BeforeStarted() override;
};

/// Base entry and exit only.
class PlainActionState : public ActionState {};

/// The gun held and fired.
class WeaponReadyState : public SimpleActionState {
 public:
  void OnEnter(ActionState* previous) override;
  void OnUpdate() override;
  void HandleInput(int32_t code, const std::any& argument) override;
  /// A pending switch, an automatic reload or chambering, or the aim the player wants; false when it stays.
  bool Advance();
  /// The entry reports action 0 itself, after the advance step.
  bool ReportsIdleAction() const override { return false; }
  /// As the timed states' hand-over to the primary state.
  void ForwardSwitchRequest(std::function<void()> callback, bool quick, bool send);

 protected:
  WeaponController& Weapon() const;
};

class WeaponAimState : public ActionState {
 public:
  void OnEnter(ActionState* previous) override;
  void OnUpdate() override;
  void HandleInput(int32_t code, const std::any& argument) override;
  /// Out of the aim for the pending switch: the lowered-hands state when its item asks for it, else ready.
  void LeaveTowardPendingSwitch();

 protected:
  WeaponController& Weapon() const;
  /// Whether an automatic reload is due.
  virtual bool NeedsReload() const;
  virtual void EnterReloadOrRefill();
  virtual void EnterReloadState();
  /// Through the transition state to ready.
  void LeaveAim();
};

/// Lowers the aim over the item's aim-out time scaled by the weight, on the battle clock; then its completion.
class AimOutTransitionState : public ActionState {
 public:
  /// Configures the next run; `start` empty is now.
  void Configure(ActionState* target, TimeCallback completion, std::function<void()> onUpdate = {},
                 std::optional<float> start = std::nullopt);
  /// Configured to enter `target` at its end, then entered.
  void EnterTowards(ActionState* target);
  /// Configured so that its end hands `target` and the end time to the controller's switch state, then entered.
  void EnterThroughSwitch(ActionState* target);
  ActionState* GetTarget() const { return target_; }
  bool IsRunning() const;
  void OnEnter(ActionState* previous) override;
  void OnUpdate() override;
  void OnExit() override;
  void HandleInput(int32_t code, const std::any& argument) override;

 private:
  WeaponController& Weapon() const;
  void Complete(float time);

  ActionState* target_ = nullptr;
  TimeCallback completion_;
  std::function<void()> onUpdate_;
  std::optional<float> startTime_;
  BattleTimer* timer_ = nullptr;
};

/// The base put-away, then the trigger released.
class WeaponPutAwayState final : public TimedActionState {
 public:
  void OnEnter(ActionState* previous) override;
};

/// A strike with the gun: a swing with one hit test; with a target in reach it is quicker and cannot be
/// repeated before a second after its end.
class WeaponStrikeState final : public ActionState {
 public:
  /// The strike's target probe (a character of another team in reach); replaceable for a finer probe.
  using Probe = std::function<bool(const WeaponStrikeState&)>;
  static void SetProbe(Probe probe);

  void OnEnter(ActionState* previous) override;
  void OnUpdate() override;
  void OnExit() override;
  void HandleInput(int32_t code, const std::any& argument) override;
  int32_t GetStrikeMode() const { return strikeMode_; }
  float GetEndTime() const { return endTime_; }
  float GetRestrikeTime() const { return restrikeTime_; }
  float GetHitTime() const { return hitTime_; }
  int32_t GetHitTests() const { return hitTests_; }

 private:
  void Strike();
  WeaponController& Weapon() const;

  float endTime_ = 0;
  float restrikeTime_ = 0;
  float hitTime_ = 0;
  int32_t strikeMode_ = 1;
  int32_t hitTests_ = 0;
};

}  // namespace kestrel::character
