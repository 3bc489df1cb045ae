/*
 * Tests nested state machines by the order of the actions that a step returns. The states and
 * machines here hand out actions that append to a shared trace, and transitions fire when a test
 * sets their flag. Step picks the current state or follows a triggered transition and returns a
 * list of actions; RunActions then runs that list and returns the trace for comparison.
 */
#include "core/HierarchicalState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrel {
namespace {

std::vector<std::string> trace;

struct Named : HierarchicalState {
  explicit Named(std::string n) : name(std::move(n)) {}
  std::string name;
  std::vector<HierarchicalTransition*> out;
  // The name is copied into the action, so the action does not depend on the state object when it
  // runs later.
  StateAction GetEnterAction() override { return [n = name] { trace.push_back("enter " + n); }; }
  StateAction GetExitAction() override { return [n = name] { trace.push_back("exit " + n); }; }
  StateAction GetOwnAction() override { return [n = name] { trace.push_back("run " + n); }; }
  const std::vector<HierarchicalTransition*>& GetTransitions() override { return out; }
};

struct Machine : HierarchicalStateMachine {
  explicit Machine(std::string n) : name(std::move(n)) {}
  std::string name;
  std::vector<HierarchicalTransition*> out;
  StateAction GetEnterAction() override { return [n = name] { trace.push_back("enter " + n); }; }
  StateAction GetExitAction() override { return [n = name] { trace.push_back("exit " + n); }; }
  const std::vector<HierarchicalTransition*>& GetTransitions() override { return out; }
};

struct Flag : HierarchicalTransition {
  // lvl is how many levels the target lies above the source: 0 for a sibling, 1 for one level up,
  // -1 for one level down.
  Flag(HierarchicalState* to, int lvl) : HierarchicalTransition(lvl), target(to) {}
  HierarchicalState* target;
  bool on = false;
  bool IsTriggered() override { return on; }
  HierarchicalState* GetTarget() override { return target; }
  StateAction GetAction() override { return [] { trace.push_back("transition"); }; }
};

std::vector<std::string> RunActions(StateStepResult r) {
  // Step has already returned when the trace is cleared, so what is compared comes from running
  // the returned list and nothing else.
  trace.clear();
  r.actions.RunAll();
  return trace;
}

TEST(HierarchicalStateTest, SiblingOutwardAndInwardTransitions) {
  // root { a, inner { b, c } }
  Machine root("root"), inner("inner");
  Named a("a"), b("b"), c("c");
  root.AddChild(&a);
  root.AddChild(&inner);
  inner.AddChild(&b);
  inner.AddChild(&c);
  EXPECT_EQ(c.GetParent(), &inner);
  EXPECT_EQ(inner.GetPathFromRoot(), (std::vector<HierarchicalStateMachine*>{&root, &inner}));

  // a was added first, so the machine starts there. Only its own action is listed; the starting
  // state gets no enter action.
  EXPECT_EQ(RunActions(root.Step()), (std::vector<std::string>{"run a"}));

  // Into c, one level down: the outer entry is listed first.
  Flag intoC(&c, -1);
  a.out = {&intoC};
  // The flag stays on after the step. That does no harm here, because a is not the current state
  // again until the last step.
  intoC.on = true;
  EXPECT_EQ(RunActions(root.Step()), (std::vector<std::string>{"transition", "exit a", "enter inner", "enter c"}));
  EXPECT_EQ(root.GetCurrent(), &inner);
  EXPECT_EQ(inner.GetCurrent(), &c);

  // Sibling move inside the nested machine.
  Flag toB(&b, 0);
  c.out = {&toB};
  toB.on = true;
  // Unlike the inward move, the exit comes before the transition's action. inner itself is neither
  // left nor entered.
  EXPECT_EQ(RunActions(root.Step()), (std::vector<std::string>{"exit c", "transition", "enter b"}));

  // Out to a, one level up: the nested machine passes the transition on.
  Flag outToA(&a, 1);
  b.out = {&outToA};
  outToA.on = true;
  // The states are left from the inside out, b and then inner, before the transition's action runs
  // and a is entered at root's level.
  EXPECT_EQ(RunActions(root.Step()), (std::vector<std::string>{"exit b", "exit inner", "transition", "enter a"}));
  EXPECT_EQ(root.GetCurrent(), &a);
  // A machine that has been left keeps no current child.
  EXPECT_EQ(inner.GetCurrent(), nullptr);
}

TEST(HierarchicalStateTest, ActionListIgnoresEmptyActions) {
  ActionList list, other;
  list.Add({});
  other.Add([] {});
  list.AddAll(&other);
  list.AddAll(nullptr);
  // Just the one real action from other is counted. The empty action and the null list add
  // nothing.
  EXPECT_EQ(list.Count(), 1u);
}

}  // namespace
}  // namespace kestrel
