// The rope item's controller on the battle and engine clocks: the rope point
// search over the agent's rope triggers, the rope button and its event from
// the stowed state, the automatic throw and each of its conditions, the throw
// by kind handing over to the rope entry, and the cancelled throw.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "CharacterFixture.h"
#include "RecordingChannels.h"
#include "battle/RequestSender.h"
#include "battle/session/InputState.h"
#include "battle/systems/BattleHints.h"
#include "character/core/Equipment.h"
#include "character/core/UseBindings.h"
#include "character/items/BarricadeController.h"
#include "character/items/RopeController.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/movement/MovementStates.h"
#include "config/ConfigTables.h"
#include "config/tables/loadout_tables.gen.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "net/lobby/NetworkManager.h"
#include "settings/BattleSettings.h"
#include "support/LogCapture.h"

namespace kestrel::character {
namespace {

// Serves as the rope in the hand without the real item's assets. The equip tests step a single
// frame of 0.25 s, which is past the first draw time of 0.2 s.
class RopeItem final : public Equipment {
 public:
  using Equipment::Equipment;
  battle::FloatPair GetDrawTimes(const Equipment*, bool) const override { return {0.2f, 1.0f}; }
};

/// The rope button: counts its presses.
class Button final : public ItemUseBinding {
 public:
  using ItemUseBinding::ItemUseBinding;
  // Only counts, so a press made by the controller starts no throw here. The increment comes
  // first, which makes the result true from the first press on.
  bool Trigger() override { return ++presses > 0; }
  int presses = 0;
};

// A rope trigger whose outcome is set by plain fields. The finder below reads kind straight from
// it, so a test decides what the search finds without building any geometry.
struct Trigger final : IRopeTrigger {
  std::vector<IRopeTarget*> GetTargets() const override { return {}; }
  bool IsDestroyed() const override { return destroyed; }
  int32_t GetGroupId() const override { return group; }
  void NotifyUsed() override { ++used; }
  int32_t group = 0;
  int32_t kind = 0;  ///< the rope point found in it; 0: none
  bool destroyed = false;
  int used = 0;
};

// Replaces the geometric search with fixed answers. The height of 2.5, the yaw of 90 and the throw
// point {7, 7, 7} come back in the throw test, where they show that the result travelled unchanged
// into the character's snapshot and the report.
struct Finder final : IRopeTargetFinder {
  bool FindTopExit(const RopeClimbingInput&, engine::Vector3&) override { return false; }
  bool FindWindowEntry(const RopeClimbingInput&, WindowEntryResult&) override { return false; }
  bool Find(const RopeClimbingInput& in, RopeTargetResult& r) override {
    // The downcast holds because the fixture enters nothing but Trigger objects. A null trigger
    // and a kind of 0 both count as no rope point, and the result is then left untouched.
    auto* t = static_cast<Trigger*>(in.trigger);
    if (!t || t->kind == 0) return false;
    r.kind = t->kind;
    // A ground throw (kind 1) faces against the normal and the other kinds face along it, so the
    // sign flips to keep a character looking along +z correctly turned for either.
    r.normal = {0, 0, t->kind == 1 ? -1.0f : 1.0f};
    r.attachPoint = {0, 3, 1};
    r.height = 2.5f;
    r.rotation = engine::Quaternion::Euler(0, 90, 0);
    return true;
  }
  engine::Vector3 GetThrowPoint(const engine::Vector3&, const engine::Vector3&, const engine::Vector3&) override {
    return {7, 7, 7};
  }
};

// Puts a local agent in the world with an idling item in hand and a stowed rope, then steps time
// by hand. The agent owns both controllers, and held_, rope_ and button_ are only borrowed
// pointers; the fixture owns the item, the finder and the triggers that they refer to.
class RopeControllerTest : public testing::AgentWorld {
 protected:
  void SetUp() override {
    AgentWorld::SetUp();
    Live(now_);
    agent_ = dynamic_cast<LocalCharacterAgent*>(Make(Kind::kLocal));
    ASSERT_NE(agent_, nullptr);
    agent_->Initialise();
    net::NetworkManager::GetInstance().SetSender(std::make_shared<battle::RequestSender>(&channels_));
    agent_->GetMovementWorld().ropeFinder = &finder_;
    // The held item idles (its idle row allows everything) and the rope is usable in every motion state.
    held_ = agent_->AdoptController(std::make_unique<EquipmentController>(*agent_, *c_->GetLoadoutEquipment1()));
    held_->CreateStateFromConfig<ActionState>(3002)->Enter();
    config::EquipmentRow* row = config::ConfigTables::GetEquipmentTable()->GetRow(1021);
    // The table is shared by the whole test program, so the row's own rule id is kept here and
    // written back in TearDown.
    rules_ = row->GetMotionRuleId();
    row->SetMotionRuleId(1);
    kestrel::testing::LogCapture quiet;  // the rope item has no controller row
    item_ = std::make_unique<RopeItem>(10210, c_.get());
    rope_ = static_cast<RopeController*>(agent_->AdoptController(std::make_unique<RopeController>(*agent_, *item_)));
    // The slot takes ownership of the button. The pointer is read back right after so that the
    // tests can count presses.
    rope_->SetStateSlotB(std::make_unique<Button>(*rope_));
    button_ = static_cast<Button*>(rope_->GetStateSlotB());
    rope_->Setup();
    rope_->PrepareStates();
    rope_->EnterIdleState();
    EventMessenger::AddListener<bool>(EventIds::kRopeTargetShown, heard_);
    // Entered once, with kind 0, so there is no rope point until a test sets one. The order
    // matters, because the search tries the triggers in the order they were entered.
    for (auto& t : triggers_) agent_->EnterTrigger(&t);
  }
  // Undoes what outlives the fixture: the listener, the automatic rope option, the table row, the
  // input state and the sender. A later test would otherwise inherit them.
  void TearDown() override {
    EventMessenger::RemoveListener<bool>(EventIds::kRopeTargetShown, heard_);
    RopeController::SetAutoRopeOption({});
    config::ConfigTables::GetEquipmentTable()->GetRow(1021)->SetMotionRuleId(rules_);
    battle::InputState::GetInstance().ResetAll();
    net::NetworkManager::GetInstance().SetSender(nullptr);
    // The agent goes before the item, because the rope controller it owns was built on a reference
    // to that item.
    agent_->Release();
    item_.reset();
    for (auto& o : objects_) engine::Object::Destroy(o);
    AgentWorld::TearDown();
  }
  // Moves the engine and battle clocks by the same step, then runs the rope's states once. Engine
  // frames are capped, so a large dt moves the battle clock in full but the engine clock by less;
  // waits on engine time have to be made in small steps.
  void Frame(float dt = 0.05f) {
    AdvanceEngineTime(dt);
    now_ += dt;
    Session().GetClock().SetTime(now_);
    rope_->UpdateStates();
  }
  ActionState* Current() const { return rope_->GetStateMachine().GetCurrent(); }
  // Changes the trigger in place. The agent already holds its address, so the next search sees the
  // new values without entering it again. The used count is not reset.
  void Set(int i, int32_t group, int32_t kind, bool destroyed = false) {
    triggers_[i].group = group;
    triggers_[i].kind = kind;
    triggers_[i].destroyed = destroyed;
  }
  // The offset is taken from the wall's normal place, not from where it stands now, so an empty
  // vector puts it back. WallAhead must have run first, as it creates objects_[0]. Without the
  // sync, physics queries could still see the old position.
  void MoveWall(engine::Vector3 by) {
    objects_[0]->transform()->SetPosition(agent_->GetViewPointRef() + engine::Vector3{0, 0, 1} + by);
    engine::Physics::SyncTransforms();
  }
  void Running() { c_->SetMotionState({2, 0, 0}); }
  /// A wall a metre ahead of the eye.
  void WallAhead() {
    auto go = engine::GameObject::Create("Wall");
    // Ahead means along world +z, so the wall is in front of the character only while its rotation
    // is the identity.
    go->transform()->SetPosition(agent_->GetViewPointRef() + engine::Vector3{0, 0, 1});
    go->transform()->SetLocalScale({2, 2, 0.2f});
    go->AddComponent<engine::BoxCollider>();
    objects_.push_back(go);
    engine::Physics::SyncTransforms();
  }

  testing::RecordingChannels channels_;
  LocalCharacterAgent* agent_ = nullptr;
  EquipmentController* held_ = nullptr;
  std::unique_ptr<RopeItem> item_;
  RopeController* rope_ = nullptr;
  Button* button_ = nullptr;
  Finder finder_;
  Trigger triggers_[4];
  std::vector<bool> shown_;
  // Kept as a member because TearDown has to remove the same callback that SetUp added. It writes
  // into shown_, giving the tests the full order of show and hide events.
  Callback<bool> heard_{[this](bool v) { shown_.push_back(v); }};
  std::vector<engine::Ref<engine::GameObject>> objects_;
  int32_t rules_ = 0;
  float now_ = 10;
};

TEST_F(RopeControllerTest, TheSearchTakesTheFirstSucceedingTriggerAndTheStowedStateOffersTheButton) {
  // This one has a valid kind and comes first, so it would win if the search did not check for
  // destroyed triggers.
  Set(0, 1, 2, true);  // destroyed: skipped
  Set(1, 2, 0);        // no rope point
  Set(2, 3, 1);
  Set(3, 4, 2);
  IRopeTrigger* found = nullptr;
  RopeTargetResult result;
  ASSERT_TRUE(rope_->FindRopeTarget(found, result));
  EXPECT_EQ(found, &triggers_[2]);
  EXPECT_EQ(result.kind, 1);
  // A search that succeeds leaves no hint behind; the failing search further down sets one.
  EXPECT_EQ(battle::BattleHints::GetInstance().GetPendingHint(), 0);

  ASSERT_EQ(Current(), rope_->GetStowedState());
  ASSERT_TRUE(rope_->CanUseNow());
  ASSERT_TRUE(agent_->ActiveStateAllowsUse());
  Frame();
  Frame();
  EXPECT_EQ(shown_, std::vector<bool>{true}) << "told on the change only";
  EXPECT_EQ(agent_->GetRequestChannels().GetFirst(LocalCharacterAgent::kActionChannel), button_);

  // With no trigger offering a point, the search must also clear found, which still holds the
  // third trigger from the call above.
  for (auto& t : triggers_) t.kind = 0;
  EXPECT_FALSE(rope_->FindRopeTarget(found, result));
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(battle::BattleHints::GetInstance().GetPendingHint(),
            settings::BattleSettings::GetInstance().HintTextIds.RopeUnusable);
  Frame();
  EXPECT_EQ(shown_, (std::vector<bool>{true, false}));
  EXPECT_EQ(agent_->GetRequestChannels().GetFirst(LocalCharacterAgent::kActionChannel), nullptr);

  // In hand the rope asks for no button: the request leaves with the stowed state.
  triggers_[3].kind = 2;
  Frame();
  ASSERT_EQ(agent_->GetRequestChannels().GetFirst(LocalCharacterAgent::kActionChannel), button_);
  // The fourth trigger still offers a point, so it is the change of state alone that withdraws the
  // request.
  rope_->GetReadyState()->Enter();
  Frame();
  EXPECT_EQ(agent_->GetRequestChannels().GetFirst(LocalCharacterAgent::kActionChannel), nullptr);
  EXPECT_EQ(shown_.back(), false);
}

TEST_F(RopeControllerTest, TheAutomaticThrowNeedsEveryConditionAndItsDelayStartsWithTheRun) {
  RopeController::SetAutoRopeOption([] { return true; });
  Set(0, 1, 2);
  WallAhead();
  Running();
  // A time of 0 has long passed, so this condition is met from the start and only the controller's
  // own delay is left to wait for.
  agent_->SetAutoRopeTime(0);
  // The loaded settings asset, changed for the one case and changed back.
  auto& block = const_cast<settings::BattleSettings&>(settings::BattleSettings::GetInstance()).AutoRopeSettings;

  // The delay starts when running starts and is not restarted while running.
  Frame();
  // Fixed in the first running frame as engine time plus the delay. The second frame must find the
  // same value, or a running character would push the throw ahead of itself forever.
  const float notBefore = rope_->GetAutoRopeNotBefore();
  EXPECT_NEAR(notBefore, engine::Time::time() + block.Delay, 1e-4f);
  EXPECT_EQ(button_->presses, 0) << "not before the delay";
  Frame();
  EXPECT_EQ(rope_->GetAutoRopeNotBefore(), notBefore);
  // Only the engine clock moves in this loop and the rope's states do not run, so the one frame
  // after it is what notices that the delay is over.
  for (float t = 0; t < block.Delay; t += 0.05f) AdvanceEngineTime(0.05);  // engine frames are capped
  Frame();
  EXPECT_EQ(button_->presses, 1) << "thrown by itself";

  RopeTargetResult wall;
  wall.kind = 2;
  wall.normal = {0, 0, 1};
  // Everything is in order at this point. Each case below breaks one condition from here, so a
  // refusal can be traced to that condition.
  ASSERT_TRUE(rope_->CanAutoThrow(wall));
  const struct {
    const char* what;
    std::function<void()> breakIt, mend;
    // Cases use a roof throw unless they say otherwise; only the window case replaces it, with
    // kind 3, which is never thrown automatically.
    int kind = 2;
  } cases[] = {
      {"disabled", [&] { block.Enabled = false; }, [&] { block.Enabled = true; }},
      {"option off", [] { RopeController::SetAutoRopeOption([] { return false; }); },
       [] { RopeController::SetAutoRopeOption([] { return true; }); }},
      {"no option", [] { RopeController::SetAutoRopeOption({}); },
       [] { RopeController::SetAutoRopeOption([] { return true; }); }},
      {"before the run's time", [&] { agent_->SetAutoRopeTime(engine::Time::time() + 1); },
       [&] { agent_->SetAutoRopeTime(0); }},
      {"not running", [&] { c_->SetMotionState({1, 0, 0}); }, [&] { Running(); }},
      {"out of a window", [] {}, [] {}, 3},
      {"rope lock", [&] { agent_->SetRopeLock(true); }, [&] { agent_->SetRopeLock(false); }},
      {"facing away", [&] { c_->SetRotation(engine::Quaternion::Euler(0, 180, 0)); },
       [&] { c_->SetRotation(engine::Quaternion::identity()); }},
      {"no wall", [&] { MoveWall({0, 0, 50}); }, [&] { MoveWall({}); }},
  };
  for (const auto& k : cases) {
    k.breakIt();
    // A copy, so that the kind of one case does not carry over into the next.
    RopeTargetResult r = wall;
    r.kind = k.kind;
    EXPECT_FALSE(rope_->CanAutoThrow(r)) << k.what;
    // The check above does not stop the test when it fails, so the shared settings and the option
    // are put back in either case.
    k.mend();
    ASSERT_TRUE(rope_->CanAutoThrow(wall)) << "mended after " << k.what;
  }
  wall.kind = 1;
  wall.normal = {0, 0, -1};
  EXPECT_TRUE(rope_->CanAutoThrow(wall)) << "a ground throw faces the negated normal";
}

TEST_F(RopeControllerTest, EachKindThrowsWithItsActionAndTimeThenEntersTheRope) {
  const auto& rope = settings::BattleSettings::GetInstance().RopeSettings;
  const struct {
    // The columns are the rope point's kind, the action id to be played, that action's parameters
    // and the length of the throw from the settings.
    int kind;
    uint8_t code;
    battle::FloatPair params;
    float duration;
  } kinds[] = {{1, 7, {1, 1}, rope.GroundThrow.Total},
               {2, 8, {1, 1}, rope.RoofThrow.Total},
               {3, 9, {0.5f, 0.6f}, rope.IndoorThrow.Total},
               {4, 43, {1, 0.6f}, rope.RailingThrow.Total}};
  MovementStates& m = *agent_->GetMovement();
  for (const auto& k : kinds) {
    // The previous round ended in the rope entry with the rope in its hold state, so both the
    // movement and the rope are put back before the next throw.
    m.stand.Enter(true);
    rope_->EnterIdleState();
    Set(0, 5, k.kind);
    RopeTargetResult result;
    IRopeTrigger* t = nullptr;
    ASSERT_TRUE(rope_->FindRopeTarget(t, result));
    rope_->GetThrowState()->Begin(result, nullptr, t);
    ASSERT_EQ(Current(), rope_->GetThrowState()) << k.kind;
    const battle::ActionRecord action = c_->Get(battle::prop::PlayAction{});
    EXPECT_EQ(action.ActionId, k.code) << k.kind;
    EXPECT_EQ(action.Params, k.params) << k.kind;
    // The character's snapshot carries the rope's height, taken from the finder's result, and
    // below it the group of the trigger used.
    EXPECT_EQ(c_->GetSnapshotValue(), 2.5f);
    EXPECT_EQ(c_->GetSnapshotBits(), 5u) << "the trigger group";
    EXPECT_EQ(triggers_[0].used, 1);
    auto* report = dynamic_cast<RopeReport*>(agent_->GetPendingReport());
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->ThrowPoint, (engine::Vector3{7, 7, 7}));
    EXPECT_EQ(report->Kind, k.kind);
    EXPECT_NEAR(report->Yaw, 90, 1e-3f);
    EXPECT_TRUE(agent_->IsActionProgressShown());
    // The two frames land on either side of the end: a throw of 1 s would be looked at after 0.95
    // s, still running, and after 1.05 s, handed over to the rope entry.
    Frame(k.duration - 0.05f);
    EXPECT_EQ(Current(), rope_->GetThrowState());
    EXPECT_GT(agent_->GetActionProgress(), 0.5f);
    Frame(0.1f);
    EXPECT_EQ(Current(), rope_->GetHoldState()) << k.kind;
    EXPECT_EQ(agent_->GetCurrentMovementState(), &m.ropeEntry) << k.kind;
    EXPECT_FALSE(agent_->IsActionProgressShown());
    // Set leaves this count alone, and each round expects exactly one use.
    triggers_[0].used = 0;
  }
  // The hold state goes straight back to stowed on a put-away.
  int done = 0;
  // No frame runs before the checks, so the change to stowed and the callback must both happen
  // inside this call.
  rope_->GetHoldState()->StartStateB({}, [&] { ++done; }, 0);
  EXPECT_EQ(Current(), rope_->GetStowedState());
  EXPECT_EQ(done, 1);

  kestrel::testing::LogCapture log;
  RopeTargetResult odd;
  odd.kind = 6;
  // Kinds 1 to 4 are the ones that can be thrown. Any other must log an error and fall back to
  // stowed instead of staying in a throw without an action.
  rope_->GetThrowState()->Begin(odd, nullptr, nullptr);
  EXPECT_EQ(Current(), rope_->GetStowedState()) << "an unknown kind throws nothing";
  EXPECT_EQ(log.Count(engine::LogType::Error, "rope kind 6"), 1u) << log.Dump();
}

TEST_F(RopeControllerTest, InputElevenCancelsTheThrowSoTheRopeEntryNeverRuns) {
  Set(0, 1, 1);
  ASSERT_TRUE(rope_->ThrowAtTarget());
  // Far enough to be inside the throw, so the input interrupts a running one and not one about to
  // start.
  Frame(0.2f);
  rope_->HandleInputPhase(11);
  EXPECT_EQ(Current(), rope_->GetStowedState());
  MovementStates& m = *agent_->GetMovement();
  EXPECT_EQ(agent_->GetCurrentMovementState(), &m.ropeThrowCancel);
  ASSERT_TRUE(agent_->GetLastSwitchRequest());
  EXPECT_EQ(agent_->GetLastSwitchRequest()->RequestKind, LocalCharacterAgent::SwitchRequest::kSlotItem);
  // Forty frames of 0.05 s make 2 s on the battle clock, time for an end left over from the
  // cancelled throw to show itself by starting the rope entry.
  for (int i = 0; i < 40; ++i) Frame();
  EXPECT_NE(agent_->GetCurrentMovementState(), &m.ropeEntry);
  EXPECT_EQ(Current(), rope_->GetStowedState());
}

TEST_F(RopeControllerTest, InHandTheRopeThrowsAtOnceOrOnItsButtonAndFallsBackWithoutATarget) {
  // Equipped with a rope point in reach: thrown as soon as the rope is out.
  Set(0, 1, 2);
  // Equipping plays action 3 at once, while the choice between throwing and the no-target state
  // waits until the draw time is over.
  rope_->GetEquipState()->EnterWith({}, false, false);
  EXPECT_EQ(c_->Get(battle::prop::PlayAction{}).ActionId, 3);
  Frame(0.25f);
  EXPECT_EQ(Current(), rope_->GetThrowState());

  // Without one: the no-target state, which falls back to the slot item.
  triggers_[0].kind = 0;
  // The tally is static and keeps counting across tests, so only the difference is checked.
  const int noTargetBefore = RopeController::GetTally().noTarget;
  rope_->GetEquipState()->EnterWith({}, false, false);
  Frame(0.25f);
  EXPECT_EQ(Current(), rope_->GetNoTargetState());
  EXPECT_EQ(RopeController::GetTally().noTarget, noTargetBefore + 1);
  EXPECT_EQ(agent_->GetLastSwitchRequest()->RequestKind, LocalCharacterAgent::SwitchRequest::kSlotItemThen);

  // A point comes in reach: ready once the aim blend is full; then the rope button throws.
  triggers_[0].kind = 3;
  // Zero times fill the aim blend straight away, so the next frame can already move on to ready.
  agent_->SetAimBlend(true, 0, 0);
  Frame();
  ASSERT_EQ(Current(), rope_->GetReadyState());
  // A second frame with a point in reach changes nothing: once in the ready state, the rope waits
  // for its button.
  Frame();
  EXPECT_EQ(Current(), rope_->GetReadyState());
  // Raised for a single frame and lowered by hand, as the test itself drives this shared input
  // state.
  battle::InputState::GetInstance().RopeRequest = true;
  Frame();
  battle::InputState::GetInstance().RopeRequest = false;
  EXPECT_EQ(Current(), rope_->GetThrowState()) << "a window point is thrown by the button";
  EXPECT_EQ(rope_->GetThrowState()->GetResult().kind, 3);
}


TEST_F(RopeControllerTest, AStowedRopeLeavesAnotherItemsPendingHintAndOnlyAnAttemptSetsItsOwn) {
  auto& hints = battle::BattleHints::GetInstance();
  const int32_t unusable = settings::BattleSettings::GetInstance().HintTextIds.RopeUnusable;
  // If the two hints were equal, the loop below could not tell an untouched hint from an
  // overwritten one.
  ASSERT_NE(kNoTargetHint, unusable);
  ASSERT_EQ(Current(), rope_->GetStowedState());
  // The item in hand (a barricade with nothing to close) has said why it can't be used; the stowed rope's
  // watch runs every frame, with and without a rope point in reach, and must leave that alone.
  for (int32_t kind : {0, 2, 0}) {
    // The kinds 0, 2, 0 take the watch from no point to a point and back. The first round reports
    // nothing, since the button was not shown yet, which leaves one true and one false in shown_.
    triggers_[0].kind = kind;
    // Set again in each round, then followed by two frames: one in which the watch sees the change
    // and one in which nothing changes.
    hints.SetPendingHint(kNoTargetHint);
    Frame();
    Frame();
    EXPECT_EQ(hints.GetPendingHint(), kNoTargetHint) << "rope point kind " << kind;
  }
  EXPECT_EQ(shown_, (std::vector<bool>{true, false})) << "the watch itself still runs";

  // Taking the rope out is an attempt: without a point it names its own reason.
  triggers_[0].kind = 0;
  rope_->GetEquipState()->EnterWith({}, false, false);
  Frame(0.25f);
  ASSERT_EQ(Current(), rope_->GetNoTargetState());
  EXPECT_EQ(hints.GetPendingHint(), unusable);
  // TearDown does not clear the pending hint, and the search test expects none at its start.
  hints.SetPendingHint(0);
}

}  // namespace
}  // namespace kestrel::character
