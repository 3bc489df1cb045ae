#pragma once
// The base of every state an item controller switches through: the work of
// entering, updating and leaving, a table of event handlers through which
// the controllers wire transitions, and the permission rules the local agent
// and the controllers ask of the state of the item in hand. A rule reads the
// state's config row (only 1 means yes), some also the item's row for the
// current motion state; while a timed item switch runs, every rule defers to
// the state driving it. Main thread only.

#include <any>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "character/core/StateHandlers.h"
#include "character/core/StateMachine.h"

namespace kestrel::config {
class ActionStateRow;
}

namespace kestrel::character {

class EquipmentController;
class LocalCharacterAgent;

class ActionState : public IState<ActionState> {
 public:
  ActionState() = default;
  ~ActionState() override = default;
  ActionState(const ActionState&) = delete;
  ActionState& operator=(const ActionState&) = delete;

  void Bind(EquipmentController* controller, const config::ActionStateRow* row);
  EquipmentController* GetController() const { return controller_; }
  void SetController(EquipmentController* controller) { controller_ = controller; }
  const config::ActionStateRow* GetRow() const { return row_; }
  /// The controller's state flag; 0 without a controller.
  int32_t GetControllerFlag(int index) const;
  static std::shared_ptr<StateHandler> NewStateHandler(std::function<bool()> condition, ActionState* target);
  /// A value present is yes exactly when it is 1; else the default.
  static bool ToBool(std::optional<int32_t> value, bool defaultValue) { return value ? *value == 1 : defaultValue; }
  /// Column 18 and 19 of the switching state's (else this state's) own row; yes without a row.
  bool GetRule18() const;
  bool GetRule19() const;
  StateHandlerTable& GetHandlers() { return handlers_; }

  virtual void Prepare() {}
  virtual void AddHandlerWhen(int32_t key, std::function<bool()> condition, ActionState* target);
  virtual void AddHandler(int32_t key, StateHandlerTable::HandlerPtr handler);
  virtual void AddTransition(int32_t key, ActionState* target);

  // The permission rules, in their order (query numbers 1 to 18 of the rule table).
  virtual bool GetRule12() const { return Rule(1); }
  virtual bool GetRuleDefault() const { return Rule(2); }
  virtual bool GetRule3() const { return Rule(3); }
  virtual bool IsBusy() const { return Rule(4); }
  virtual bool GetRule6() const { return Rule(5); }
  virtual bool GetRule7() const { return Rule(6); }
  virtual bool GetRule8() const { return Rule(7); }
  virtual bool GetRule9() const { return Rule(8); }
  virtual bool CanStartAction() const { return Rule(9); }
  virtual bool GetRule4() const { return Rule(10); }
  virtual bool CanUseItem() const { return Rule(11); }
  virtual bool CanInteract() const { return Rule(12); }
  virtual bool GetRule13() const { return Rule(13); }
  virtual bool GetRule2() const { return Rule(14); }
  virtual bool UsesOverlapRecovery() const { return Rule(15); }
  virtual bool GetRule21() const { return Rule(16); }
  virtual bool GetRule17() const { return Rule(17); }
  virtual bool GetRule20() const { return Rule(18); }
  virtual bool AllowsInstantSwitch() const { return false; }

  /// Physics flags from the busy and overlap rules, then key -1, then the move state.
  void OnEnter(ActionState* previous) override;
  /// Runs the controller's one-shot entered callback (cleared before it runs).
  void OnEntered() override { RunEnteredCallback(); }
  void OnExit() override {}
  /// Key -3.
  void OnUpdate() override { handlers_.Trigger(TransitionTrigger::Updated); }
  void RunEnteredCallback();
  /// Makes this the controller's current state (now, or after a running update).
  virtual void Enter();
  /// Asks the state to become current: Enter here; states that must first switch the hands override it.
  virtual void RequestEnter() { Enter(); }
  virtual void HandleSwitchRequest(std::function<void()> callback, bool paired, int32_t mode) {
    (void)callback, (void)paired, (void)mode;
  }
  virtual void HandleInput(int32_t code, const std::any& argument) { (void)code, (void)argument; }
  /// Forgets what the state kept from its last use, before it is used again (the base keeps nothing).
  virtual void ResetState() {}
  // The agent's hand switches ask the current state of a controller: to take its item into the hands (`both`:
  // together with the item in use), to hand the hands over toward `target`, or to change only the item in use.
  /// The switch request handler takes the item in; an item resting out of the hands (put away, stowed) is
  /// first taken up through a timed switch into its controller's primary state.
  virtual void BeginSwitchIn(std::function<void()> callback, bool both, int32_t mode);
  /// Through the controller's draw state when it has one, else at once; the target state is entered, then the
  /// callback runs.
  virtual void BeginSwitchOut(std::function<void()> callback, std::function<void()> second, ActionState* target,
                              std::optional<float> start, bool both, int32_t mode);
  /// At once: the callback runs (states that animate the change override it).
  virtual void BeginSecondarySwitch(std::function<void()> callback, std::function<void()> second,
                                    std::optional<float> start);
  /// The put-away request: the controller's holster state (state B) with the
  /// completion and, when `target` holds a std::function<void()>, the progress callback.
  virtual void StartStateB(const std::any& target, std::function<void()> callback, int64_t value);
  /// The switch request: enters the controller's switch state (state A).
  virtual void StartStateA();
  /// The controller's extra state B, started with the seven values.
  virtual void StartExtraStateB(const std::any& a, const std::any& b, const std::any& c, const std::any& d,
                                const std::any& e, bool first, bool second);

 protected:
  LocalCharacterAgent* Owner() const;

 private:
  /// A rule's own reading, deferred to the switching state when another one drives a switch.
  bool Rule(int query) const;
  bool OwnRule(int query) const;
  /// The state driving a timed switch when it is another one.
  const ActionState* Deferral() const;
  bool ChainedRule(int column) const;

  StateHandlerTable handlers_;
  const config::ActionStateRow* row_ = nullptr;
  EquipmentController* controller_ = nullptr;
};

/// The state behind ActionState::StartExtraStateB: it keeps the seven values it was started with.
class ExtraTargetState : public ActionState {
 public:
  void Start(const std::any& a, const std::any& b, const std::any& c, const std::any& d, const std::any& e,
             bool first, bool second);
  const std::array<std::any, 5>& GetValues() const { return values_; }
  bool GetFirstFlag() const { return first_; }
  bool GetSecondFlag() const { return second_; }

 private:
  std::array<std::any, 5> values_;
  bool first_ = false;
  bool second_ = false;
};

class ActionStateMachine final : public StateMachine<ActionState> {};

}  // namespace kestrel::character
