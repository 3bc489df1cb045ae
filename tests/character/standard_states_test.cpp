// The item states every controller shares, on the battle clock: the action
// each plays with its parameters and timer, the hand-overs to the ready and
// stowed states, quick put-aways, draws with and without a stance delay, the
// pending switch's callback, the idle state under a pending switch, the
// combined permissions of the override state and early exits.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "CharacterFixture.h"
#include "RecordingChannels.h"
#include "battle/RequestSender.h"
#include "battle/session/InputState.h"
#include "character/core/Equipment.h"
#include "character/core/EquipmentController.h"
#include "character/items/StandardStates.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/movement/MovementStates.h"
#include "net/lobby/NetworkManager.h"
#include "settings/BattleSettings.h"
#include "support/LogCapture.h"

namespace kestrel::character {
namespace {

/// An item with the timings the states read (the sample kinds have none).
class TimedItem final : public Equipment {
 public:
  using Equipment::Equipment;
  battle::FloatPair GetDrawTimes(const Equipment*, bool) const override { return {0.5f, 2.0f}; }
  engine::Vector2 GetTimingPair(const Equipment*, float) const override { return pair; }
  float GetActionTime53() const override { return 0.6f; }
  float GetActionTime54() const override { return 0.8f; }
  bool IsReadyForUse() const override { return ready; }
  engine::Vector2 pair{};
  bool ready = true;
};

/// A controller whose item has an animated put-away.
class AnimatedController final : public EquipmentController {
 public:
  using EquipmentController::EquipmentController;
  bool IsSwitchReady() override { return true; }
};

/// A state whose crouch rule says no, so a crouching character must stand for it.
class StandingState final : public ActionState {
 public:
  bool GetRule3() const override { return false; }
};

/// A state answering every rule with one value.
class FixedState final : public ActionState {
 public:
  explicit FixedState(bool v) : v_(v) {}
  bool GetRule12() const override { return v_; }
  bool IsBusy() const override { return v_; }
  bool CanUseItem() const override { return v_; }
  bool GetRule2() const override { return v_; }
  bool AllowsInstantSwitch() const override { return v_; }

 private:
  bool v_;
};

class StandardStates : public testing::AgentWorld {
 protected:
  void SetUp() override {
    AgentWorld::SetUp();
    Live(now_);
    agent_ = dynamic_cast<LocalCharacterAgent*>(Make(Kind::kLocal));
    ASSERT_NE(agent_, nullptr);
    agent_->Initialise();
    net::NetworkManager::GetInstance().SetSender(std::make_shared<battle::RequestSender>(&channels_));
    kestrel::testing::LogCapture quiet;  // the test item has no controller row
    item_ = std::make_unique<TimedItem>(10210, c_.get());
    ASSERT_EQ(item_->GetSlotId(), 21);
    ctl_ = Controller<EquipmentController>();
  }
  void TearDown() override {
    battle::InputState::GetInstance().ResetAll();
    net::NetworkManager::GetInstance().SetSender(nullptr);
    agent_->Release();
    item_.reset();
    linked_.reset();
    AgentWorld::TearDown();
  }
  template <class T>
  T* Controller() {
    kestrel::testing::LogCapture quiet;
    auto* c = static_cast<T*>(agent_->AdoptController(std::make_unique<T>(*agent_, *item_)));
    ready_ = c->template AddState<SimpleActionState>(nullptr);
    stowed_ = c->template AddState<ItemStowedState>(nullptr);
    c->SetStateSlotC(ready_);
    c->SetDefaultState(stowed_);
    return c;
  }
  /// A second test item, in slot 6.
  TimedItem& Linked() {
    kestrel::testing::LogCapture quiet;
    linked_ = std::make_unique<TimedItem>(10050, c_.get());
    EXPECT_EQ(linked_->GetSlotId(), 6);
    return *linked_;
  }
  /// `dt` seconds later on the battle clock, then the controller's update.
  void Frame(float dt, EquipmentController* c = nullptr) {
    now_ += dt;
    Session().GetClock().SetTime(now_);
    (c ? c : ctl_)->UpdateStates();
  }
  ActionState* Current(EquipmentController* c = nullptr) const {
    return (c ? c : ctl_)->GetStateMachine().GetCurrent();
  }
  battle::ActionRecord Action() const { return c_->Get(battle::prop::PlayAction{}); }
  /// The action reports (code, first parameter x 100) sent since the last call.
  std::vector<std::pair<int64_t, int64_t>> Reported() {
    std::vector<std::pair<int64_t, int64_t>> out;
    for (const auto& e : channels_.sent)
      if (std::get<0>(e) == 193) out.emplace_back(std::get<1>(e), std::get<2>(e));
    channels_.sent.clear();
    return out;
  }

  testing::RecordingChannels channels_;
  LocalCharacterAgent* agent_ = nullptr;
  std::unique_ptr<TimedItem> item_;
  std::unique_ptr<TimedItem> linked_;
  EquipmentController* ctl_ = nullptr;
  ActionState* ready_ = nullptr;
  ActionState* stowed_ = nullptr;
  float now_ = 10;
};

TEST_F(StandardStates, EachStatePlaysItsActionAndHandsOverWhenItsTimerEnds) {
  int done = 0;
  // A timed gesture: action 55 for its duration, then the ready state.
  auto* timed = static_cast<PlayTimedActionState*>(ctl_->GetStateC());
  ctl_->PlayStateC(0.4f);
  ASSERT_EQ(Current(), timed);
  EXPECT_EQ(Action().ActionId, 55);
  EXPECT_EQ(Action().Params, (battle::FloatPair{0.4f, 1.0f}));
  Frame(0.3f);
  EXPECT_EQ(Current(), timed);
  Frame(0.15f);
  EXPECT_EQ(Current(), ready_);

  // Equip: the switch target applied, action 3 with the item's timing (0.5 x 2 s), reported; then Done.
  auto* equip = ctl_->AddState<EquipState>(nullptr);
  ctl_->SetPrimaryState(equip);
  ctl_->SetupTransitions();
  agent_->SetSwitchTarget({c_->GetLoadoutEquipment1(), item_.get(), false});
  Reported();
  equip->EnterWith([&] { ++done; }, false, true);
  EXPECT_EQ(Action().ActionId, 3);
  EXPECT_EQ(Action().Params, (battle::FloatPair{0.5f, 2.0f}));
  EXPECT_EQ(Reported(), (std::vector<std::pair<int64_t, int64_t>>{{3, 50}}));
  EXPECT_EQ(c_->GetSelectedEquipment(), item_.get()) << "the target in hand";
  EXPECT_EQ(c_->GetActiveEquipment(), nullptr) << "the use slot cleared";
  Frame(0.9f);
  EXPECT_EQ(Current(), equip);
  Frame(0.2f);
  EXPECT_EQ(Current(), ready_);
  EXPECT_EQ(done, 1) << "the completion runs as the next state comes in";
  Reported();
  equip->EnterWith({}, true, false);
  EXPECT_EQ(Action().ActionId, 51) << "quick";
  EXPECT_TRUE(Reported().empty()) << "not sent";

  // Switch: action 53 for the switch time of the item in use, the pending switch keeps its target, not its callback.
  c_->SetActiveEquipmentById(21);
  EquipmentController* other = agent_->GetPrimarySlotController();
  agent_->SetPendingSwitch(LocalCharacterAgent::ControllerPair{ctl_, other, [&] { done += 10; }});
  ctl_->GetStateA()->Enter();
  EXPECT_EQ(Action().ActionId, 53);
  EXPECT_EQ(Action().Params, (battle::FloatPair{0.6f, 1.0f}));
  EXPECT_EQ(Reported(), (std::vector<std::pair<int64_t, int64_t>>{{53, 60}}));
  ASSERT_TRUE(agent_->GetPendingSwitch());
  EXPECT_EQ(agent_->GetPendingSwitch()->First, ctl_);
  EXPECT_FALSE(agent_->GetPendingSwitch()->Callback) << "the switch took the callback";
  Frame(0.65f);
  EXPECT_EQ(Current(), ready_);
  EXPECT_EQ(done, 11);
  // A record without a callback is left as it is.
  ctl_->GetStateA()->Enter();
  EXPECT_EQ(agent_->GetPendingSwitch()->Second, other);
  agent_->SetPendingSwitch(std::nullopt);
}

TEST_F(StandardStates, AQuickHolsterPlaysNothingAndTakesHalfItsTime) {
  int done = 0;
  c_->SetActiveEquipmentById(21);
  auto* holster = static_cast<HolsterState*>(ctl_->GetStateB());
  const battle::ActionRecord before = Action();
  holster->EnterWith([&] { ++done; }, {}, std::nullopt);
  ASSERT_EQ(Current(), holster);
  EXPECT_TRUE(holster->IsQuick()) << "the item in use has no animated put-away";
  EXPECT_EQ(Action(), before);
  EXPECT_EQ(c_->GetActiveEquipment(), nullptr) << "out of use at once";
  EXPECT_TRUE(Reported().empty());
  Frame(0.35f);
  EXPECT_EQ(Current(), holster);
  Frame(0.1f);
  EXPECT_EQ(Current(), ready_);
  EXPECT_EQ(done, 1);

  // With an animated put-away (the controller of the item in use has one): action 54 for the whole time, reported.
  agent_->AdoptController(std::make_unique<AnimatedController>(*agent_, Linked()));
  c_->SetActiveEquipmentById(6);
  Reported();
  holster->EnterWith([&] { ++done; }, {}, std::nullopt);
  EXPECT_FALSE(holster->IsQuick());
  EXPECT_EQ(Action().ActionId, 54);
  EXPECT_EQ(Action().Params, (battle::FloatPair{0.8f, 1.0f}));
  EXPECT_EQ(Reported(), (std::vector<std::pair<int64_t, int64_t>>{{54, 80}}));
  Frame(0.5f);
  EXPECT_EQ(Current(), holster);
  Frame(0.35f);
  EXPECT_EQ(Current(), ready_);
  EXPECT_EQ(done, 2);
  c_->SetActiveEquipmentById(0);
}

TEST_F(StandardStates, ADrawWaitsOutItsTimingAndAStanceDelayFirst) {
  int done = 0, entered = 0;
  auto* next = ctl_->AddState<StandingState>(nullptr);  // the next item's state: it needs the character standing
  auto* draw = ctl_->AddState<DrawState>(nullptr);
  ctl_->SetDrawState(draw);

  // A zero pair plays nothing but still hands over to the stowed state.
  const battle::ActionRecord before = Action();
  draw->EnterWith({[&] { ++done; }, {}, [&] { ++entered; }, next, std::nullopt, false, true});
  EXPECT_EQ(entered, 1);
  EXPECT_EQ(Action(), before);
  EXPECT_TRUE(Reported().empty());
  Frame(0.01f);
  EXPECT_EQ(Current(), stowed_);
  EXPECT_EQ(done, 1);

  // Crouched, the standing state's item first asks the character up, and the draw counts from the delay's end.
  MovementStates& m = *agent_->GetMovement();
  m.crouch.Enter(true);
  item_->pair = {0.5f, 1.0f};
  const float delay = settings::BattleSettings::GetInstance().CharacterCore.Movement.StandUpItemDelay;
  ASSERT_GT(delay, 0);
  draw->EnterWith({[&] { ++done; }, {}, {}, next, std::nullopt, true, true});
  EXPECT_EQ(agent_->GetCurrentMovementState(), &m.stand) << "asked to stand";
  EXPECT_EQ(Action(), before) << "nothing played during the delay";
  Frame(delay + 0.01f);
  EXPECT_EQ(Action().ActionId, 52) << "quick";
  EXPECT_EQ(Reported(), (std::vector<std::pair<int64_t, int64_t>>{{52, 50}}));
  Frame(0.45f);
  EXPECT_EQ(Current(), draw);
  Frame(0.1f);
  EXPECT_EQ(Current(), stowed_);
  EXPECT_EQ(done, 2);

  // Input 11 swaps back to the held item and the item in use.
  draw->EnterWith({{}, {}, {}, next, std::nullopt, false, false});
  ctl_->HandleInputPhase(11);
  ASSERT_TRUE(agent_->GetLastSwitchRequest());
  EXPECT_EQ(agent_->GetLastSwitchRequest()->RequestKind, LocalCharacterAgent::SwitchRequest::kSequence);
  EXPECT_EQ(agent_->GetLastSwitchRequest()->Pair.First, c_->GetSelectedEquipment());
}

TEST_F(StandardStates, TheIdleStateClearsTheActionUnlessAPendingSwitchTakesOver) {
  ctl_->PlayStateC(5.0f);
  ready_->Enter();
  EXPECT_EQ(Action().ActionId, 0) << "cleared";
  EXPECT_EQ(Reported(), (std::vector<std::pair<int64_t, int64_t>>{{0, 0}}));

  // With a controller ready to switch, the pending switch takes over: the action stays.
  kestrel::testing::LogCapture quiet;
  auto* animated = static_cast<AnimatedController*>(
      agent_->AdoptController(std::make_unique<AnimatedController>(*agent_, Linked())));
  ActionState* timed = animated->GetStateC();
  ActionState* idle = animated->AddState<SimpleActionState>(nullptr);
  animated->SetStateSlotC(idle);
  animated->PlayStateC(5.0f);
  ASSERT_EQ(animated->GetStateMachine().GetCurrent(), timed);
  idle->Enter();
  EXPECT_EQ(Action().ActionId, 55);
}

TEST_F(StandardStates, AReadyStateLeftByItsOwnTransitionCarriesNoPendingSwitchOn) {
  // The held controller's ready state with a switch pending: carrying the switch on re-enters the ready state.
  ctl_->SetStateFlag(1, 0);
  ready_->AddHandlerWhen(TransitionTrigger::Updated, [this] { return ctl_->GetStateFlag(1) == 1; }, stowed_);
  agent_->SetHeldController(ctl_);
  agent_->SetPendingSwitch(LocalCharacterAgent::ControllerPair{ctl_, nullptr, {}});
  ready_->Enter();
  Frame(0.1f);
  EXPECT_EQ(Current(), ready_) << "nothing asked: the switch goes on through the ready state";
  ctl_->SetStateFlag(1, 1);
  Frame(0.1f);
  EXPECT_EQ(Current(), stowed_) << "the change the ready state asked for stands";
  agent_->SetPendingSwitch(std::nullopt);
  agent_->SetHeldController(nullptr);
}

TEST_F(StandardStates, TheOverrideStateCombinesItsAnswersWithTheOther) {
  auto* r = ctl_->AddState<RuleOverrideState>(nullptr);
  auto* plain = ctl_->AddState<ActionState>(nullptr);
  FixedState yes(true), no(false);
  const auto same = [&] {
    EXPECT_EQ(r->GetRule12(), plain->GetRule12());
    EXPECT_EQ(r->IsBusy(), plain->IsBusy());
    EXPECT_EQ(r->CanUseItem(), plain->CanUseItem());
    EXPECT_EQ(r->GetRule2(), plain->GetRule2());
    EXPECT_FALSE(r->AllowsInstantSwitch());
  };
  same();  // without another state its own answers stand
  r->SetOverride(&no);
  EXPECT_FALSE(r->GetRule12()) << "both must allow";
  EXPECT_EQ(r->IsBusy(), plain->IsBusy()) << "busy when either is";
  EXPECT_FALSE(r->CanUseItem()) << "the other's answer";
  EXPECT_FALSE(r->GetRule2());
  r->SetOverride(&yes);
  EXPECT_EQ(r->GetRule12(), plain->GetRule12());
  EXPECT_TRUE(r->IsBusy());
  EXPECT_TRUE(r->CanUseItem());
  EXPECT_TRUE(r->GetRule2());
  EXPECT_TRUE(r->AllowsInstantSwitch()) << "passed through";
  item_->ready = false;
  EXPECT_FALSE(r->GetRule2()) << "the item is asked first";
  item_->ready = true;
  r->ClearOverride();
  same();
}

TEST_F(StandardStates, LeavingAStateEarlyStopsItsTimer) {
  int done = 0;
  auto* equip = ctl_->AddState<EquipState>(nullptr);
  auto* holster = static_cast<HolsterState*>(ctl_->GetStateB());
  auto* other = ctl_->AddState<ActionState>(nullptr);
  c_->SetActiveEquipmentById(21);
  for (const auto& start : std::vector<std::function<void()>>{
           [&] { ctl_->PlayStateC(0.2f); },
           [&] { equip->EnterWith([&] { ++done; }, false, false); },
           [&] { holster->EnterWith([&] { ++done; }, {}, std::nullopt); },
           [&] { ctl_->GetStateA()->Enter(); }}) {
    start();
    other->Enter();
    Frame(2.0f);
    EXPECT_EQ(Current(), other);
  }
  EXPECT_EQ(done, 0);
}

}  // namespace
}  // namespace kestrel::character
