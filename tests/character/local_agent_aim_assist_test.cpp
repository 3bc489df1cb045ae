// The local agent's aim assist: a look target held for a while after a shot
// or tracked and searched once per interval, the look correction toward it
// and its release on the view ray, the aim correction onto a point, and the
// aim blend's report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "RecordingChannels.h"
#include "battle/BattleManager.h"
#include "character/FakeAimable.h"
#include "battle/RequestSender.h"
#include "character/CharacterFixture.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/local_agent/LookCandidate.h"
#include "character/items/MeleeSweep.h"
#include "character/queries/AimPoints.h"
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
    AdvanceEngineTime(0.1);
  }
  void TearDown() override {
    net::NetworkManager::GetInstance().SetSender(nullptr);
    agent_->Release();
    engine::Object::DestroyImmediate(target_.get());
    engine::Object::DestroyImmediate(cameraObject_.get());
    AgentWorld::TearDown();
  }
  /// Engine time moves at most a third of a second a frame: longer waits take several frames.
  void Wait(double seconds) {
    for (; seconds > 0; seconds -= 0.1) AdvanceEngineTime(std::min(seconds, 0.1));
  }
  Vector3 Eye() const { return c_->GetLeanedViewPoint(); }
  void Place(Vector3 offset) { target_->transform()->SetPosition(Eye() + offset); }
  /// The fixture's settings with more fields.
  void Settings(const std::string& fields) {
    std::string asset = testing::kSettingsAsset;
    asset.insert(asset.find('{', asset.find("\"fields\"")) + 1, fields + ", ");
    dir_.Write("settings/BattleSettings.asset", asset);
    engine::Resources::UnloadAll();
  }

  RecordingChannels channels_;
  LocalCharacterAgent* agent_ = nullptr;
  Ref<engine::GameObject> cameraObject_, target_;
  Ref<engine::Camera> camera_;
  testing::FakeAimable aimable_;
  std::vector<Ref<engine::GameObject>> made_;
};

TEST_F(AgentAimAssist, AShotsTargetIsHeldForTheFiringWaitThenDropped) {
  Place({1, 0, 20});
  agent_->AcquireLookTarget();
  EXPECT_EQ(agent_->GetLookTarget(), target_->transform());
  AdvanceEngineTime(0.15);
  agent_->UpdateLookTarget();
  EXPECT_TRUE(agent_->GetLookTarget()) << "kept within the 0.2 s wait";
  AdvanceEngineTime(0.1);
  agent_->UpdateLookTarget();
  EXPECT_FALSE(agent_->GetLookTarget());
  Wait(5);
  agent_->UpdateLookTarget();
  EXPECT_FALSE(agent_->GetLookTarget()) << "a held target is never searched again by time";
}

TEST_F(AgentAimAssist, ATrackedTargetIsSearchedOncePerIntervalAndNotOverAnEnemyUnderTheCrosshair) {
  Settings(R"("AimAssistSwitches": {"OnlyWhileFiring": false, "WhileMoving": true})");
  Place({1, 0, 20});
  agent_->SetViewIntParam(1);
  agent_->UpdateLookTarget();
  EXPECT_FALSE(agent_->GetLookTarget()) << "an enemy is under the crosshair already";
  agent_->SetViewIntParam(0);
  Wait(1.1);
  agent_->UpdateLookTarget();

  EXPECT_EQ(agent_->GetLookTarget(), target_->transform());
  aimable_.aimable = false;
  Wait(0.5);
  agent_->UpdateLookTarget();
  EXPECT_TRUE(agent_->GetLookTarget()) << "no search before the interval";
  Wait(0.6);
  agent_->UpdateLookTarget();
  EXPECT_FALSE(agent_->GetLookTarget());
}

TEST_F(AgentAimAssist, TheCorrectionStepsTowardTheTargetAndATargetOnTheViewRayIsReleased) {
  EXPECT_EQ(agent_->ComputeLookCorrection(camera_).stepDelta, engine::Vector2()) << "no target";
  Place({1, 0, 20});
  agent_->AcquireLookTarget();
  ASSERT_TRUE(agent_->GetLookTarget());
  // 3.5 degrees a second (1/20 x gain 10 + base 3 at the reference field of view) over the 0.1 s frame,
  // short of the 2.86 degrees to the target, beyond the 0.7 step-angle limit.
  const LocalCharacterAgent::LookCorrection k = agent_->ComputeLookCorrection(camera_);
  EXPECT_NEAR(k.stepDelta.x, 0.35f, 1e-3f);
  EXPECT_NEAR(k.stepDelta.y, 0, 1e-3f);
  EXPECT_NEAR(k.appliedDelta.x, 0.35f, 1e-3f);
  EXPECT_EQ(k.stepAngle, 0);

  Place({0, 0, 20});
  const LocalCharacterAgent::LookCorrection none = agent_->ComputeLookCorrection(camera_);
  EXPECT_FALSE(agent_->GetLookTarget()) << "within the release distance of the view ray";
  EXPECT_EQ(none.appliedDelta, engine::Vector2());
}

TEST_F(AgentAimAssist, TheAimCorrectionTurnsTheAimOntoThePoint) {
  const engine::Vector2 right = agent_->ComputeAimCorrection(Eye() + Vector3(1, 0, 1));
  EXPECT_NEAR(right.x, 45, 1e-2f);
  EXPECT_NEAR(right.y, 0, 1e-2f);
  const engine::Vector2 up = agent_->ComputeAimCorrection(Eye() + Vector3(0, 1, 1));
  EXPECT_NEAR(up.x, 0, 1e-2f);
  EXPECT_NEAR(std::abs(up.y), 45, 1e-2f);
}

TEST_F(AgentAimAssist, TheStrikeProbeTurnsOntoTheNearestVisibleAimPointWithinReach) {
  Settings(R"("AimAssistGroupB": {"Values": [0, 1]})");  // probe radius 1
  config::WeaponRow row;
  row.SetColumn11(10);
  auto set = std::make_shared<AimPointSet>();
  // A target box with an aim point above its centre, its collider registered with the set.
  auto Target = [&](Vector3 at, Vector3 point) {
    Ref<engine::GameObject> go = engine::GameObject::Create("Target");
    go->transform()->SetPosition(Eye() + at);
    auto box = go->AddComponent<engine::BoxCollider>();
    box->SetSize({0.5f, 0.5f, 0.5f});
    go->AddComponent<AimTarget>()->set = set;
    Ref<engine::GameObject> p = engine::GameObject::Create("Point");
    p->transform()->SetPosition(Eye() + point);
    set->Register(box, p->transform());
    made_.push_back(go);
    made_.push_back(p);
    return go;
  };
  EXPECT_FALSE(agent_->ProbeAimAssist(row)) << "nothing within reach";
  Target({0.3f, 0, 5}, {0.3f, 0.1f, 5});
  Target({-0.1f, 0, 4}, {-0.1f, 0.05f, 4});
  Target({0, 0, 20}, {0, 0, 20});  // beyond the reach
  ASSERT_TRUE(agent_->ProbeAimAssist(row));
  const engine::Vector2 k = agent_->GetAimCorrection();
  EXPECT_LT(k.x, 0) << "the point nearer the aim ray, to the left";
  EXPECT_NEAR(k.x, -std::atan2(0.1f, 4.0f) * 57.29578f, 0.05f);

  // In motion states 12 to 21 and 27 to 30 the strike constant is the reach.
  auto constants = config::ConfigTables::GetConstantTable();
  config::ConstantRow* reach = constants ? constants->GetRow(MeleeSweep::kConstantRowId) : nullptr;
  ASSERT_NE(reach, nullptr);
  const float kept = reach->GetValue();
  reach->SetValue(10);
  row.SetColumn11(1);
  EXPECT_FALSE(agent_->ProbeAimAssist(row)) << "a reach of 1";
  for (int32_t state : {12, 21, 27, 30}) {
    c_->SetMotionState({state});
    EXPECT_TRUE(agent_->ProbeAimAssist(row)) << state;
  }
  c_->SetMotionState({22});
  EXPECT_FALSE(agent_->ProbeAimAssist(row));
  reach->SetValue(kept);
  for (auto& go : made_) engine::Object::DestroyImmediate(go.get());
}

TEST_F(AgentAimAssist, ACandidateIsKeyedByItsDistancesFromTheAimRayAndTheEye) {
  struct Candidate final : ILookCandidate {
    OrderKey key{5, 0};
    OrderKey GetOrderKey() const override { return key; }
    void SetOrderKey(OrderKey k) override { key = k; }
  } candidate;
  const Vector3 aim = c_->GetAimDirection();
  agent_->TestLookTarget(candidate, Eye() + aim * 2);
  EXPECT_EQ(candidate.key, (OrderKey{5, 400})) << "on the ray, 2 from the eye: 100 x 4; the major part kept";
  agent_->TestLookTarget(candidate, Eye() + aim * 2 + Vector3(0, 0.1f, 0));
  EXPECT_GT(candidate.key.Minor, 10000) << "off the ray weighs a million times more";
  agent_->TestLookTarget(candidate);
  EXPECT_EQ(candidate.key, OrderKey::MaxValue());
}

TEST_F(AgentAimAssist, TheAimBlendReportsOnlyAChangeOfDirection) {
  channels_.sent.clear();
  agent_->SetAimBlend(true, 0, 0.5f);
  agent_->SetAimBlend(true, 0, 0.25f);
  agent_->SetAimBlend(false, 0, 0.2f);
  agent_->SetAimBlend(false, 0, 0.2f);
  EXPECT_EQ(channels_.sent, (std::vector<RecordingChannels::Entry>{{463, 1, 1, 1}, {463, 1, 1, 0}}));
}

}  // namespace
}  // namespace kestrel::character
