// The two-phase state machine: a change during an update waits for it, any
// other change is applied at once, re-entrant changes from the hooks.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "character/core/StateMachine.h"
#include "support/LogCapture.h"

namespace kestrel::character {
namespace {

// Runs a state machine over probe states that write each hook call into one shared log, then
// compares that log with the exact order expected. A probe can carry a one-time action for a hook,
// which lets a test ask for a change from inside an enter, exit or update. The log shows the order
// of hooks, while the current and pending states show where the machine ended up.
struct Probe;
using Machine = StateMachine<Probe>;

/// Records its hooks into a shared log; each hook may run one action once.
struct Probe : IState<Probe> {
  Probe(std::string n, std::vector<std::string>& log) : name(std::move(n)), log(log) {}
  // The line is logged before the action runs, so hooks of a nested change appear after the one
  // that caused them.
  void OnEnter(Probe* previous) override {
    log.push_back(name + ".enter(" + (previous ? previous->name : "-") + ")");
    Run(onEnter);
  }
  void OnEntered() override { log.push_back(name + ".entered"); }
  void OnExit() override {
    log.push_back(name + ".exit");
    Run(onExit);
  }
  void OnUpdate() override {
    log.push_back(name + ".update");
    Run(onUpdate);
  }
  // The action is moved out and cleared before the call because it can re-enter the same hook. In
  // the exit test X.exit runs twice, and an action still in place would ask for the change again
  // without end.
  static void Run(std::function<void()>& action) {
    if (!action) return;
    auto once = std::move(action);
    action = nullptr;
    once();
  }
  std::string name;
  std::vector<std::string>& log;
  std::function<void()> onEnter, onExit, onUpdate;
};

class StateMachineTest : public ::testing::Test {
 protected:
  // Declared before the probes, which keep a reference to it.
  std::vector<std::string> log;
  Probe x{"X", log}, y{"Y", log}, z{"Z", log};
  Machine m;
};

TEST_F(StateMachineTest, FirstChangeEntersWithNoPreviousAndNoExit) {
  m.ChangeState(&x);
  EXPECT_EQ(m.GetCurrent(), &x);
  EXPECT_EQ(m.GetPending(), nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"X.enter(-)", "X.entered"}));
}

TEST_F(StateMachineTest, AskingForTheCurrentStateCancelsAPendingChange) {
  m.ChangeState(&x);
  x.onUpdate = [&] {
    m.ChangeState(&y);
    EXPECT_EQ(m.GetPending(), &y);
    m.ChangeState(&x);
    EXPECT_EQ(m.GetPending(), nullptr);
  };
  log.clear();
  m.Update();
  EXPECT_EQ(m.GetCurrent(), &x);
  EXPECT_EQ(log, (std::vector<std::string>{"X.update"}));
}

TEST_F(StateMachineTest, TwoChangesInOneUpdateEnterOnlyTheSecondAfterItReturns) {
  m.ChangeState(&x);
  x.onUpdate = [&] {
    m.ChangeState(&y);
    m.ChangeState(&z);
    EXPECT_EQ(m.GetCurrent(), &x) << "nothing applied inside the update";
  };
  log.clear();
  // Y was replaced while pending, so it gets no hooks at all and Z sees X as its previous state.
  m.Update();
  EXPECT_EQ(m.GetCurrent(), &z);
  EXPECT_EQ(log, (std::vector<std::string>{"X.update", "X.exit", "Z.enter(X)", "Z.entered"}));
}

TEST_F(StateMachineTest, AChangeFromAnEnterHookIsNestedAndTheNewStateHearsEnteredTwice) {
  // The inner change runs in full, up to the first Y.entered. The outer one then resumes and
  // notifies the current state, which is now Y, so X never hears entered.
  x.onEnter = [&] { m.ChangeState(&y); };
  m.ChangeState(&x);
  EXPECT_EQ(m.GetCurrent(), &y);
  EXPECT_EQ(log, (std::vector<std::string>{"X.enter(-)", "X.exit", "Y.enter(X)", "Y.entered", "Y.entered"}));
}

TEST_F(StateMachineTest, AChangeFromAnExitHookIsAppliedAndLogged) {
  m.ChangeState(&x);
  // The nested change to Z exits X a second time and completes; the outer change to Y is then
  // dropped, so Y is never entered.
  x.onExit = [&] { m.ChangeState(&z); };
  log.clear();
  kestrel::testing::LogCapture capture;
  m.ChangeState(&y);
  EXPECT_EQ(m.GetCurrent(), &z) << "the later change stands";
  EXPECT_EQ(m.GetPending(), nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"X.exit", "X.exit", "Z.enter(X)", "Z.entered"}));
  EXPECT_EQ(capture.Count("requested while leaving a state"), 1u);
  // The machine goes on normally.
  m.ChangeState(&x);
  EXPECT_EQ(m.GetCurrent(), &x);
}

TEST_F(StateMachineTest, UpdateOfAnEmptyMachineDoesNothing) {
  m.Update();
  EXPECT_EQ(m.GetCurrent(), nullptr);
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace kestrel::character
