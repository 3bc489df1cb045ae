// The local character's item-use states and bindings: the two timed use
// families, the confirm states, the two-phase reporting use and its item-state
// requests, the bindings made by type (readiness, the current timed binding,
// the switches they ask of the agent), a tool's count commands, the extra and
// auxiliary states and the agent's object ids.

#include <memory>
#include <tuple>
#include <vector>

#include "CharacterFixture.h"
#include "StandInRows.h"
#include "RecordingChannels.h"
#include "battle/RequestSender.h"
#include "battle/context/SceneObjectFactory.h"
#include "engine/Transform.h"
#include "settings/BattleSettings.h"
#include "character/CharacterTimers.h"
#include "character/core/ActionState.h"
#include "character/core/Equipment.h"
#include "character/core/EquipmentController.h"
#include "character/core/UseBindings.h"
#include "character/core/ThrowController.h"
#include "character/core/UseStates.h"
#include "character/operations/SwitchUseOperation.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "config/tables/loadout_tables.gen.h"
#include "net/battle/messages/messages_requests.gen.h"
#include "net/channels/IMessageChannelSet.h"
#include "net/lobby/NetworkManager.h"

namespace kestrel::character {
namespace {

using testing::RecordingChannels;

/// A controller that is the use owner and source of both families.
class UseController final : public EquipmentController, public IUseOwner, public IUseSourceA, public IUseSourceB {
 public:
  using EquipmentController::EquipmentController;
  // Lets the use states reach the agent through their owner interface, without knowing the
  // controller's class.
  LocalCharacterAgent* GetAgent() const override { return GetOwner(); }
  // The base class has a `GetItem` that returns a reference, which this one hides. The call must
  // stay qualified, or the method would call itself.
  Equipment* GetItem() const override { return &EquipmentController::GetItem(); }
  // Null by default, which means that no progress is shown during a use. A test sets `progress` to
  // turn it on.
  Equipment* GetProgressItem() const override { return progress; }
  // These times are sent multiplied by 100, so they show up as 150 and 25 in the recorded action
  // message.
  battle::FloatPair GetUseTimes() const override { return {1.5f, 0.25f}; }
  Equipment* progress = nullptr;
};

class TestUseA final : public UseStateA {
 public:
  // With the clock at 10 when the state is entered, the use is half done at 10.25 and ends at
  // 10.5.
  float GetDuration() override { return 0.5f; }
};

class TestUseB final : public UseStateB {
 public:
  float GetDuration() override { return duration; }
  // Counts the exits made before the use was confirmed; a confirmed use must leave the number as
  // it is.
  void OnCancel() override { ++cancels; }
  float duration = 0.5f;
  int cancels = 0;
};

class TestTimed final : public TimedItemState {
 public:
  float GetDuration() override { return 1; }
  // The duration is passed by reference, so tripling it here changes what the timer is started
  // with: 1 becomes 3.
  void BeforeTimer(float& d) override { d *= 3; }
  void AfterTimer() override { after = true; }
  // Starts the timer through the base class and keeps the pointer, so the test can read the
  // adjusted duration.
  BattleClockTimer* StartPresenterTimer(float& d) override {
    timer = TimedItemState::StartPresenterTimer(d);
    return timer;
  }
  BattleClockTimer* timer = nullptr;
  bool after = false;
};

class TestConfirmB final : public ConfirmStateB {
 public:
  // Shares one list with the test's done handler, which makes the order of the two calls visible.
  void BeforeDone() override { order.push_back("before"); }
  std::vector<std::string> order;
};

class CodeRecorder final : public ActionState {
 public:
  // Records the codes instead of acting on them, so a test can see exactly which input was passed
  // on.
  void HandleInput(int32_t code, const std::any&) override { codes.push_back(code); }
  std::vector<int32_t> codes;
};

class Other final : public ActionState {};

class ItemUse : public testing::AgentWorld {
 protected:
  void SetUp() override {
    AgentWorld::SetUp();
    Live(10);
    agent_ = dynamic_cast<LocalCharacterAgent*>(Make(Kind::kLocal));
    ASSERT_NE(agent_, nullptr);
    agent_->Initialise();
    rifle_ = c_->GetLoadoutEquipment1();
    grenade_ = c_->GetLoadoutEquipment2();
    // From here on requests end up in `channels_`, where the tests read them with `Take`.
    net::NetworkManager::GetInstance().SetSender(std::make_shared<battle::RequestSender>(&channels_));
  }
  // The order matters. The sender points at `channels_`, so it is dropped first, and the confirm
  // target is static and would otherwise carry over into the next test.
  void TearDown() override {
    net::NetworkManager::GetInstance().SetSender(nullptr);
    ConfirmSendState::SetCurrentTargetId({});
    agent_->Release();
    standIn_.reset();  // after the agent: its controllers hold it
    AgentWorld::TearDown();
  }
  template <class T = UseController>
  T* Controller(Equipment& item) {
    // The agent owns the controller until it is released, so tests hold only plain pointers. The
    // static cast matches the type created in the same expression.
    return static_cast<T*>(agent_->AdoptController(std::make_unique<T>(*agent_, item)));
  }
  /// A state entered and applied (the machine is not updating).
  template <class T>
  T* Entered(EquipmentController& c) {
    // The state is created without a config row. Since no update is running, `Enter` makes it
    // current at once and nothing is left pending.
    T* s = c.AddState<T>(nullptr);
    s->Enter();
    return s;
  }
  /// The grenade's row usable in every motion state with use operations 35 (unavailable) and 36, while it lives.
  struct UsableGrenade {
    config::EquipmentRow* row;
    int32_t rules;
    explicit UsableGrenade(config::EquipmentRow* r = config::ConfigTables::GetEquipmentTable()->GetRow(1002))
        : row(r), rules(r->GetMotionRuleId()) {
      row->SetMotionRuleId(1);
      row->SetOperationId35(35);
      row->SetOperationId36(36);
    }
    // Rows live in the shared config table, so the changes must not outlast the test. The motion
    // rule goes back to its saved value and both operations to 0, so this suits rows that have no
    // such operations to begin with.
    ~UsableGrenade() {
      row->SetMotionRuleId(rules);
      row->SetOperationId35(0);
      row->SetOperationId36(0);
    }
  };
  using Sent = std::vector<RecordingChannels::Entry>;
  // Empties the list as it returns it, so each call gives just the messages sent since the
  // previous one.
  Sent Take() { return std::exchange(channels_.sent, {}); }

  RecordingChannels channels_;
  LocalCharacterAgent* agent_ = nullptr;
  Equipment* rifle_ = nullptr;
  Equipment* grenade_ = nullptr;
  testing::StandInRows standInRows_;
  // Owned by the fixture and not by a test body, because a controller made for it refers to it
  // until the agent is released.
  std::unique_ptr<Equipment> standIn_;
};

TEST_F(ItemUse, TheReportingUseReportsEachPhaseAndGoesBackToTheDefaultState) {
  auto* c = Controller(*rifle_);
  auto* home = c->AddState<Other>(nullptr);
  c->SetDefaultState(home);
  auto* use = Entered<ReportingUseState>(*c);
  const uint16_t slot = rifle_->GetSlotId();
  const float scale = rifle_->GetConfigE()->GetColumn3();
  // Both phase times are scaled by the same factor. The entry message carries the unscaled sum and
  // the factor as two separate numbers, each multiplied by 100.
  const float d1 = rifle_->GetConfig()->GetColumn13() * scale;
  const float d = rifle_->GetConfig()->GetColumn14() * scale;
  ASSERT_GT(d, 0);

  // Entering plays and reports action 16 with both phases' time, then (1, 1) and the first phase.
  const float both = rifle_->GetConfig()->GetColumn13() + rifle_->GetConfig()->GetColumn14();
  // The 228 entries hold the slot, the phase and a status. In this test status 1 goes with a phase
  // starting, 4 with one that ran to its end and 2 with one that was stopped.
  EXPECT_EQ(Take(), (Sent{{193, ReportingUseState::kActionId, static_cast<int64_t>(both * 100),
                           static_cast<int64_t>(scale * 100)},
                          {228, slot, 1, 1}}));
  EXPECT_EQ(c_->GetActionId(), ReportingUseState::kActionId);
  // Just past the end of the first phase. A single update has to report that end and start the
  // second phase, in this order.
  Live(10 + d1 + 0.01f);
  c->UpdateStates();
  EXPECT_EQ(Take(), (Sent{{228, slot, 1, 4}, {228, slot, 2, 1}})) << "the first phase's end starts the second";
  // Halfway through the second phase, when an update must stay silent.
  Live(10 + d1 + d * 0.5f);
  c->UpdateStates();
  EXPECT_TRUE(Take().empty()) << "the second phase runs";
  // The second phase began only at the update 0.01 after the first one's end, so the clock has to
  // pass that same 0.01 once more. The 0.02 leaves room for it.
  Live(10 + d1 + d + 0.02f);
  c->UpdateStates();
  EXPECT_EQ(Take(), (Sent{{228, slot, 2, 4}}));
  // The change to the default state is requested during the update and is in force once
  // `UpdateStates` returns. The state also asks the agent to switch back to the slot item.
  EXPECT_EQ(c->GetStateMachine().GetCurrent(), home) << "applied after the update";
  EXPECT_EQ(agent_->GetLastSwitchRequest()->RequestKind, LocalCharacterAgent::SwitchRequest::kSlotItem);
  home->Enter();
  EXPECT_TRUE(Take().empty()) << "a finished phase reports nothing on exit";

  // Left during the second phase: reported stopped.
  use->Enter();
  // Starting the second phase by hand spares waiting for the first. The messages sent so far are
  // then discarded, so the next check sees only the stop.
  use->StartSecondPhase();
  Take();
  home->Enter();
  EXPECT_EQ(Take(), (Sent{{228, slot, 2, 2}}));
  // Called directly on a state that has already been left, this reports phase 1 as stopped,
  // whichever phase ran last.
  use->ReportReleased();
  EXPECT_EQ(Take(), (Sent{{228, slot, 1, 2}}));
}

TEST_F(ItemUse, AReportingUseOfNoDurationCompletesOnTheNextUpdateAndCode12EntersExtraStateA) {
  auto* c = Controller(*rifle_);
  config::EquipmentRow* row = config::ConfigTables::GetEquipmentTable()->GetRow(1001);
  const float before = row->GetColumn14();
  // Set before the state is entered, so the second phase has no duration. The row is shared, which
  // is why the old value is put back below.
  row->SetColumn14(0);
  auto* extra = c->AddState<Other>(nullptr);
  c->SetExtraStateA(extra);
  auto* use = Entered<ReportingUseState>(*c);
  use->StartSecondPhase();
  Take();
  // The clock has not moved since the phase began. A phase of no duration does not finish inside
  // the call that starts it, but on the next update.
  c->UpdateStates();
  // The fourth field of the first entry is the status, and 4 means the phase ran to its end.
  EXPECT_EQ(std::get<3>(Take().at(0)), 4) << "done on the next update";
  row->SetColumn14(before);

  use->Enter();
  // Codes 0 to 11 must leave the state running. Only then does code 12 lead to extra state A,
  // which shows that the code itself makes the difference.
  for (int code = 0; code < 12; ++code) use->HandleInput(code, {});
  EXPECT_EQ(c->GetStateMachine().GetCurrent(), use);
  use->HandleInput(12, {});
  EXPECT_EQ(c->GetStateMachine().GetCurrent(), extra);
}

TEST_F(ItemUse, UseStateBCancelsWhenLeftUnconfirmedAndPlaysAndReportsItsAction) {
  auto* c = Controller(*rifle_);
  auto* other = c->AddState<Other>(nullptr);
  auto* use = c->AddState<TestUseB>(nullptr);
  int done = 0;
  // The handler counts its calls and returns true, which accepts the transition to `other`. With
  // false the state would stay.
  use->AddHandler(TransitionTrigger::Done,
                  std::make_shared<StateHandler>([&] { return ++done > 0; }, other));
  use->Enter();
  EXPECT_EQ(c_->GetActionId(), UseStateB::kActionId);
  // The action id is 22, and the other two numbers are the controller's use times of 1.5 and 0.25
  // multiplied by 100.
  EXPECT_EQ(Take(), (Sent{{193, 22, 150, 25}}));
  EXPECT_FALSE(agent_->IsActionProgressShown()) << "no progress item";
  // The state is left at clock 10, before its 0.5 has passed. That has to cancel the use without
  // running the done handler.
  other->Enter();
  EXPECT_EQ(use->cancels, 1) << "left before its time";
  EXPECT_EQ(done, 0);

  use->Enter();
  // The second entry also happened at clock 10, so 10.6 is past the end at 10.5 and the update
  // confirms the use.
  Live(10.6f);
  c->UpdateStates();
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(use->IsConfirmed());
  EXPECT_EQ(c->GetStateMachine().GetCurrent(), other) << "the done handler's target";
  EXPECT_EQ(use->cancels, 1) << "confirmed: no cancel";
}

TEST_F(ItemUse, UseStateAActivatesTheItemAndShowsProgressUntilItEnds) {
  auto* c = Controller(*grenade_);
  c->progress = grenade_;
  // Disabled beforehand, so that finding the item enabled afterwards can only be the work of
  // entering the state.
  grenade_->SetEnabled(false);
  auto* other = c->AddState<Other>(nullptr);
  auto* use = c->AddState<TestUseA>(nullptr);
  int done = 0;
  // There is no target state, so finishing only counts the call. The test leaves the state itself
  // further down.
  use->AddHandler(TransitionTrigger::Done, std::make_shared<StateHandler>([&] { return ++done > 0; }, nullptr));
  use->Enter();
  EXPECT_TRUE(grenade_->IsEnabled());
  // The second field is the action id: 23 here, where the other use family sends 22.
  EXPECT_EQ(std::get<1>(Take().at(0)), 23);
  EXPECT_EQ(agent_->GetActionProgressSource(), grenade_);
  Live(10.25f);
  c->UpdateStates();
  // The clock is 0.25 past the start of a use that lasts 0.5, so the progress is one half.
  EXPECT_NEAR(agent_->GetActionProgress(), 0.5f, 1e-4f);
  // Exactly at the end time; reaching it is enough to finish, with no need to go beyond it.
  Live(10.5f);
  c->UpdateStates();
  EXPECT_EQ(done, 1);
  // The progress display and the timer are cleared when the state is left, so the test looks at
  // them only after this.
  other->Enter();
  EXPECT_FALSE(agent_->IsActionProgressShown());
  EXPECT_FALSE(use->IsTimerRunning());
}

TEST_F(ItemUse, TheConfirmStatesAreDoneAsSoonAsTheyAreEntered) {
  auto* c = Controller(*rifle_);
  std::vector<std::string> order;
  // Adds a handler that records a name and returns false, so being done is noted while the state
  // stays current. The name is captured by value because the parameter is gone when the handler
  // runs.
  auto done = [&](ActionState& s, const char* name) {
    s.AddHandler(TransitionTrigger::Done, std::make_shared<StateHandler>([&order, name] {
                   order.push_back(name);
                   return false;
                 }, nullptr));
  };
  auto* send = c->AddState<ConfirmSendState>(nullptr);
  done(*send, "send");
  // The target id is static and shared by all states of this class. It must be set before the
  // state is entered, since entering sends it straight away.
  ConfirmSendState::SetCurrentTargetId(ecs::PackedId(0x0123456789ull));
  send->Enter();
  EXPECT_EQ(order, std::vector<std::string>{"send"});
  // The last field is the target id in full, which shows that it is not cut down to 32 bits.
  EXPECT_EQ(Take(), (Sent{{463, 2, 1, 0x0123456789ll}}));
  EXPECT_EQ(agent_->GetLastSwitchRequest()->RequestKind, LocalCharacterAgent::SwitchRequest::kSlotItem);

  auto* b = c->AddState<TestConfirmB>(nullptr);
  b->AddHandler(TransitionTrigger::Done, std::make_shared<StateHandler>([&] {
                  b->order.push_back("done");
                  return false;
                }, nullptr));
  // The send state has already asked for a switch, so the next check compares with this count and
  // not with a fixed number.
  const int switches = agent_->GetSwitchRequestCount();
  b->Enter();
  // The hook has to run before the done handlers, so that whatever it prepares is ready for them.
  EXPECT_EQ(b->order, (std::vector<std::string>{"before", "done"}));
  EXPECT_EQ(agent_->GetSwitchRequestCount(), switches + 1);
}

TEST_F(ItemUse, ATimedItemStateStartsAPresenterTimerOfItsAdjustedDuration) {
  auto* c = Controller(*rifle_);
  auto* s = Entered<TestTimed>(*c);
  ASSERT_NE(s->timer, nullptr);
  EXPECT_FLOAT_EQ(s->timer->GetDuration(), 3);
  EXPECT_TRUE(s->after);
}

TEST_F(ItemUse, BindingsAreMadeByTypeAndTheFlagResetClearsTheirCounter) {
  auto* c = Controller(*rifle_);
  EXPECT_NE(dynamic_cast<DefaultUseBinding*>(c->CreateBinding(0).get()), nullptr);
  EXPECT_NE(dynamic_cast<TimedUseBinding*>(c->CreateBinding(1).get()), nullptr);
  EXPECT_NE(dynamic_cast<DirectUseBinding*>(c->CreateBinding(2).get()), nullptr);
  {
    kestrel::testing::LogCapture log;
    // An unknown type gives null and one log entry, so callers have to be ready for a null
    // binding.
    EXPECT_EQ(c->CreateBinding(7), nullptr);
    EXPECT_EQ(log.Count("unknown binding type 7"), 1u);
  }
  // The second argument is the type known from `CreateBinding`. Type 0 would give the default
  // binding, but a first argument of 5 overrides it.
  c->InitBinding(5, 0);
  EXPECT_NE(dynamic_cast<SwitchUseOperation*>(c->GetStateSlotB()), nullptr) << "kind 5 and above";
  c->InitBinding(1, 2);
  ASSERT_NE(dynamic_cast<DirectUseBinding*>(c->GetStateSlotB()), nullptr);
  // Given a value other than 0, so that the zero found after `ResetFlags` must come from the
  // reset.
  c->GetStateSlotB()->SetCounter(4);
  c->ResetFlags();
  EXPECT_EQ(c->GetStateSlotB()->GetCounter(), 0);
}

TEST_F(ItemUse, ATimedBindingIsCurrentWhileActiveAndDrivesTheSwitchAndItsOperation) {
  config::EquipmentRow* row = config::ConfigTables::GetEquipmentTable()->GetRow(1001);
  // Set before the timed binding is constructed, because the binding takes its operation, 41, from
  // this row.
  row->SetOperationId35(35);
  row->SetOperationId41(41);
  auto* rifle = Controller(*rifle_);
  auto* grenade = Controller(*grenade_);
  auto* primary = rifle->AddState<Other>(nullptr);
  rifle->SetPrimaryState(primary);
  // Held by pointer so the test can destroy it while it is active and check what happens to the
  // current binding.
  auto timed = std::make_unique<TimedUseBinding>(*rifle);
  DefaultUseBinding other(*grenade);
  EXPECT_EQ(timed->GetOperation().GetId(), 41);

  const int switches = agent_->GetSwitchRequestCount();
  timed->SetActive(true);
  // The repeated call must not ask the agent for a second switch, hence the expected count of just
  // one more.
  timed->SetActive(true);
  EXPECT_EQ(agent_->GetSwitchRequestCount(), switches + 1) << "activated once";
  EXPECT_EQ(ItemUseBinding::GetCurrent(), timed.get());
  EXPECT_EQ(agent_->GetLastSwitchRequest()->State, primary);
  // The current binding is shared between controllers. While the rifle's binding holds that place,
  // the grenade's falls back to its controller's use operation and counts as not ready.
  EXPECT_EQ(other.GetOperationId(), grenade->GetUseOperationId()) << "another binding is current";
  EXPECT_FALSE(other.IsReady()) << "without asking the controller";
  EXPECT_NE(timed->GetOperationId(), 35) << "its own choice";

  // The switch completes: the operation runs, the hands follow, flag 1 set.
  agent_->GetLastSwitchRequest()->Completion();
  // The test calls the completion itself, in place of the hands finishing their movement. Only
  // then does the operation start, and a new switch request replaces the last one.
  EXPECT_TRUE(agent_->IsOperationRunning(timed->GetOperation()));
  EXPECT_EQ(agent_->GetLastSwitchRequest()->RequestKind, LocalCharacterAgent::SwitchRequest::kSequence);
  EXPECT_EQ(rifle->GetStateFlag(1), 1);

  // Deactivating a binding that is not current leaves the current one.
  auto second = std::make_unique<TimedUseBinding>(*grenade);
  // `second` was never current, so turning it off must not clear the place held by `timed`.
  second->SetActive(false);
  EXPECT_EQ(ItemUseBinding::GetCurrent(), timed.get());

  // The operation ends: confirmed (flag 0), deactivated, no longer current.
  timed->GetOperation().RunAction1();
  EXPECT_EQ(rifle->GetStateFlag(0), 1);
  EXPECT_FALSE(timed->IsActive());
  EXPECT_FALSE(agent_->IsOperationRunning(timed->GetOperation()));
  EXPECT_EQ(ItemUseBinding::GetCurrent(), nullptr);

  // Made active again just before it is destroyed, since the destructor has to clear the shared
  // pointer to avoid leaving it dangling.
  timed->SetActive(true);
  timed.reset();
  EXPECT_EQ(ItemUseBinding::GetCurrent(), nullptr) << "a destroyed binding is never current";
  // The row is shared with other tests, so both operations are removed again.
  row->SetOperationId35(0);
  row->SetOperationId41(0);
}

TEST_F(ItemUse, TheDefaultAndDirectBindingsFollowTheOperationTheUseStarts) {
  // An item of kind 1 stands for the rifle: the rifle stays in the hands.
  config::EquipmentRow* standInRow = standInRows_.Add(1002, 1090, 90, 1);
  ASSERT_NE(standInRow, nullptr);
  standInRow->SetClassName("Hands");  // a plain item: the use bindings come from the controller under test
  standIn_ = ItemClasses::Create(1090, 0, c_.get());
  Equipment* standIn = standIn_.get();
  ASSERT_NE(standIn, nullptr);
  const UsableGrenade usable(standInRow);
  // This controller enters its state first and is the one in the hands, so using the other item
  // requires a switch.
  auto* rifle = Controller(*rifle_);  // the held controller
  Entered<Other>(*rifle);
  auto* grenade = Controller(*standIn);
  auto* current = Entered<CodeRecorder>(*grenade);
  // The recording state serves two checks: it is the target of the switch and it collects the
  // input code of the direct use.
  grenade->SetPrimaryState(current);
  ASSERT_EQ(grenade->SelectOperationId(), 36) << "usable now: the mode operation";

  DefaultUseBinding binding(*grenade);
  ASSERT_TRUE(binding.IsReady());
  // `Use` only requests the switch. The sequence follows when the request's completion runs, which
  // the test triggers by hand below.
  EXPECT_TRUE(binding.Use());
  const auto& request = *agent_->GetLastSwitchRequest();
  EXPECT_EQ(request.RequestKind, LocalCharacterAgent::SwitchRequest::kBegin);
  EXPECT_EQ(request.State, current);
  request.Completion();
  EXPECT_TRUE(agent_->GetSwitchFlag());
  EXPECT_EQ(agent_->GetLastSwitchRequest()->RequestKind, LocalCharacterAgent::SwitchRequest::kSequence);

  standIn->SetCount(0);
  EXPECT_FALSE(binding.IsReady()) << "the count spent";
  // A count of -1 means the item is not counted, so it is usable again for the direct binding
  // below; 0 would leave it spent.
  standIn->SetCount(-1);

  DirectUseBinding direct(*grenade);
  // False here does not mean that nothing happened: the input code still reaches the current
  // state, as the next check shows.
  EXPECT_FALSE(direct.Use());
  EXPECT_EQ(current->codes, std::vector<int32_t>{12}) << "the mode operation passes input code 12";
}

TEST_F(ItemUse, ASwitchUseSetsFlagZeroAndSwitchesIntoThePrimaryStateUnlessAnotherOperationIsCurrent) {
  const UsableGrenade usable;
  config::EquipmentRow* row = usable.row;
  auto* rifle = Controller(*rifle_);  // the held controller
  Entered<Other>(*rifle);
  auto* grenade = Controller(*grenade_);
  // A primary state is needed because pressing switches into it.
  auto* primary = Entered<CodeRecorder>(*grenade);
  grenade->SetPrimaryState(primary);

  SwitchUseOperation press(*grenade);
  EXPECT_EQ(press.GetShownOperationId(), 36);
  // The value packs two 32-bit halves, 7 above and 3 below. The shift binds tighter than the `|`,
  // so no parentheses are needed, and only the 7 is kept.
  press.SetLookDistance(int64_t{7} << 32 | 3);
  EXPECT_EQ(press.GetLookDistance(), 7) << "the upper half";

  // Another timed operation current: refused, nothing changes.
  row->SetOperationId41(41);
  auto timed = std::make_unique<TimedUseBinding>(*rifle);
  timed->SetActive(true);
  const int switches = agent_->GetSwitchRequestCount();
  // While the rifle's timed binding is current the press is refused. The flag and the number of
  // switch requests are checked to show that the refusal has no side effects.
  EXPECT_FALSE(press.Press());
  EXPECT_EQ(press.GetShownOperationId(), 35) << "the unavailable operation";
  EXPECT_EQ(grenade->GetStateFlag(0), 0);
  EXPECT_EQ(agent_->GetSwitchRequestCount(), switches);
  // Gives up the place of the current binding, which is all that stood in the way of the press.
  timed->SetActive(false);

  ASSERT_TRUE(press.Press());
  // The flag is set by the press itself, before the switch has completed.
  EXPECT_EQ(grenade->GetStateFlag(0), 1);
  const auto& request = *agent_->GetLastSwitchRequest();
  EXPECT_EQ(request.RequestKind, LocalCharacterAgent::SwitchRequest::kBegin);
  EXPECT_EQ(request.State, primary);
  EXPECT_EQ(request.Mode, 1);
  request.Completion();
  EXPECT_EQ(agent_->GetLastSwitchRequest()->RequestKind, LocalCharacterAgent::SwitchRequest::kSequence)
      << "the switch sequence once the hands are there";
  // The binding refers to the rifle's controller, so it goes before the agent is released in
  // `TearDown`.
  timed.reset();
  row->SetOperationId41(0);
}

TEST_F(ItemUse, AToolSubmitsItsCountInCountSemantics) {
  ToolController tool(*agent_, *rifle_);
  struct Case {
    int32_t count, n, expected;
  };
  // A count or an added amount of -1 stands for uncounted and wins over any number: -1 + 3 and 5 +
  // -1 both give -1. Otherwise the two are summed, so 2 + 3 gives 5.
  for (const Case& k : {Case{-1, 3, -1}, Case{5, -1, -1}, Case{2, -1, -1}, Case{2, 3, 5}, Case{0, 0, 0}}) {
    rifle_->SetCount(k.count);
    tool.AddUseCount(k.n);
    EXPECT_EQ(rifle_->GetCount(), k.expected) << k.count << " + " << k.n;
  }
  // Unlike `AddUseCount`, this sets the count: the item holds 0 from the last case and then reads
  // 7.
  tool.SendUse(7);
  EXPECT_EQ(tool.GetItemCount(), 7);
}

TEST_F(ItemUse, ExtraStateBKeepsItsValuesAndTheAuxiliaryStateIsMadeOnce) {
  auto* c = Controller(*rifle_);
  auto* from = Entered<Other>(*c);
  kestrel::testing::LogCapture log;
  // No extra state B has been set yet, so the call only logs.
  from->StartExtraStateB(1, 2, 3, 4, 5, true, false);
  EXPECT_EQ(log.Count("no extra state B"), 1u);
  auto* extra = c->AddState<ExtraTargetState>(nullptr);
  c->SetExtraStateB(extra);
  // The values may be of different types and are kept as `std::any`. The cast below needs the
  // exact type, hence a `std::string` and not a plain literal.
  from->StartExtraStateB(1, std::string("b"), 3, 4, 5, true, false);
  EXPECT_EQ(c->GetStateMachine().GetCurrent(), extra);
  EXPECT_EQ(std::any_cast<std::string>(extra->GetValues()[1]), "b");
  EXPECT_TRUE(extra->GetFirstFlag());
  // An ordinary state in this slot cannot hold start values, and that is logged too.
  c->SetExtraStateB(from);
  from->StartExtraStateB(1, 2, 3, 4, 5, false, false);
  EXPECT_EQ(log.Count("takes no start values"), 1u);

  // Creates the auxiliary state on first use and enters it. Later calls with the same class enter
  // the existing one again.
  c->EnsureAuxiliary<CodeRecorder>();
  ActionState* aux = c->GetAuxiliary();
  ASSERT_NE(dynamic_cast<CodeRecorder*>(aux), nullptr);
  EXPECT_EQ(c->GetStateMachine().GetCurrent(), aux);
  from->Enter();
  c->EnsureAuxiliary<CodeRecorder>();
  EXPECT_EQ(c->GetAuxiliary(), aux) << "made once";
  EXPECT_EQ(c->GetStateMachine().GetCurrent(), aux);
  from->Enter();
  // The slot keeps the class it was first made with. Asking for another class is logged and leaves
  // both the slot and the current state as they are.
  c->EnsureAuxiliary<Other>();
  EXPECT_EQ(log.Count("auxiliary state is a"), 1u);
  EXPECT_EQ(c->GetStateMachine().GetCurrent(), from) << "another class is not entered";
}

// Takes the counter from bits 16 to 31 of an object id. The 16 bits below it hold the slot: an id
// ending in 0x00050002 has counter 5 and slot 2.
int Seq(uint64_t id) { return static_cast<int>((id >> 16) & 0xFFFF); }

/// A thrown object: filed under its id, it records its launch.
class Thrown final : public battle::IWorldObject, public battle::ILaunchable {
 public:
  explicit Thrown(ecs::PackedId id) : id_(id) {}
  ecs::PackedId GetId() const override { return id_; }
  void Launch(const engine::Vector3& p, const engine::Quaternion& q, const engine::Vector3& d) override {
    launched = {p, q, d};
  }
  // Empty until `Launch` is called, so a test can tell an object that was only made from one that
  // was launched.
  std::optional<std::tuple<engine::Vector3, engine::Quaternion, engine::Vector3>> launched;
  ecs::PackedId id_;
};

struct HandView : engine::Behaviour, ILaunchPointView {
  engine::Ref<engine::Transform> GetLaunchPoint() const override { return point; }
  // A clone starts without a launch point; the reference is not carried over.
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<HandView>(); }
  engine::Ref<engine::Transform> point;
};

class Throwing : public ItemUse {
 protected:
  // The maker gives out plain pointers while `objects` owns the things themselves, so they stay
  // valid until the fixture is destroyed.
  void SetUp() override {
    ItemUse::SetUp();
    battle::SceneObjectFactory::SetMaker([this](ecs::PackedId id, const engine::Vector3&, const engine::Quaternion&,
                                                int32_t physicsObjectId, int32_t team) -> battle::IWorldObject* {
      // Lets a test play the case of a factory that makes nothing; no arguments are recorded then.
      if (!make) return nullptr;
      made.push_back({physicsObjectId, team});
      objects.push_back(std::make_unique<Thrown>(id));
      return objects.back().get();
    });
  }
  // The objects are taken out of the context while they still exist. The maker captures this
  // fixture, so it must not remain installed afterwards.
  void TearDown() override {
    for (auto& o : objects) Context().RemoveWorldObject(o->GetId());
    battle::SceneObjectFactory::SetMaker({});
    ItemUse::TearDown();
  }
  bool make = true;
  std::vector<std::pair<int32_t, int32_t>> made;
  std::vector<std::unique_ptr<Thrown>> objects;
};

TEST_F(Throwing, TheObjectStartsAheadOfTheViewPointAndKind20StartsUnrotated) {
  auto* c = Controller(*grenade_);
  c_->GetViewPointRef() = {1, 1.6f, 2};
  // A quarter turn about y takes the forward axis from +z to +x, so the start differs from the
  // view point (1, 1.6, 2) only on x, by the launch distance.
  c_->GetAimRotationRef() = engine::Quaternion::Euler(0, 90, 0);  // aim along +x
  engine::Ref<engine::GameObject> viewObject = engine::GameObject::Create("GrenadeView");
  engine::Ref<HandView> view = viewObject->AddComponent<HandView>();
  engine::Ref<engine::GameObject> hand = engine::GameObject::Create("LaunchPoint");
  // Tilted by 30 degrees, so that a launch using this rotation can be told from an unrotated one.
  hand->transform()->SetRotation(engine::Quaternion::Euler(0, 0, 30));
  view->point = hand->transform();
  grenade_->SetLinkedView(view);
  const float d = settings::BattleSettings::GetInstance().CharacterCore.LaunchDistance;

  std::vector<std::tuple<engine::Vector3, engine::Vector3, ecs::PackedId>> heard;
  auto callback = [&](const engine::Vector3& p, const engine::Vector3& e, ecs::PackedId id) {
    heard.emplace_back(p, e, id);
  };
  auto* a = dynamic_cast<Thrown*>(ThrowController::SpawnProjectile(*c, 20, callback));
  auto* b = dynamic_cast<Thrown*>(ThrowController::SpawnProjectile(*c, 3, callback));
  // Both the casts and the recorded launches are checked first, because the lines below
  // dereference them.
  ASSERT_TRUE(a && b && a->launched && b->launched);
  const engine::Vector3 start = std::get<0>(*a->launched);
  EXPECT_NEAR(start.x, 1 + d, 1e-4f);
  EXPECT_NEAR(start.y, 1.6f, 1e-4f);
  EXPECT_NEAR(start.z, 2, 1e-4f);
  // A quaternion and its negative describe the same rotation, so the absolute value of the dot
  // product is compared with 1.
  EXPECT_NEAR(std::abs(engine::Quaternion::Dot(std::get<1>(*a->launched), engine::Quaternion::identity())), 1, 1e-5f);
  EXPECT_NEAR(std::abs(engine::Quaternion::Dot(std::get<1>(*b->launched), engine::Quaternion::Euler(0, 0, 30))), 1,
              1e-5f)
      << "other kinds take the launch point's rotation";
  EXPECT_NEAR(std::get<2>(*a->launched).x, 1, 1e-4f) << "along the aim";
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(std::get<2>(heard[0]), a->GetId());
  // The two spawns follow each other directly, so their counters differ by one; an id taken in
  // between would break this.
  EXPECT_EQ(Seq(b->GetId().ToUInt64()), Seq(a->GetId().ToUInt64()) + 1) << "consecutive counters";
  EXPECT_EQ(b->GetId().ToUInt64() & 0xFFFF, grenade_->GetSlotId());
  EXPECT_EQ(Context().FindWorldObject(a->GetId()), a) << "filed with the world objects";
  EXPECT_EQ(made[0].first, grenade_->GetConfigB()->GetPhysicsObjectId());
  EXPECT_EQ(made[0].second, spawn_->GetTeamId());
  // The view and the launch point are separate objects, so each is destroyed on its own.
  engine::Object::DestroyImmediate(viewObject.get());
  engine::Object::DestroyImmediate(hand.get());
}

TEST_F(Throwing, NoObjectMeansNothingFiledOrLaunchedAndAMissingBodyStillRunsTheCallback) {
  auto* c = Controller(*grenade_);
  int heard = 0;
  auto callback = [&](const engine::Vector3&, const engine::Vector3&, ecs::PackedId) { ++heard; };
  kestrel::testing::LogCapture log;
  make = false;
  // Compared with the count afterwards, since the context may already hold other objects.
  const int before = Context().WorldObjectCount();
  EXPECT_EQ(ThrowController::SpawnProjectile(*c, 20, callback), nullptr);
  EXPECT_EQ(Context().WorldObjectCount(), before);
  EXPECT_EQ(heard, 0);
  EXPECT_TRUE(log.Contains("no scene object"));

  // Id 99 belongs to no filed object, so there is nothing to launch. The callback still runs, and
  // listeners may hear of an id that has no object.
  ThrowController::Launch(*c, ecs::PackedId(99), callback, {}, engine::Quaternion::identity());
  EXPECT_EQ(heard, 1) << "the launch is skipped, the callback runs";

  make = true;
  // The item has no linked view in this test. Kind 3 takes its rotation from the view's launch
  // point and therefore logs the lack of one.
  ThrowController::SpawnProjectile(*c, 3, callback);
  EXPECT_TRUE(log.Contains("no view with a launch point")) << "another kind needs the view";
}

TEST_F(ItemUse, ObjectIdsCarryConsecutiveCountersThatWrap) {
  const ecs::PackedId a = agent_->NewObjectId(20, 2);
  const ecs::PackedId b = agent_->NewObjectId(20, 2);
  EXPECT_EQ(Seq(b.ToUInt64()), Seq(a.ToUInt64()) + 1);
  EXPECT_EQ(b.ToUInt64() & 0xFFFF, 2u);
  // The first argument sits in the bits from 54 up, and the second fills the lowest 16.
  EXPECT_EQ(b.ToUInt64() >> 54, 20u);
  // The counter has 16 bits and moves on before it is used, so the id after 65535 carries 0 and
  // does not spill into the bits above.
  agent_->SetObjectCounter(65535);
  EXPECT_EQ(Seq(agent_->NewObjectId(20, 2).ToUInt64()), 0);
}

}  // namespace
}  // namespace kestrel::character
