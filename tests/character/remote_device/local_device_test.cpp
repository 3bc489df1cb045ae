// The owner's driving of a remote device on a pooled body over a floor:
// the drive step's friction and clamps, braking to a stop, the fixed mode's
// yaw range, jumps and the landing shake, the pose reports' rate, and the
// flight probe's reports and restored collisions.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "character/CharacterFixture.h"
#include "character/RecordingChannels.h"
#include "FakeDevice.h"
#include "battle/ObjectOwner.h"
#include "battle/RequestSender.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "battle/session/InputState.h"
#include "character/core/ItemKinds.h"
#include "character/remote_device/DeviceFlightHelper.h"
#include "character/remote_device/LocalDeviceController.h"
#include "core/PackedIdUtil.h"
#include "ecs/PackedIdSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "net/lobby/NetworkManager.h"
#include "settings/ToolAssets.h"

namespace kestrel::character {
namespace {

using engine::Quaternion;
using engine::Vector3;
using testing::FakeDevice;

// A battle object that only names itself: what the flight probe asks of the objects it touches.
class NamedObject final : public battle::IBattleObject {
 public:
  explicit NamedObject(ecs::PackedId id) : id_(id) {}
  ecs::PackedId GetId() const override { return id_; }
  battle::BuffSet* GetBuffSet() override { return nullptr; }

 private:
  ecs::PackedId id_;
};

/// A scene prop that is no battle object but answers its id from its own object, as a breakable one does.
class PropIdSource final : public engine::Behaviour, public ecs::IPackedIdSource {
 public:
  std::optional<ecs::PackedId> GetPackedId() const override { return ecs::PackedId(PackedIdUtil::ComposeKindOwner(6, 9)); }
};


class LocalDeviceTest : public testing::CharacterWorld {
 protected:
  LocalDeviceTest() {
    tool.GroundFriction = 4;
    tool.EngineAcceleration = 6;
    tool.MaxSpeed = 3;
    tool.JumpSpeed = 3;
    tool.PitchUpLimit = 60;
    tool.PitchDownLimit = 60;
    tool.FixedYawHalfRange = 20;
    device.tool = &tool;
    Live(1);
    AdvanceEngineTime(0.1);
  }
  ~LocalDeviceTest() override {
    battle::InputState::GetInstance().ResetAll();
    controller.reset();
    DeviceBodyPool::Clear();
    for (auto& o : objects) engine::Object::DestroyImmediate(o.get());
  }
  /// A floor whose top is at y = 0, and a pooled body for the next activation.
  void FloorAndBody() {
    auto floor = Make("floor", {0, -0.5f, 0});
    floor->AddComponent<engine::BoxCollider>()->SetSize({100, 1, 100});
    auto body = Make("body", {});
    auto capsule = body->AddComponent<engine::CharacterController>();
    capsule->SetHeight(0.2f);
    capsule->SetRadius(0.1f);
    DeviceBodyPool::Release(capsule);
  }
  engine::Ref<engine::GameObject> Make(const char* name, Vector3 at) {
    auto go = engine::GameObject::Create(name);
    go->transform()->SetPosition(at);
    objects.push_back(go);
    return go;
  }
  LocalDeviceController& Controller() {
    if (!controller) controller = std::make_unique<LocalDeviceController>(device);
    return *controller;
  }
  /// Active and looked through, in the driven mode.
  LocalDeviceController& Driven() {
    LocalDeviceController& c = Controller();
    c.OnActivate();
    c.EnterControl();
    return c;
  }
  void Step(double seconds = 0.1) {
    AdvanceEngineTime(seconds);
    engine::Physics::SyncTransforms();
  }

  settings::ScoutDroneSettings tool;
  FakeDevice device;
  std::unique_ptr<LocalDeviceController> controller;
  std::vector<engine::Ref<engine::GameObject>> objects;
};

TEST_F(LocalDeviceTest, TheDriveStepAcceleratesPerAxisAndDragsTowardZeroWithoutReversing) {
  struct Case {
    float start;
    float input;
    float after;  // 1 s later
  } cases[] = {
      {2.0f, 0.0f, 0.0f},   // no input: loses the friction a second and stops at 0
      {-2.0f, 0.0f, 0.0f},  // the same backwards
      {0.0f, 1.0f, 2.0f},   // full input: acceleration minus friction
      {0.0f, 0.1f, 0.0f},   // input in the dead zone drags with the full friction
      {0.0f, 0.5f, 1.0f},   // half input: half the acceleration, half the friction
      {2.5f, 1.0f, 3.0f},   // clamped to the top speed
  };
  LocalDeviceController& c = Driven();
  battle::InputState& input = battle::InputState::GetInstance();
  for (const Case& k : cases) {
    c.SetVelocity({0, 0, k.start});
    input.Move = {0, k.input};
    float lowest = k.start;
    for (int i = 0; i < 10; ++i) {
      Step();
      c.MoveStep();
      lowest = k.start > 0 ? std::min(lowest, c.GetVelocity().z) : std::max(lowest, c.GetVelocity().z);
    }
    EXPECT_NEAR(c.GetVelocity().z, k.after, 1e-4f) << k.start << " with " << k.input;
    if (k.input == 0) EXPECT_EQ(c.GetVelocity().z, 0.0f) << "exactly 0, never past it";
  }
  // Each local axis clamps on its own, so the diagonal is faster; the heading turns the axes.
  device.rotation = Quaternion::Euler(0, 90, 0);
  c.SetVelocity({});
  input.Move = {1, 1};
  for (int i = 0; i < 30; ++i) {
    Step();
    c.MoveStep();
  }
  EXPECT_NEAR(c.GetVelocity().magnitude(), 3 * std::sqrt(2.0f), 1e-3f);
  EXPECT_NEAR(c.GetVelocity().x, 3, 1e-3f) << "forward is +x at a yaw of 90";
  EXPECT_NEAR(c.GetVelocity().z, -3, 1e-3f) << "right is -z";
}

TEST_F(LocalDeviceTest, ReleasingTheStickBrakesOnTheGroundAndStopsBelowTheThreshold) {
  FloorAndBody();
  device.position = {0, 0.15f, 0};
  LocalDeviceController& c = Driven();
  ASSERT_TRUE(c.GetBody());
  battle::InputState& input = battle::InputState::GetInstance();
  for (int i = 0; i < 10 && !c.GetBody()->isGrounded(); ++i) {
    Step();
    c.HandleMoveInput();
  }
  ASSERT_TRUE(c.GetBody()->isGrounded());
  input.Move = {0, 1};
  for (int i = 0; i < 8; ++i) {
    Step();
    c.HandleMoveInput();
  }
  EXPECT_EQ(c.GetMoveState(), &c.GetDriveState());
  EXPECT_GT(device.position.z, 0) << "the position went out as a command";
  input.Move = {};
  Step();
  const float before = c.GetVelocity().z;
  c.HandleMoveInput();
  EXPECT_EQ(c.GetMoveState(), &c.GetGroundIdleState()) << "in the same update";
  Step();
  c.HandleMoveInput();
  EXPECT_LT(c.GetVelocity().z, before);
  for (int i = 0; i < 10; ++i) {
    Step();
    c.HandleMoveInput();
  }
  EXPECT_EQ(c.GetVelocity(), Vector3()) << "zero once below 0.2 squared";
}

TEST_F(LocalDeviceTest, TheFixedModesYawRangeMayCrossZeroAndPullsToTheNearerBound) {
  struct Case {
    float angle, min, max, expected;
  } cases[] = {
      {180, 330, 10, 330},  // across 0: 150 from 330, 170 from 10
      {100, 330, 10, 10},
      {350, 330, 10, 350},  // inside
      {5, -30, 10, 5},      // the bounds wrap first
      {50, 10, 40, 40},     // a plain range
      {0, 10, 40, 10},
  };
  for (const Case& k : cases)
    EXPECT_EQ(LocalDeviceController::ClampAngle(k.angle, k.min, k.max), k.expected) << k.angle;

  // The look in fixed mode: the body yaw 350 allows 330..10 and keeps the body as it is.
  device.rotation = Quaternion::Euler(0, 350, 0);
  LocalDeviceController& c = Driven();
  c.SetFixedMode();
  battle::InputState::GetInstance().LookDelta = {-170, 0};
  c.UpdateLook();
  EXPECT_NEAR(device.aim.eulerAngles().y, 330, 1e-2f) << "350 - 170 = 180 pulled to 330";
  EXPECT_NEAR(device.rotation.eulerAngles().y, 350, 1e-2f);
}

TEST_F(LocalDeviceTest, AJumpNeedsASpeedAndOneThatNeverLandsFallsAfterThreeSeconds) {
  LocalDeviceController& c = Driven();  // no body: nothing moves
  battle::InputState& input = battle::InputState::GetInstance();
  tool.JumpSpeed = 0;
  input.JumpRelease = true;
  c.HandleMoveInput();
  EXPECT_EQ(c.GetMoveState(), &c.GetGroundIdleState()) << "a jump speed of 0";
  tool.JumpSpeed = 3;
  c.HandleMoveInput();
  ASSERT_EQ(c.GetMoveState(), &c.GetJumpState());
  EXPECT_EQ(c.GetVelocity().y, 3);
  input.JumpRelease = false;
  for (int i = 0; i < 29; ++i) {
    Step();
    c.HandleMoveInput();
  }
  EXPECT_EQ(c.GetMoveState(), &c.GetJumpState()) << "2.9 s";
  Step(0.2);
  c.HandleMoveInput();
  EXPECT_EQ(c.GetMoveState(), &c.GetFallState());
  EXPECT_EQ(c.GetVelocity().y, 0);
}

TEST_F(LocalDeviceTest, TheLandingShakeRollsForAFifthOfASecondAndEndsLevel) {
  LocalDeviceController& c = Driven();
  c.StartLandingShake();
  float largest = 0;
  int frames = 0;
  while (c.IsLandingShake() && frames < 20) {
    Step(0.05);
    c.UpdateLook();
    float roll = device.aim.eulerAngles().z;
    if (roll > 180) roll -= 360;
    largest = std::max(largest, std::fabs(roll));
    ++frames;
  }
  EXPECT_EQ(frames, 5) << "over once 0.2 s have passed";
  EXPECT_LE(largest, 2.0f + 1e-3f);
  EXPECT_NEAR(device.aim.eulerAngles().z, 0, 1e-3f) << "ends with roll 0";
}

TEST_F(LocalDeviceTest, PosesGoOutAtMostSixteenTimesASecondAndNotWhileStill) {
  LocalDeviceController& c = Driven();
  c.ResetPoseReporter();
  for (int i = 0; i < 50; ++i) {
    Step(0.02);
    c.GetPoseReporter().Update();
  }
  EXPECT_EQ(c.GetPoseReporter().GetSendCount(), 0) << "standing still";
  for (int i = 0; i < 64; ++i) {
    Step(1.0 / 64);
    device.position.x += 0.05f;
    c.GetPoseReporter().Update();
  }
  EXPECT_EQ(c.GetPoseReporter().GetSendCount(), 16) << "one second of movement";
}

/// Keeps the teams its local-team hook was ticked with.
class TeamSession final : public battle::BattleSession {
 public:
  using BattleSession::BattleSession;
  void TickLocalTeam(int32_t team) override { teams.push_back(team); }
  std::vector<int32_t> teams;
};

TEST_F(LocalDeviceTest, EachDrivenFrameTicksTheSessionsTeamHookAndTheBattlesEndEmptiesTheBodyPool) {
  const battle::CharacterHooks before = battle::BattleSession::GetCharacterHooks();
  InstallCharacterHooks();
  auto owned = std::make_unique<TeamSession>(battle::ActiveBattle::GetContext());
  TeamSession& session = *owned;
  battle::ActiveBattle::SetSession(std::move(owned));
  device.team = 2;
  FloorAndBody();
  LocalDeviceController& c = Driven();
  c.UpdateControl();
  c.UpdateControl();
  EXPECT_EQ(session.teams, (std::vector<int32_t>{2, 2})) << "once a frame, with the device's team";
  c.OnDeactivate();
  EXPECT_EQ(DeviceBodyPool::Count(), 1u) << "the body back in the pool";
  session.Release();
  EXPECT_EQ(DeviceBodyPool::Count(), 0u) << "the battle's end lets the pooled bodies go";
  battle::BattleSession::SetCharacterHooks(before);
}

TEST_F(LocalDeviceTest, TheFlightProbeReportsPropsAlwaysAndObjectsUpToTheLimitAndRestoresCollisions) {
  auto body = Make("body", {});
  auto bodyCollider = body->AddComponent<engine::SphereCollider>();
  auto probe = Make("probe", {});
  probe->transform()->SetParent(body->transform());
  auto helper = probe->AddComponent<DeviceFlightHelper>();
  helper->bodyCollider = bodyCollider;
  helper->Activate();
  testing::RecordingChannels reports;
  net::NetworkManager::GetInstance().SetSender(std::make_shared<battle::RequestSender>(&reports));
  std::vector<engine::Ref<engine::Collider>> touched;
  std::vector<std::unique_ptr<NamedObject>> objects;
  // Each touched collider names its battle object through an owner on its parent, as a character's does.
  auto Touching = [&](uint32_t kind, uint32_t n) {
    auto owner = Make("owner", {});
    auto go = Make("touched", {0, 0, 0.05f});
    go->transform()->SetParent(owner->transform());
    auto collider = go->AddComponent<engine::SphereCollider>();
    collider->SetRadius(0.05f);
    objects.push_back(std::make_unique<NamedObject>(ecs::PackedId(PackedIdUtil::Compose(kind, 1, n, 0))));
    battle::ObjectOwner::Attach(owner, objects.back().get());
    touched.push_back(collider);
  };
  for (uint32_t n = 1; n <= 5; ++n) Touching(4, n);
  Touching(6, 6);
  Touching(6, 7);
  Touching(9, 8);  // another kind: skipped entirely
  auto prop = Make("prop", {0, 0, 0.05f});
  auto propCollider = prop->AddComponent<engine::SphereCollider>();
  propCollider->SetRadius(0.05f);
  prop->AddComponent<PropIdSource>();
  // Without a battle object: a touch blocker is ignored once but not reported, any other collider neither.
  auto blocker = Make("blocker", {0, 0, 0.05f});
  auto blockerCollider = blocker->AddComponent<engine::SphereCollider>();
  blockerCollider->SetRadius(0.05f);
  blocker->AddComponent<DeviceTouchBlocker>();
  auto plain = Make("plain", {0, 0, 0.05f});
  auto plainCollider = plain->AddComponent<engine::SphereCollider>();
  plainCollider->SetRadius(0.05f);
  engine::Physics::SyncTransforms();
  helper->Probe();
  ASSERT_EQ(reports.touches.size(), 1u);
  EXPECT_EQ(int(reports.touches[0].Field1), 100);
  ASSERT_TRUE(reports.touches[0].Field2.has_value()) << "where the device was";
  int props = 0, objects4 = 0;
  for (const auto& id : reports.touches[0].Field3.Items()) (PackedIdUtil::GetKind(id.value) == 6 ? props : objects4)++;
  EXPECT_EQ(props, 3) << "props always, the one answering its own id too";
  // Objects while no more than the limit (3 by default) were reported before them.
  EXPECT_GE(objects4, 2);
  EXPECT_LE(objects4, 4);
  EXPECT_EQ(helper->IgnoredCount(), 9u) << "every touched prop and object, and the blocker, once";
  EXPECT_TRUE(engine::Physics::GetIgnoreCollision(bodyCollider, touched[0]));
  EXPECT_FALSE(engine::Physics::GetIgnoreCollision(bodyCollider, touched[7]));
  EXPECT_TRUE(engine::Physics::GetIgnoreCollision(bodyCollider, blockerCollider));
  EXPECT_FALSE(engine::Physics::GetIgnoreCollision(bodyCollider, plainCollider));
  EXPECT_TRUE(engine::Physics::GetIgnoreCollision(bodyCollider, propCollider));
  helper->Probe();
  EXPECT_EQ(helper->IgnoredCount(), 9u);
  engine::Object::DestroyImmediate(touched[1]->gameObject().get());
  helper->Deactivate();
  EXPECT_EQ(helper->IgnoredCount(), 0u);
  EXPECT_FALSE(engine::Physics::GetIgnoreCollision(bodyCollider, touched[0])) << "restored";
  net::NetworkManager::GetInstance().SetSender(nullptr);
}

}  // namespace
}  // namespace kestrel::character
