/*
 * Advances nested state machines one step at a time and returns the actions for the caller to run.
 * A machine tries its current state's transitions first and steps that state only when none fires;
 * an unfinished transition comes back up with its remaining level. current_ changes while the list
 * is built, before those actions run.
 */
#include "core/HierarchicalState.h"

#include <algorithm>

#include "core/CollectionErrors.h"

namespace kestrel {

StateStepResult HierarchicalState::Step() {
  StateStepResult r;
  r.actions.Add(GetOwnAction());
  return r;
}

const std::vector<HierarchicalTransition*>& HierarchicalState::GetTransitions() {
  static const std::vector<HierarchicalTransition*> none;
  return none;
}

void HierarchicalStateMachine::AddChild(HierarchicalState* state) {
  if (!state) throw ArgumentNullError("HierarchicalStateMachine: null child state");
  children_.push_back(state);
  state->parent_ = this;
  if (!initial_) initial_ = state;
}

std::vector<HierarchicalStateMachine*> HierarchicalStateMachine::GetPathFromRoot() {
  std::vector<HierarchicalStateMachine*> path;
  if (HierarchicalStateMachine* parent = GetParent()) path = parent->GetPathFromRoot();
  path.push_back(this);
  return path;
}

StateStepResult HierarchicalStateMachine::Step() {
  // Applies on the first step and after a move out has cleared current_; the initial state's enter
  // action is not listed.
  if (!current_) current_ = initial_;
  if (!current_) throw InvalidOperationError("HierarchicalStateMachine: no initial state");

  StateStepResult r;
  HierarchicalTransition* t = nullptr;
  int level = 0;
  const auto& transitions = current_->GetTransitions();
  auto it = std::find_if(transitions.begin(), transitions.end(),
                         [](HierarchicalTransition* x) { return x && x->IsTriggered(); });
  if (it != transitions.end()) {
    t = *it;
    level = t->level;
  } else {
    StateStepResult inner = current_->Step();
    if (!inner.transition) {
      // With no transition left to finish, the machine's own action follows those of its current
      // state.
      inner.actions.Add(GetOwnAction());
      return inner;
    }
    r.actions = std::move(inner.actions);
    t = inner.transition;
    level = inner.level;
  }

  HierarchicalState* target = t->GetTarget();
  if (level == 0) {
    r.actions.Add(current_->GetExitAction());
    r.actions.Add(t->GetAction());
    if (target) r.actions.Add(target->GetEnterAction());
    current_ = target;
  } else if (level > 0) {
    // At level 1 this machine lists its state's exit and returns level 0; the enclosing machine
    // then lists this machine's exit, the transition's action and the target's entry.
    r.actions.Add(current_->GetExitAction());
    current_ = nullptr;
    r.transition = t;
    r.level = level - 1;
  } else {
    r.actions.Add(t->GetAction());
    HierarchicalStateMachine* machine = target ? target->GetParent() : nullptr;
    if (!machine) throw InvalidOperationError("HierarchicalStateMachine: entering a state that no machine holds");
    // Level -1 into state S of child machine M: depth 1 makes this machine exit its current state
    // and enter M, then M enters S.
    ActionList entry = machine->BuildEntry(target, -level);
    r.actions.AddAll(&entry);
  }
  return r;
}

ActionList HierarchicalStateMachine::BuildEntry(HierarchicalState* target, int depth) {
  ActionList list;
  if (depth > 0 && GetParent()) list = GetParent()->BuildEntry(this, depth - 1);
  if (current_) list.Add(current_->GetExitAction());
  current_ = target;
  if (target) list.Add(target->GetEnterAction());
  return list;
}

}  // namespace kestrel
