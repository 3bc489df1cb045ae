// The local agent on a real character controller in a small scene: speed,
// gravity, the step-down probe, the push out of another character, the
// capsule per motion state, the input it reads and the reports it sends.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "CharacterFixture.h"
#include "LocalAgentWorld.h"
#include "RecordingChannels.h"
#include "battle/RequestSender.h"
#include "battle/session/InputState.h"
#include "character/input/LookInput.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/core/EquipmentController.h"
#include "character/movement/MovementStates.h"
#include "character/movement/MovementWorld.h"
#include "character/remote/RemoteCharacterAgent.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "engine/Input.h"
#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/Time.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "net/lobby/NetworkManager.h"
#include "settings/BattleSettings.h"
#include "settings/RowOverrideCache.h"

namespace kestrel::character {
namespace {

settings::BattleSettings& MutableSettings() {
  return const_cast<settings::BattleSettings&>(settings::BattleSettings::GetInstance());
}
// Returns the live settings group, so expectations built from it follow a change of tuning, while
// tests that spell out numbers such as 30 or 0.3 have to be adjusted by hand.
const settings::BattleSettings::MovementGroup& Values() {
  return settings::BattleSettings::GetInstance().CharacterCore.Movement;
}

// Adds nothing to its base. The agent, its controller, the recorded channels and helpers such as
// Frame, Hold and Sent are all inherited, and TEST_F builds a fresh fixture for each test. The
// InputState singleton is not part of the fixture object, which is why several tests reset it
// themselves.
class LocalAgentMovementTest : public testing::LocalAgentWorld {};

TEST_F(LocalAgentMovementTest, SpeedBuildsUpResetsOnReversalAndStopsWithoutInput) {
  ASSERT_EQ(Current(), "Stand");
  Hold({0, 1}, 0.1f);
  EXPECT_FLOAT_EQ(agent_->GetMoveSpeed(), 1.0f) << "10 m/s² for 0.1 s";
  Hold({0, 1}, 0.1f);
  EXPECT_FLOAT_EQ(agent_->GetMoveSpeed(), 2.0f);
  // A sideways turn (dot product 0) keeps the speed; turning back against it starts again.
  Hold({1, 0}, 0.1f);
  EXPECT_FLOAT_EQ(agent_->GetMoveSpeed(), 3.0f);
  // Against the previous direction (1, 0) the dot product is -1, so the 3.0 built up so far is
  // dropped before this frame's 10 × 0.1 is added. The result is 1.0, where mere braking would
  // give 2.0 and no reversal rule 4.0.
  Hold({-1, 0}, 0.1f);
  EXPECT_FLOAT_EQ(agent_->GetMoveSpeed(), 1.0f);
  // No stick: the maximum is 0, so the speed drops to 0 in one frame.
  Frame();
  EXPECT_EQ(agent_->GetMoveSpeed(), 0);
  EXPECT_EQ(agent_->GetLocalMoveVelocity(), engine::Vector3());
  // The character follows the controller.
  EXPECT_FLOAT_EQ(c_->GetPosition().x, agent_->transform()->position().x);
}

TEST_F(LocalAgentMovementTest, AStoredSpeedAboveTheCapMovesAtTheCap) {
  // The override lifts the run maximum above the stored 50, so the limit of 30 seen below has to
  // come from the separate cap on the velocity and not from the run speed.
  settings::RowOverrideCache::GetInstance().RunSpeedOverride = 100.0f;
  agent_->SetMoveSpeed(50);
  const float z0 = c_->GetPosition().z;
  Hold({0, 1}, 0.01f);
  EXPECT_GT(agent_->GetMoveSpeed(), 30) << "the stored speed is not reduced";
  EXPECT_FLOAT_EQ(agent_->GetLocalMoveVelocity().z, 30);
  // At the cap, 30 × 0.01 s gives 0.3. Moving at the stored 50 would give 0.5, far outside the
  // tolerance of 0.02.
  EXPECT_NEAR(c_->GetPosition().z - z0, 0.3f, 0.02f);
}

TEST_F(LocalAgentMovementTest, GravityPullsAtTwentyAndLandingClearsIt) {
  c_->SetPositionMoveViewPoint({0, 1, 0});
  AdvanceEngineTime(0.1f);
  // Called directly so that exactly one gravity step is measured: 20 × 0.1 s = 2.0.
  agent_->ApplyGravity();
  EXPECT_FLOAT_EQ(agent_->GetFallSpeed(), 2.0f);
  EXPECT_LT(c_->GetPosition().y, 1.0f);
  // The loop is bounded, so a character that never lands fails the checks below instead of hanging
  // the run. The extra frame after it matters because the loop can end just under 0.05 with the
  // character still falling, and the fall speed is cleared only by landing.
  for (int i = 0; i < 60 && c_->GetPosition().y > 0.05f; ++i) Frame();
  Frame();
  EXPECT_NEAR(c_->GetPosition().y, 0, 0.1f);
  EXPECT_EQ(agent_->GetFallSpeed(), 0);
  EXPECT_EQ(Current(), "Stand");
}

// The floor's top lies 0.5 above its centre. A centre at -0.7 therefore puts the ground at -0.2,
// which the probe reaches, and a centre at -2.0 puts it at -1.5, about 1.3 below the character and
// out of reach.
TEST_F(LocalAgentMovementTest, GroundDroppingWithinTheProbeKeepsTheStateAndFartherDoesNot) {
  // The floor under the standing character sinks: 0.2 is within the 0.3 probe.
  objects_[0]->transform()->SetPosition({0, -0.7f, 0});
  // Hands the moved transform to the physics scene before the frame probes the ground. Without it
  // the probe could still meet the floor at its old height.
  engine::Physics::SyncTransforms();
  Frame();
  EXPECT_EQ(Current(), "Stand");
  EXPECT_TRUE(controller_->isGrounded());
  EXPECT_NEAR(c_->GetPosition().y, -0.2f, 0.1f) << "the character follows the probe";
  objects_[0]->transform()->SetPosition({0, -2.0f, 0});
  engine::Physics::SyncTransforms();
  Frame();
  EXPECT_EQ(Current(), "Airborne");
}

TEST_F(LocalAgentMovementTest, WithoutOverlapRecoveryAZeroMoveMovesNothingAndSendsNothing) {
  // With recovery on, a controller may be shifted out of something it overlaps even by a zero
  // move. Turning it off makes the result depend on the requested motion alone: false for zero,
  // true for 0.1.
  controller_->SetEnableOverlapRecovery(false);
  const engine::Vector3 before = c_->GetPosition();
  EXPECT_FALSE(agent_->MoveWithCollision({}));
  EXPECT_TRUE(agent_->MoveWithCollision({0.1f, 0, 0}));
  EXPECT_EQ(c_->GetPosition(), before) << "the position goes to the commander only from a frame's move";
  controller_->SetEnableOverlapRecovery(true);
}

TEST_F(LocalAgentMovementTest, CapsulesOverlapByHeightAndDistance) {
  // limitSq is the square of two radii, (2 × 0.3)² = 0.36. The test works on squared distances, so
  // the limit has to change together with the radius.
  const float r = 0.3f, limitSq = 0.36f;
  struct Case {
    engine::Vector3 a, b;
    bool overlap;
    float allowedSq;
  };
  // In the fourth case the lower capsule's top sphere is centred at 1.8 - 0.3 = 1.5 and the upper
  // one's bottom sphere at 1.7 + 0.3 = 2.0. That gap of 0.5 leaves 0.36 - 0.25 = 0.11 for the
  // squared horizontal distance: 0.1² = 0.01 fits, 0.55² = 0.3025 does not. The fifth case also
  // shows that the allowed distance is reported even when the answer is false.
  const Case cases[] = {
      {{0, 0, 0}, {0.4f, 0, 0}, true, limitSq},       // side by side, closer than two radii
      {{0, 0, 0}, {0.7f, 0, 0}, false, 0},            // farther apart
      {{0, 1.81f, 0}, {0.1f, 0, 0}, false, 0},        // above the other's top
      {{0, 1.7f, 0}, {0.1f, 0, 0}, true, limitSq - 0.5f * 0.5f},   // only the rounded ends meet
      {{0, 1.7f, 0}, {0.55f, 0, 0}, false, limitSq - 0.5f * 0.5f}, // ends meet, but too far for them
  };
  for (const Case& k : cases) {
    engine::Vector2 delta;
    float distSq = 0, allowedSq = 0;
    EXPECT_EQ(LocalCharacterAgent::CapsulesOverlap(k.a, 1.8f, k.b, 1.8f, r, limitSq, delta, distSq, allowedSq),
              k.overlap)
        << k.a.y << " " << k.b.x;
    EXPECT_NEAR(allowedSq, k.allowedSq, 1e-4f) << k.a.y << " " << k.b.x;
  }
}

TEST_F(LocalAgentMovementTest, AnotherCharacterPushesByTheAllowedDistancePlusTheMargin) {
  auto spawn = Spawn(5);
  std::unique_ptr<Character> other = Character::Create(*spawn, false);
  ASSERT_NE(other, nullptr);
  auto* otherAgent = dynamic_cast<CharacterAgent*>(
      battle::BattleSession::GetCharacterHooks().createAgent(Kind::kRemote, other.get(), {}, "Other"));
  ASSERT_NE(otherAgent, nullptr);
  otherAgent->Initialise();
  // The agent finds other characters through the context's player table, so without this entry the
  // walk below would meet nobody. The key is the number the character was spawned with.
  Context().GetPlayers()[5] = otherAgent;
  const float r = Values().SeparationRadius;

  struct Case {
    engine::Vector3 other;
    bool pushed;
    float pushX;
  };
  // In the second case the other stands 0.4 to the left, so the push goes right, along +x. It
  // closes the gap between 0.4 and two radii and adds the margin, so the pair ends slightly apart
  // instead of exactly touching.
  const Case cases[] = {
      {{0, 0, 0}, false, 0},                                            // the same spot: no direction
      {{-0.4f, 0, 0}, true, 2 * r - 0.4f + Values().SeparationMargin},  // parted to 2r plus the margin
      {{-0.4f, -2.5f, 0}, false, 0},                                    // far below
  };
  for (const Case& k : cases) {
    other->SetPositionMoveViewPoint(k.other);
    bool pushed = false;
    engine::Vector2 push;
    agent_->ComputeSeparationPush({0, 0, 0}, pushed, push);
    EXPECT_EQ(pushed, k.pushed) << k.other.x << " " << k.other.y;
    EXPECT_NEAR(push.x, k.pushX, 1e-4f) << k.other.x << " " << k.other.y;
  }
  // Walking into the other character ends no closer than the allowed distance.
  other->SetPositionMoveViewPoint({-0.5f, 0, 0});
  for (int i = 0; i < 30; ++i) Hold({-1, 0});
  // The 0.05 is slack for a step taken before the push answers it. The absolute value accepts
  // either side, since the rule is about distance and not about where the character ends up.
  EXPECT_GE(std::fabs(c_->GetPosition().x - -0.5f), 2 * r - 0.05f);

  // The table holds a plain pointer, so the entry goes first. Were it erased after the agent is
  // released and its character destroyed, a lookup in between would reach a dead object.
  Context().GetPlayers().erase(5);
  otherAgent->Release();
  other->Destroy();
}

TEST_F(LocalAgentMovementTest, TheCapsuleFollowsTheMotionState) {
  const float r = controller_->radius();
  struct Case {
    int32_t motion;
    float height;
  };
  // A height of twice the radius is the least a capsule can have, since the two rounded ends then
  // meet and form a sphere. Those rows therefore depend on the controller's radius, while the
  // others come straight from the settings.
  const Case cases[] = {{1, Values().StandingHeight}, {3, Values().CrouchingHeight}, {4, 2 * r},
                        {42, 2 * r},  {18, Values().LowHeight},    {29, Values().LowHeight},
                        {24, Values().CrouchingHeight}, {49, Values().StandingHeight}, {60, Values().StandingHeight}};
  for (const Case& k : cases) EXPECT_FLOAT_EQ(LocalCharacterAgent::CapsuleHeightFor(k.motion, r), k.height) << k.motion;
  s_->crouch.Enter(true);
  Frame();
  EXPECT_FLOAT_EQ(controller_->height(), Values().CrouchingHeight);
  // A centre at half the height keeps the bottom of the capsule at the character's origin. If the
  // height shrank around an unchanged centre, the capsule would lift off the ground.
  EXPECT_FLOAT_EQ(controller_->center().y, Values().CrouchingHeight / 2);
}

TEST_F(LocalAgentMovementTest, SprintingSetsItsGatesAndLeavingItTheAfterGate) {
  // The states change the motion state as they are entered.
  const float t = engine::Time::time();
  s_->sprint.Enter();
  ASSERT_EQ(c_->GetMotionState(), 2) << Current();
  // The gates are points in time and not durations. No frame runs in this test, so engine time
  // stays at t and the deadlines can be compared directly.
  EXPECT_FLOAT_EQ(agent_->GetSprintGateA(), t + Values().SprintDelayA);
  EXPECT_FLOAT_EQ(agent_->GetSprintGateB(), t + Values().SprintDelayB);
  EXPECT_EQ(agent_->GetClimbGateUntil(), 0) << "no climb target known";
  s_->stand.Enter(true);
  EXPECT_FLOAT_EQ(agent_->GetAfterSprintUntil(), t + Values().LeaveSprintDelay);
  // Set by hand because no search for targets runs here. The climb gate is taken from the flag at
  // the moment sprint is entered, so sprint has to be entered a second time to show it.
  agent_->SetClimbTargetAvailableFlag(true);
  s_->sprint.Enter();
  EXPECT_FLOAT_EQ(agent_->GetClimbGateUntil(), t + Values().ClimbGateDelay);
}

TEST_F(LocalAgentMovementTest, PoseReportsCarryWhatMovedAtMostEightASecond) {
  // Standing still: the first report after the baseline (it carries y), then none.
  agent_->ResetPoseBaseline();
  for (int i = 0; i < 20; ++i) Frame();
  // Copied before Sent(), which also empties the record. That emptying is what lets a later count
  // speak only of the frames since the previous one.
  const auto first = channels_.sent;
  ASSERT_EQ(Count(Sent(), 1), 1u);
  EXPECT_EQ(std::get<1>(first[0]) & 0b10, 0b10) << "the first report carries y";
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_EQ(Count(Sent(), 1), 0u);
  // A step under 0.01 is not reported; the last sent value stays, so the next one is.
  const auto step = [&] {
    const engine::Vector3 p = c_->GetPosition();
    c_->SetPositionMoveViewPoint({p.x + 0.009f, p.y, p.z});
    // A frame of 0.2 s is longer than the 0.125 s that eight reports a second leave between two,
    // so the rate limit cannot be what holds the first step back. Only its size can: 0.009 is
    // under 0.01, while the second step lies 0.018 from the last sent value and goes out.
    Frame(0.2f);
    return channels_.sent;
  };
  EXPECT_TRUE(step().empty());
  const auto second = step();
  ASSERT_EQ(Count(Sent(), 1), 1u);
  EXPECT_EQ(std::get<1>(second[0]), 0b1) << "x alone";
  // At most eight a second however much the character moves.
  for (int i = 0; i < 50; ++i) {
    const engine::Vector3 p = c_->GetPosition();
    c_->SetPositionMoveViewPoint({p.x, p.y, p.z + 0.1f});
    // Fifty frames of 0.02 s make one second, and each moves 0.1, ten times the threshold. Without
    // the rate limit there would be a report for every frame.
    Frame(0.02f);
  }
  EXPECT_LE(Count(Sent(), 1), 8u);
  // A forced report goes out at once when something changed, and not when nothing did.
  const engine::Vector3 p = c_->GetPosition();
  c_->SetPositionMoveViewPoint({p.x, p.y, p.z + 0.1f});
  agent_->ForcePoseReport();
  EXPECT_EQ(Count(Sent(), 1), 1u);
  agent_->ForcePoseReport();
  EXPECT_EQ(Count(Sent(), 1), 0u);
}

TEST_F(LocalAgentMovementTest, MotionStateReportsByKindAndKindZeroOnlyClears) {
  // Pairs of motion state and report kind. Several states share a kind: 20, 21, 29 and 30 report 7
  // just as 18 does, and 2 and 49 report 1 like state 1. A new state needs a deliberate choice
  // here, because the receiver sees only the kind.
  const int32_t table[][2] = {{1, 1}, {3, 3}, {4, 4}, {5, 5}, {18, 7}, {19, 8}, {27, 9}, {28, 10},
                              {20, 7}, {21, 7}, {29, 7}, {30, 7}, {2, 1}, {49, 1}};
  for (const auto& k : table) EXPECT_EQ(LocalCharacterAgent::MotionReportKind(k[0]), k[1]) << k[0];
  agent_->QueueStateReport(0);
  // Kind 0 takes the pending slot like any other, and the frame then empties the slot without
  // sending. Queueing it is thus a way to cancel a report that has not gone out yet.
  ASSERT_NE(agent_->GetPendingReport(), nullptr);
  Frame();
  EXPECT_EQ(Count(Sent(), 3), 0u);
  EXPECT_EQ(agent_->GetPendingReport(), nullptr);
  // The last one-shot of a frame wins.
  agent_->QueueStateReport(4);
  agent_->QueueStateReport(7);
  // There is a single pending slot, so 7 overwrites 4 and one message leaves. The exact size of 1
  // can be checked because Sent() emptied the record a few lines earlier.
  agent_->FlushPendingReport();
  ASSERT_EQ(channels_.sent.size(), 1u);
  EXPECT_EQ(std::get<1>(channels_.sent[0]), 7);
}

TEST_F(LocalAgentMovementTest, TheLeanIsAppliedAndSentOnlyOnChange) {
  battle::InputState& in = battle::InputState::GetInstance();
  in.LeanLeft = true;
  Frame();
  // State 2 is the lean to the left and 1 is no lean. The message goes out when the state differs
  // from the one before, so the frame between the two requests stays silent.
  EXPECT_EQ(agent_->GetLeanState(), 2);
  EXPECT_EQ(c_->GetRequestedLeanSide(), 2);
  EXPECT_EQ(Count(Sent(), 27), 1u);
  Frame();
  EXPECT_EQ(Count(Sent(), 27), 0u) << "kept without another request";
  in.LeanNone = true;
  Frame();
  EXPECT_EQ(agent_->GetLeanState(), 1);
  EXPECT_EQ(Count(Sent(), 27), 1u);
}

// ---- input ----

TEST_F(LocalAgentMovementTest, TheMoveLockDrivesTheStickAndTheBodyOverrideClearsIt) {
  battle::InputState& in = battle::InputState::GetInstance();
  // Lock 2 holds only while sprinting with the mode flag; leaving that makes it 1.
  in.AutoMoveLock = 2;
  // The agent is standing, so lock 2 falls to 1. The lock then writes a full forward stick and
  // mode 3 into the shared input, and whatever reads the input afterwards sees the same values as
  // from a player pushing forward.
  agent_->ReadMoveLock();
  EXPECT_EQ(in.AutoMoveLock, 1);
  EXPECT_EQ(in.Move, engine::Vector2(0, 1));
  EXPECT_EQ(in.MoveMode, 3) << "sprint when allowed";
  s_->sprint.Enter();
  Frame();
  agent_->SetModeToggle(true);
  // Set again because the earlier read lowered the lock to 1. Now both conditions hold, sprinting
  // and the mode flag, so it stays at 2 and asks for mode 4.
  in.AutoMoveLock = 2;
  agent_->ReadMoveLock();
  EXPECT_EQ(in.AutoMoveLock, 2);
  EXPECT_EQ(in.MoveMode, 4);
  // The frame reset keeps the lock, so the next frame walks on by itself.
  in.ResetFrame();
  EXPECT_EQ(in.AutoMoveLock, 2);
  c_->SetBodyOverride(true);
  agent_->ReadMoveLock();
  EXPECT_EQ(in.AutoMoveLock, 0);
  c_->SetBodyOverride(false);
}

TEST_F(LocalAgentMovementTest, AimWishAndTheQuietWalkLatch) {
  struct Case {
    bool toggle;
    bool latch;
    int32_t phase;
    bool wants;
  };
  // With the flag off, phase 2 means aiming and phase 1 does not. With the flag on and no latch,
  // phase 0 already means aiming and phase 3 does not. The latch cancels the flag's effect, so the
  // last two rows give the same answers as the first two.
  const Case cases[] = {{false, false, 2, true}, {false, false, 1, false}, {true, false, 0, true},
                        {true, false, 3, false}, {true, true, 1, false},   {true, true, 2, true}};
  for (const Case& k : cases) {
    // The flag has to be set before the latch, since switching the flag on clears the latch. In
    // the other order the rows with both set would run without the latch.
    agent_->SetModeToggle(k.toggle);
    agent_->SetQuietWalkLatch(k.latch);
    agent_->SetInputPhase(k.phase);
    EXPECT_EQ(agent_->WantsAim(), k.wants) << k.toggle << k.latch << k.phase;
  }
  agent_->SetQuietWalkLatch(true);
  // The last table row already set the flag, so this shows that the call itself clears the latch
  // and that no change from off to on is needed.
  agent_->SetModeToggle(true);
  EXPECT_FALSE(agent_->GetQuietWalkLatch()) << "switching the mode flag on clears the latch";
  // Mode 4 sets the latch, and repeating it must not toggle it off again, because the same mode
  // arrives frame after frame while it is held. A change to mode 2 releases it.
  agent_->SetLastMoveMode(4);
  EXPECT_TRUE(agent_->GetQuietWalkLatch());
  agent_->SetLastMoveMode(4);
  EXPECT_TRUE(agent_->GetQuietWalkLatch());
  agent_->SetLastMoveMode(2);
  EXPECT_FALSE(agent_->GetQuietWalkLatch());
  // A mode-off request clears the flag in the frame.
  battle::InputState::GetInstance().ModeOffRequest = true;
  Frame();
  EXPECT_FALSE(agent_->GetModeToggle());
}

TEST_F(LocalAgentMovementTest, BothLoadoutKeysHandleOnlyTheFirst) {
  battle::InputState& in = battle::InputState::GetInstance();
  ASSERT_NE(c_->GetLoadoutEquipment1(), nullptr);
  // With the toggle allowed, the key of the slot already in use is ignored, which would hide which
  // of the two keys was handled first.
  agent_->SetAllowSlotToggle(false);
  const int before = agent_->GetSwitchRequestCount();
  in.PrimarySlotRequest = in.AlternateSlotRequest = true;
  Frame();
  ASSERT_EQ(agent_->GetSwitchRequestCount(), before + 1);
  EXPECT_EQ(agent_->GetLastSwitchRequest()->Item, c_->GetLoadoutEquipment1());
  // With the slot toggle the key of the body mode in use does nothing.
  agent_->SetAllowSlotToggle(true);
  // Presses just the key that belongs to the current body mode: primary for 1, alternate for 2.
  // The request count must therefore stay where the first half left it.
  in.PrimarySlotRequest = c_->GetBodyMode() == 1;
  in.AlternateSlotRequest = c_->GetBodyMode() == 2;
  Frame();
  EXPECT_EQ(agent_->GetSwitchRequestCount(), before + 1);
}

// With an override of (1, 0), the stick decides whether it counts, by the sign of their dot
// product. (0.5, 0.5) gives 0.5 and yields the whole override, not a scaled one; (0, 1) gives 0
// and (-0.5, 0.2) gives -0.5, and both yield no movement at all. Without an override the stick
// passes through unchanged.
TEST(InputStateTest, TheMoveVectorTakesTheOverrideOnlyAlongTheStick) {
  battle::InputState& in = battle::InputState::GetInstance();
  in.ResetAll();
  // The move override lives in the battle session, so GetMoveVector needs an active one. This test
  // runs without the fixture and has to install it itself.
  battle::ActiveBattle::SetSession(std::make_unique<battle::BattleSession>(battle::ActiveBattle::GetContext()));
  battle::BattleSession& session = *battle::ActiveBattle::GetSession();
  struct Case {
    engine::Vector2 stick;
    bool override;
    engine::Vector2 result;
  };
  const Case cases[] = {{{0, 0}, true, {0, 0}},     {{0, 1}, true, {0, 0}},    {{0.5f, 0.5f}, true, {1, 0}},
                        {{-0.5f, 0.2f}, true, {0, 0}}, {{0, 1}, false, {0, 1}}};
  for (const Case& k : cases) {
    session.SetMoveOverride({1, 0}, k.override);
    in.Move = k.stick;
    EXPECT_EQ(in.GetMoveVector(), k.result) << k.stick.x << "," << k.stick.y;
  }
  // Session and input are shared by the whole process. Leaving them set would carry the override
  // and the last stick value into the next test.
  battle::ActiveBattle::SetSession(nullptr);
  in.ResetAll();
}

TEST(InputStateTest, TheFrameResetKeepsTheLockAndTheConfirmationAndResetAllClearsThem) {
  battle::InputState& in = battle::InputState::GetInstance();
  in.ResetAll();
  // Each field gets a value other than its default before the reset, so a field the reset leaves
  // out shows up. The touch phase rests at -1 and not at 0, so clearing it with a plain zero would
  // be wrong.
  in.AutoMoveLock = 1;
  in.StateConfirmPressed = true;
  in.TouchPosition = engine::Vector2(3, 4);
  in.Move = {1, 0};
  in.MoveMode = 3;
  in.CrouchRequest = in.LeanLeft = true;
  in.Requests[1] = true;
  in.LookDelta = {1, 1};
  in.LookTouchPhase = 1;
  in.ResetFrame();
  EXPECT_EQ(in.AutoMoveLock, 1);
  EXPECT_TRUE(in.StateConfirmPressed);
  EXPECT_TRUE(in.TouchPosition.has_value());
  EXPECT_EQ(in.Move, engine::Vector2());
  EXPECT_EQ(in.MoveMode, 0);
  EXPECT_FALSE(in.CrouchRequest || in.LeanLeft || in.Requests[1]);
  EXPECT_EQ(in.LookDelta, engine::Vector2());
  EXPECT_EQ(in.LookTouchPhase, -1);
  in.ResetAll();
  EXPECT_EQ(in.AutoMoveLock, 0);
  EXPECT_FALSE(in.StateConfirmPressed);
  EXPECT_FALSE(in.TouchPosition.has_value());
}

TEST(InputStateTest, TheLookHistoryIsBounded) {
  battle::LookDeltaHistory history;
  for (int i = 0; i < 10; ++i) history.Update(1, 3, {float(i), 0}, 1);
  EXPECT_EQ(history.Count(), 4u) << "the length plus one";
  // Of the values 0 to 9, a length of 3 keeps four: 6, 7, 8 and 9. Index 0 is the oldest of them,
  // so older entries are dropped from the front.
  EXPECT_EQ(history.At(0).x, 6);
  // A requested length of 1000 does not lift the fixed limit. Five hundred updates are enough to
  // run into kCapacity, where the count stops.
  for (int i = 0; i < 500; ++i) history.Update(2, 1000, {1, 0}, 1);
  EXPECT_EQ(history.Count(), battle::LookDeltaHistory::kCapacity);
  history.Update(3, 3, {1, 0}, 3);
  EXPECT_EQ(history.Count(), 0u) << "mode 3 empties between touches";
  history.Update(0, 3, {1, 0}, 1);
  EXPECT_EQ(history.Count(), 0u) << "mode 0 keeps nothing";
}

TEST(InputStateTest, ADirectLookDeltaHidesTheSwipe) {
  // A local input state is enough, as GetDelta reads what it is given. The singleton stays
  // untouched and nothing needs resetting.
  battle::InputState in;
  const auto& v = Values();
  in.TouchDelta = {10, 20};
  EXPECT_EQ(LookInput::GetDelta(in, false, 1, 1, 0), engine::Vector2(10 * v.LookSensitivity.x, 20 * v.LookSensitivity.y));
  in.Requests[1] = true;
  // Requests[1] switches to the firing sensitivity, and the scale of 0.5 halves the swipe first:
  // 10 and 20 become 5 and 10.
  EXPECT_EQ(LookInput::GetDelta(in, false, 0.5f, 0.5f, 0),
            engine::Vector2(5 * v.LookSensitivityFiring.x, 10 * v.LookSensitivityFiring.y));
  in.LookDelta = {0.5f, 0};
  // The direct delta comes back exactly as set, even with scales of 2 and a swipe still present.
  // Neither scale nor sensitivity may touch it.
  EXPECT_EQ(LookInput::GetDelta(in, false, 2, 2, 2), engine::Vector2(0.5f, 0));
}

// ---- look ----

TEST(LookClampTest, TheAngleStaysWithinTheRangeAroundTheCentre) {
  // Columns are angle, centre, half range and result. 200 around 0 is really -160, so it stops at
  // -90, returned as 270; results lie within 0 to 360, which is why -30 comes back as 330. Around
  // 180 with 30 the range is 150 to 210, so 100 rises to 150. A range of 400 covers the whole
  // circle and clamps nothing.
  const float cases[][4] = {{350, 0, 90, 350}, {200, 0, 90, 270}, {150, 0, 90, 90}, {-30, 0, 90, 330},
                            {45, 0, 90, 45},   {100, 180, 30, 150}, {170, 180, 30, 170}, {10, 0, 400, 10}};
  for (const auto& k : cases)
    EXPECT_NEAR(LocalCharacterAgent::ClampAngleAround(k[0], k[1], k[2]), k[3], 1e-4f) << k[0] << " " << k[1];
}

// The look turns the aim offset within the look frame.
float Pitch(const Character& c) {
  // Euler angles come as 0 to 360, so 350 is read as -10. Looking up is negative here while the
  // look limits count up as positive, hence the tests compare the limits with the negated pitch.
  const float x = c.GetAimOffsetAngles().x;
  return x > 180 ? x - 360 : x;
}
// Left in 0 to 360, unlike the pitch: 90 degrees to the left reads 270. Tests that expect small
// angles on either side of zero pass it through Signed first.
float Yaw(const Character& c) { return c.GetAimOffsetAngles().y; }

TEST_F(LocalAgentMovementTest, LookTurnsFreelyStopsAtThePitchLimitsAndSkipsNaN) {
  battle::InputState& in = battle::InputState::GetInstance();
  in.LookDelta = {30, 0};
  agent_->ApplyLook();
  EXPECT_NEAR(Yaw(*c_), 30, 1e-3f);
  EXPECT_EQ(agent_->GetAppliedLookInput(), engine::Vector2(30, 0));
  in.LookDelta = {200, 0};
  agent_->ApplyLook();
  EXPECT_NEAR(Yaw(*c_), 230, 1e-3f) << "no yaw limit";
  // Up by more than the limit: the upward pitch stops at it.
  in.LookDelta = {0, 500};
  agent_->ApplyLook();
  EXPECT_NEAR(-Pitch(*c_), agent_->GetLookLimits().y, 1e-3f);
  in.LookDelta = {0, -1000};
  agent_->ApplyLook();
  EXPECT_NEAR(-Pitch(*c_), agent_->GetLookLimits().x, 1e-3f);
  // A not-a-number input leaves the rotation as it is.
  const engine::Quaternion before = c_->GetAimRotationA();
  for (LocalCharacterAgent::LookDriver d :
       {LocalCharacterAgent::LookDriver::kFree, LocalCharacterAgent::LookDriver::kLimited,
        LocalCharacterAgent::LookDriver::kClamped, LocalCharacterAgent::LookDriver::kAnchor}) {
    // Just x is not a number, and the finite y must not be applied either: the whole input is
    // dropped. The pitch rests at its lower limit from the step before, so an upward turn of 1
    // would not be hidden by the clamp.
    in.LookDelta = {std::nanf(""), 1};
    switch (d) {
      case LocalCharacterAgent::LookDriver::kFree: agent_->ApplyLook(); break;
      case LocalCharacterAgent::LookDriver::kLimited: agent_->ApplyLookInSector(); break;
      case LocalCharacterAgent::LookDriver::kClamped: agent_->ApplyLookWithRoomTest(); break;
      default: agent_->ApplyLookSettingsSector(); break;
    }
    // A quaternion and its negative are the same rotation, so the absolute dot product is
    // compared. A turn of one degree would give cos(0.5°), about 0.99996, well outside the
    // tolerance of 1e-6.
    EXPECT_NEAR(std::fabs(engine::Quaternion::Dot(c_->GetAimRotationA(), before)), 1, 1e-6f);
  }
  // No input: nothing applied this frame.
  in.LookDelta = {};
  agent_->ApplyLook();
  EXPECT_EQ(agent_->GetAppliedLookInput(), engine::Vector2());
}

TEST_F(LocalAgentMovementTest, SectorLooksKeepTheYawNearTheBodyAndTheRoomTestBlocksTurning) {
  battle::InputState& in = battle::InputState::GetInstance();
  in.LookDelta = {120, 0};
  agent_->ApplyLookInSector();
  EXPECT_NEAR(Yaw(*c_), 90, 1e-3f);
  // From 90 the turn of -200 leads to -110, beyond the left edge of the sector. It stops at -90,
  // which Yaw reports as 270.
  in.LookDelta = {-200, 0};
  agent_->ApplyLookInSectorB();
  EXPECT_NEAR(Yaw(*c_), 270, 1e-3f);
  // A wall to the right: turning right finds no room, so the yaw stays.
  ResetLook();
  EXPECT_TRUE(agent_->HasRoomAtYaw(60));
  // Yaw 90 faces along +x, so the box stands just where the probe looks when the character turns
  // right. The check at 60 has to come before the box is placed.
  Box({Values().RoomProbeForward, 1, 0}, {0.3f, 2, 0.3f});
  EXPECT_FALSE(agent_->HasRoomAtYaw(90));
  EXPECT_TRUE(agent_->HasRoomAtYaw(-90));
  in.LookDelta = {90, 0};
  // The turn is refused as a whole and not shortened to the last free angle, so the yaw stays at
  // 0. The turn to the left is then applied in full.
  agent_->ApplyLookWithRoomTest();
  EXPECT_NEAR(Signed(Yaw(*c_)), 0, 1e-3f);
  in.LookDelta = {-40, 0};
  agent_->ApplyLookWithRoomTest();
  EXPECT_NEAR(Signed(Yaw(*c_)), -40, 1e-3f);
}

TEST_F(LocalAgentMovementTest, ResettingTheLookLimitsTurnsBodyAndLookToTheView) {
  agent_->SetLookLimits({-10, 10});
  c_->SetRotationMoveViewPoint(engine::Quaternion::identity());
  c_->SetLookRotation(engine::Quaternion::identity());
  c_->SetAimAngles({0, 70, 0});  // the player looked 70 degrees right of the body
  const engine::Vector3 height = c_->GetStateHeight();
  // The body faces 0 and the aim is 70 to its right, so the view points at 70. Body and look both
  // take that yaw, and the narrowed limits of -10 to 10 give way to the settings.
  agent_->ResetLookLimits();
  Session().Update();  // the commander's targets are commands
  EXPECT_EQ(agent_->GetLookLimits(), Values().LookLimits);
  EXPECT_NEAR(c_->GetRotation().eulerAngles().y, 70, 1e-3f);
  EXPECT_NEAR(c_->GetLookRotation().eulerAngles().y, 70, 1e-3f);
  // The body turned about its view point's offset: the offset turns with it, its height stays.
  EXPECT_NEAR(c_->GetStateHeight().y, height.y, 1e-4f);
}

TEST_F(LocalAgentMovementTest, LookInputClearsTheAimCorrectionAndOverridesTheAssistBeyondTheStep) {
  battle::InputState& in = battle::InputState::GetInstance();
  agent_->SetAimCorrection({5, 5});
  in.LookDelta = {};
  AdvanceEngineTime(0.1f);
  // The correction acts as a rate: 5 per second over 0.1 s gives 0.5. This is why engine time has
  // to be advanced first.
  EXPECT_NEAR(agent_->ComputeLookDelta().x, 0.5f, 1e-4f) << "the correction drifts the view without input";
  in.LookDelta = {1, 0};
  agent_->ComputeLookDelta();
  EXPECT_EQ(agent_->GetAimCorrection(), engine::Vector2());
  // With a step angle, only the input beyond it remains.
  agent_->GetLookCorrection().stepAngle = 2;
  // The step angle of 2 is taken off the input: 3 leaves 1, while 1.5 lies wholly within the step
  // and leaves nothing, not a negative turn.
  in.LookDelta = {3, 0};
  EXPECT_NEAR(agent_->ComputeLookDelta().x, 1, 1e-4f);
  in.LookDelta = {1.5f, 0};
  EXPECT_EQ(agent_->ComputeLookDelta(), engine::Vector2());
  // Without one, the remaining assist adds to the input.
  agent_->GetLookCorrection() = {{4, 0}, {1, 0}, 0};
  in.LookDelta = {1, 1};
  EXPECT_EQ(agent_->ComputeLookDelta(), engine::Vector2(4, 1));
}

TEST_F(LocalAgentMovementTest, ThePoseRollsWithTheLeanAndSwaysAfterTheLook) {
  LocalCharacterAgent::CameraPose pose;
  agent_->FillPose(pose);
  EXPECT_EQ(agent_->GetSwayOffset(), engine::Vector2());
  EXPECT_EQ(pose.position, c_->GetPosition());
  // Looking right sways the view toward it, a little each frame.
  battle::InputState::GetInstance().LookDelta = {10, 0};
  agent_->ApplyLook();
  AdvanceEngineTime(0.02f);
  agent_->FillPose(pose);
  const float target = std::atan(10 * 0.2f) / (2 * engine::Mathf::PI) * Values().SwayScale;
  // The sway closes a fraction of the distance per frame, 0.02 × 4.5 = 0.09, starting from 0. The
  // input is bent by the arc tangent first, so a fast look cannot push the target beyond a fixed
  // bound: atan(10 × 0.2) is about 1.107.
  EXPECT_NEAR(agent_->GetSwayOffset().x, target * 0.02f * 4.5f, 1e-5f);
  // A lean rolls the body and, by more, the view.
  c_->SetLeanAmount(1);
  agent_->FillPose(pose);
  // Body and view roll in opposite directions in these angles, and the view by LeanRollExtra more.
  // Signed is needed because a small negative roll reads as nearly 360.
  EXPECT_NEAR(Signed(pose.rotation.eulerAngles().z), -Values().LeanRollAngle, 1e-2f);
  EXPECT_NEAR(Signed(pose.viewRotation.eulerAngles().z), Values().LeanRollAngle + Values().LeanRollExtra, 1e-2f);
}

// ---- traversal ----

/// A vertical strip in the plane z = 0, x within -1..1, y within 0..height.
class StripPlane final : public IPlanarWorld, public ITraversalContext {
 public:
  explicit StripPlane(float height) : height_(height) {}
  engine::Vector3 Move(const engine::Vector3& p, const engine::Vector3& step) override {
    ++moves;
    // Sideways steps are held at the edges, but the height passes unclamped, so the plane can be
    // left only vertically. Contains matches this by testing the upper edge alone.
    return {std::clamp(p.x + step.x, -1.0f, 1.0f), p.y + step.y, 0};
  }
  bool Contains(const engine::Vector3& p) const override { return p.y <= height_; }
  IPlanarWorld* GetPlanarWorld() override { return this; }
  int moves = 0;

 private:
  float height_;
};

/// Records the primary signal of the state it stands in for.
class RecordingAnchor final : public ITraversalAnchor {
 public:
  // The anchor is unrotated and runs straight up from y 0 to y 3, so a character's place on it is
  // its y alone. The start heights 2.99 and 1 in the test depend on that.
  engine::Quaternion GetAnchorRotation() const override { return engine::Quaternion::identity(); }
  engine::Vector3 GetBasePoint() const override { return {0, 0, 0}; }
  engine::Vector3 GetRaisedPoint() const override { return {0, 3, 0}; }
};

TEST_F(LocalAgentMovementTest, TheAnchoredMoveStopsAtTheEndsAndIgnoresSideways) {
  RecordingAnchor anchor;
  s_->anchorClimb.Enter();
  Frame();
  battle::InputState& in = battle::InputState::GetInstance();
  in.Move = {1, 0};
  EXPECT_EQ(agent_->MoveOnAnchor(anchor), 4) << "sideways only";
  c_->SetPositionMoveViewPoint({0, 2.99f, 0});
  in.Move = {0, 1};
  // Repeated because the result must hold while the stick stays forward. The first step covers the
  // missing 0.01 and stops exactly at the raised point; the later ones start there and must
  // neither overshoot nor change the result.
  for (int i = 0; i < 3; ++i) {
    AdvanceEngineTime(0.1f);
    EXPECT_EQ(agent_->MoveOnAnchor(anchor), 0) << "held forward at the upper end, frame " << i;
    EXPECT_EQ(c_->GetPosition(), anchor.GetRaisedPoint());
  }
  c_->SetPositionMoveViewPoint({0, 1, 0});
  in.Move = {0, -1};
  AdvanceEngineTime(0.1f);
  EXPECT_EQ(agent_->MoveOnAnchor(anchor), 3);
  c_->SetMovementLocked(true);
  // The stick still points down, yet the lock gives the same result as purely sideways input: no
  // movement along the anchor.
  EXPECT_EQ(agent_->MoveOnAnchor(anchor), 4);
  c_->SetMovementLocked(false);
}

TEST_F(LocalAgentMovementTest, LeavingThePlaneSignalsOnceAndDropsTheHeightOffset) {
  StripPlane plane(1.0f);
  // The world keeps a bare pointer to this local plane, so it is cleared again at the end of the
  // test, before the plane goes out of scope.
  agent_->GetMovementWorld().traversal = &plane;
  s_->rappel.EnterWithType(1);
  ASSERT_EQ(Current(), "Rappel");
  c_->SetPositionMoveViewPoint({0, 0.5f, 0});
  battle::InputState& in = battle::InputState::GetInstance();
  // Sideways within the plane: the commander takes the slid position.
  in.Move = {1, 0};
  AdvanceEngineTime(0.5f);
  agent_->PlanarTraversalMove();
  EXPECT_EQ(plane.moves, 1);
  EXPECT_GT(c_->GetPosition().x, 0);
  EXPECT_EQ(Current(), "Rappel");
  // Up and out of the plane: one signal, the height offset lower by the exit drop.
  const float height = c_->GetStateHeight().y;
  c_->SetPositionMoveViewPoint({0, 0.99f, 0});
  in.Move = {0, 1};
  // Drops the speed gained in the sideways move, so the climb starts from rest. From 0.99 it takes
  // little more than 0.01 to pass the strip's height of 1 and leave the plane.
  agent_->SetMoveSpeed(0);
  AdvanceEngineTime(0.5f);
  agent_->PlanarTraversalMove();
  EXPECT_NE(Current(), "Rappel");
  EXPECT_LE(c_->GetStateHeight().y, height - Values().TraversalExitDrop + 1e-4f);
  EXPECT_EQ(agent_->GetLookLimits(), Values().LookLimits);
  agent_->GetMovementWorld().traversal = nullptr;
}

}  // namespace
}  // namespace kestrel::character

namespace kestrel::character {
namespace {

void SetMotion(Character& c, int32_t id) {
  // Works on a copy of the record and replaces just the id, so the other fields keep their values.
  // This sets the number without entering a movement state, which lets the key tests visit ids
  // directly.
  battle::MotionStateRecord r = c.GetMotionStateRef();
  r.Id = id;
  c.SetMotionState(r);
}

TEST_F(LocalAgentMovementTest, TheEditorKeysLeanAndMove) {
  using engine::Input;
  namespace key = engine::KeyCode;
  battle::InputState& in = battle::InputState::GetInstance();
  Input::SetKey(key::Q, true);
  agent_->ReadEditorKeyboard();
  EXPECT_TRUE(in.LeanLeft);
  EXPECT_FALSE(in.LeanNone);
  in.ResetFrame();
  agent_->SetLeanState(2);
  agent_->ReadEditorKeyboard();
  EXPECT_FALSE(in.LeanLeft) << "a second lean-left is lean-off";
  EXPECT_TRUE(in.LeanNone);
  Input::Reset();
  in.ResetFrame();

  struct Case {
    engine::Vector2 axes;
    bool caps, shift;
    int mode;
  };
  // Both modifiers need a forward part: (1, 0) with caps or shift stays at mode 2, while (0.5,
  // 0.5) with shift sprints. With both held, caps wins and gives 4. Diagonal axes are also
  // normalised, from a length of about 0.71 to 1.
  const Case cases[] = {
      {{0, 1}, false, false, 2}, {{0, 1}, false, true, 3}, {{0, 1}, true, false, 4}, {{0, 1}, true, true, 4},
      {{1, 0}, true, false, 2},  {{1, 0}, false, true, 2}, {{0.5f, 0.5f}, false, true, 3},
  };
  for (const Case& k : cases) {
    in.ResetFrame();
    // Set for each case because reading any axis input clears the lock, and the frame reset does
    // not touch it. The check after the loop shows the other side: without axes the lock stays.
    in.AutoMoveLock = 1;
    Input::SetAxis("Horizontal", k.axes.x);
    Input::SetAxis("Vertical", k.axes.y);
    Input::SetKey(key::CapsLock, k.caps);
    Input::SetKey(key::LeftShift, k.shift);
    agent_->ReadEditorKeyboard();
    EXPECT_EQ(in.MoveMode, k.mode) << k.axes.x << "," << k.axes.y << " caps " << k.caps << " shift " << k.shift;
    EXPECT_FLOAT_EQ(in.Move.magnitude(), 1.0f);
    EXPECT_EQ(in.AutoMoveLock, 0);
  }
  Input::Reset();
  in.ResetFrame();
  in.AutoMoveLock = 1;
  agent_->ReadEditorKeyboard();
  EXPECT_EQ(in.AutoMoveLock, 1) << "no axes leave the lock";
  EXPECT_EQ(in.MoveMode, 0);
}

TEST_F(LocalAgentMovementTest, TheMouseCountsOnlyWithTheCursorLocked) {
  using engine::Input;
  battle::InputState& in = battle::InputState::GetInstance();
  Input::SetAxis("Mouse X", 1.5f);
  Input::SetAxis("Mouse Y", -1);
  Input::SetMouseButton(0, true);
  Input::SetMouseScrollDelta({0, 1});
  agent_->ReadEditorKeyboard();
  EXPECT_EQ(in.LookDelta, engine::Vector2());
  EXPECT_FALSE(in.Requests[3]);
  EXPECT_FALSE(in.ModeOnRequest);

  Input::SetCursorLocked(true);
  agent_->ReadEditorKeyboard();
  // The mouse axes are doubled: 1.5 and -1 become 3 and -2. Before the cursor was locked the same
  // axes had no effect at all.
  EXPECT_EQ(in.LookDelta, (engine::Vector2{3, -2}));
  EXPECT_TRUE(in.Requests[3]) << "mouse 0 is the second fire control";
  EXPECT_FALSE(in.Requests[1]);
  EXPECT_TRUE(in.ModeOnRequest);
  // Clears the collected input but not the engine's keys and axes, so the mouse still reports
  // movement. The delta of 0.5 set next has to win over it.
  in.ResetFrame();
  in.LookDelta = {0.5f, 0};
  agent_->SetModeToggle(true);
  agent_->ReadEditorKeyboard();
  EXPECT_EQ(in.LookDelta, (engine::Vector2{0.5f, 0})) << "a look delta already set stays";
  // The same input asks for the opposite now that the mode flag is set: on while it is clear, off
  // while it is set, and never both in one frame.
  EXPECT_TRUE(in.ModeOffRequest);
  EXPECT_FALSE(in.ModeOnRequest);
}

TEST_F(LocalAgentMovementTest, TheStanceKeysByMotionStateAndTheSlashByBodyMode) {
  using engine::Input;
  namespace key = engine::KeyCode;
  battle::InputState& in = battle::InputState::GetInstance();
  struct Case {
    int32_t motion;
    bool cCrouch, cStand, zProne, zStand;
  };
  // Each key asks for its own stance or, when already in it, for standing: C stands up from 3, Z
  // from 4 and 36. Motion states 26 and 31 take neither request. Both keys are held throughout, so
  // a single frame can carry a crouch and a prone request together.
  const Case cases[] = {
      {1, true, false, true, false},  {23, true, false, true, false}, {26, false, false, false, false},
      {31, false, false, false, false}, {3, false, true, true, false},  {4, true, false, false, true},
      {36, true, false, false, true},
  };
  Input::SetKey(key::C, true);
  Input::SetKey(key::Z, true);
  for (const Case& k : cases) {
    in.ResetFrame();
    SetMotion(*c_, k.motion);
    agent_->ReadEditorKeyboard();
    EXPECT_EQ(in.CrouchRequest, k.cCrouch) << k.motion;
    EXPECT_EQ(in.StandRequest, k.cStand || k.zStand) << k.motion;
    EXPECT_EQ(in.ProneRequest, k.zProne) << k.motion;
    EXPECT_TRUE(in.FlipRequest) << "C is also the stance toggle";
  }
  Input::Reset();
  Input::SetKey(key::Slash, true);
  for (int32_t mode : {0, 1, 2}) {
    in.ResetFrame();
    c_->SetBodyMode(mode);
    agent_->ReadEditorKeyboard();
    // Slash picks the slot not in use: alternate from body mode 1, primary from mode 2. Mode 0
    // also leads to primary.
    EXPECT_EQ(in.AlternateSlotRequest, mode == 1) << mode;
    EXPECT_EQ(in.PrimarySlotRequest, mode != 1) << mode;
  }
}

// Plays both roles, the source that is searched and the obstacle it finds, and hands itself out.
// The flags can be changed between frames, and uses counts the climbs actually started.
struct ClimbTarget : IObstacle, IObstacleSource {
  bool FindObstacle(const LocalCharacterAgent&, IObstacle*& obstacle, ObstacleInfo& found) override {
    if (!present) return false;
    obstacle = this;
    found = {true, {0, 1, 0.5f}, {}, {}};
    return true;
  }
  bool RequiresButton() const override { return button; }
  bool AllowsRunningUse() const override { return runningNow; }
  void NotifyUsed() override { ++uses; }
  bool present = true;
  bool button = true;
  bool runningNow = false;
  int uses = 0;
};

TEST_F(LocalAgentMovementTest, AClimbTargetIsAnnouncedOnChangeAndClimbedOnRequestOrWhileRunning) {
  ClimbTarget target;
  std::vector<bool> heard;
  const Callback<bool> listener([&](bool on) { heard.push_back(on); });
  EventMessenger::AddListener<bool>(EventIds::At(60), listener);
  agent_->GetMovementWorld().obstacles = &target;
  battle::InputState& in = battle::InputState::GetInstance();
  Frame();
  Frame();
  EXPECT_TRUE(agent_->IsClimbTargetAvailable());
  EXPECT_EQ(target.uses, 0) << "standing, no request";
  // The move mode is set again before each frame, as the input does not outlast one. A single
  // assignment would sprint for just one frame.
  in.MoveMode = 3;
  Frame();
  EXPECT_EQ(target.uses, 0) << "needs its button while running";
  target.present = false;
  Frame();
  EXPECT_EQ(heard, (std::vector<bool>{true, false}));

  // Sprinting toward a target that needs no button: climbed once the sprint gate has run out.
  target.present = true;
  target.button = false;
  in.MoveMode = 3;
  Frame();
  ASSERT_EQ(c_->GetMotionState(), 2) << Current();
  EXPECT_EQ(target.uses, 0) << "within the sprint gate";
  float waited = 0;
  // The 2 s bound ends the loop if the climb never starts, and the count check below then fails
  // instead of the test hanging.
  while (target.uses == 0 && waited < 2) {
    in.MoveMode = 3;
    Frame();
    waited += 0.02f;
  }
  EXPECT_EQ(target.uses, 1);
  // The frame that started the sprint is not counted in waited, so the measured time may fall
  // short of the gate by about 0.02. The 0.03 covers that and the rounding of the sums.
  EXPECT_GE(waited, Values().SprintDelayB - 0.03f);
  // The messenger is global and the listener writes to a local vector, so it has to be removed
  // before the test returns.
  EventMessenger::RemoveListener<bool>(EventIds::At(60), listener);

  // Within the repeat interval of the last climb nothing is searched.
  s_->stand.Enter(true);
  // Marks an obstacle as used just now. The target is present and a request is made, yet it is not
  // even reported as available, because the search itself is skipped. Moving the time back to -100
  // later ends the interval at once.
  agent_->SetLastObstacleTime(engine::Time::time());
  in.JumpRelease = true;
  Frame();
  EXPECT_FALSE(agent_->IsClimbTargetAvailable());
  EXPECT_EQ(target.uses, 1);
  agent_->SetLastObstacleTime(-100);
  target.button = true;
  in.JumpRelease = true;
  Frame();
  EXPECT_EQ(target.uses, 2) << "the climb request";
}

}  // namespace
}  // namespace kestrel::character

namespace kestrel::character {
namespace {

TEST_F(LocalAgentMovementTest, AHintOfTwoOwnersStaysUntilBothReleaseIt) {
  int a = 0, b = 0;
  // The addresses serve purely as owner identities. An owner holds one hint at a time, so asking
  // for another releases its old one: b moving from 500 to 501 takes the count of 500 from 1 to 0.
  // Hint 0 means release, and releasing twice must not push a count below zero.
  agent_->SetOwnerHint(&a, 500);
  agent_->SetOwnerHint(&b, 500);
  agent_->SetOwnerHint(&a, 500);
  EXPECT_EQ(agent_->GetHintRefCount(500), 2) << "asking again for the same hint adds nothing";
  agent_->SetOwnerHint(&a, 0);
  EXPECT_EQ(agent_->GetHintRefCount(500), 1);
  agent_->SetOwnerHint(&b, 501);
  EXPECT_EQ(agent_->GetHintRefCount(500), 0);
  EXPECT_EQ(agent_->GetHintRefCount(501), 1);
  agent_->SetOwnerHint(&b, 0);
  agent_->SetOwnerHint(&b, 0);
  EXPECT_EQ(agent_->GetHintRefCount(501), 0);

  kestrel::testing::LogCapture log;
  agent_->HideHintRef(777);
  agent_->ShowHintRef(0);
  agent_->HideHintRef(-1);
  // One message for three calls: hiding 777, which nobody showed, is reported, while the ids 0 and
  // -1 are ignored silently and leave no count behind.
  EXPECT_EQ(log.Count("not shown"), 1u);
  EXPECT_EQ(agent_->GetHintRefCount(777), 0);
  EXPECT_EQ(agent_->GetHintRefCount(0), 0);

  agent_->SetContextHint(42);
  agent_->SetContextHint(42);
  EXPECT_EQ(agent_->GetContextHint(), 42);
  agent_->SetContextHint(0);
  EXPECT_EQ(agent_->GetContextHint(), 0);
}

TEST_F(LocalAgentMovementTest, ViewValuesArePublishedOnlyOnChange) {
  std::vector<int32_t> ints;
  std::vector<bool> bools;
  agent_->ViewIntChanged.Add([&](int32_t v) { ints.push_back(v); });
  agent_->ViewBoolChanged.Add([&](bool v) { bools.push_back(v); });
  // 0 and true are the starting values, so setting them publishes nothing. Listeners hear a change
  // of value and not a call, which is why the repeated 3 appears once.
  agent_->SetViewIntParam(0);
  agent_->SetViewIntParam(3);
  agent_->SetViewIntParam(3);
  agent_->SetViewBoolParam(true);
  agent_->SetViewBoolParam(false);
  Frame();  // no held state hides the view flag: back to true
  EXPECT_EQ(ints, std::vector<int32_t>{3});
  EXPECT_EQ(bools, (std::vector<bool>{false, true}));
  // The callbacks hold references to the local vectors, so they are removed before those go out of
  // scope.
  agent_->ViewIntChanged.Clear();
  agent_->ViewBoolChanged.Clear();
}

TEST_F(LocalAgentMovementTest, ItemMessagesOfUnknownKindsAreLoggedAndTheTeamZoneAsksTheInstalledTest) {
  kestrel::testing::LogCapture log;
  for (int kind : {1, 2, 3, 4}) agent_->ForwardToItemB(999, kind, {});
  EXPECT_EQ(log.Count("are known"), 0u) << log.Dump();
  agent_->ForwardToItemB(999, 5, {});
  agent_->ForwardToItemB(999, 0, {});
  EXPECT_EQ(log.Count("1 to 4 are known"), 2u);
  agent_->ForwardToItem(999, 5, {});
  EXPECT_EQ(log.Count("are known"), 2u) << "the first form ignores other kinds";
  agent_->OnItemEventFailed(999, "payload", true);
  EXPECT_EQ(log.Count("payload"), 0u);
  agent_->OnItemEventFailed(999, "payload", false);
  EXPECT_EQ(log.Count("payload"), 1u);

  // The zone test is static and shared by all agents. It is saved here and put back at the end, as
  // later tests would otherwise run with this lambda. With none installed the answer is false.
  const auto saved = LocalCharacterAgent::GetOwnTeamZoneTest();
  LocalCharacterAgent::SetOwnTeamZoneTest(nullptr);
  EXPECT_FALSE(agent_->IsInOwnTeamZone());
  const int32_t team = agent_->GetTeamId();
  LocalCharacterAgent::SetOwnTeamZoneTest([team](int32_t t, const engine::Vector3& p) { return t == team && p.x < 5; });
  EXPECT_TRUE(agent_->IsInOwnTeamZone()) << "asked with the character's own team";
  c_->SetPositionMoveViewPoint({6, 0, 0});
  EXPECT_FALSE(agent_->IsInOwnTeamZone());
  LocalCharacterAgent::SetOwnTeamZoneTest(saved);
}

}  // namespace
}  // namespace kestrel::character

namespace kestrel::character {
namespace {

TEST_F(LocalAgentMovementTest, AChargeNoticeCountsDownItsGroup) {
  using Notice = LocalCharacterAgent::ChargeNotice;
  const uint8_t me = static_cast<uint8_t>(c_->GetCharacterId());
  // The group depends on which of the two id fields names this character and on the kind: the
  // first field with kind 0 counts in A, the second with kind 1 in D. The third notice is flagged
  // to be skipped, the fourth names other characters, and the fifth has an unknown kind and is
  // logged.
  agent_->OnChargeNotice(Notice{false, 1500, me, 0, 0, 2});
  agent_->OnChargeNotice(Notice{false, 900, 0, me, 1, 1});
  agent_->OnChargeNotice(Notice{true, 5000, me, 0, 1, 3});
  agent_->OnChargeNotice(Notice{false, 5000, 0, 0, 1, 3});
  kestrel::testing::LogCapture log;
  agent_->OnChargeNotice(Notice{false, 5000, me, 0, 2, 3});
  EXPECT_EQ(log.Count("kind 2"), 1u);
  EXPECT_EQ(agent_->GetChargeCountA(), 2);
  EXPECT_FLOAT_EQ(agent_->GetChargeRatioA(), 1);
  EXPECT_EQ(agent_->GetChargeCountD(), 1);
  EXPECT_EQ(agent_->GetChargeCountB() + agent_->GetChargeCountC(), 0) << "skipped, other characters, bad kind";
  // 1500 ms is 1.6 s: after 0.8 s half of it is left; group D (1.0 s) runs out and keeps its last value.
  for (int i = 0; i < 40; ++i) Frame(0.02f);
  EXPECT_NEAR(agent_->GetChargeRatioA(), 0.5f, 1e-3f);
  EXPECT_EQ(agent_->GetChargeCountA(), 2);
  for (int i = 0; i < 15; ++i) Frame(0.02f);
  EXPECT_EQ(agent_->GetChargeCountD(), 0);
  const float left = agent_->GetChargeRatioD();
  // The last step overshoots the end and the ratio is not clamped, so it stays slightly below
  // zero. Once the count is 0 the group is no longer updated, so a reader should go by the count
  // and not by the ratio.
  EXPECT_LT(left, 0);
  Frame(0.02f);
  EXPECT_EQ(agent_->GetChargeRatioD(), left);
  // By now 0.8 + 0.3 + 0.02 + 0.6 = 1.72 s have passed, more than group A's 1.6 s.
  for (int i = 0; i < 30; ++i) Frame(0.02f);
  EXPECT_EQ(agent_->GetChargeCountA(), 0);
}

TEST_F(LocalAgentMovementTest, ForwardedInputsNeedAControllerAndTheLoadoutRequestsItsUse) {
  kestrel::testing::LogCapture log;
  agent_->ForwardInputPhase(999, 4);
  EXPECT_EQ(log.Count("no controller for item 999"), 1u);
  battle::InputState& in = battle::InputState::GetInstance();
  agent_->EnsureItemControllers();  // what the battle start does at the agent's first frame
  EquipmentController* primary = agent_->GetPrimarySlotController();
  ASSERT_NE(primary, nullptr) << "the start gives the first loadout item its controller";
  ASSERT_NE(agent_->GetAlternateSlotController(), nullptr) << "and the second";
  const bool usable = primary->CanUseNow();
  agent_->RequestSelectLoadout1();
  // Compared with the controller's own answer instead of a fixed true: the request must follow
  // CanUseNow, whatever the loadout of the scene allows.
  EXPECT_EQ(in.PrimarySlotRequest, usable);
  in.ResetFrame();
  c_->SetBlockedState(1);
  agent_->RequestSelectLoadout1();
  EXPECT_FALSE(in.PrimarySlotRequest) << "refused while the controller cannot be used";
  agent_->RequestSelectLoadout2();
  EXPECT_FALSE(in.AlternateSlotRequest) << "refused while the controller cannot be used";
  c_->SetBlockedState(0);
}

TEST_F(LocalAgentMovementTest, ItsControllerIsTheFirstLiveOneOnItsObjectAfterAnyChange) {
  EXPECT_EQ(agent_->GetController().get(), controller_.get());
  // A second one comes after the first: the first still moves the body.
  auto second = agent_->gameObject()->AddComponent<engine::CharacterController>();
  EXPECT_EQ(agent_->GetController().get(), controller_.get());
  // The first gone, the second; both gone, none, and the frame still runs.
  engine::Object::DestroyImmediate(controller_.get());
  EXPECT_EQ(agent_->GetController().get(), second.get());
  engine::Object::DestroyImmediate(second.get());
  EXPECT_EQ(agent_->GetController().get(), nullptr);
  // Movement input with no controller on the object: the frame has to get through without one.
  Hold({0, 1});
  auto third = agent_->gameObject()->AddComponent<engine::CharacterController>();
  EXPECT_EQ(agent_->GetController().get(), third.get());
  // The fixture's own pointer still refers to the destroyed first controller. Pointing it at the
  // live one keeps later use by the fixture valid.
  controller_ = third;
}

}  // namespace
}  // namespace kestrel::character
