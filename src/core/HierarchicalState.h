#pragma once
// A kit for hierarchical state machines whose steps return ordered lists of
// actions (exit, transition, enter) instead of running them.
//
// A transition's level: 0 moves to a sibling; a positive level leaves that many
// enclosing machines first; a negative level enters that many machines down.
// Entering a state nested several levels down lists the outermost entries first.

#include <deque>
#include <functional>
#include <vector>

namespace kestrel {

using StateAction = std::function<void()>;

/// First-in, first-out list of actions; empty actions are ignored.
class ActionList {
 public:
  void Add(StateAction action) {
    if (action) actions_.push_back(std::move(action));
  }
  void AddAll(const ActionList* other) {
    if (!other) return;
    for (const StateAction& a : other->actions_) actions_.push_back(a);
  }
  size_t Count() const { return actions_.size(); }
  bool Empty() const { return actions_.empty(); }
  StateAction Pop() {
    StateAction a = std::move(actions_.front());
    actions_.pop_front();
    return a;
  }
  /// Runs and removes every action in order.
  void RunAll() {
    while (!actions_.empty()) Pop()();
  }

 private:
  std::deque<StateAction> actions_;
};

class HierarchicalState;
class HierarchicalStateMachine;

class HierarchicalTransition {
 public:
  explicit HierarchicalTransition(int level = 0) : level(level) {}
  virtual ~HierarchicalTransition() = default;
  int level;
  virtual bool IsTriggered() = 0;
  virtual HierarchicalState* GetTarget() = 0;
  virtual StateAction GetAction() { return {}; }
};

/// What a step produced: actions, and a transition still to be finished by an
/// enclosing machine (with the levels left), if any.
struct StateStepResult {
  ActionList actions;
  HierarchicalTransition* transition = nullptr;
  int level = 0;
};

class HierarchicalState {
 public:
  virtual ~HierarchicalState() = default;
  virtual StateAction GetOwnAction() { return {}; }
  /// A plain state: its own action, no transition.
  virtual StateStepResult Step();
  virtual StateAction GetEnterAction() { return {}; }
  virtual StateAction GetExitAction() { return {}; }
  virtual const std::vector<HierarchicalTransition*>& GetTransitions();
  /// The machine that holds this state (set by AddChild), or null.
  virtual HierarchicalStateMachine* GetParent() { return parent_; }

 private:
  friend class HierarchicalStateMachine;
  HierarchicalStateMachine* parent_ = nullptr;
};

class HierarchicalStateMachine : public HierarchicalState {
 public:
  HierarchicalStateMachine() { children_.reserve(2); }
  /// Appends a state and makes this machine its parent; the first added is the initial state.
  void AddChild(HierarchicalState* state);
  void SetInitial(HierarchicalState* state) { initial_ = state; }
  HierarchicalState* GetCurrent() const { return current_; }
  const std::vector<HierarchicalState*>& GetChildren() const { return children_; }

  /// The enclosing machines' path followed by this machine.
  std::vector<HierarchicalStateMachine*> GetPathFromRoot();
  StateStepResult Step() override;
  /// Actions that make `target` current, entering enclosing machines first
  /// when depth > 0.
  ActionList BuildEntry(HierarchicalState* target, int depth);

  ActionList& PendingActions() { return pendingActions_; }

 private:
  std::vector<HierarchicalState*> children_;
  ActionList pendingActions_;
  HierarchicalState* initial_ = nullptr;
  HierarchicalState* current_ = nullptr;
};

}  // namespace kestrel
