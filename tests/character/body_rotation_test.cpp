// The agent's body rotation machine: the state of each motion state, the
// free turn towards the view on the engine clock (thresholds, a turn chasing
// the view, running blends), rope and anchor orientations, release; and the
// agent's focus target and camera switches.

#include <memory>

#include "CharacterFixture.h"
#include "character/core/BodyRotationStates.h"
#include "character/core/CharacterAgent.h"
#include "character/core/CharacterCommander.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "engine/Camera.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {
namespace {

using engine::Quaternion;

// Covers the turn about y alone. The rope orientations are pitched as well and are compared as
// whole quaternions instead.
float Yaw(const Quaternion& q) { return q.eulerAngles().y; }

// Puts a remote agent on the fixture's character and drives it through three inputs: the motion
// state picks the rotation state, the aim angles move the view, and the body rotation sets where a
// turn begins.
class BodyRotation : public testing::AgentWorld {
 protected:
  // The base makes the world and the character first, and the rotation states are asked for once
  // Initialise has run.
  void SetUp() override {
    AgentWorld::SetUp();
    Session().SetState(battle::BattleSession::kLive);
    agent_ = dynamic_cast<CharacterAgent*>(Make(Kind::kRemote));
    ASSERT_NE(agent_, nullptr);
    agent_->Initialise();
    states_ = agent_->GetRotationStates();
    ASSERT_NE(states_, nullptr);
  }
  // agent_ is null when the cast in SetUp failed. The release comes before the base takes the
  // world down, and may be the second one for a test that released the agent itself.
  void TearDown() override {
    if (agent_) agent_->Release();
    AgentWorld::TearDown();
  }
  void Motion(int32_t id) { c_->SetMotionState({id, 0, 0}); }
  void Body(float yaw) { c_->SetRotationKeepViewPoint(Quaternion::Euler(0, yaw, 0)); }
  // Only the y angle, in degrees, is varied. The change itself makes the machine react, without a
  // tick.
  void View(float yaw) { c_->SetAimAngles({0, yaw, 0}); }

  CharacterAgent* agent_ = nullptr;
  BodyRotationStates* states_ = nullptr;
};

TEST_F(BodyRotation, EachMotionStateHasItsState) {
  // Pairs a motion state number with the rotation state it must select; several numbers share a
  // state.
  struct Case {
    int32_t motion;
    BodyRotationState* state;
  } cases[] = {{1, &states_->FreeTurn},     {8, &states_->FreeTurn},      {22, &states_->FreeTurn},
               {48, &states_->FreeTurn},    {18, &states_->RopeUpright},  {27, &states_->RopeUpright},
               {19, &states_->RopeInverted}, {28, &states_->RopeInverted}, {41, &states_->Anchor},
               {49, &states_->ViewFollow},  {9, &states_->Idle},          {30, &states_->Idle}};
  // The cases run on one agent without a reset, so the order also covers moves between states,
  // such as from upright to inverted rope and from the anchor to following the view.
  for (const Case& k : cases) {
    Motion(k.motion);
    EXPECT_EQ(states_->GetCurrent(), k.state) << "motion state " << k.motion;
  }
}

TEST_F(BodyRotation, ASmallDriftStartsNoTurnAndALargeOneTurnsOverTheDuration) {
  Body(10);
  // The plain difference is 340 degrees, but the short way round from 10 to 350 is 20, and that is
  // what counts against the thresholds.
  View(350);  // -20 degrees: inside the thresholds
  EXPECT_FALSE(states_->FreeTurn.IsTurning());

  // 90 degrees away from the body, enough to start a turn.
  View(100);
  ASSERT_TRUE(states_->FreeTurn.IsTurning());
  const float start = states_->FreeTurn.GetTurnStart();
  const float duration = states_->FreeTurn.GetTurnDuration();
  EXPECT_EQ(duration, settings::BattleSettings::GetInstance().CharacterCore.Turn.DefaultDuration);

  // The view moves on: the turn chases it without starting again.
  View(120);
  // Same start time, new target: moving the view during a turn must not prolong it.
  EXPECT_EQ(states_->FreeTurn.GetTurnStart(), start);
  EXPECT_NEAR(Yaw(states_->FreeTurn.GetTurnTarget()), 120, 1e-3f);

  // Half of the duration has gone. The bounds below just exclude both ends, 10 and 120, so the
  // test does not depend on the shape of the turn's curve.
  AdvanceEngineTime(duration / 2);
  agent_->Tick();
  const float halfway = Yaw(c_->GetRotation());
  EXPECT_GT(halfway, 10.5f);
  EXPECT_LT(halfway, 119.5f);
  EXPECT_NEAR(Yaw(c_->GetLookRotation()), halfway, 1e-3f) << "the look follows the body";

  // One and a half durations since the start, so the turn is over and the body rests on the
  // target.
  AdvanceEngineTime(duration);
  agent_->Tick();
  EXPECT_NEAR(Yaw(c_->GetRotation()), 120, 1e-3f);
  EXPECT_FALSE(states_->FreeTurn.IsTurning());
}

TEST_F(BodyRotation, ARunningRotationBlendBlocksTheTurnButNotTheLook) {
  Body(0);
  // Marks the rotation channel as blending by hand; no blend is actually run.
  c_->SetBlending(battle::channel::Rotation{}, true);
  View(90);
  EXPECT_FALSE(states_->FreeTurn.IsTurning()) << "no turn starts while a channel blends";
  c_->SetBlending(battle::channel::Rotation{}, false);

  // With the channel free again, the next change of the view starts the turn.
  View(100);
  ASSERT_TRUE(states_->FreeTurn.IsTurning());
  c_->SetBlending(battle::channel::Rotation{}, true);
  // The turn goes on under the blend: its progress reaches the look, while the body stays at 0.
  AdvanceEngineTime(states_->FreeTurn.GetTurnDuration() / 2);
  agent_->Tick();
  EXPECT_NEAR(Yaw(c_->GetRotation()), 0, 1e-3f) << "the body is left to its blend";
  EXPECT_GT(Yaw(c_->GetLookRotation()), 1) << "the look still turns";
  c_->SetBlending(battle::channel::Rotation{}, false);
}

TEST_F(BodyRotation, ReleaseWhileTurningGoesIdleAndUnsubscribes) {
  Body(0);
  View(90);
  ASSERT_TRUE(states_->FreeTurn.IsTurning());
  agent_->Release();
  EXPECT_EQ(states_->GetCurrent(), &states_->Idle);
  EXPECT_TRUE(states_->FreeTurn.IsTurning()) << "the turn is not finished";
  // Zero means that no handler at all is left on the character's event, not just one fewer than
  // before.
  EXPECT_EQ(c_->ViewChanged.Count(), 0u);
  EXPECT_EQ(c_->PositionChanged.Count(), 0u);
  const float yaw = Yaw(c_->GetRotation());
  // While subscribed, this motion state would select the upright rope and reorient the body. Both
  // the state and the yaw must stay as they were.
  Motion(18);
  EXPECT_EQ(states_->GetCurrent(), &states_->Idle) << "motion states are no longer followed";
  EXPECT_NEAR(Yaw(c_->GetRotation()), yaw, 1e-3f);
}

TEST_F(BodyRotation, RopeAnchorAndViewFollowSetTheirTargets) {
  // The rope rotation is set before the motion state, since entering the rope state already
  // applies it.
  c_->SetRopeRotation(Quaternion::Euler(0, 90, 0));
  Motion(18);
  const auto& rope = settings::BattleSettings::GetInstance().RopeSettings;
  const Quaternion a = c_->GetRopeRotationRef();
  // The body is the rope's rotation followed by a local pitch of -90 degrees. A quaternion and its
  // negative are the same rotation, so the absolute dot product is compared with 1.
  EXPECT_NEAR(std::abs(Quaternion::Dot(c_->GetRotation(), a * Quaternion::Euler(-90, 0, 0))), 1, 1e-5f);
  EXPECT_NEAR(std::abs(Quaternion::Dot(c_->GetLookRotation(), a * Quaternion::Euler(rope.UprightBase))), 1, 1e-4f);
  Motion(19);
  // The inverted state pitches the other way and adds a half turn.
  EXPECT_NEAR(std::abs(Quaternion::Dot(c_->GetRotation(), a * Quaternion::Euler(90, 180, 0))), 1, 1e-5f);

  // Lives on the stack of this test, so the character's pointer to it is taken back below, before
  // the function ends.
  struct Anchor : ITraversalAnchor {
    Quaternion GetAnchorRotation() const override { return Quaternion::Euler(0, 45, 0); }
  } anchor;
  c_->SetTraversalAnchor(&anchor);
  Motion(41);
  EXPECT_NEAR(Yaw(c_->GetRotation()), 45, 1e-3f);
  EXPECT_NEAR(Yaw(c_->GetLookRotation()), 45, 1e-3f);
  c_->SetTraversalAnchor(nullptr);

  Motion(49);
  // No tick and no turn in between: the body has the view's yaw as soon as the view changes.
  View(200);
  EXPECT_NEAR(Yaw(c_->GetRotation()), 200, 1e-3f) << "the body follows the view directly";
  // This motion state maps to Idle, which leaves the body at 200 when the view moves to 10.
  Motion(30);
  View(10);
  EXPECT_NEAR(Yaw(c_->GetRotation()), 200, 1e-3f) << "not after leaving the state";
}

// ---- the agent's focus target and camera switches ----

struct FocusProp : engine::Behaviour, ISessionObject {
  battle::ICameraTarget* GetCameraTarget() override { return nullptr; }
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<FocusProp>(); }
};

// The agent is its own focus target until a camera anchor is set, and again once that anchor is
// gone.
TEST_F(BodyRotation, FocusTargetIsALiveAnchorThenTheLinkedObjectThenTheAgent) {
  EXPECT_EQ(agent_->GetFocusTarget(), static_cast<ISessionObject*>(agent_));
  engine::Ref<engine::GameObject> holder = engine::GameObject::Create("Anchor");
  engine::Ref<FocusProp> prop = holder->AddComponent<FocusProp>();
  c_->SetCameraAnchor(prop);
  // The prop has two bases, so the cast yields the address of its ISessionObject part, the one the
  // agent returns.
  EXPECT_EQ(agent_->GetFocusTarget(), static_cast<ISessionObject*>(prop.get()));
  // The character still holds its reference to the anchor here, so the lookup has to ask whether
  // the object is alive and not merely whether one was set.
  engine::Object::DestroyImmediate(holder.get());
  EXPECT_EQ(agent_->GetFocusTarget(), static_cast<ISessionObject*>(agent_)) << "a destroyed anchor is passed over";
  c_->SetCameraAnchor({});
}

TEST_F(BodyRotation, TheThirdPersonCameraRaisesItsEventAndTurnsCullingOn) {
  engine::Ref<engine::GameObject> root = engine::GameObject::Create("BattleRoot");
  engine::Ref<engine::Camera> camera = root->AddComponent<engine::Camera>();
  // Off beforehand, so that finding it on later proves the call did it.
  camera->SetUseOcclusionCulling(false);
  // The camera is reached through the context's root object.
  Context().SetRootObject(root);
  int raised = 0;
  const int event = EventIds::At(CharacterAgent::kThirdPersonCameraEvent);
  const Callback<> count([&raised] { ++raised; });
  EventMessenger::AddListener(event, count);
  CameraParameters parameters;
  // Any value will do that the settings then replace: the parameters are passed by reference and
  // the agent writes the mask into them.
  parameters.CullingMask = 5;
  agent_->OnThirdPersonCamera(parameters);
  // The callback refers to the local counter, so it must be unregistered before the test returns.
  EventMessenger::RemoveListener(event, count);
  EXPECT_EQ(raised, 1);
  EXPECT_TRUE(camera->useOcclusionCulling());
  EXPECT_EQ(parameters.CullingMask, settings::BattleSettings::GetInstance().CharacterCore.ThirdPersonCullingMask);
  EXPECT_FALSE(c_->IsViewInFirstMode()) << "the second view";
  agent_->OnFirstPersonCamera();
  EXPECT_TRUE(c_->IsViewInFirstMode());
  // The context lets go of the root before the object is destroyed.
  Context().SetRootObject({});
  engine::Object::DestroyImmediate(root.get());
}

}  // namespace
}  // namespace kestrel::character
