// The local agent's item controllers and their action states: registration
// and the held controller, transition handlers, the permission rules (rows,
// motion rows, deferral to the state driving a switch), input codes, the
// operation a use starts, the time windows, state flags and the switch
// deadline.

#include <memory>

#include "CharacterFixture.h"
#include "battle/session/InputState.h"
#include "character/core/ActionState.h"
#include "character/core/CharacterCommander.h"
#include "character/core/Equipment.h"
#include "character/core/EquipmentController.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "config/tables/loadout_tables.gen.h"
#include "config/tables/motion_tables.gen.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {
namespace {

/// A controller whose item is always ready to switch.
class ReadyController final : public EquipmentController {
 public:
  using EquipmentController::EquipmentController;
  // Takes the item's own readiness out of the pending switch test, leaving the deadline and the
  // current state's rule 18 to decide.
  bool IsSwitchReady() override { return true; }
};

/// A state whose use rule always says no, whatever its row says.
class NoUseState final : public ActionState {
 public:
  // Tests give this state a row whose rules are all 1, so a "no" can come only from this override.
  bool CanUseItem() const override { return false; }
};

/// Records the codes it is handed.
class CodeRecorder final : public ActionState {
 public:
  // Keeps the codes in order of arrival and drops the value that comes with each.
  void HandleInput(int32_t code, const std::any&) override { codes.push_back(code); }
  std::vector<int32_t> codes;
};

// A local agent at time 10 with a rifle and a grenade from its character's loadout. Tests add
// controllers and states by hand, then move the clock with Live and the motion state with Motion.
class ItemControllers : public testing::AgentWorld {
 protected:
  void SetUp() override {
    AgentWorld::SetUp();
    Live(10);
    agent_ = dynamic_cast<LocalCharacterAgent*>(Make(Kind::kLocal));
    ASSERT_NE(agent_, nullptr);
    agent_->Initialise();
    rifle_ = c_->GetLoadoutEquipment1();    // 1001: slot 1, group 1
    grenade_ = c_->GetLoadoutEquipment2();  // 1002: group 2
  }
  void TearDown() override {
    // InputState is a singleton, so requests and the move mode would otherwise carry over into the
    // next test.
    battle::InputState::GetInstance().ResetAll();
    agent_->Release();
    AgentWorld::TearDown();
  }
  template <class T = EquipmentController>
  T* Controller(Equipment& item) {
    // The agent takes ownership and hands back a plain pointer, even for a controller it does not
    // file. The static cast holds because the object was made as T on this same line.
    return static_cast<T*>(agent_->AdoptController(std::make_unique<T>(*agent_, item)));
  }
  static const config::ActionStateRow* Row(int32_t id) { return config::ConfigTables::GetActionStateTable()->GetRow(id); }
  // Sets the motion state id and zeroes the other two fields.
  void Motion(int32_t id) { c_->SetMotionState({id, 0, 0}); }

  LocalCharacterAgent* agent_ = nullptr;
  Equipment* rifle_ = nullptr;
  Equipment* grenade_ = nullptr;
};

TEST_F(ItemControllers, OnlyTheSelectedItemsControllerIsHeldAndASlot255ControllerCannotBeFound) {
  ASSERT_EQ(c_->GetSelectedEquipment(), rifle_);
  // Both items are switched off first, so the enabled rifle below can only be the result of
  // adopting its controller.
  rifle_->SetEnabled(false);
  grenade_->SetEnabled(false);
  EquipmentController* rifle = Controller(*rifle_);
  EquipmentController* grenade = Controller(*grenade_);
  EXPECT_EQ(agent_->FindController(rifle_->GetSlotId()), rifle);
  EXPECT_EQ(agent_->FindController(grenade_->GetSlotId()), grenade);
  EXPECT_EQ(agent_->GetHeldController(), rifle);
  EXPECT_TRUE(rifle_->IsEnabled()) << "the held controller's item is activated";
  EXPECT_FALSE(grenade_->IsEnabled());

  // A second controller of a slot is made but not filed.
  EquipmentController* again = Controller(*rifle_);
  EXPECT_EQ(agent_->FindController(rifle_->GetSlotId()), rifle);
  EXPECT_EQ(agent_->GetHeldController(), rifle) << "nor held";

  // An item without an owner has slot 255, which means no slot, so its controller cannot be filed
  // under it.
  Equipment loose(10011, nullptr);
  ASSERT_EQ(loose.GetSlotId(), 255);
  EquipmentController* unfiled = Controller(loose);
  EXPECT_EQ(agent_->FindController(255), nullptr);
  ActionState* state = unfiled->AddState<ActionState>(nullptr);
  state->Enter();
  EXPECT_EQ(unfiled->GetStateMachine().GetCurrent(), state) << "it works all the same";
  (void)again;
}

TEST_F(ItemControllers, HandlersRunTheFirstPassingOneOnEntryAndOnUpdate) {
  EquipmentController* ctl = Controller(*rifle_);
  ActionState* x = ctl->AddState<ActionState>(nullptr);
  ActionState* y = ctl->AddState<ActionState>(nullptr);
  ActionState* z = ctl->AddState<ActionState>(nullptr);
  // Handlers are tried in the order they were added: the first fails, the second enters y, and the
  // third, which has no test, must not run. Moving the third up would end in z instead.
  x->AddHandlerWhen(TransitionTrigger::Updated, [] { return false; }, z);
  x->AddHandlerWhen(TransitionTrigger::Updated, [] { return true; }, y);
  x->AddTransition(TransitionTrigger::Updated, z);
  x->Enter();
  EXPECT_EQ(ctl->GetStateMachine().GetCurrent(), x) << "-3 handlers wait for the first update";
  ctl->UpdateStates();
  EXPECT_EQ(ctl->GetStateMachine().GetCurrent(), y) << "the first handler whose test passes, only it";

  // Key -1 on every entry; a flag-scheduled call reads the flag when asked.
  ctl->ScheduleStateCall(*y, z, TransitionTrigger::Entered, 1);
  // Entering x only moves the machine off y, so that the next call is a real entry of y.
  x->Enter();
  y->Enter();
  EXPECT_EQ(ctl->GetStateMachine().GetCurrent(), y);
  ctl->SetStateFlag(1, 1);
  x->Enter();
  y->Enter();
  EXPECT_EQ(ctl->GetStateMachine().GetCurrent(), z);

  StateHandlerTable table;
  auto handler = std::make_shared<EnterStateAction>(x);
  table.Add(10, handler);
  // Removal needs both the key and the handler to match. It returns false for key 11 and for a
  // second removal under key 10.
  EXPECT_FALSE(table.Remove(11, handler)) << "an unknown key";
  EXPECT_TRUE(table.Remove(10, handler));
  EXPECT_FALSE(table.Remove(10, handler));
  // A key with no handlers can be triggered without any setup.
  table.Trigger(99);
  EXPECT_EQ(TransitionTrigger(10), TransitionTrigger(10));
  EXPECT_FALSE(TransitionTrigger(10) == TransitionTrigger(12));
}

TEST_F(ItemControllers, RulesReadOnlyOneAsYesAndTheMotionRowOfTheCurrentState) {
  EquipmentController* ctl = Controller(*rifle_);
  // A rule is yes only when its column is exactly 1; 0, 2 and -1 all count as no.
  ActionState* idle = ctl->AddState<ActionState>(Row(3002));  // every rule 1
  ActionState* busy = ctl->AddState<ActionState>(Row(3003));  // 0, lean 2, sprint -1
  ActionState* plain = ctl->AddState<ActionState>(nullptr);
  EXPECT_FALSE(idle->IsBusy());
  EXPECT_TRUE(busy->IsBusy()) << "column 5 at 0";
  EXPECT_FALSE(busy->GetRule6()) << "-1 is no";
  EXPECT_TRUE(idle->GetRule6());
  // A null row falls back to defaults: not busy, and use allowed as far as the state is concerned.
  EXPECT_FALSE(plain->IsBusy()) << "without a row: not busy";

  // The use rule (default yes) also needs the item's motion row to say 1.
  struct Case {
    int32_t motion;
    bool canUse;
  } cases[] = {{1, true}, {2, false} /* the row says 2 */, {4, false} /* no row */};
  for (const Case& k : cases) {
    // Using the item takes a yes from the state and a yes from the item's motion row. Motion state
    // 1 passes, 2 fails on its value, and 4 fails because no row exists.
    Motion(k.motion);
    EXPECT_EQ(plain->CanUseItem(), k.canUse) << "motion state " << k.motion;
    EXPECT_EQ(idle->CanUseItem(), k.canUse) << "motion state " << k.motion;
  }
  // Back to the motion state that allows use, so the refusal below comes from the state's own
  // column.
  Motion(1);
  EXPECT_FALSE(busy->CanUseItem()) << "the state's column says 0";
  EXPECT_TRUE(idle->GetRule2()) << "the item is ready";
}

TEST_F(ItemControllers, EveryRuleDefersToTheStateDrivingASwitch) {
  EquipmentController* ctl = Controller(*rifle_);
  ActionState* idle = ctl->AddState<ActionState>(Row(3002));
  ActionState* busy = ctl->AddState<ActionState>(Row(3003));
  // Shares row 3002 with idle, so the two differ only in the override.
  NoUseState* refusing = ctl->AddState<NoUseState>(Row(3002));
  // The use rule also needs the motion row to agree; without this the first assertion would fail
  // before any switching state is set.
  Motion(1);
  ASSERT_TRUE(idle->CanUseItem());
  agent_->SetSwitchingState(refusing);
  EXPECT_FALSE(idle->CanUseItem()) << "the switching state's override answers";
  // The switching state has no override for this rule, so its row answers, and that row says 1.
  EXPECT_TRUE(idle->GetRule6());
  agent_->SetSwitchingState(busy);
  // idle's own row says not busy; the answer now comes from the state driving the switch.
  EXPECT_TRUE(idle->IsBusy());
  EXPECT_FALSE(idle->GetRule18()) << "column 18 of the switching state's row";
  // With no switching state, each state answers from its own row again.
  agent_->SetSwitchingState(nullptr);
  EXPECT_TRUE(idle->GetRule18());
  EXPECT_FALSE(busy->GetRule18());
}

TEST_F(ItemControllers, EnteringSetsThePhysicsFlagsBeforeItsEntryHandlers) {
  EquipmentController* ctl = Controller(*rifle_);
  Motion(1);
  ActionState* plain = ctl->AddState<ActionState>(nullptr);  // overlap recovery yes
  ActionState* busy = ctl->AddState<ActionState>(Row(3003));  // column 10 at 0: no overlap recovery
  // busy is entered from inside plain's entry. If plain set its flags after running its handlers,
  // its "yes" to overlap recovery would overwrite the "no" that busy had just set.
  plain->AddTransition(TransitionTrigger::Entered, busy);
  // A movement other than zero, so the reset by the busy state can be seen.
  agent_->SetCarriedMovement({1, 2});
  plain->Enter();
  EXPECT_EQ(ctl->GetStateMachine().GetCurrent(), busy);
  EXPECT_FALSE(agent_->GetOverlapRecovery()) << "the entered state's own flags stand";
  EXPECT_EQ(agent_->GetCarriedMovement().x, 0) << "a busy state resets the carried movement";

  // The one-shot entered callback runs once, cleared before it runs.
  int runs = 0;
  // The next entry uses the callback up: other->Enter() raises the count to 1 and busy->Enter()
  // leaves it there.
  ctl->EnteredCallback() = [&] { ++runs; };
  ActionState* other = ctl->AddState<ActionState>(nullptr);
  other->Enter();
  busy->Enter();
  EXPECT_EQ(runs, 1);
}

TEST_F(ItemControllers, InputCodesReachTheCurrentStateAndSprintIsDroppedWhileSprinting) {
  EquipmentController* ctl = Controller(*rifle_);
  auto* state = ctl->AddState<CodeRecorder>(nullptr);
  state->Enter();
  battle::InputState& input = battle::InputState::GetInstance();
  // Request 2 and move mode 3 stand for sprint. In motion state 2 the request is cleared and the
  // mode falls from 3 to 2 before codes go out, so the state never gets code 2.
  input.Requests[2] = true;
  input.MoveMode = 3;
  Motion(2);
  ctl->DispatchInput();
  EXPECT_FALSE(input.Requests[2]) << "cleared in motion state 2";
  EXPECT_EQ(input.MoveMode, 2);
  EXPECT_EQ(state->codes, std::vector<int32_t>{0});
  input.Requests[1] = true;
  input.Requests[4] = true;
  // The first call handed over code 0 alone. This one adds 1 and 4 in index order, with no further
  // 0.
  ctl->DispatchInput();
  EXPECT_EQ(state->codes, (std::vector<int32_t>{0, 1, 4}));
  EXPECT_EQ(agent_->GetInputPhase(), 1);
}

TEST_F(ItemControllers, OperationIdsWindowsAndFlags) {
  config::EquipmentRow* row = config::ConfigTables::GetEquipmentTable()->GetRow(1001);
  // Each operation column gets its own number as its value, so a result shows directly which
  // column was chosen.
  row->SetOperationId35(35);
  row->SetOperationId36(36);
  row->SetOperationId37(37);
  row->SetOperationId38(38);
  row->SetOperationId39(39);
  EquipmentController* ctl = Controller(*grenade_);
  EquipmentController* rifle = Controller(*rifle_);
  (void)ctl;

  EXPECT_EQ(rifle->GetModeOperationId(), 36) << "the context's mode value unset";
  // The mode value picks the column: unset gives 36, and 1 gives 37.
  Context().SetOptionalInt(1);
  EXPECT_EQ(rifle->GetModeOperationId(), 37);
  Context().SetOptionalInt(std::nullopt);

  // At time 10 the arguments 2 and 5 give 13 and 15, which fits an end 5 after now and a start 2
  // before that end.
  const engine::Vector2 a = rifle->SetWindowA(2, 5);  // at 10
  EXPECT_EQ(a.x, 13);
  EXPECT_EQ(a.y, 15);
  rifle_->SetCount(0);
  // The choice goes in order: an open window B gives 39, then a spent count gives 35, then the
  // held controller gives 38. The window's end is exclusive, so at time 11 it no longer counts.
  rifle->SetWindowB(1, 1);  // [10, 11)
  EXPECT_EQ(rifle->SelectOperationId(), 39) << "window B even with the count spent";
  Live(11);
  EXPECT_EQ(rifle->SelectOperationId(), 35) << "the count spent";
  // A count of -1 is not spent; only then does the choice get as far as the held controller.
  rifle_->SetCount(-1);
  EXPECT_EQ(rifle->SelectOperationId(), 38) << "the held controller";

  kestrel::testing::LogCapture log;
  // Flag 3 is outside the valid flags. The write is dropped, the read gives 0, and each logs once,
  // hence the count of 2.
  rifle->SetStateFlag(3, 1);
  EXPECT_EQ(rifle->GetStateFlag(3), 0);
  EXPECT_EQ(log.Count("state flag 3"), 2u);
  rifle->SetStateFlag(2, 1);
  rifle->ResetFlags();
  EXPECT_EQ(rifle->GetStateFlag(2), 0);
}

TEST_F(ItemControllers, TheRefusedMotionStatesAreReadOncePerMotionState) {
  config::EquipmentRow* row = config::ConfigTables::GetEquipmentTable()->GetRow(1001);
  row->SetMotionStateList({});
  EquipmentController* rifle = Controller(*rifle_);
  Motion(1);
  EXPECT_TRUE(rifle->IsAllowedInMotionState()) << "an empty list";
  // Motion state 1 is now on the refused list, yet the answer stays yes because it was worked out
  // for this state already. A change to the list takes effect only when the motion state changes,
  // as the next call shows.
  row->SetMotionStateList({1, 2});
  EXPECT_TRUE(rifle->IsAllowedInMotionState()) << "cached for the motion state";
  Motion(2);
  EXPECT_FALSE(rifle->IsAllowedInMotionState());
  // Emptied again so that the edit does not stay behind in the table row.
  row->SetMotionStateList({});
}

TEST_F(ItemControllers, ThePendingSwitchWaitsForItsDeadlineAndMovesItWhileNotReady) {
  EquipmentController* rifle = Controller(*rifle_);
  auto* grenade = Controller<ReadyController>(*grenade_);
  // Nothing is in use beforehand, so finding the grenade in use later proves that the switch state
  // put it there.
  c_->SetActiveEquipment(nullptr);
  ActionState* current = rifle->AddState<ActionState>(nullptr);  // rule 18 yes
  current->Enter();
  const float delay = settings::BattleSettings::GetInstance().CharacterCore.SwitchDelay;

  EXPECT_FALSE(rifle->TryStartPendingSwitch()) << "no pending switch";
  agent_->SetPendingSwitch(LocalCharacterAgent::ControllerPair{grenade, nullptr, {}});
  // The clock stands at 10 and the deadline at 12, so the switch waits and the deadline is left
  // alone.
  agent_->SwitchDeadline() = 12.0f;
  EXPECT_FALSE(rifle->TryStartPendingSwitch());
  EXPECT_EQ(agent_->SwitchDeadline(), 12.0f) << "kept while it lies ahead";
  // Reaching the deadline is enough: at exactly 12 the switch starts, and the deadline is used up.
  Live(12);
  EXPECT_TRUE(rifle->TryStartPendingSwitch()) << "groups 1 and 2 differ: state A starts";
  EXPECT_FALSE(agent_->SwitchDeadline().has_value());
  EXPECT_EQ(rifle->GetStateMachine().GetCurrent(), rifle->GetStateA());
  EXPECT_EQ(c_->GetActiveEquipment(), grenade_) << "the switch state puts the pending item in use";

  // Not ready to switch (rule 18 of the current state says no): the deadline recedes on every call.
  c_->SetActiveEquipment(nullptr);
  // Row 3003 says no to rule 18, so this state blocks the switch although the grenade's controller
  // is ready.
  rifle->AddState<ActionState>(Row(3003))->Enter();
  EXPECT_FALSE(rifle->TryStartPendingSwitch());
  EXPECT_NEAR(*agent_->SwitchDeadline(), 12 + delay, 1e-5f);
  Live(13);
  EXPECT_FALSE(rifle->TryStartPendingSwitch());
  // The new deadline counts from now, not from the old one: at 13 it is 13 plus the delay, not 12
  // plus two delays. While the state refuses, the switch cannot come due.
  EXPECT_NEAR(*agent_->SwitchDeadline(), 13 + delay, 1e-5f);
}

TEST_F(ItemControllers, MotionRowsOfAnItemWithoutLinksAreEmptyAndLogged) {
  MotionRowMap rows;
  kestrel::testing::LogCapture log;
  rows.Load(1003);  // the sample pistol has no motion links
  EXPECT_EQ(rows.Size(), 0u);
  EXPECT_EQ(log.Count("no motion rows for equipment 1003"), 1u);
  // The same map can be loaded again after an empty load.
  rows.Load(1001);
  EXPECT_NE(rows.Get(1), nullptr);
  // A motion state without a row gives null, so callers must check before they read one.
  EXPECT_EQ(rows.Get(77), nullptr) << "a motion state no column names";
  rows.Clear();
  EXPECT_EQ(rows.Get(1), nullptr);
}

}  // namespace
}  // namespace kestrel::character
