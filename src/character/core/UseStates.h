#pragma once
// The local character's item-use states: timed uses in two families (the use
// action played and reported, a use timer on the battle clock with an
// optional progress display, "done" when it runs out), confirm states that
// report their work done as soon as they are entered, the timed state that
// starts a presenter timer, and the use state that tells the server how each
// of its two phases goes. Main thread only.

#include <cstdint>

#include "battle/commands/CommandRecords.h"
#include "character/core/ActionState.h"
#include "ecs/PackedId.h"

namespace kestrel::character {

class BattleClockTimer;
class BattleTimer;
class Equipment;

/// What the use states read of their controller.
class IUseOwner {
 public:
  virtual ~IUseOwner() = default;
  virtual LocalCharacterAgent* GetAgent() const = 0;
  virtual Equipment* GetItem() const = 0;
};

/// The item whose progress is shown (none: no display) and the use action's two parameters.
class IUseSourceA {
 public:
  virtual ~IUseSourceA() = default;
  virtual Equipment* GetProgressItem() const = 0;
  virtual battle::FloatPair GetUseTimes() const = 0;
};

class IUseSourceB {
 public:
  virtual ~IUseSourceB() = default;
  virtual Equipment* GetProgressItem() const = 0;
  virtual battle::FloatPair GetUseTimes() const = 0;
};

/// A state that runs a presenter timer of its duration when entered.
class TimedItemState : public ActionState {
 public:
  /// The base entering, then BeforeTimer, the presenter timer and AfterTimer.
  void OnEnter(ActionState* previous) override;
  virtual float GetDuration() = 0;
  /// A timer of the duration on the agent's presenter; none without an agent.
  virtual BattleClockTimer* StartPresenterTimer(float& duration);
  virtual void BeforeTimer(float& duration) { (void)duration; }
  virtual void AfterTimer() {}
};

/// Family A (action 23): the item activated, the use played and reported, timed.
class UseStateA : public ActionState {
 public:
  static constexpr uint8_t kActionId = 23;
  ~UseStateA() override;
  void OnEnter(ActionState* previous) override;
  void OnExit() override;
  void OnUpdate() override;
  virtual float GetDuration() = 0;
  virtual void PlayUse();
  void OnUseTimerEnd();
  void SetProgress(float value);
  bool IsTimerRunning() const;

 private:
  BattleTimer* timer_ = nullptr;
};

/// Family B (action 22): as A without activating the item; left before its
/// timer ran out (not confirmed) it runs its cancel path.
class UseStateB : public ActionState {
 public:
  static constexpr uint8_t kActionId = 22;
  ~UseStateB() override;
  void OnEnter(ActionState* previous) override;
  void OnExit() override;
  void OnUpdate() override;
  virtual float GetDuration() = 0;
  virtual void PlayUse();
  virtual void OnCancel() {}
  void OnUseTimerEnd();
  void SetProgress(float value);
  bool IsConfirmed() const { return confirmed_; }

 private:
  BattleTimer* timer_ = nullptr;
  bool confirmed_ = false;
};

/// Done at once, back to the slot item, then the use request for the current target.
class ConfirmSendState : public ActionState {
 public:
  void OnEnter(ActionState* previous) override;
  /// The packed id of the current use target (the targeting code keeps it).
  static ecs::PackedId GetCurrentTargetId() { return currentTarget_; }
  static void SetCurrentTargetId(ecs::PackedId id) { currentTarget_ = id; }

 private:
  static ecs::PackedId currentTarget_;
};

/// Back to the slot item, then done.
class ConfirmStateA : public ActionState {
 public:
  void OnEnter(ActionState* previous) override;
};

/// BeforeDone, done, then back to the slot item.
class ConfirmStateB : public ActionState {
 public:
  void OnEnter(ActionState* previous) override;
  virtual void BeforeDone() {}
};

/// A use in two timed phases that reports each to the server as item states
/// (phase, status): status 1 running, 4 done, 2 stopped. The item kind's
/// entering step sends (1, 1) and starts the first phase with StartSecondPhase
/// and ReportReleased as its callbacks; its exit stops the timer, so a phase
/// left early reports itself stopped.
class ReportingUseState : public ActionState {
 public:
  static constexpr uint8_t kActionId = 16;
  ~ReportingUseState() override;
  /// Plays and reports use action 16 (the two phases' time and row E's column 3),
  /// sends (1, 1) and starts the first phase (column 13 times row E's column 3);
  /// the base entering does not run.
  void OnEnter(ActionState* previous) override;
  /// Phase one done: (1, 4), (2, 1), then phase two (column 14 times row E's column 3).
  void StartSecondPhase();
  /// Phase two done: (2, 4), the default state, then back to the slot item.
  void ReportDone();
  void ReportCancelled();
  void ReportReleased();
  /// Code 12 enters the controller's extra state A; other codes nothing.
  void HandleInput(int32_t code, const std::any& argument) override;
  /// The base update, then the use timer.
  void OnUpdate() override;
  /// Stops the use timer (a phase still running reports itself stopped), then the base exit.
  void OnExit() override;

 protected:
  /// The item-state request for the controller's item.
  void SendItemState(int phase, int status) const;
  BattleTimer*& UseTimer() { return timer_; }

 private:
  BattleTimer* timer_ = nullptr;
};

}  // namespace kestrel::character
