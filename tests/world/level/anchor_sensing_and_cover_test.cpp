// A scene's traversal anchor as the local agent senses it, and the battle's
// cover query the agent is given at start-up: a roof above the character
// covers it, the open sky does not.

#include <gtest/gtest.h>

#include "battle/sensors/TriggerSensor.h"
#include "battle/session/BattleSession.h"
#include "character/LocalAgentWorld.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "world/level/TraversalAnchor.h"

namespace kestrel::world {
namespace {

// Hangs a trigger sensor under the local agent so that a test can play the physics engine and hand
// colliders to the sensor host itself.
class AnchorSensingTest : public character::testing::LocalAgentWorld {
 protected:
  void SetUp() override {
    LocalAgentWorld::SetUp();
    sensor_ = engine::GameObject::Create("Sensor");
    sensor_->transform()->SetParent(agent_->transform(), false);
    host_ = sensor_->AddComponent<battle::TriggerSensorHost>();
    // Comes last because the agent's sensor object and its host have to exist by the time the
    // agent sets its sensor up.
    agent_->SetUpSensor();
  }
  void TearDown() override {
    // The query is static and would outlive this test, so it is cleared for the tests that follow.
    character::LocalCharacterAgent::SetCoverQuery({});
    LocalAgentWorld::TearDown();
  }
  engine::Ref<engine::GameObject> sensor_;
  engine::Ref<battle::TriggerSensorHost> host_;
};

TEST_F(AnchorSensingTest, ASensedSceneAnchorFillsTheAgentsAnchorTableWithItsPoints) {
  engine::Ref<engine::GameObject> go = engine::GameObject::Create("Ledge");
  objects_.push_back(go);
  engine::Ref<engine::BoxCollider> upper = go->AddComponent<engine::BoxCollider>();
  engine::Ref<engine::BoxCollider> lower = go->AddComponent<engine::BoxCollider>();
  engine::Ref<TraversalAnchor> anchor = go->AddComponent<TraversalAnchor>();
  anchor->SetId(31);
  anchor->ownCollider = upper;
  // The points are set by hand, and no frame runs in this test before they are read, so the
  // expected values are exactly these.
  anchor->SetBasePoint({1, 0, 2});
  anchor->SetRaisedPoint({1, 2, 2});
  anchor->SetExitPoint({1, 2, 3});

  // The lower collider enters, not the one named as own collider, which shows that the anchor is
  // found from either of its boxes. The top or bottom side is then told apart by comparing
  // collider pointers, and null counts as not from the top.
  host_->OnTriggerEnter(*lower);
  ASSERT_EQ(agent_->GetNearbyObjectsA().size(), 1u);
  const std::vector<const character::ITraversalAnchor*> sensed = agent_->GetSensedAnchors();
  ASSERT_EQ(sensed.size(), 1u);
  const character::ITraversalAnchor& seen = *sensed[0];
  EXPECT_EQ(seen.GetId(), 31);
  EXPECT_EQ(seen.GetRaisedPoint(), engine::Vector3(1, 2, 2));
  EXPECT_EQ(seen.GetExitPoint(), engine::Vector3(1, 2, 3));
  EXPECT_TRUE(seen.IsEntryFromTop(upper.get())) << "the upper side's collider gets on from the top";
  EXPECT_FALSE(seen.IsEntryFromTop(lower.get()));
  EXPECT_FALSE(seen.IsEntryFromTop(nullptr));

  host_->OnTriggerExit(*lower);
  EXPECT_TRUE(agent_->GetNearbyObjectsA().empty());
}

TEST_F(AnchorSensingTest, TheBattlesCoverQueryCoversACharacterUnderARoofOnly) {
  character::LocalCharacterAgent::SetCoverQuery(&battle::BattleSession::IsPointCovered);
  // The roof's underside is well above the ground and it reaches past x = 1 but not to x = 8,
  // which separates the three positions tried below.
  Box({0, 4, 0}, {4, 0.5f, 4});  // a roof over the origin
  agent_->SetCoverTestEnabled(true);
  c_->SetPositionMoveViewPoint({0, 0, 0});
  EXPECT_TRUE(agent_->IsUnderCover());
  c_->SetPositionMoveViewPoint({8, 0, 0});
  EXPECT_FALSE(agent_->IsUnderCover()) << "open sky";
  c_->SetPositionMoveViewPoint({1, 0, 1});
  EXPECT_TRUE(agent_->IsUnderCover());
  // The test looks upward, so a point at height 5 has the roof beneath it and is not covered.
  EXPECT_FALSE(battle::BattleSession::IsPointCovered({0, 5, 0})) << "above the roof";
}

}  // namespace
}  // namespace kestrel::world
