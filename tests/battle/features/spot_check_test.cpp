// The spot check: once a second per entity, the local team's bit of the
// mask, the camera's view and the sight line.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "ecs/EntityWorldHost.h"
#include "ecs/instances/GameComponents.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/Resources.h"
#include "battle/features/SpotCheck.h"
#include "battle/features/LocalAgentFake.h"
#include "support/TempDir.h"

namespace kestrel::settings {
namespace {

using Agent = testing::LocalAgent;

// The sight line collides with layer 0.
constexpr const char* kSettings = R"({"kind": "settings", "type": "BattleSettings", "name": "Battle", "fields": {
  "LayerMasks": {"Masks": [0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]}}})";

// A battle with a camera at the origin, one entity whose watch point lies 10 in front of it, and a
// local agent. Tests move the clock and run the system through At, then read the mark.
class SpotCheckTest : public ::testing::Test {
 protected:
  SpotCheckTest() : previousRoot_(engine::Resources::Root()) {
    dir_.Write("settings/BattleSettings.asset", kSettings);
    engine::Resources::SetRoot(dir_.path());
    // Built from the inside out: the session takes the context, and the manager takes the session.
    battle::ActiveBattle::SetContext(std::make_unique<battle::BattleContext>());
    battle::ActiveBattle::SetSession(std::make_unique<battle::BattleSession>(battle::ActiveBattle::GetContext()));
    battle::BattleManager::Begin().SetSession(battle::ActiveBattle::GetSession());
    battle::ActiveBattle::GetContext()->SetLocalAgent(&agent_);
    engine::Ref<engine::GameObject> eye = engine::GameObject::Create("camera");
    objects_.push_back(eye);
    battle::BattleManager::GetInstance()->viewCamera = eye->AddComponent<engine::Camera>();
    entity_ = ecs::EntityWorldHost::GetWorld().CreateEntity();
    target_ = engine::GameObject::Create("target");
    objects_.push_back(target_);
    target_->transform()->SetPosition({0, 0, 10});
    auto points = std::make_shared<SpotWatchPoints>();
    points->Points.push_back(target_->transform());
    // The root tells the entity's own colliders from foreign ones, so that a part hanging below it
    // does not count as an obstacle.
    points->Root = target_->transform();
    ecs::EntityWorldHost::AddComponent(entity_, points);
    // Bit 1 is set, which stands for team 1, so the check passes for the local team until SetMask
    // changes it.
    ecs::EntityWorldHost::AddComponentValue(entity_, ecs::SpotCheckState{0b10, 0});
  }
  ~SpotCheckTest() override {
    // The entity refers to the target's transform, so it goes before the objects; likewise the
    // manager ends before the session it was given is cleared.
    ecs::EntityWorldHost::GetWorld().DestroyEntity(entity_);
    for (auto& o : objects_) engine::Object::DestroyImmediate(o.get());
    battle::BattleManager::End();
    battle::ActiveBattle::Clear();
    engine::Resources::UnloadAll();
    engine::Resources::SetRoot(previousRoot_);
  }
  // Runs one check at battle time t. The state and the clock are set first because the system
  // takes its time from the session; t is absolute, so the gap between two calls is what the
  // interval sees.
  void At(float t) {
    battle::BattleSession& s = *battle::ActiveBattle::GetSession();
    s.SetState(battle::BattleSession::kLive);
    s.GetClock().SetTime(t);
    system_.Execute(entity_);
  }
  // Null while the entity has no mark. Looked up afresh at each call, since a check may add or
  // remove the component.
  SpotMark* Mark() { return ecs::EntityWorldHost::TryGetComponent<SpotMark>(entity_); }
  void SetMask(int32_t mask) { ecs::EntityWorldHost::GetComponentValue<ecs::SpotCheckState>(entity_).teamMask = mask; }
  void Wall() {
    engine::Ref<engine::GameObject> wall = engine::GameObject::Create("wall");
    objects_.push_back(wall);
    // Halfway to the target at z 10. The wall is 0.5 thick, from 4.75 to 5.25, and stays on layer
    // 0, the one bit set in the sight line's mask.
    wall->transform()->SetPosition({0, 0, 5});
    wall->AddComponent<engine::BoxCollider>()->SetSize({4, 4, 0.5f});
    engine::Physics::SyncTransforms();
  }

  kestrel::testing::TempDir dir_;
  std::filesystem::path previousRoot_;
  engine::Player player_;
  Agent agent_;
  ecs::EntityId entity_;
  engine::Ref<engine::GameObject> target_;
  std::vector<engine::Ref<engine::GameObject>> objects_;
  SpotCheckSystem system_;
};

TEST_F(SpotCheckTest, ASeenEntityIsMarkedOnceASecondForTheLocalTeam) {
  At(5);
  ASSERT_NE(Mark(), nullptr);
  EXPECT_EQ(Mark()->CharacterId, 4);
  SetMask(0b01);
  // 0.5 s after the check at 5, so the new mask is not looked at yet.
  At(5.5f);
  EXPECT_NE(Mark(), nullptr) << "a second check within a second does nothing";
  // Exactly one second after the last check that ran, which is enough; the skipped call at 5.5 did
  // not restart the interval.
  At(6);
  EXPECT_EQ(Mark(), nullptr) << "a mask without the local team removes the mark in plain view";
}

TEST_F(SpotCheckTest, PointsBehindAWallKeepTheOldMarkAndOwnPartsDoNotBlock) {
  engine::Ref<engine::GameObject> part = engine::GameObject::Create("part");
  objects_.push_back(part);
  part->transform()->SetParent(target_->transform(), false);
  // Puts the part at world z 9, on the line between the camera and the watch point, where a
  // foreign collider would block the view.
  part->transform()->SetLocalPosition({0, 0, -1});
  part->AddComponent<engine::BoxCollider>()->SetSize({1, 1, 0.5f});
  engine::Physics::SyncTransforms();
  At(5);
  ASSERT_NE(Mark(), nullptr) << "the entity's own part does not block";
  Wall();
  // 9 is not the local character's id, 4, so a mark written again by the next check would show.
  ecs::EntityWorldHost::GetComponent<SpotMark>(entity_)->CharacterId = 9;
  // Two seconds on, so the check does run, and it is the wall that leaves the mark unchanged.
  At(7);
  ASSERT_NE(Mark(), nullptr);
  EXPECT_EQ(Mark()->CharacterId, 9) << "behind the wall: the old mark stays as it was";
}

TEST(SpotCheckMask, ATeamPastTheMasksWidthWraps) {
  EXPECT_TRUE(SpotCheckSystem::MaskHasTeam(0b10, 1));
  EXPECT_FALSE(SpotCheckSystem::MaskHasTeam(0b10, 2));
  // The team number is taken modulo 32: 33 becomes 1, and bit 1 is set.
  EXPECT_TRUE(SpotCheckSystem::MaskHasTeam(0b10, 33));
  // The top bit makes the mask negative, and team 31 must still be read from it.
  EXPECT_TRUE(SpotCheckSystem::MaskHasTeam(static_cast<int32_t>(0x80000000u), 31));
}

}  // namespace
}  // namespace kestrel::settings
