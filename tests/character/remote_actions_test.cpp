// The remote agent's replayed actions on a live battle with character 4: rope
// throws, grabs, postures, leaves and window swings, leaps and moves, death,
// the downed states, traversal anchors and full state snapshots.

#include <gtest/gtest.h>

#include <array>
#include <limits>

#include "RemoteAgentWorld.h"
#include "battle/BattleContext.h"
#include "battle/commands/CommandCenter.h"
#include "battle/context/BattleObjects.h"
#include "character/core/CharacterCommander.h"
#include "character/core/RemoteModules.h"
#include "character/core/RemotePoseCommand.h"
#include "config/tables/loadout_tables.gen.h"
#include "core/Log.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "render/props/SceneProp.h"
#include "settings/BattleSettings.h"
#include "support/LogCapture.h"

namespace kestrel::character {
namespace {

using battle::CommandCenter;
using engine::Quaternion;
using engine::Vector3;
using kestrel::testing::LogCapture;

// The pose time at which following is suspended. The tests use -1 for a time that suspends
// nothing.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// A quaternion and its negative are the same rotation, so both signs of the dot product count. The
// limit of 0.9999 allows a difference of about 1.6 degrees.
bool Near(const Quaternion& a, const Quaternion& b) {
  const float d = Quaternion::Dot(a, b);
  return d > 0.9999f || d < -0.9999f;
}

/// A traversal anchor filed with the battle as a scene prop.
class Anchor final : public battle::IScenePropKey, public ITraversalAnchor {
 public:
  explicit Anchor(int32_t id) : id_(id) {}
  // The battle finds the prop by this id and the anchor reports the same one as its own, so a
  // single number serves the tests for both.
  int32_t GetPropId() const override { return id_; }
  int32_t GetId() const override { return id_; }
  Quaternion GetAnchorRotation() const override { return Quaternion::Euler(0, 90, 0); }
  // The three points differ, so a character's final position tells which one was used.
  Vector3 GetBasePoint() const override { return {1, 0, 0}; }
  Vector3 GetRaisedPoint() const override { return {1, 3, 0}; }
  Vector3 GetExitPoint() const override { return {2, 4, 0}; }

 private:
  int32_t id_;
};

// Shorthands for the motion state. It is set through the command center, as in play, so the
// agent's reactions to a change run too.
class RemoteActions : public testing::RemoteAgentWorld {
 protected:
  int32_t Motion() const { return c_->GetMotionState(); }
  void SetMotion(int32_t state) { CommandCenter::SetMotionState(c_.get(), state); }
};

TEST(RopeAim, ClampsTheYawToAQuarterTurnAndThePitchToTheLimitsAfterWrapping) {
  const Quaternion base = Quaternion::identity();
  // The calls below pass -10 and 80 as the pitch limits, counted upward, while a negative Euler
  // pitch looks up. So 80 stops an upward aim at -80, and -10 stops a downward one at 10.
  const struct {
    float pitch, yaw;
    Vector3 expected;  // Euler degrees of the result
  } cases[] = {
      {0, 170, {0, 90, 0}},     // beyond a quarter turn
      {0, 200, {0, -90, 0}},    // 200 wraps to -160 first
      {0, 45, {0, 45, 0}},
      {-30, 0, {-30, 0, 0}},    // upward within the limits
      {-85, 0, {-80, 0, 0}},    // upward past the maximum
      {30, 0, {10, 0, 0}},      // downward past the minimum (-10)
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(::testing::PrintToString(k.pitch) + "," + ::testing::PrintToString(k.yaw));
    const Quaternion q = RemoteCharacterAgent::ClampRopeAim(base, -10, 80, k.pitch, k.yaw, 25);
    EXPECT_TRUE(Near(q, Quaternion::Euler(k.expected))) << q.eulerAngles().ToString();
  }
  // Relative to the base, and the roll is dropped.
  const Quaternion turned = Quaternion::Euler(0, 90, 0);
  // The yaw of 260 is 170 from the base's 90 and is cut to a quarter turn, which gives the base
  // turned by another 90. The roll of 40 leaves no trace.
  EXPECT_TRUE(Near(RemoteCharacterAgent::ClampRopeAim(turned, -10, 80, 0, 90 + 170, 40), turned * Quaternion::Euler(0, 90, 0)));
}

TEST_F(RemoteActions, HidingTheAgentsObjectSwitchesItsReactionsOffAndShowingItSwitchesThemOnAgain) {
  const auto& v = settings::BattleSettings::GetInstance().CharacterCore.RemoteAgent;
  ASSERT_TRUE(agent_->IsEnabled()) << "a started agent on a shown object is switched on";
  SetMotion(4);
  EXPECT_FLOAT_EQ(agent_->GetCapsuleHeight(), 2 * v.LowRadius) << "the motion-state reaction sizes the capsule";

  agent_->gameObject()->SetActive(false);  // as the session hides the local player's stand-in
  EXPECT_FALSE(agent_->IsEnabled());
  // The character's state does change here; only the capsule keeps the size it had in state 4.
  SetMotion(3);
  EXPECT_FLOAT_EQ(agent_->GetCapsuleHeight(), 2 * v.LowRadius) << "switched off, it no longer reacts";

  agent_->gameObject()->SetActive(true);
  EXPECT_TRUE(agent_->IsEnabled());
  // State 3 was set while the agent was off, so its size has to be applied by the switching on
  // itself, without waiting for another change.
  EXPECT_FLOAT_EQ(agent_->GetCapsuleHeight(), v.MidHeight) << "switching on sizes the capsule for the state it finds";
  SetMotion(1);
  EXPECT_FLOAT_EQ(agent_->GetCapsuleHeight(), v.StandHeight);
}

TEST_F(RemoteActions, ThrowTypesPlayTheirActionsAndUnknownTypesAreDroppedWhenQueued) {
  // Each row holds a throw type, the action it plays and that action's two parameters.
  const struct {
    int32_t type;
    uint8_t action;
    float a, b;
  } cases[] = {{1, 7, 1.0f, 1.0f}, {2, 8, 1.0f, 1.0f}, {3, 9, 0.5f, 0.6f}, {4, 43, 1.0f, 0.6f}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.type);
    // Reset for each case, so the infinite times checked below come from this throw and not from
    // the one before.
    agent_->SetPoseTimes(-1, -1);
    // The numbers come out again further down: 77 as value A, the 30 as the yaw of value C and the
    // closing 0.25 as value D.
    agent_->EnqueueRopeThrow(77, k.type, {}, {}, {1, 2, 3, 0, 0, 0, 30, 0.25f});
    // An entry isn't played when it is queued but a little later; 0.2 s is enough for it to fall
    // due.
    Run(0.2f);
    EXPECT_EQ(c_->GetActionId(), k.action);
    EXPECT_FLOAT_EQ(c_->GetActionRef().Params.First, k.a);
    EXPECT_FLOAT_EQ(c_->GetActionRef().Params.Second, k.b);
    EXPECT_EQ(c_->Get(battle::prop::SetValueA{}), 77u);
    EXPECT_FLOAT_EQ(c_->Get(battle::prop::SetValueD{}), 0.25f);
    EXPECT_TRUE(Near(c_->Get(battle::prop::SetValueC{}), Quaternion::Euler(0, 30, 0)));
    EXPECT_EQ(agent_->GetPositionTime(), kInfinity);
    EXPECT_EQ(agent_->GetRotationTime(), kInfinity);
    Run(1.0f);
  }
  LogCapture log;
  for (int32_t type : {0, 5, -1}) agent_->EnqueueRopeThrow(1, type, {}, {}, {});
  // These lie just outside the accepted grab states, which are 9, 10, 11 and 50. Three throws and
  // three grabs make the six drops counted below.
  for (int32_t state : {8, 12, 49}) agent_->EnqueueRopeGrab(state, {}, 0);
  // No time has run, so the entries were refused on queueing and not when they fell due.
  EXPECT_EQ(agent_->PendingPoseCount(), 0u);
  EXPECT_EQ(log.Count("dropped"), 6u) << log.Dump();
}

TEST_F(RemoteActions, ABlockedCharacterIgnoresQueuedActionsButStillMovesToTheirPose) {
  c_->SetBlockedState(1);
  agent_->SetPoseKind(2);
  // Puts action 0 and kind 2 in place as known values, so that anything a queued entry changes
  // will show.
  CommandCenter::PlayActionWith(c_.get(), 0, 1, 1);
  agent_->EnqueueRopeThrow(1, 1, {5, 0, 0}, {}, {});
  agent_->EnqueueRopeGrab(9, {}, 0);
  // Queued last, so its pose at {6, 0, 0} is where the character must end up.
  agent_->EnqueueRopeWindow({6, 0, 0}, {}, {1, 0, 0}, {2, 0, 0});
  Run(0.3f);
  EXPECT_EQ(c_->GetActionId(), 0);
  EXPECT_EQ(agent_->GetPoseCounter(), 2) << "the kind is left alone too";
  // Still -1: the blocked actions never suspended following, which is why the character could go
  // on to their poses.
  EXPECT_EQ(agent_->GetPositionTime(), -1);
  EXPECT_EQ(c_->GetPosition(), (Vector3{6, 0, 0}));
  c_->SetBlockedState(0);
}

TEST_F(RemoteActions, AGrabTakesItsStateWithoutAPoseAndMovesOntoTheRope) {
  for (int32_t state : {9, 10, 11, 50}) {
    SCOPED_TRACE(state);
    SetMotion(1);
    agent_->EnqueueRopeGrab(state, {0, 5, 1, 0, 4, 1}, 0);
    Step(0.01f);
    EXPECT_FALSE(c_->IsBlending(battle::channel::PositionB{})) << "nothing to blend before it is due";
    Run(0.2f);
    EXPECT_EQ(Motion(), state);
    EXPECT_EQ(agent_->GetPositionTime(), kInfinity);
    // Lets the move onto the rope run out before the next state is tried.
    Run(3.0f);
  }
}

TEST_F(RemoteActions, APostureSuspendsFollowingAtOnceAndFlipsTheBodyOnTheRope) {
  // A kind other than 0, so the reset made by the next call can be seen.
  agent_->SetPoseKind(4);
  // The call works in two steps: following stops and the kind is reset straight away, while the
  // state and the flip wait until the entry falls due.
  agent_->EnqueueRopePosture(20, 0, 0, 0);
  EXPECT_EQ(agent_->GetPoseCounter(), 0);
  EXPECT_EQ(agent_->GetPositionTime(), kInfinity) << "before the entry is due";
  EXPECT_EQ(agent_->GetRotationTime(), kInfinity);
  // Set after queueing and before the entry is due, so the flip has to read the rotation when it
  // plays.
  c_->SetRopeRotationB(Quaternion::Euler(0, 0, 180));
  Run(0.2f);
  EXPECT_EQ(Motion(), 20);
  Run(settings::BattleSettings::GetInstance().RopeSettings.FlipTime + 0.05f);
  EXPECT_TRUE(Near(c_->GetRotation(), c_->GetRopeRotationB()));
}

TEST_F(RemoteActions, LeavingTheRopeInAnotherStateTurnsToTheWorldOverASecond) {
  c_->SetRotationKeepViewPoint(Quaternion::Euler(0, 60, 0));
  LogCapture log;
  agent_->ApplyRopeLeave(14, {3, 0, 0});
  EXPECT_EQ(Motion(), 14);
  // The line is a verbose one, so whether it is written depends on the build.
  EXPECT_EQ(log.Count("leaves the rope"), Log::kVerbose ? 1u : 0u) << log.Dump();
  // Halfway through the second the turn must still be under way; 0.55 s more takes it just past
  // the end.
  Run(0.5f);
  EXPECT_FALSE(Near(c_->GetRotation(), Quaternion::identity()));
  Run(0.55f);
  EXPECT_TRUE(Near(c_->GetRotation(), Quaternion::identity()));
  EXPECT_EQ(c_->GetPosition(), (Vector3{3, 0, 0}));

  // 15 turns the other way round from where the body faces.
  c_->SetRotationKeepViewPoint(Quaternion::Euler(0, 60, 0));
  // The body faces 60, so half a turn from there ends at 240, and not at the world's rotation as
  // with state 14.
  agent_->ApplyRopeLeave(15, {0, 0, 0});
  Run(1.0f);
  EXPECT_TRUE(Near(c_->GetRotation(), Quaternion::Euler(0, 240, 0)));
}

TEST_F(RemoteActions, AWindowSwingChoosesItsStateByTheRopePostureAndEndsAtTheFinalPoint) {
  // State 19 leads to 17. State 18 and a state off the rope, 1, both lead to 14.
  for (const auto& [from, to] : {std::pair{19, 17}, std::pair{18, 14}, std::pair{1, 14}}) {
    SCOPED_TRACE(from);
    SetMotion(from);
    agent_->ApplyRopeWindow({1, 2, 0}, {2, 0, 0});
    EXPECT_EQ(Motion(), to);
    const auto& rope = settings::BattleSettings::GetInstance().RopeSettings;
    // The swing goes back and then in; its length is read from the settings, so tuning them
    // doesn't upset the test.
    Run(rope.WindowSwingBack + rope.WindowSwingIn + 0.05f);
    EXPECT_EQ(c_->GetPosition(), (Vector3{2, 0, 0}));
  }
}

TEST_F(RemoteActions, TimedMovesAndLeapsSuspendThePositionAndTakeTheirStates) {
  agent_->EnqueueTimedMove({}, {}, {4, 0, 0});
  Run(0.2f);
  EXPECT_EQ(Motion(), 7);
  EXPECT_EQ(agent_->GetPositionTime(), kInfinity);
  EXPECT_EQ(agent_->GetRotationTime(), -1) << "the aim still follows";
  Run(settings::BattleSettings::GetInstance().CharacterCore.RemoteAgent.TimedMoveTime);
  EXPECT_EQ(c_->GetPosition(), (Vector3{4, 0, 0}));

  // Of the three points, the last is where the leap ends.
  agent_->EnqueueLeap({}, {}, {5, 0, 0}, {6, 0, 0}, {7, 0, 0});
  Run(0.2f);
  EXPECT_EQ(Motion(), 8);
  EXPECT_EQ(agent_->GetPositionTime(), kInfinity);
  Run(3.0f);
  EXPECT_EQ(c_->GetPosition(), (Vector3{7, 0, 0}));
}

TEST_F(RemoteActions, TheDownedStateFollowsThePosture) {
  // Postures share their downed states: 3 and 22 give 43, 4 and 36 give 44, 5 and 35 give 45. A
  // character already in 42 or 47 keeps its state, and 7 and 50, which belong to none of these
  // groups, give 48.
  const struct {
    int32_t from, to;
  } cases[] = {{1, 42}, {22, 43}, {3, 43}, {4, 44}, {36, 44}, {5, 45}, {35, 45}, {47, 47}, {42, 42}, {7, 48}, {50, 48}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.from);
    SetMotion(k.from);
    agent_->EnterDowned();
    EXPECT_EQ(Motion(), k.to);
    EXPECT_TRUE(c_->Get(battle::prop::SetFlagB{}));
  }
  // Run from 48, the state the last case left; leaving lowers the flag and goes to 3.
  agent_->LeaveDowned();
  EXPECT_FALSE(c_->Get(battle::prop::SetFlagB{}));
  EXPECT_EQ(Motion(), 3);
}

TEST_F(RemoteActions, OnlyIntValuesOneToThreePass) {
  // 9 is neither an accepted value nor one of those tried, so a refused value that got through
  // would replace it visibly.
  CommandCenter::SetIntB(c_.get(), 9);
  for (int32_t v : {0, 4, -1}) {
    agent_->SetIntValue(v);
    EXPECT_EQ(c_->Get(battle::prop::SetIntB{}), 9);
  }
  agent_->SetIntValue(2);
  EXPECT_EQ(c_->Get(battle::prop::SetIntB{}), 2);
}

TEST_F(RemoteActions, ReportedValuesReachTheCharacterAndTheItemActionReadsTheItemInUse) {
  agent_->SetValueE(5);
  agent_->SetValueF(6);
  EXPECT_EQ(c_->Get(battle::prop::SetValueE{}), 5u);
  EXPECT_EQ(c_->Get(battle::prop::SetValueF{}), 6u);

  // Action 16 with the item's two phase times summed and its phase rate.
  c_->SetActiveEquipmentById(rifle_->GetSlotId());
  const config::EquipmentRow* row = rifle_->GetConfig();
  ASSERT_NE(row, nullptr);
  // A sum of zero would let an action without a time pass the comparison below.
  ASSERT_GT(row->GetColumn13() + row->GetColumn14(), 0.0f) << "the sample rifle has both phase times";
  agent_->PlayItemConfigAction();
  EXPECT_EQ(c_->GetActionId(), 16);
  EXPECT_FLOAT_EQ(c_->GetActionRef().Params.First, row->GetColumn13() + row->GetColumn14());
  const config::EquipmentRowE* fifth = rifle_->GetConfigE();
  // The rate comes from the item's fifth row and falls back to 1 when it has none.
  EXPECT_FLOAT_EQ(c_->GetActionRef().Params.Second, fifth ? fifth->GetColumn3() : 1.0f);

  // Nothing in use: logged, no action.
  CommandCenter::ClearAction(c_.get());
  c_->SetActiveEquipmentById(0);
  LogCapture log;
  agent_->PlayItemConfigAction();
  EXPECT_EQ(c_->GetActionId(), 0);
  EXPECT_EQ(log.Count("without an item row"), 1u) << log.Dump();
}

TEST_F(RemoteActions, DeathDetachesTheTimersSoAnInterruptedClimbNeverFinishes) {
  Anchor anchor(31);
  c_->SetTraversalAnchor(&anchor);
  engine::CapsuleCollider capsule;
  agent_->SetBodyCapsule(&capsule);
  agent_->EnterAnchor(5, false);
  EXPECT_EQ(c_->Get(battle::prop::SetValueB{}), 5);
  // The undisturbed climb comes first as a control: it ends within 2 s, so the 3 s run after the
  // death would be ample for a surviving timer.
  Run(2.0f);
  EXPECT_EQ(Motion(), 41) << "an undisturbed climb ends on the anchor";

  agent_->SetPoseTimes(-1, -1);
  SetMotion(1);
  agent_->EnterAnchor(5, false);
  // Stops while the climb is still under way, with its end yet to come.
  Run(0.3f);
  agent_->Die(3, 4, {0, 0, 1});
  EXPECT_FALSE(capsule.enabled());
  // Read after the death, so the later comparison catches a late change to any state and not just
  // to 41.
  const int32_t after = Motion();
  Run(3.0f);
  EXPECT_NE(Motion(), 41);
  EXPECT_EQ(Motion(), after);
  EXPECT_EQ(c_->GetSelectedEquipment(), c_->GetFixedEquipment4());
  agent_->Revive({}, 0, nullptr, {});
  EXPECT_TRUE(capsule.enabled());
  // The capsule and the anchor are locals of this test, so the agent and the character must drop
  // their pointers before they go out of scope.
  agent_->SetBodyCapsule(nullptr);
  c_->SetTraversalAnchor(nullptr);
}

TEST_F(RemoteActions, AnUnknownAnchorSkipsTheBlendsButTheStatesAndTimersRun) {
  LogCapture log;
  const Vector3 start = c_->GetPosition();
  // No anchor is filed under 999, so there are no points to move to. The flag still picks the
  // state: true gives 40, and false, further down, gives 39.
  agent_->ExitAnchor(999, true);
  EXPECT_EQ(Motion(), 40);
  EXPECT_EQ(log.Count("does not know"), 1u) << log.Dump();
  Run(settings::BattleSettings::GetInstance().CharacterCore.Movement.AnchorExitTopDuration + 0.05f);
  EXPECT_EQ(Motion(), 1) << "reset when the exit ends";
  EXPECT_EQ(c_->GetPosition(), start);

  Anchor anchor(32);
  // Filed with the battle, the anchor can now be found by id, and the exit moves the character to
  // its base point.
  Context().AddSceneProp(&anchor);
  agent_->ExitAnchor(32, false);
  EXPECT_EQ(Motion(), 39);
  Run(1.0f);
  EXPECT_EQ(c_->GetPosition(), anchor.GetBasePoint());
  // The battle must not keep the address of a local, so it is removed before the test returns.
  Context().RemoveSceneProp(&anchor);
}

class Snapshots : public RemoteActions {
 protected:
  // A plain snapshot with a pose, a kind and the rifle as the item in hand. Each test then sets or
  // resets just the parts it is about.
  RemoteSnapshot Record(int32_t kind) {
    RemoteSnapshot r;
    r.Position = {3, 0, 4};
    r.Euler = {0, 45, 0};
    r.PoseKind = kind;
    r.FirstItemId = rifle_->GetSlotId();
    r.SecondItemId = 0;
    return r;
  }
};

TEST_F(Snapshots, WithoutAnAnchorThePoseSetsAtOnceAndTheKindFollowsThroughTheQueue) {
  // One kind off the rope and both ends of the rope range, 7 to 10.
  for (int32_t kind : {2, 7, 10}) {
    SCOPED_TRACE(kind);
    c_->SetRotationKeepViewPoint(Quaternion::Euler(0, 10, 0));
    agent_->ApplySnapshot(Record(kind));
    EXPECT_EQ(c_->GetPosition(), (Vector3{3, 0, 4}));
    const bool rope = kind >= 7 && kind <= 10;
    // Off the rope the body must face along the view. On the rope it keeps the 10 degrees set
    // above, so the two may agree only if the view happens to point there as well.
    EXPECT_EQ(Near(c_->GetRotation(), c_->GetViewRotation()), !rope || Near(c_->GetViewRotation(), Quaternion::Euler(0, 10, 0)));
    EXPECT_EQ(agent_->PendingPoseCount(), 1u);
    EXPECT_EQ(c_->GetSelectedEquipment(), rifle_);
    // The pose was applied within the call, but the kind waits in the queue until its entry falls
    // due.
    Run(0.25f);
    EXPECT_EQ(agent_->GetPoseCounter(), kind);
  }
}

TEST_F(Snapshots, WithAnAnchorTheCharacterStandsOnItsPoint) {
  Anchor anchor(40);
  Context().AddSceneProp(&anchor);
  RemoteSnapshot r = Record(3);
  // The flag puts the character at the raised point; the anchor's place wins over the position in
  // the record.
  r.Anchor = RemoteSnapshot::AnchorPart{40, true};
  agent_->ApplySnapshot(r);
  EXPECT_EQ(Motion(), 41);
  EXPECT_EQ(c_->GetPosition(), anchor.GetRaisedPoint());
  EXPECT_EQ(agent_->GetLastPosition(), anchor.GetRaisedPoint());
  // The selection comes from the swap pair of fixed equipment 5, although the record names the
  // rifle's slot.
  EXPECT_EQ(c_->GetSelectedEquipment(), agent_->GetSwapPair(c_->GetFixedEquipment5()).First);

  // Kind 21 keeps the reported pose.
  r = Record(21);
  r.Anchor = RemoteSnapshot::AnchorPart{40, false};
  agent_->ApplySnapshot(r);
  EXPECT_EQ(c_->GetPosition(), (Vector3{3, 0, 4}));
  EXPECT_EQ(agent_->PendingPoseCount(), 0u);
  Context().RemoveSceneProp(&anchor);
}

TEST_F(Snapshots, EachLifeValueAndAWrongItemStateSkippedWhileTheRestApplies) {
  // The value that raises the flag goes first, so that 0 has something to lower.
  for (const auto& [life, flag] : {std::pair{1, true}, std::pair{0, false}}) {
    RemoteSnapshot r = Record(2);
    r.Life = life;
    agent_->ApplySnapshot(r);
    EXPECT_EQ(c_->Get(battle::prop::SetFlagB{}), flag);
  }
  RemoteSnapshot r = Record(2);
  r.Life = 2;
  // Holds a string where an item state belongs, so this one entry is skipped with a log line.
  r.ItemStates.emplace_back(std::string("not a state"));
  // Read back at the end to show that the bad entry didn't stop the remaining steps.
  r.DisplayPair = IdPair(5, 6);
  LogCapture log;
  agent_->ApplySnapshot(r);
  EXPECT_EQ(c_->GetLifeStage(), 3);
  EXPECT_EQ(log.Count("skipped"), 1u) << log.Dump();
  EXPECT_EQ(c_->GetDisplayPair().First, 5) << "the snapshot completes";
}

TEST_F(Snapshots, AStateThatHasTheCharacterUpAgainRevivesItWhereItWasDown) {
  agent_->Die(2, 0, {0, 0, 1});
  // Gives the death time to play out, so the snapshot meets a character that is down for good and
  // not one still falling.
  Run(3.0f);
  ASSERT_TRUE(c_->IsDead());
  RemoteSnapshot r = Record(2);
  r.Life = 0;
  agent_->ApplySnapshot(r);
  EXPECT_FALSE(c_->IsBlocked());
  EXPECT_FALSE(c_->IsDead());
  // One that is up stays as it is.
  agent_->ApplySnapshot(r);
  EXPECT_FALSE(c_->IsBlocked());
}

TEST_F(Snapshots, MissingKindOrItemPartsSkipThoseStepsWithALog) {
  RemoteSnapshot r = Record(2);
  // Both parts are optional. Without a kind there is nothing to queue, and the position is applied
  // all the same.
  r.PoseKind.reset();
  r.FirstItemId.reset();
  LogCapture log;
  agent_->ApplySnapshot(r);
  EXPECT_EQ(log.Count("no pose kind"), 1u) << log.Dump();
  EXPECT_EQ(log.Count("no item ids"), 1u);
  EXPECT_EQ(agent_->PendingPoseCount(), 0u);
  EXPECT_EQ(c_->GetPosition(), (Vector3{3, 0, 4}));
}

/// A camera of the scene-prop family the player looks through. Its scene id is its first field.
struct ViewedCamera final : render::ScenePropBase, battle::IViewingProp {
  int32_t GetPropId() const override { return id; }
  bool IsDestroyed() const override { return false; }
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<ViewedCamera>(); }
};

// Another player looks through a camera: the session's prop interaction anchors the character's camera
// there while the use lasts, and a change keeps the scene id of the camera it left while that camera lives.
TEST_F(RemoteActions, LookingThroughACameraAnchorsTheCharacterAndLeavingItKeepsTheCamerasSceneId) {
  // Each camera has an object of its own, so one can be destroyed while the other stays in use.
  engine::Ref<engine::GameObject> holder = engine::GameObject::Create("Cameras");
  engine::Ref<ViewedCamera> yard = holder->AddComponent<ViewedCamera>();
  yard->id = 41;
  engine::Ref<engine::GameObject> other = engine::GameObject::Create("Other");
  engine::Ref<ViewedCamera> hall = other->AddComponent<ViewedCamera>();
  hall->id = 42;
  // The second argument is the phase of the use: 1 starts it, 2 continues it and 3 ends it.
  agent_->InteractWithProp(yard.get(), 1, 3, false);
  EXPECT_EQ(c_->GetCameraAnchor().get(), yard.get());
  EXPECT_EQ(c_->GetSpecialModeId(), 0) << "it held none before";
  agent_->InteractWithProp(yard.get(), 2, 1, false);
  EXPECT_EQ(c_->GetCameraAnchor().get(), yard.get()) << "still looking through it";
  agent_->InteractWithProp(hall.get(), 3, 2, true);
  EXPECT_EQ(c_->GetCameraAnchor().get(), yard.get()) << "the end of another camera's use leaves it";
  agent_->InteractWithProp(yard.get(), 3, 2, true);
  EXPECT_EQ(c_->GetCameraAnchor().get(), nullptr);
  // Ending the use clears the anchor and leaves behind the id of the yard's camera.
  EXPECT_EQ(c_->GetSpecialModeId(), 41);

  agent_->InteractWithProp(hall.get(), 1, 3, false);
  // Starts the second use without ending the first, so the change itself has to record the camera
  // being left.
  agent_->InteractWithProp(yard.get(), 1, 3, false);
  EXPECT_EQ(c_->GetSpecialModeId(), 42) << "moved on from the hall's camera";
  agent_->InteractWithProp(hall.get(), 1, 3, false);
  // Destroyed while the character is still anchored to it, so the next change finds no living
  // camera whose id it could keep.
  engine::Object::DestroyImmediate(other.get());
  agent_->InteractWithProp(yard.get(), 1, 3, false);
  EXPECT_EQ(c_->GetCameraAnchor().get(), yard.get());
  EXPECT_EQ(c_->GetSpecialModeId(), 0) << "a destroyed camera names no prop";
  // Ends the use before the holder is destroyed, so the character isn't left anchored to a camera
  // that is gone.
  agent_->InteractWithProp(yard.get(), 3, 1, true);
  engine::Object::DestroyImmediate(holder.get());
}
}  // namespace
}  // namespace kestrel::character
