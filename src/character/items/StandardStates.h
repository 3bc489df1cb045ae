#pragma once
// The states every item controller shares around its own work: taking the
// item into the hands (equip), handing the hands over to the next item
// (draw), the switch and put-away states the controller makes on first use,
// a short timed gesture, the idle item-ready state, the stowed state and a
// state whose permissions combine with another's. Each plays its action code
// on the character and, where it says so, reports the same code to the
// server. Timers run on the battle clock and stop when the state is left.
// Main thread only.

#include <functional>
#include <optional>

#include "character/core/ActionState.h"
#include "engine/Vector.h"

namespace kestrel::character {

class BattleTimer;

/// The base of the stowed states: the weight fades out, the item goes
/// inactive and the aim blend is off.
class TimedActionState : public ActionState {
 public:
  void OnEnter(ActionState* previous) override;
  /// The controller's primary state (an EquipState) with these arguments; another class is logged.
  void EnterPrimaryWith(std::function<void()> callback, bool quick, bool send);
};

/// The stowed state of the item controllers that need nothing more.
class ItemStowedState final : public TimedActionState {};

/// Action 55 for a duration, then the ready state.
class PlayTimedActionState : public ActionState {
 public:
  void EnterWithDuration(float duration);
  float GetDuration() const { return duration_; }
  void OnEnter(ActionState* previous) override;
  void OnUpdate() override;
  void OnExit() override;

 private:
  float duration_ = 0;
  BattleTimer* timer_ = nullptr;
};

/// Takes the item into the hands: action 3 (51 quick) with the item's equip
/// timing for the previous item; when it is done the completion is handed
/// to the next state and the follow-up runs.
class EquipState : public ActionState {
 public:
  void EnterWith(std::function<void()> callback, bool quick, bool send);
  bool IsQuick() const { return quick_; }
  void OnEnter(ActionState* previous) override;
  void OnUpdate() override;
  void OnExit() override;

 protected:
  /// The follow-up once the item is in hand: Done here.
  virtual void OnEquipped();

 private:
  void HandOver();
  bool quick_ = false;
  bool send_ = false;
  std::function<void()> callback_;
  BattleTimer* timer_ = nullptr;
};

/// The idle item-ready state: unless a pending switch takes over, the action
/// is cleared (and action 0 reported); a pending switch is tried every frame.
class SimpleActionState : public ActionState {
 public:
  void OnEnter(ActionState* previous) override;
  void OnUpdate() override;
  /// Whether entering also reports action 0 to the server.
  virtual bool ReportsIdleAction() const { return true; }
};

/// The controller's switch state: the pending switch's item in use, action
/// 53 for the switch time of the item in use, then the ready state with the
/// switch's callback handed on.
class SwitchItemState : public ActionState {
 public:
  /// Entered so that its timer starts at `start` (empty: now) and its end enters `target` instead of ready.
  void EnterTowards(ActionState* target, std::optional<float> start);
  ActionState* GetTarget() const { return target_; }
  void OnEnter(ActionState* previous) override;
  void OnUpdate() override;
  void OnExit() override;

 private:
  std::function<void()> callback_;
  BattleTimer* timer_ = nullptr;
  ActionState* target_ = nullptr;
  std::optional<float> start_;
};

/// The controller's put-away state. Quick (no action, the item out of use at
/// once, half the time) unless the current state's rule allows the animated
/// put-away and the controller of the item in use has one.
class HolsterState : public ActionState {
 public:
  void EnterWith(std::function<void()> callback, std::function<void()> progress, std::optional<float> start);
  bool IsQuick() const { return quick_; }
  void OnEnter(ActionState* previous) override;
  void OnUpdate() override;
  void OnExit() override;

 private:
  bool quick_ = false;
  std::optional<float> start_;
  std::function<void()> callback_;
  std::function<void()> progress_;
  BattleTimer* timer_ = nullptr;
};

/// The item leaves the hands for the item of the target state's controller:
/// first the stance that item needs (when the movement state does not take
/// it), then action 4 (52 quick) with this item's timing for it, then the
/// stowed state with the completion handed on. Input 11 swaps back.
class DrawState : public ActionState {
 public:
  struct Args {
    std::function<void()> callback;
    std::function<void()> progress;
    std::function<void()> onEntry;
    ActionState* target = nullptr;
    std::optional<float> start;
    bool quick = false;
    bool send = false;
  };
  void EnterWith(Args args);
  /// The controller's primary state (an EquipState) with these arguments; another class is logged.
  void EnterPrimaryWith(std::function<void()> callback, bool quick, bool send);
  const Args& GetArgs() const { return args_; }
  void OnEnter(ActionState* previous) override;
  void OnUpdate() override;
  void OnExit() override;
  void HandleInput(int32_t code, const std::any& argument) override;

 private:
  void Play();
  Args args_;
  engine::Vector2 pair_{};
  BattleTimer* timer_ = nullptr;
};

/// Answers its permissions from its own row together with another state's:
/// the allowing rules need both, busy is either, the rest follow the other
/// state; the readiness rule asks the item first. Without another state its
/// own answers stand.
class RuleOverrideState : public ActionState {
 public:
  void SetOverride(const ActionState* other) { override_ = other; }
  const ActionState* GetOverride() const { return override_; }
  void ClearOverride() { override_ = nullptr; }

  // The allowing rules need both answers.
  bool GetRule12() const override { return Both(ActionState::GetRule12(), &ActionState::GetRule12); }
  bool GetRuleDefault() const override { return Both(ActionState::GetRuleDefault(), &ActionState::GetRuleDefault); }
  bool GetRule3() const override { return Both(ActionState::GetRule3(), &ActionState::GetRule3); }
  bool GetRule6() const override { return Both(ActionState::GetRule6(), &ActionState::GetRule6); }
  bool GetRule7() const override { return Both(ActionState::GetRule7(), &ActionState::GetRule7); }
  bool GetRule8() const override { return Both(ActionState::GetRule8(), &ActionState::GetRule8); }
  bool GetRule9() const override { return Both(ActionState::GetRule9(), &ActionState::GetRule9); }
  bool CanStartAction() const override { return Both(ActionState::CanStartAction(), &ActionState::CanStartAction); }
  bool GetRule4() const override { return Both(ActionState::GetRule4(), &ActionState::GetRule4); }
  /// Busy while either is.
  bool IsBusy() const override { return ActionState::IsBusy() || (override_ && override_->IsBusy()); }
  // These follow the other state while there is one.
  bool CanUseItem() const override { return Other(ActionState::CanUseItem(), &ActionState::CanUseItem); }
  bool CanInteract() const override { return Other(ActionState::CanInteract(), &ActionState::CanInteract); }
  bool GetRule13() const override { return Other(ActionState::GetRule13(), &ActionState::GetRule13); }
  bool UsesOverlapRecovery() const override {
    return Other(ActionState::UsesOverlapRecovery(), &ActionState::UsesOverlapRecovery);
  }
  bool GetRule21() const override { return Other(ActionState::GetRule21(), &ActionState::GetRule21); }
  /// The readiness rule: no while the item is not ready, else as the rules above that follow the other state.
  bool GetRule2() const override;
  bool AllowsInstantSwitch() const override { return override_ && override_->AllowsInstantSwitch(); }

 private:
  using Rule = bool (ActionState::*)() const;
  bool Both(bool own, Rule rule) const { return own && (!override_ || (override_->*rule)()); }
  bool Other(bool own, Rule rule) const { return override_ ? (override_->*rule)() : own; }
  const ActionState* override_ = nullptr;
};

}  // namespace kestrel::character
