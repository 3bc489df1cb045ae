// The local agent's aim assist: a look target held for a while after a shot
// or tracked and searched once per interval (and dropped by a push), the look
// correction toward it and its release on the view ray, the aim correction
// onto a point, the interactable under the crosshair, the look-pad input
// through the player's sensitivity, and the aim blend's report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "RecordingChannels.h"
#include "battle/BattleManager.h"
#include "battle/ObjectOwner.h"
#include "battle/session/BattleSession.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "settings/GameLayers.h"
#include "character/FakeAimable.h"
#include "battle/RequestSender.h"
#include "battle/volumes/ColliderVolumes.h"
#include "battle/volumes/TriggerZoneSet.h"
#include "character/CharacterFixture.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/local_agent/LookCandidate.h"
#include "character/input/LookSensitivity.h"
#include "battle/session/InputState.h"
#include "engine/Screen.h"
#include "character/items/MeleeSweep.h"
#include "character/queries/AimPoints.h"
#include "character/queries/VisibleTargets.h"
#include "config/ConfigTables.h"
#include "config/tables/misc_tables.gen.h"
#include "config/tables/weapon_tables.gen.h"
#include "engine/physics/Collider.h"
#include "engine/Camera.h"
#include "net/lobby/NetworkManager.h"

namespace kestrel::character {
namespace {

using engine::Ref;
using engine::Transform;
using engine::Vector3;
using testing::RecordingChannels;

/// The local agent of character 4 at the origin (eye 1.6 up); the battle camera at the eye looking along +z.
class AgentAimAssist : public testing::AgentWorld {
 protected:
  // The character goes live before its agent is made, and the agent is initialised before anything
  // else touches it. Requests go to channels_, where a test can read them. The camera stands at
  // the character's view point with no rotation set, so offsets from Eye() are also offsets from
  // the camera, with z as the distance ahead. The one aim point is listed here but has no place of
  // its own until a test calls Place.
  void SetUp() override {
    AgentWorld::SetUp();
    Live(10);
    agent_ = dynamic_cast<LocalCharacterAgent*>(Make(Kind::kLocal));
    ASSERT_NE(agent_, nullptr);
    agent_->Initialise();
    net::NetworkManager::GetInstance().SetSender(std::make_shared<battle::RequestSender>(&channels_));
    cameraObject_ = engine::GameObject::Create("BattleCamera");
    cameraObject_->transform()->SetPosition(Eye());
    camera_ = cameraObject_->AddComponent<engine::Camera>();
    battle::BattleManager::GetInstance()->SetCameraTransform(cameraObject_->transform());
    target_ = engine::GameObject::Create("AimPoint");
    aimable_.points.push_back(target_->transform());
    ASSERT_TRUE(aimable_.List());
    // Leaves 0.1 s as the current frame's time. The look correction test relies on it: 3.5 degrees
    // a second x 0.1 s = 0.35 degrees.
    AdvanceEngineTime(0.1);
  }
  void TearDown() override {
    // The sender points at channels_, a member of this fixture, so it must leave the
    // NetworkManager singleton before the fixture is destroyed.
    net::NetworkManager::GetInstance().SetSender(nullptr);
    agent_->Release();
    engine::Object::DestroyImmediate(target_.get());
    engine::Object::DestroyImmediate(cameraObject_.get());
    AgentWorld::TearDown();
  }
  /// Engine time moves at most a third of a second a frame: longer waits take several frames.
  void Wait(double seconds) {
    // The last step takes what is left: Wait(0.25) advances 0.1, 0.1 and then about 0.05.
    for (; seconds > 0; seconds -= 0.1) AdvanceEngineTime(std::min(seconds, 0.1));
  }
  Vector3 Eye() const { return c_->GetLeanedViewPoint(); }
  void Place(Vector3 offset) { target_->transform()->SetPosition(Eye() + offset); }
  /// The fixture's settings with more fields.
  void Settings(const std::string& fields) {
    std::string asset = testing::kSettingsAsset;
    // Finds the "fields" key, then the first brace after it, and inserts right behind that brace.
    // The comma is added here, so callers pass their members without a trailing one, and the
    // fixture's own fields follow.
    asset.insert(asset.find('{', asset.find("\"fields\"")) + 1, fields + ", ");
    dir_.Write("settings/BattleSettings.asset", asset);
    // Drops what is already loaded so that the next read of the settings takes the rewritten
    // asset. Anything a test edits in the settings instance has to be edited after this call.
    engine::Resources::UnloadAll();
  }

  /// A target box `at` from the eye with an aim point `point` from the eye, its collider registered with
  /// the fixture's aim point set.
  void AimBox(Vector3 at, Vector3 point) {
    Ref<engine::GameObject> go = engine::GameObject::Create("Target");
    go->transform()->SetPosition(Eye() + at);
    auto box = go->AddComponent<engine::BoxCollider>();
    box->SetSize({0.5f, 0.5f, 0.5f});
    // The collider and its aim point are separate objects tied together by the set, so a box can
    // be inside the probe while its point lies somewhere else, even behind the eye.
    go->AddComponent<AimTarget>()->set = aimSet_;
    Ref<engine::GameObject> p = engine::GameObject::Create("Point");
    p->transform()->SetPosition(Eye() + point);
    aimSet_->Register(box, p->transform());
    // TearDown does not touch this list, so a test that makes boxes destroys them itself at its
    // end.
    made_.push_back(go);
    made_.push_back(p);
  }

  RecordingChannels channels_;
  LocalCharacterAgent* agent_ = nullptr;
  std::shared_ptr<AimPointSet> aimSet_ = std::make_shared<AimPointSet>();
  Ref<engine::GameObject> cameraObject_, target_;
  Ref<engine::Camera> camera_;
  testing::FakeAimable aimable_;
  std::vector<Ref<engine::GameObject>> made_;
};

TEST_F(AgentAimAssist, AShotsTargetIsHeldForTheFiringWaitThenDropped) {
  // 1 to the side at 20 ahead is atan(1/20) = 2.86 degrees off the view ray: close enough to be
  // picked, too far off to be released as already aimed at.
  Place({1, 0, 20});
  agent_->AcquireLookTarget();
  EXPECT_EQ(agent_->GetLookTarget(), target_->transform());
  AdvanceEngineTime(0.15);
  agent_->UpdateLookTarget();
  EXPECT_TRUE(agent_->GetLookTarget()) << "kept within the 0.2 s wait";
  // Brings the total to 0.25 s, past the 0.2 s wait.
  AdvanceEngineTime(0.1);
  agent_->UpdateLookTarget();
  EXPECT_FALSE(agent_->GetLookTarget());
  // The point is still in place and still aimable, so a target that stays empty after 5 s shows
  // that no search ran.
  Wait(5);
  agent_->UpdateLookTarget();
  EXPECT_FALSE(agent_->GetLookTarget()) << "a held target is never searched again by time";
}

TEST_F(AgentAimAssist, ATrackedTargetIsSearchedOncePerIntervalAndNotOverAnEnemyUnderTheCrosshair) {
  // With OnlyWhileFiring off, UpdateLookTarget searches by itself and no shot is needed to get a
  // target.
  Settings(R"("AimAssistSwitches": {"OnlyWhileFiring": false, "WhileMoving": true})");
  Place({1, 0, 20});
  // 1 is what UpdateInteractionTarget stores for a character of another team. Set by hand here, it
  // holds the search back although a target is in view.
  agent_->SetViewIntParam(1);
  agent_->UpdateLookTarget();
  EXPECT_FALSE(agent_->GetLookTarget()) << "an enemy is under the crosshair already";
  agent_->SetViewIntParam(0);
  Wait(1.1);
  agent_->UpdateLookTarget();

  EXPECT_EQ(agent_->GetLookTarget(), target_->transform());
  // The target stops being aimable at once, but only a search notices. 0.5 s after the last one
  // none is due; at 0.5 + 0.6 = 1.1 s the next one runs and finds nothing.
  aimable_.aimable = false;
  Wait(0.5);
  agent_->UpdateLookTarget();
  EXPECT_TRUE(agent_->GetLookTarget()) << "no search before the interval";
  Wait(0.6);
  agent_->UpdateLookTarget();
  EXPECT_FALSE(agent_->GetLookTarget());
}

TEST_F(AgentAimAssist, TheCorrectionStepsTowardTheTargetAndATargetOnTheViewRayIsReleased) {
  // Without a target the result is zero, so callers can apply it without checking first.
  EXPECT_EQ(agent_->ComputeLookCorrection(camera_).stepDelta, engine::Vector2()) << "no target";
  Place({1, 0, 20});
  agent_->AcquireLookTarget();
  ASSERT_TRUE(agent_->GetLookTarget());
  // 3.5 degrees a second (1/20 x gain 10 + base 3 at the reference field of view) over the 0.1 s frame,
  // short of the 2.86 degrees to the target, beyond the 0.7 step-angle limit.
  const LocalCharacterAgent::LookCorrection k = agent_->ComputeLookCorrection(camera_);
  // The target lies to the right and level with the eye, so the whole step is a positive x.
  EXPECT_NEAR(k.stepDelta.x, 0.35f, 1e-3f);
  EXPECT_NEAR(k.stepDelta.y, 0, 1e-3f);
  EXPECT_NEAR(k.appliedDelta.x, 0.35f, 1e-3f);
  EXPECT_EQ(k.stepAngle, 0);

  // Straight ahead the target has no distance from the ray. The call that computes the correction
  // is also the one that lets the target go, so it is not a plain query and calling it can change
  // the agent's state.
  Place({0, 0, 20});
  const LocalCharacterAgent::LookCorrection none = agent_->ComputeLookCorrection(camera_);
  EXPECT_FALSE(agent_->GetLookTarget()) << "within the release distance of the view ray";
  EXPECT_EQ(none.appliedDelta, engine::Vector2());
}

TEST_F(AgentAimAssist, TheAimCorrectionTurnsTheAimOntoThePoint) {
  // 1 to the right and 1 ahead is atan2(1, 1) = 45 degrees, and a turn to the right is positive x.
  const engine::Vector2 right = agent_->ComputeAimCorrection(Eye() + Vector3(1, 0, 1));
  EXPECT_NEAR(right.x, 45, 1e-2f);
  EXPECT_NEAR(right.y, 0, 1e-2f);
  const engine::Vector2 up = agent_->ComputeAimCorrection(Eye() + Vector3(0, 1, 1));
  EXPECT_NEAR(up.x, 0, 1e-2f);
  // Only the size of the upward turn is checked; the sign of y is left open.
  EXPECT_NEAR(std::abs(up.y), 45, 1e-2f);
}

TEST_F(AgentAimAssist, TheStrikeProbeTurnsOntoTheNearestVisibleAimPointWithinReach) {
  Settings(R"("AimAssistGroupB": {"Values": [0, 1]})");  // probe radius 1
  config::WeaponRow row;
  // Column 11 is the reach: 10 takes in the boxes at 4 and 5 and leaves out the one at 20.
  row.SetColumn11(10);
  EXPECT_FALSE(agent_->ProbeAimAssist(row)) << "nothing within reach";
  AimBox({0.3f, 0, 5}, {0.3f, 0.1f, 5});
  AimBox({-0.1f, 0, 4}, {-0.1f, 0.05f, 4});
  AimBox({0, 0, 20}, {0, 0, 20});  // beyond the reach
  // The points at 5 and 4 lie about 0.32 and 0.11 from the aim ray, so the second one wins. The
  // third lies exactly on the ray and would be nearest of all if the reach did not leave it out.
  ASSERT_TRUE(agent_->ProbeAimAssist(row));
  const engine::Vector2 k = agent_->GetAimCorrection();
  EXPECT_LT(k.x, 0) << "the point nearer the aim ray, to the left";
  // 0.1 to the left at 4 ahead is about 1.43 degrees; 57.29578 turns radians into degrees.
  EXPECT_NEAR(k.x, -std::atan2(0.1f, 4.0f) * 57.29578f, 0.05f);

  // In motion states 12 to 21 and 27 to 30 the strike constant is the reach.
  auto constants = config::ConfigTables::GetConstantTable();
  config::ConstantRow* reach = constants ? constants->GetRow(MeleeSweep::kConstantRowId) : nullptr;
  ASSERT_NE(reach, nullptr);
  // The row belongs to the config tables and not to this test, so its value is kept and put back
  // below.
  const float kept = reach->GetValue();
  reach->SetValue(10);
  // The nearest box is 4 away, so with a reach of 1 only a motion state that takes the constant's
  // 10 instead can find it.
  row.SetColumn11(1);
  EXPECT_FALSE(agent_->ProbeAimAssist(row)) << "a reach of 1";
  // The first and last state of both ranges; 22, tried next, is the first one past the lower
  // range.
  for (int32_t state : {12, 21, 27, 30}) {
    c_->SetMotionState({state});
    EXPECT_TRUE(agent_->ProbeAimAssist(row)) << state;
  }
  c_->SetMotionState({22});
  EXPECT_FALSE(agent_->ProbeAimAssist(row));
  reach->SetValue(kept);
  // With no point in reach an item in use answers the probe.
  c_->SetActiveEquipment(c_->GetLoadoutEquipment2());
  ASSERT_NE(c_->GetActiveEquipment(), nullptr);
  // The state is still 22 and the row's reach still 1, so no point can be found and the true
  // answer has to come from the item.
  EXPECT_TRUE(agent_->ProbeAimAssist(row)) << "an item in use";
  c_->SetActiveEquipment(nullptr);
  for (auto& go : made_) engine::Object::DestroyImmediate(go.get());
}

TEST_F(AgentAimAssist, TheStrikeProbeSkipsAimPointsBehindTheEyeOrHiddenBehindAnotherCollider) {
  Settings(R"("AimAssistGroupB": {"Values": [0, 1]})");  // probe radius 1
  // The sight lines stop at the default layer.
  int32_t& sight = const_cast<settings::BattleSettings&>(settings::BattleSettings::GetInstance())
                       .LayerMasks.Masks[VisibleTargets::kSightMask];
  // The reference points into the settings instance itself, so the old mask has to be written
  // back. It is taken after Settings(), which unloads the resources and would otherwise undo the
  // edit.
  const int32_t savedSight = sight;
  // Bit 0 is layer 0, the layer of the wall and boxes made here without one being set.
  sight = 1;
  config::WeaponRow row;
  row.SetColumn11(10);
  // Off the aim ray, which answers the probe by itself when it hits something.
  AimBox({0.6f, 0, 0.6f}, {0.6f, 0, -0.5f});  // in the probe, its aim point behind the eye
  // Brings the colliders to the places just set before the probe queries them.
  engine::Physics::SyncTransforms();
  EXPECT_FALSE(agent_->ProbeAimAssist(row)) << "a point behind the eye";
  AimBox({0.7f, 0, 5}, {0.7f, 0, 5});
  Ref<engine::GameObject> wall = engine::GameObject::Create("Wall");  // across the line to the point only
  // The line to the point at (0.7, 0, 5) passes x = 0.35 halfway, at 2.5 ahead. The wall covers x
  // from 0.2 to 0.7, so it cuts that line but leaves the aim ray at x = 0 free.
  wall->transform()->SetPosition(Eye() + Vector3(0.45f, 0, 2.5f));
  wall->AddComponent<engine::BoxCollider>()->SetSize({0.5f, 0.5f, 0.2f});
  made_.push_back(wall);
  engine::Physics::SyncTransforms();
  EXPECT_FALSE(agent_->ProbeAimAssist(row)) << "a point hidden behind another collider";
  // Nothing else changes before the next probe, so a true answer there shows the wall was the only
  // thing in the way.
  wall->SetActive(false);
  engine::Physics::SyncTransforms();
  EXPECT_TRUE(agent_->ProbeAimAssist(row)) << "in sight once the wall is gone";
  sight = savedSight;
  for (auto& go : made_) engine::Object::DestroyImmediate(go.get());
  made_.clear();
}

TEST_F(AgentAimAssist, APushByAnOverlappingCharacterDropsATrackedTargetWhenForceCancelsTheDrag) {
  auto controller = agent_->gameObject()->AddComponent<engine::CharacterController>();
  controller->SetRadius(0.3f);
  auto spawn = Spawn(5);
  std::unique_ptr<Character> other = Character::Create(*spawn, false);
  auto* otherAgent = dynamic_cast<CharacterAgent*>(
      battle::BattleSession::GetCharacterHooks().createAgent(Kind::kRemote, other.get(), {}, "Other"));
  ASSERT_NE(otherAgent, nullptr);
  otherAgent->Initialise();
  Context().GetPlayers()[5] = otherAgent;
  // 0.4 from the agent at the origin, near enough that the small move below reports an overlap.
  other->SetPositionMoveViewPoint({-0.4f, 0, 0});
  Place({1, 0, 20});
  // The two runs differ only in ForceCancelsDrag. Each rewrites the settings and resets the look
  // target, so the second does not start from what the first left.
  for (const bool cancels : {false, true}) {
    Settings(std::string(R"("AimAssistSwitches": {"OnlyWhileFiring": false, "WhileMoving": true, )") +
             R"("ForceCancelsDrag": )" + (cancels ? "true" : "false") + "}");
    agent_->ResetLookTarget();
    agent_->AcquireLookTarget();
    ASSERT_TRUE(agent_->GetLookTarget());
    // The move only records the overlap; the target is dropped, or kept, when UpdateLookTarget
    // next runs.
    ASSERT_TRUE(agent_->MoveWithCollision({0.01f, 0, 0}));
    ASSERT_TRUE(agent_->GetPendingOverlap()) << "the other character pushed";
    agent_->UpdateLookTarget();
    EXPECT_EQ(!agent_->GetLookTarget(), cancels);
  }
  // The player entry goes first, while the agent it points at is still there. The agent is then
  // released before the character it belongs to is destroyed.
  Context().GetPlayers().erase(5);
  otherAgent->Release();
  other->Destroy();
}

TEST_F(AgentAimAssist, TheInteractableIsTheCharacterUnderTheCrosshairWhileItTakesPart) {
  // Placed 50 below the origin, so the crosshair meets the separate body box made below and not
  // the character's own place.
  auto spawn = Spawn(6, 1001, 1002, {}, {0, -50, 0}, engine::Quaternion::identity(), 1, 2);
  std::unique_ptr<Character> other = Character::Create(*spawn, false);
  auto* otherAgent = dynamic_cast<CharacterAgent*>(
      battle::BattleSession::GetCharacterHooks().createAgent(Kind::kRemote, other.get(), {}, "Other"));
  ASSERT_NE(otherAgent, nullptr);
  Context().GetPlayers()[6] = otherAgent;
  Ref<engine::GameObject> body = engine::GameObject::Create("Body");
  body->SetLayer(settings::GameLayers::Get(0));
  body->SetTag("HitBody");
  body->transform()->SetPosition(Eye() + Vector3(0, 0, 5));
  body->AddComponent<engine::BoxCollider>();
  // Ties the box to the character: a hit on the collider leads back to other, which is what the
  // interactable has to be.
  body->AddComponent<battle::ObjectOwner>()->SetObject(other.get());
  engine::Physics::SyncTransforms();
  agent_->UpdateInteractionTarget();
  // The value is 2 when both characters are in team 2 and 1 when they are in different teams.
  EXPECT_EQ(agent_->GetViewIntParam(), c_->GetTeamId() == 2 ? 2 : 1);
  EXPECT_EQ(agent_->GetCurrentInteractable(), other.get());
  {
    // A sight-blocking zone between the camera and the body hides it: relation 0, nothing to interact with.
    auto zone = std::make_unique<battle::CompositeVolume>();
    auto sphere = battle::ColliderPool::Get<engine::SphereCollider>();
    sphere->gameObject()->SetLayer(31);  // out of the crosshair's layers: only the zone test sees it
    // The sphere covers 2 to 3 ahead on the line to the body at 5.
    sphere->transform()->SetPosition(Eye() + Vector3(0, 0, 2.5f));
    sphere->SetRadius(0.5f);
    zone->AddPart(sphere);
    battle::TriggerZoneSet& zones = Context().GetTriggerRegistry();
    // The set takes ownership of the zone, and id 99 is the handle by which it is removed again.
    zones.Add(std::make_unique<battle::TriggerZoneEntry>(ecs::PackedId(99), std::move(zone)));
    engine::Physics::SyncTransforms();
    agent_->UpdateInteractionTarget();
    EXPECT_EQ(agent_->GetViewIntParam(), 0) << "the zone blocks the relation";
    EXPECT_EQ(agent_->GetCurrentInteractable(), nullptr);
    zones.Remove(ecs::PackedId(99));
    sphere->gameObject()->SetLayer(0);  // back in the pool as it came
    agent_->UpdateInteractionTarget();
    EXPECT_EQ(agent_->GetCurrentInteractable(), other.get()) << "back once the zone is gone";
  }
  Context().GetPlayers().erase(6);
  // UpdateInteractionTarget has not run since the entry was erased, so the getter itself checks
  // that the character is still among the players. A stored interactable alone is not enough.
  EXPECT_EQ(agent_->GetCurrentInteractable(), nullptr) << "no longer in the battle";
  // Listed again, so that the next empty answer can only come from the body having moved behind
  // the camera.
  Context().GetPlayers()[6] = otherAgent;
  body->transform()->SetPosition(Eye() + Vector3(0, 0, -5));
  engine::Physics::SyncTransforms();
  agent_->UpdateInteractionTarget();
  EXPECT_EQ(agent_->GetCurrentInteractable(), nullptr) << "nothing under the crosshair";
  EXPECT_EQ(agent_->GetViewIntParam(), 0);
  Context().GetPlayers().erase(6);
  engine::Object::DestroyImmediate(body.get());
  otherAgent->Release();
  other->Destroy();
}

TEST_F(AgentAimAssist, ACandidateIsKeyedByItsDistancesFromTheAimRayAndTheEye) {
  struct Candidate final : ILookCandidate {
    OrderKey key{5, 0};
    OrderKey GetOrderKey() const override { return key; }
    void SetOrderKey(OrderKey k) override { key = k; }
  } candidate;
  const Vector3 aim = c_->GetAimDirection();
  agent_->TestLookTarget(candidate, Eye() + aim * 2);
  // On the ray only the distance from the eye counts: 2 squared is 4, times 100 is 400.
  EXPECT_EQ(candidate.key, (OrderKey{5, 400})) << "on the ray, 2 from the eye: 100 x 4; the major part kept";
  agent_->TestLookTarget(candidate, Eye() + aim * 2 + Vector3(0, 0.1f, 0));
  // 0.1 off the ray gives 0.01 x 1,000,000 = 10,000, and the distance from the eye adds about 401
  // more, hence greater than 10,000. Being near the ray thus outweighs being near the eye.
  EXPECT_GT(candidate.key.Minor, 10000) << "off the ray weighs a million times more";
  // Without a point the candidate gets the greatest key, which sorts it behind all that have one.
  agent_->TestLookTarget(candidate);
  EXPECT_EQ(candidate.key, OrderKey::MaxValue());
}

TEST_F(AgentAimAssist, TheLookPadDragTurnsByThePlayersSensitivityZoomedWhileTheSightIsRaised) {
  Settings(R"("DragPanSettings": {"Mode": 1, "PlanASpeed": 0.5, "PlanACompanion": 0.5})");
  const int width = engine::Screen::width(), height = engine::Screen::height();
  engine::Screen::SetResolution(2000, 1000);
  LookSensitivity::Player player;
  player.base = {1, 1};
  player.zoomedBase = {4, 4};
  // The source hands out a pointer to a local variable, so it is cleared before the test returns.
  LookSensitivity::SetPlayerSource([&player] { return &player; });
  battle::InputState& in = battle::InputState::GetInstance();
  // 10 of 1000 pixels is 0.01, times the gain of 0.5 is 0.005, times the base factor of 1. The
  // zoomed factor of 4 makes 0.02 of the same drag.
  in.TouchDelta = {10, 0};  // 0.01 of the screen height, gain 0.5
  EXPECT_NEAR(agent_->GetLookInput().x, 0.005f, 1e-6f) << "the base pair at aim weight 0";
  agent_->SetAimBlend(true, 0, 0.5f);
  EXPECT_NEAR(agent_->GetLookInput().x, 0.02f, 1e-6f) << "raised to the sight: the zoomed pair";
  // The drag is still set, so an answer of exactly 3 shows that the direct rotation replaces it
  // and is not added to it.
  in.LookDelta = {3, 0};
  EXPECT_EQ(agent_->GetLookInput(), engine::Vector2(3, 0)) << "a direct rotation is taken as it is";
  Session().SetLookInputEnabled(false);
  EXPECT_EQ(agent_->GetLookInput(), engine::Vector2());
  // Leaves only the drag, so the zero that follows is the switch at work on that path too.
  in.LookDelta = {};
  EXPECT_EQ(agent_->GetLookInput(), engine::Vector2()) << "the switch holds the drag too";
  Session().SetLookInputEnabled(true);
  in.ResetAll();
  LookSensitivity::SetPlayerSource(nullptr);
  engine::Screen::SetResolution(width, height);
}

TEST_F(AgentAimAssist, TheAimBlendReportsOnlyAChangeOfDirection) {
  // Drops whatever was sent before, so the list below holds only what the blend calls send.
  channels_.sent.clear();
  agent_->SetAimBlend(true, 0, 0.5f);
  agent_->SetAimBlend(true, 0, 0.25f);
  agent_->SetAimBlend(false, 0, 0.2f);
  agent_->SetAimBlend(false, 0, 0.2f);
  // Four calls leave two entries, ending in 1 for raised and 0 for lowered. The second call
  // changes only the third argument and the fourth repeats the third, so neither sends anything.
  EXPECT_EQ(channels_.sent, (std::vector<RecordingChannels::Entry>{{463, 1, 1, 1}, {463, 1, 1, 0}}));
}

}  // namespace
}  // namespace kestrel::character
