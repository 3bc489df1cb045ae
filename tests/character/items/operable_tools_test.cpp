// The operating tools: the board's opening search and its operate timeline,
// the breaker's linked operation, the wall reinforcement's target search and
// requests, and the timed-use item.

#include <gtest/gtest.h>

#include "OperableWorld.h"
#include "battle/commands/CommandCenter.h"
#include "battle/sensors/TriggerSensor.h"
#include "character/core/Character.h"
#include "character/core/CharacterComponents.h"
#include "character/local_agent/AgentListeners.h"
#include "character/core/UseBindings.h"
#include "character/core/UseStates.h"
#include "character/items/TimedUseController.h"
#include "character/operations/TimedOperation.h"
#include "config/ConfigTables.h"
#include "config/tables/loadout_tables.gen.h"

namespace kestrel::character {
namespace {

// Sets up a board item and the breaker linked to it, each with its own config times. Most tests
// place openings around the character and read the controller's target, the pending hint and what
// the opening recorded.
class Boards : public testing::OperableWorld {
 protected:
  void SetUp() override {
    OperableWorld::SetUp();
    board_ = std::make_unique<BarricadeItem>(kGrenade, c_.get());
    breaker_ = std::make_unique<BarricadeBreakerItem>(kGrenade, c_.get());
    // The board's controller reaches the breaker's controller through this link; without it there
    // would be no linked controller to test.
    board_->SetLinkedItem(breaker_.get());
    // The two times differ so that the action chosen for a kind can be told by how long it lasts.
    boardConfig_.ActionTimeA = 1.0f;
    boardConfig_.ActionTimeB = 2.0f;
    boardConfig_.MarkFactorA = 0.5f;
    boardConfig_.MarkFactorB = 0.25f;
    boardConfig_.ApproachTime = 0.2f;
    board_->SetAsset(engine::Ref<engine::Object>(&boardConfig_));
    breakerConfig_.ValueA = 1.0f;  // operation time
    breakerConfig_.ValueC = 0.5f;  // mark
    breaker_->SetAsset(engine::Ref<engine::Object>(&breakerConfig_));
    // A row of the shared table; its motion rule is saved here and put back in TearDown.
    row_ = config::ConfigTables::GetEquipmentTable()->GetRow(board_->GetConfig()->GetId());
    savedRule_ = row_->GetMotionRuleId();
    row_->SetMotionRuleId(1);  // usable standing
  }
  void TearDown() override {
    row_->SetMotionRuleId(savedRule_);
    OperableWorld::TearDown();
    // The items go after the base world, whose agent has the controllers built on them.
    board_.reset();
    breaker_.reset();
  }
  BarricadeController& MakeBoard() {
    kestrel::testing::LogCapture quiet;  // the items share the grenade's slot
    return Adopt<BarricadeController>(*board_);
  }
  /// Frames for `seconds`, or until the controller leaves `s`.
  void RunWhileIn(EquipmentController& b, ActionState* s, float seconds = 5) {
    // Counts each Step as 0.05 s and gives up silently after `seconds`, so the caller checks the
    // state afterwards.
    for (float t = 0; t < seconds && Current(b) == s; t += 0.05f) Step();
  }

  std::unique_ptr<BarricadeItem> board_;
  std::unique_ptr<BarricadeBreakerItem> breaker_;
  settings::ToolAssetC boardConfig_;
  settings::ToolAssetG breakerConfig_;
  config::EquipmentRow* row_ = nullptr;
  int32_t savedRule_ = 0;
};

// One pair of openings is reused for all cases; only their refusal codes change, and each search
// must replace the target and hint left by the one before.
TEST_F(Boards, TheSearchTakesTheFirstOpeningThatAcceptsAndKeepsTheHintOfTheRefusals) {
  BarricadeController& b = MakeBoard();
  testing::Opening& first = AddOpening(b, 1);
  testing::Opening& second = AddOpening(b, 2, {-3, 0, 0});
  struct Case {
    int32_t first, second;
    testing::Opening* expected;
    int32_t hint;
    bool logged;
  };
  // Refusal 0 accepts, 1 asks for the out-of-reach hint and 2 is silent. In {1, 0} the second
  // opening accepts, so the first one's hint is gone again; in {1, 2} the silent refusal does not
  // wipe it out. Code 7 is unknown: it is logged and then treated like 2.
  for (const Case& c : {Case{0, 0, &first, 0, false}, Case{2, 0, &second, 0, false}, Case{1, 0, &second, 0, false},
                        Case{2, 2, nullptr, kNoTargetHint, false}, Case{1, 2, nullptr, kOutOfReachHint, false},
                        Case{7, 2, nullptr, kNoTargetHint, true}}) {
    SCOPED_TRACE(::testing::Message() << c.first << ", " << c.second);
    first.refusal = c.first;
    second.refusal = c.second;
    // A new capture for each case, so an error from one does not count for the next.
    kestrel::testing::LogCapture log;
    EXPECT_EQ(b.FindTarget(), c.expected != nullptr);
    EXPECT_EQ(b.GetTarget(), c.expected);
    EXPECT_EQ(Pending(), c.hint);
    EXPECT_EQ(log.Errors() > 0, c.logged) << "an unknown refusal is logged and counts as a silent one";
  }
}

TEST_F(Boards, ABlockedWayGivesTheOutOfReachHintAndTheBreakersThinnerCapsulePasses) {
  BarricadeController& b = MakeBoard();
  testing::Opening& ahead = AddOpening(b, 1);
  AddPost(0.32f);  // inside the body's 0.4 m, outside the breaker's 0.24 m
  // The opening itself accepts; it is the post at 0.32 m, less than the body's 0.4 m, that stops
  // the way.
  EXPECT_FALSE(b.FindTarget());
  EXPECT_EQ(Pending(), kOutOfReachHint);

  testing::Opening& aside = AddOpening(b, 2, {-3, 0, 0});
  EXPECT_TRUE(b.FindTarget());
  EXPECT_EQ(b.GetTarget(), &aside) << "the blocked one is passed over";
  EXPECT_EQ(Pending(), 0);

  // Makes the second opening refuse the breaker, so the only one left is the one behind the post.
  // It is found because 0.32 m is more than the breaker's 0.24 m.
  aside.linkedRefusal = 2;
  MakeWeapon();  // the hands hold a ready rifle: the breaker may be used
  b.FindLinkedTarget();
  EXPECT_EQ(b.GetLinkedTarget(), &ahead) << "the breaker reaches past the post";
  // The breaker's button is in the action channel only while it has a target; the refusal below
  // takes it out again.
  EXPECT_EQ(agent_->GetRequestChannels().GetFirst(LocalCharacterAgent::kActionChannel), b.GetOperateRequest());
  ahead.linkedRefusal = 1;
  b.FindLinkedTarget();
  EXPECT_EQ(b.GetLinkedTarget(), nullptr);
  EXPECT_EQ(agent_->GetRequestChannels().GetFirst(LocalCharacterAgent::kActionChannel), nullptr);
}

// A second entry must not add a second record, or one exit would leave the opening behind in the
// list.
TEST_F(Boards, AnOpeningEnteredTwiceIsKeptOnceUntilLeft) {
  BarricadeController& b = MakeBoard();
  auto o = engine::GameObject::Create("Opening");
  made_.push_back(o);
  o->AddComponent<testing::Opening>();
  b.OnTriggerEnter(std::any(o.get()));
  b.OnTriggerEnter(std::any(o.get()));
  EXPECT_EQ(b.GetNearbyCount(), 1u);
  auto plain = engine::GameObject::Create("Plain");
  made_.push_back(plain);
  // OnTargetEnter takes the object itself, while OnTriggerEnter gets it wrapped in std::any. Both
  // lead to the same list.
  b.OnTargetEnter(plain.get());
  EXPECT_EQ(b.GetNearbyCount(), 1u) << "an object without an opening is ignored";
  b.OnTriggerExit(std::any(o.get()));
  EXPECT_EQ(b.GetNearbyCount(), 0u);
}

TEST_F(Boards, TheCharactersSensorHandsTheBoardItemAnOpeningsChildTriggerOfTheSecondKindOnly) {
  // The agent's own sensor host, hearing the anchors' layer as the first kind and the board triggers as the second.
  constexpr int kBoardLayer = 16, kAnchorLayer = 26;
  auto sensor = engine::GameObject::Create("Sensor");
  made_.push_back(sensor);
  // The sensor hangs below the agent and has its layers set before SetUpSensor runs, so that the
  // agent can find it.
  sensor->transform()->SetParent(agent_->transform(), false);
  engine::Ref<battle::TriggerSensorHost> host = sensor->AddComponent<battle::TriggerSensorHost>();
  host->sensedLayers = 1 << kBoardLayer | 1 << kAnchorLayer;
  // A layer must be in sensedLayers to be heard at all; this mask then picks out which of the
  // heard ones are of the second kind.
  host->secondKindLayers = 1 << kBoardLayer;
  agent_->SetUpSensor();
  BarricadeController& b = MakeBoard();
  // The 3 is the id under which the agent's listener is looked up below.
  CharacterEntry entry{{}, 3, nullptr};
  LoadoutComponentF record;
  record.SetEntry(&entry);
  record.SetItem(board_.get());
  {
    kestrel::testing::LogCapture quiet;  // the items share the grenade's slot
    record.OnAgentAttached(*agent_);
  }
  auto* listener = dynamic_cast<SlotListener*>(agent_->GetSensorListener(3));
  ASSERT_NE(listener, nullptr);
  ASSERT_EQ(listener->GetController(), &b) << "the entry's listener holds the board item's controller";

  auto opening = engine::GameObject::Create("Opening");
  made_.push_back(opening);
  opening->AddComponent<testing::Opening>();
  auto trigger = engine::GameObject::Create("BoardTrigger");
  trigger->SetLayer(kBoardLayer);
  // The collider sits on the child and the Opening on its parent, so the sensor's object is not
  // the target itself and the opening has to be found upwards.
  trigger->transform()->SetParent(opening->transform(), false);
  engine::Ref<engine::BoxCollider> box = trigger->AddComponent<engine::BoxCollider>();
  auto other = engine::GameObject::Create("Elsewhere");
  made_.push_back(other);
  // Layer 3 is in neither mask. The object does have an Opening, so the layer is the one reason it
  // is left out.
  other->SetLayer(3);
  other->AddComponent<testing::Opening>();
  engine::Ref<engine::BoxCollider> unheard = other->AddComponent<engine::BoxCollider>();

  // Starts after the set-up, so the final check for no errors covers just the trigger calls and
  // the search.
  kestrel::testing::LogCapture log;
  host->OnTriggerEnter(*box);
  host->OnTriggerEnter(*unheard);
  EXPECT_EQ(b.GetNearbyCount(), 1u) << "the child trigger stands for its opening; another layer is not heard";
  EXPECT_TRUE(agent_->GetNearbyObjectsA().empty()) << "no anchor table entry, and no error for one";
  EXPECT_TRUE(b.FindTarget());
  EXPECT_EQ(b.GetTarget(), static_cast<OperableTarget*>(opening->GetComponent<testing::Opening>().get()));
  host->OnTriggerExit(*box);
  EXPECT_EQ(b.GetNearbyCount(), 0u);
  EXPECT_EQ(log.Count(engine::LogType::Error, ""), 0u) << log.Dump();
}

TEST_F(Boards, TheOperationPlaysTheKindsActionForItsTimeAndSetsTheStageBySide) {
  struct Case {
    int32_t kind;
    uint8_t action;
    float time;
  };
  // Kinds 0 and 2 play action 10 for ActionTimeA, 1.0 s; kinds 1 and 3 play action 17 for
  // ActionTimeB, 2.0 s.
  for (const Case& k : {Case{0, 10, 1.0f}, Case{1, 17, 2.0f}, Case{2, 10, 1.0f}, Case{3, 17, 2.0f}}) {
    SCOPED_TRACE(k.kind);
    BarricadeController& b = MakeBoard();
    testing::Opening& t = AddOpening(b, 10 + k.kind);
    t.kind = k.kind;
    b.GetOperateState()->Enter();
    b.UpdateStates();
    ASSERT_EQ(Current(b), b.GetOperateState());
    EXPECT_EQ(board_->GetCounter(), k.kind) << "the item mode is the kind";
    EXPECT_EQ(c_->GetActionId(), k.action);
    EXPECT_EQ(t.started, std::vector<bool>{true});
    EXPECT_TRUE(agent_->IsActionProgressShown());
    // Stops 0.1 s early, two steps before the end, to show the operation does not finish too soon;
    // the second run then lets it finish.
    RunWhileIn(b, b.GetOperateState(), k.time - 0.1f);
    EXPECT_EQ(Current(b), b.GetOperateState()) << "still working shortly before its time";
    RunWhileIn(b, b.GetOperateState());
    EXPECT_EQ(Current(b), b.GetDefaultState());
    EXPECT_EQ(t.stage, 1u) << "the front side";
    EXPECT_FALSE(agent_->IsActionProgressShown());
    ASSERT_TRUE(agent_->GetLastSwitchRequest());
    // When done, the operation asks for the slot's item, so the hands do not stay on the board.
    EXPECT_EQ(agent_->GetLastSwitchRequest()->RequestKind, LocalCharacterAgent::SwitchRequest::kSlotItem);
  }
}

// Both ways of ending are run on the same opening, and the stage it is left with shows whether the
// completion ran.
TEST_F(Boards, AChangedStageOrTheCancelButtonEndsTheOperationWithoutItsCompletion) {
  BarricadeController& b = MakeBoard();
  testing::Opening& t = AddOpening(b, 1);
  for (bool byButton : {false, true}) {
    SCOPED_TRACE(byButton);
    t.stage = 0;
    b.GetOperateState()->Enter();
    b.UpdateStates();
    ASSERT_EQ(Current(b), b.GetOperateState());
    // One step inside the operation, so the change comes while it is running and not on entry.
    Step();
    if (byButton) {
      Input().CancelRequested = true;
    } else {
      // The stage is changed from outside, as when someone else works on the opening; the
      // operation must leave that value alone.
      t.stage = 5;
    }
    Step();
    // The button is let go before the second step, so a single frame of it has to be enough.
    Input().CancelRequested = false;
    Step();
    EXPECT_EQ(Current(b), b.GetDefaultState());
    EXPECT_EQ(t.cancelled, byButton ? 1 : 0) << "only the button tells the opening";
    EXPECT_EQ(t.stage, byButton ? 0u : 5u) << "no completion";
    EXPECT_FALSE(agent_->IsActionProgressShown());
  }
  // The first update enters the state and the second leaves it, because the opening's stage is not
  // 0.
  t.stage = 3;
  b.GetOperateState()->Enter();
  b.UpdateStates();
  b.UpdateStates();
  EXPECT_EQ(Current(b), b.GetDefaultState()) << "an opening already worked on is not operated";
  // Two starts from the loop above and none from the refused entry.
  EXPECT_TRUE(t.started.size() == 2u);
}

TEST_F(Boards, TheStowedStateStartsTheOperationOnlyOnTheOperateInput) {
  BarricadeController& b = MakeBoard();
  AddOpening(b, 1);
  b.GetDefaultState()->Enter();
  b.UpdateStates();
  // Includes 11 and 23, which end a running operation elsewhere; in the stowed state they must not
  // start one.
  for (int32_t code : {0, 5, 10, 11, 23}) b.HandleInputPhase(code);
  b.UpdateStates();
  EXPECT_EQ(Current(b), b.GetDefaultState());
  b.HandleInputPhase(OperableToolStowedState::kOperateInput);
  b.UpdateStates();
  EXPECT_EQ(Current(b), b.GetOperateState());
}

TEST_F(Boards, TheBreakerTakesTheOpeningOnTheButtonAndItsMarkPlaysOnlyWithinTheOperation) {
  BarricadeController& b = MakeBoard();
  BarricadeBreakerController* breaker = b.GetLinkedController();
  ASSERT_NE(breaker, nullptr);
  testing::Opening& t = AddOpening(b, 4);
  // The operation lasts 1.0 s, so a mark at 0.5 s is reached and completes the opening's work,
  // while one at 1.5 s is not.
  for (float mark : {0.5f, 1.5f}) {
    SCOPED_TRACE(mark);
    breakerConfig_.ValueC = mark;
    // Only the completions are reset. The starts add up over both passes, so 1 is expected after
    // the first and 2 after the second.
    t.linkedCompleted = 0;
    b.SetLinkedTarget(&t);
    // Held just for the one poll, which must set the breaker's target and ask for the switch to
    // its operate state.
    Input().ItemActionPressed = true;
    b.PollOperateButton();
    Input().ItemActionPressed = false;
    EXPECT_EQ(breaker->GetTarget(), &t);
    ASSERT_TRUE(agent_->GetLastSwitchRequest());
    EXPECT_EQ(agent_->GetLastSwitchRequest()->State, breaker->GetOperateState());
    // The breaker's operation begins only after the hands have switched, so the switch is finished
    // here before its states are updated.
    CompleteSwitch();
    breaker->UpdateStates();
    ASSERT_EQ(Current(*breaker), breaker->GetOperateState());
    EXPECT_EQ(c_->GetActionId(), 11);
    // At most 40 steps, about 2 s, twice the operation's time; the state is checked after the loop
    // in case it never left.
    for (int i = 0; i < 40 && Current(*breaker) == breaker->GetOperateState(); ++i) {
      Step();
      breaker->UpdateStates();
    }
    EXPECT_EQ(Current(*breaker), breaker->GetDefaultState());
    EXPECT_EQ(t.linkedCompleted, mark < 1 ? 1 : 0) << "a mark past the end never comes";
    EXPECT_EQ(t.linkedStarted, mark < 1 ? 1 : 2);
  }
}

// A cancel has two receivers. During the switch it goes as input 11 to the item still in use; once
// the breaker operates, it ends that operation.
TEST_F(Boards, TheCancelButtonReachesTheItemInUseDuringTheSwitchAndEndsTheBreakersOperation) {
  BarricadeController& b = MakeBoard();
  BarricadeBreakerController* breaker = b.GetLinkedController();
  testing::Opening& t = AddOpening(b, 4);

  /// The controller of the item in use hears input 11 while the hands switch.
  WeaponController& inUse = MakeWeapon();
  c_->SetActiveEquipment(rifle_);
  ASSERT_EQ(agent_->GetActiveEquipmentController(), &inUse);
  // Records the input codes it hears, so the test sees exactly what the item in use was sent.
  struct Probe final : public ActionState {
    void HandleInput(int32_t code, const std::any&) override { codes.push_back(code); }
    std::vector<int32_t> codes;
  };
  auto* probe = inUse.AddState<Probe>(nullptr);
  probe->Enter();
  inUse.UpdateStates();
  // Gives the breaker its opening, but the switch is not finished yet, which is the time
  // PollSwitchCancel is for.
  breaker->StartOperate(&t);
  breaker->PollSwitchCancel();
  EXPECT_TRUE(probe->codes.empty()) << "no cancel asked";
  Input().CancelRequested = true;
  breaker->PollSwitchCancel();
  EXPECT_EQ(probe->codes, std::vector<int32_t>{11});
  Input().CancelRequested = false;

  CompleteSwitch();
  breaker->UpdateStates();
  ASSERT_EQ(Current(*breaker), breaker->GetOperateState());
  Input().CancelRequested = true;
  // The first update notices the button and the second, with it released, completes the change to
  // the default state.
  breaker->UpdateStates();
  Input().CancelRequested = false;
  breaker->UpdateStates();
  EXPECT_EQ(Current(*breaker), breaker->GetDefaultState());
  EXPECT_EQ(t.linkedCancelled, 1);
  EXPECT_EQ(t.linkedCompleted, 0);
}

TEST_F(Boards, TheButtonsAreScoredByHowFarTheirOpeningsLieOffTheAim) {
  BarricadeController& b = MakeBoard();
  if (!b.GetStateSlotB()) b.SetStateSlotB(std::make_unique<DefaultUseBinding>(b));
  ItemUseBinding& use = *b.GetStateSlotB();
  OperateButtonRequest& breakerButton = *b.GetOperateRequest();
  // The minor key of a button without a target.
  const int32_t none = OrderKey::MaxValue().Minor;
  // Half a metre beside the aim at 3 m, so the look score is a real distance and not just zero.
  testing::Opening& t = AddOpening(b, 1, {0.5f, 0, 3});
  MakeWeapon();  // a ready rifle in the hands: the breaker may be used
  b.GetDefaultState()->Enter();
  b.UpdateStates();
  ASSERT_EQ(b.GetTarget(), &t);
  ASSERT_EQ(b.GetLinkedTarget(), &t);
  EXPECT_EQ(use.GetLookMinor(), agent_->LookTestMinor(t.point + engine::Vector3(0, 0.75f, 0)))
      << "the item's button looks at the opening's point raised by 0.75";
  EXPECT_EQ(breakerButton.GetOrderKey().Minor, agent_->LookTestMinor(t.point));
  EXPECT_NE(breakerButton.GetOrderKey().Minor, none);
  EXPECT_EQ(breakerButton.GetOrderKey().Major, static_cast<int16_t>(breakerButton.GetOperationValue()))
      << "the row value still orders it first";

  // Refuses the breaker alone. Its button loses the score, while the board's own button keeps its
  // target and so its score.
  t.linkedRefusal = 2;
  b.UpdateStates();
  EXPECT_EQ(breakerButton.GetOrderKey().Minor, none) << "no opening for the breaker: no look distance";
  EXPECT_NE(use.GetLookMinor(), none);
}

// The same state is used twice, once to its end and once left early, so the counters show that
// each use ends in either completion or abandonment, not in both.
TEST_F(Boards, TheUseHooksHearTheBeginningAndAUseLeftBeforeItsEnd) {
  struct Probe final : public OperableToolUseState {
    float GetUseDuration() override { return 0.3f; }
    std::string GetCaption() override { return {}; }
    void OnUseStarted() override { ++started; }
    void OnUseAbandoned() override { ++abandoned; }
    void OnUseComplete() override { ++completed; }
    int started = 0, abandoned = 0, completed = 0;
  };
  BarricadeController& b = MakeBoard();
  auto* probe = b.AddState<Probe>(nullptr);
  probe->Enter();
  b.UpdateStates();
  RunWhileIn(b, probe);
  EXPECT_EQ(probe->started, 1);
  EXPECT_EQ(probe->completed, 1);
  EXPECT_EQ(probe->abandoned, 0) << "a finished use is not abandoned";

  probe->Enter();
  b.UpdateStates();
  // One step of the 0.3 s use, so it has started but is far from done when the default state takes
  // over.
  Step();
  b.GetDefaultState()->Enter();
  b.UpdateStates();
  EXPECT_EQ(probe->started, 2);
  EXPECT_EQ(probe->abandoned, 1);
  EXPECT_EQ(probe->completed, 1);
}

// OnEquipApplied is called in four situations: without an opening, with one, during the operation
// and after it. Just the second may start anything, so linkedStarted stays at 1.
TEST_F(Boards, TheBreakerEquippedAtOnceOperatesOnlyTheOpeningItWasGiven) {
  BarricadeController& b = MakeBoard();
  BarricadeBreakerController& breaker = *b.GetLinkedController();
  testing::Opening& t = AddOpening(b, 4);
  breaker.EnterIdleState();
  breaker.UpdateStates();
  breaker.OnEquipApplied();
  breaker.UpdateStates();
  EXPECT_EQ(Current(breaker), breaker.GetDefaultState()) << "no opening given";

  breaker.StartOperate(&t);
  breaker.OnEquipApplied();
  breaker.UpdateStates();
  ASSERT_EQ(Current(breaker), breaker.GetOperateState());
  EXPECT_EQ(t.linkedStarted, 1);
  breaker.OnEquipApplied();
  breaker.UpdateStates();
  EXPECT_EQ(t.linkedStarted, 1) << "a running operation is not started again";
  // The breaker's states are updated here after each step, and the 40 steps leave time for its 1.0
  // s operation.
  for (int i = 0; i < 40 && Current(breaker) == breaker.GetOperateState(); ++i) {
    Step();
    breaker.UpdateStates();
  }
  ASSERT_EQ(Current(breaker), breaker.GetDefaultState());
  EXPECT_EQ(breaker.GetTarget(), nullptr) << "the finished operation forgets its opening";
  breaker.OnEquipApplied();
  breaker.UpdateStates();
  EXPECT_EQ(Current(breaker), breaker.GetDefaultState());
  EXPECT_EQ(t.linkedStarted, 1);
}

class Walls : public testing::OperableWorld {
 protected:
  void SetUp() override {
    OperableWorld::SetUp();
    wall_ = std::make_unique<WallReinforcementItem>(kGrenade, c_.get());
    // The first two values are the operation times: kinds 0 and 1 take 1.0 s and kind 2 takes 2.0
    // s.
    wallConfig_.Values = {1.0f, 2.0f, 0.25f};
    wall_->SetAsset(engine::Ref<engine::Object>(&wallConfig_));
    wall_->SetCount(3);
    auto floor = engine::GameObject::Create("Floor");
    // One metre thick with its centre at -0.5, so its top is at height 0, the ground for the walk
    // to a wall.
    floor->transform()->SetPosition({0, -0.5f, 0});
    floor->AddComponent<engine::BoxCollider>()->SetSize({40, 1, 40});
    made_.push_back(floor);
    // Brings the moved floor into the physics scene now, so that queries in the tests see it where
    // it stands.
    engine::Physics::SyncTransforms();
  }
  void TearDown() override {
    OperableWorld::TearDown();
    // After the base world, whose agent has the controller built on this item.
    wall_.reset();
  }
  WallReinforcementController& MakeWall() {
    kestrel::testing::LogCapture quiet;
    return Adopt<WallReinforcementController>(*wall_);
  }
  /// The phases of the operate requests sent.
  std::vector<int64_t> Phases() const {
    std::vector<int64_t> out;
    for (const auto& e : Sent(380)) out.push_back(std::get<1>(e));
    return out;
  }
  WallReinforcementOperateState& Operate(WallReinforcementController& w) {
    return *dynamic_cast<WallReinforcementOperateState*>(w.GetOperateState());
  }

  std::unique_ptr<WallReinforcementItem> wall_;
  settings::ToolAssetI wallConfig_;
};

// Three walls for three outcomes: one out of reach, one in reach but 5 m up, and one that is free.
TEST_F(Walls, TheSearchPassesOverAWallThatCannotBeWalkedToAndOverAnEmptyItem) {
  WallReinforcementController& w = MakeWall();
  const auto& hints = settings_->OperateTargets;
  testing::Wall high, free, away;
  high.point = {0, 5, 1};  // a step no one walks up
  away.inReach = false;
  w.AddTarget(&away);
  w.AddTarget(&high);
  InteractTarget* found = nullptr;
  EXPECT_FALSE(w.FindInteractTarget(found));
  EXPECT_EQ(Pending(), hints.NoTargetHint) << "the blocked hint lasts only until the list is done";
  // Added twice on purpose; the second call must do no harm to the search.
  w.AddTarget(&free);
  w.AddTarget(&free);
  EXPECT_TRUE(w.FindInteractTarget(found));
  EXPECT_EQ(found, &free);
  EXPECT_EQ(Pending(), 0);
  // With nothing left the search stops before it looks at a wall. It clears the found target and
  // leaves no hint, although a free wall is still listed.
  wall_->SetCount(0);
  EXPECT_FALSE(w.FindInteractTarget(found));
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(Pending(), 0) << "an empty item looks at no target";
}

TEST_F(Walls, AbortSendsNothingCancelSendsItsPhaseAndCompletionFollowsTheSwitchBack) {
  WallReinforcementController& w = MakeWall();
  testing::Wall target;
  target.id = 77;
  target.kind = 2;
  struct Case {
    int32_t input;
    std::vector<int64_t> phases;
  };
  // Phase 1 is the start, 2 the cancel and 4 the completion. Input 23 aborts and adds nothing, 11
  // cancels and adds 2, and -1 stands for no input: the time runs out and adds 4.
  for (const Case& c : {Case{23, {1}}, Case{11, {1, 2}}, Case{-1, {1, 4}}}) {
    SCOPED_TRACE(c.input);
    // Phases reads all that was sent, so the record of the case before has to go.
    channels_.sent.clear();
    Operate(w).Begin(&target);
    w.UpdateStates();
    ASSERT_EQ(Current(w), w.GetOperateState());
    EXPECT_EQ(c_->GetActionId(), 17) << "kind 2";
    EXPECT_EQ(wall_->GetStage(), 2u) << "the item's stage is the kind while operating";
    ASSERT_EQ(Sent(380).size(), 1u);
    EXPECT_EQ(std::get<2>(Sent(380)[0]), 77);
    EXPECT_EQ(std::get<3>(Sent(380)[0]), 1) << "the start carries the pose";
    if (c.input >= 0) {
      w.HandleInputPhase(c.input);
    } else {
      // 50 steps are about 2.5 s, enough for the 2.0 s of kind 2.
      for (int i = 0; i < 50 && Current(w) == w.GetOperateState(); ++i) Step();
    }
    w.UpdateStates();
    EXPECT_EQ(Current(w), w.GetDefaultState());
    EXPECT_EQ(Phases(), c.phases);
    EXPECT_EQ(wall_->GetStage(), 0u);
    ASSERT_TRUE(agent_->GetLastSwitchRequest());
    EXPECT_EQ(agent_->GetLastSwitchRequest()->RequestKind, LocalCharacterAgent::SwitchRequest::kSlotItem);
  }
}

TEST_F(Walls, TheOperationLastsTheTimeOfTheTargetsKind) {
  WallReinforcementController& w = MakeWall();
  testing::Wall target;
  for (auto [kind, time] : {std::pair{0, 1.0f}, std::pair{1, 1.0f}, std::pair{2, 2.0f}}) {
    SCOPED_TRACE(kind);
    target.kind = kind;
    Operate(w).Begin(&target);
    w.UpdateStates();
    EXPECT_FLOAT_EQ(Operate(w).GetUseDuration(), time);
    // Aborts the use, so the next kind begins from the default state.
    w.HandleInputPhase(23);
    w.UpdateStates();
  }
  target.kind = 5;
  channels_.sent.clear();
  kestrel::testing::LogCapture log;
  Operate(w).Begin(&target);
  w.UpdateStates();
  // The first update enters the operate state, where the kind is refused; the second is needed to
  // return to the default state. No request may be sent in between.
  w.UpdateStates();
  EXPECT_GT(log.Errors(), 0u);
  EXPECT_EQ(Current(w), w.GetDefaultState()) << "an unknown kind is not operated";
  EXPECT_TRUE(Phases().empty());
}

TEST_F(Walls, TheReadyStatesSecondSetUpReportsTheIdleActionOnly) {
  WallReinforcementController& w = MakeWall();
  // Adopting the controller may have reported actions already, so only what the second set-up adds
  // is counted.
  const size_t before = Sent(193).size();
  w.PrepareStates();
  const auto sent = Sent(193);
  ASSERT_EQ(sent.size(), before + 1);
  EXPECT_EQ(sent.back(), (testing::RecordingChannels::Entry{193, 0, 0, 0})) << "action 0 with (0, 0)";
  EXPECT_TRUE(Phases().empty());
}

// Gives the item's row two known phase times, 0.5 s and 0.3 s, and puts the old ones back
// afterwards because the table is shared.
class TimedUses : public testing::OperableWorld {
 protected:
  void SetUp() override {
    OperableWorld::SetUp();
    row_ = config::ConfigTables::GetEquipmentTable()->GetRow(item_->GetConfig()->GetId());
    saved_ = {row_->GetColumn13(), row_->GetColumn14()};
    row_->SetColumn13(0.5f);
    row_->SetColumn14(0.3f);
  }
  void TearDown() override {
    row_->SetColumn13(saved_.first);
    row_->SetColumn14(saved_.second);
    OperableWorld::TearDown();
  }
  config::EquipmentRow* row_ = nullptr;
  std::pair<float, float> saved_;
};

// The override is switched off, on and off again, as the operation has to be withdrawn as well as
// offered. The button's id does not depend on it.
TEST_F(TimedUses, TheOperationIsOfferedOnlyWithTheBodyOverride) {
  auto& t = Adopt<TimedUseController>(*item_);
  c_->SetBodyOverride(false);
  t.UpdateStates();
  EXPECT_FALSE(agent_->IsOperationRunning(t.GetUseOperation()));
  ASSERT_EQ(t.SelectOperationId(), t.GetUseOperationId()) << "the button shows the use";
  c_->SetBodyOverride(true);
  t.UpdateStates();
  EXPECT_TRUE(agent_->IsOperationRunning(t.GetUseOperation()));
  c_->SetBodyOverride(false);
  t.UpdateStates();
  EXPECT_FALSE(agent_->IsOperationRunning(t.GetUseOperation()));
}

TEST_F(TimedUses, TheUseSendsBothPhasesUnscaledAndReportsEachPhaseAsItsScaledTimeRunsOut) {
  auto& t = Adopt<TimedUseController>(*item_);
  // Without a config row the phases run unscaled, with a factor of 1.
  const float scale = item_->GetConfigE() ? item_->GetConfigE()->GetColumn3() : 1.0f;
  const uint16_t slot = item_->GetSlotId();
  t.GetUseState()->Enter();
  t.UpdateStates();
  ASSERT_EQ(Current(t), t.GetUseState());
  EXPECT_EQ(c_->GetActionId(), ReportingUseState::kActionId);
  const auto actions = Sent(193);
  ASSERT_FALSE(actions.empty());
  EXPECT_EQ(std::get<2>(actions.back()), 80) << "0.5 + 0.3";
  // The factor is sent in hundredths and cut to a whole number, so the expected value is cut in
  // the same way.
  EXPECT_EQ(std::get<3>(actions.back()), int64_t(scale * 100));
  // The entries read message, slot, phase, status. Status 1 is started, 4 is done and 2 is stopped
  // before its end.
  ASSERT_EQ(Sent(228), (decltype(Sent(228)){{228, slot, 1, 1}}));
  // Each phase's end is seen by the first step past its scaled time; the item states
  // (phase, status) tell where the use is: the first done, the second started, then done.
  const auto stepUntil = [&](size_t reports) {
    float elapsed = 0;
    // Stops after 5 s at the latest, so a missing report fails the time check below and does not
    // hang the test.
    while (Sent(228).size() < reports && elapsed < 5) {
      Step();
      elapsed += 0.05f;
    }
    return elapsed;
  };
  // Waits for three reports, as the first phase's end and the second one's start come together.
  // The tolerance of 0.06 is a little more than one 0.05 s step, the most by which the end can be
  // seen late.
  EXPECT_NEAR(stepUntil(3), 0.5f * scale, 0.06f);
  EXPECT_NEAR(stepUntil(4), 0.3f * scale, 0.06f);
  EXPECT_EQ(Sent(228), (decltype(Sent(228)){
                           {228, slot, 1, 1}, {228, slot, 1, 4}, {228, slot, 2, 1}, {228, slot, 2, 4}}));
  EXPECT_EQ(agent_->GetLastSwitchRequest()->RequestKind, LocalCharacterAgent::SwitchRequest::kSlotItem);
  t.UpdateStates();
  EXPECT_EQ(Current(t), t.GetDefaultState()) << "done: the item is put away";
}

TEST_F(TimedUses, AUseLeftDuringAPhaseReportsThatPhaseStopped) {
  auto& t = Adopt<TimedUseController>(*item_);
  const uint16_t slot = item_->GetSlotId();
  t.GetUseState()->Enter();
  t.UpdateStates();
  // Left before any step has run, so the first phase is still open and must be reported as
  // stopped, without the second one starting.
  t.GetDefaultState()->Enter();
  t.UpdateStates();
  EXPECT_EQ(Sent(228), (decltype(Sent(228)){{228, slot, 1, 1}, {228, slot, 1, 2}}));
  // Torn down in the middle of a use: the state's end must not reach a controller that is going away.
  t.GetUseState()->Enter();
  t.UpdateStates();
}

TEST_F(TimedUses, TheOperationSwitchesTheHandsIntoTheEquipAndShowsTheCount) {
  auto& t = Adopt<TimedUseController>(*item_);
  item_->SetCount(4);
  // The operation's progress value is the item's count, not a share of the time passed.
  EXPECT_FLOAT_EQ(t.GetUseOperation().GetProgress(), 4);
  t.GetUseOperation().RunAction1();
  ASSERT_TRUE(agent_->GetLastSwitchRequest());
  // The switch leads into the primary state first. Once the hands have finished, that state asks
  // for the sequence checked below.
  EXPECT_EQ(agent_->GetLastSwitchRequest()->State, t.GetPrimaryState());
  CompleteSwitch();
  EXPECT_EQ(agent_->GetLastSwitchRequest()->RequestKind, LocalCharacterAgent::SwitchRequest::kSequence);
  EXPECT_EQ(agent_->GetLeanState(), 1);
}

}  // namespace
}  // namespace kestrel::character
