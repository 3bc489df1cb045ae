// Who the local player can help up: downed teammates only, not in motion state
// 47 nor acting, in sight, with room to stand, in reach and with a path; the
// first in player order; nobody while the held item takes no interaction.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/commands/CommandRecords.h"
#include "battle/session/BattleSession.h"
#include "character/CharacterFixture.h"
#include "character/core/ActionState.h"
#include "character/core/CharacterAgent.h"
#include "character/core/EquipmentController.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/queries/RescueTargetFinder.h"
#include "engine/physics/Collider.h"

namespace kestrel::character::testing {
namespace {

using engine::Vector3;

constexpr int kWallLayer = 5;   // meets the sight line
constexpr int kLowRoofLayer = 6;  // meets the standing-room test

class NoInteraction final : public ActionState {
 public:
  bool CanInteract() const override { return false; }
};

class Interaction final : public ActionState {
 public:
  bool CanInteract() const override { return true; }
};

class HeldItem final : public EquipmentController {
 public:
  using EquipmentController::EquipmentController;
};

/// The local agent of character 4 at the origin looking along +z (eye 1.6 up) on a floor; the sight line
/// meets the wall layer, the standing-room test the low-roof layer.
class RescueTargetTest : public AgentWorld {
 protected:
  void SetUp() override {
    dir_.Write("settings/BattleSettings.asset",
               R"({"kind": "settings", "type": "BattleSettings", "name": "Battle", "fields": {"StandHeight": 1.6,)"
               R"( "PhysicsQuerySettings": {"GroundLayers": 1}, "DyingRescueSettings": {"RescueDistanceSq": 9,)"
               R"( "RescueSightDistanceSq": 4, "DyingBounds": [1, 0.4, 2], "EdgeOffsetThreshold": 60},)"
               R"( "LayerMasks": {"Masks": [0, 0, 0, 32, 0, 0, 0, 0, 0, 64, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]}}})");
    engine::Resources::UnloadAll();
    AgentWorld::SetUp();
    Live(10);
    self_ = dynamic_cast<LocalCharacterAgent*>(Make(Kind::kLocal));
    ASSERT_NE(self_, nullptr);
    self_->Initialise();
    Context().GetPlayers()[4] = self_;
    // In the hands: an item whose state takes interaction.
    hands_ = static_cast<HeldItem*>(
        self_->AdoptController(std::make_unique<HeldItem>(*self_, *c_->GetLoadoutEquipment1())));
    hands_->AddState<Interaction>(nullptr)->Enter();
    self_->SetHeldController(hands_);
    floor_ = engine::GameObject::Create("Floor");
    floor_->transform()->SetPosition({0, -0.5f, 0});
    floor_->AddComponent<engine::BoxCollider>()->SetSize({40, 1, 40});
  }
  void TearDown() override {
    for (auto* a : agents_) a->Teardown();
    for (auto& c : others_) c->Destroy();
    self_->Release();
    engine::Object::DestroyImmediate(floor_.get());
    if (wall_) engine::Object::DestroyImmediate(wall_.get());
    AgentWorld::TearDown();
  }
  /// Player `id` of `team` at `at`, downed unless told otherwise.
  Character& Player(uint8_t id, int team, Vector3 at, bool downed = true) {
    spawns_.push_back(Spawn(id, 1001, 1002, {}, at, engine::Quaternion::identity(), 1, team));
    others_.push_back(Character::Create(*spawns_.back(), true));
    Character& c = *others_.back();
    c.SetBodyOverride(downed);
    battle::IBattleAgent* agent =
        battle::BattleSession::GetCharacterHooks().createAgent(Kind::kRemote, &c, {}, "Remote");
    // The body follows the character in a running battle; here nothing ticks it.
    dynamic_cast<CharacterAgent*>(agent)->transform()->SetPosition(at);
    agents_.push_back(agent);
    Context().GetPlayers()[id] = agent;
    return c;
  }
  Character* Find() { return RescueTargetFinder::Find(*self_); }
  HeldItem* hands_ = nullptr;

  LocalCharacterAgent* self_ = nullptr;
  engine::Ref<engine::GameObject> floor_, wall_;
  std::vector<std::unique_ptr<battle::CharacterSpawnInfo>> spawns_;
  std::vector<std::unique_ptr<Character>> others_;
  std::vector<battle::IBattleAgent*> agents_;
};

TEST_F(RescueTargetTest, OnlyADownedIdleTeammateInReachQualifiesFirstInPlayerOrder) {
  Character& up = Player(5, 0, {0, 0, 2}, false);
  EXPECT_EQ(Find(), nullptr) << "a teammate who is not down";
  Player(6, 2, {0.3f, 0, 2});
  EXPECT_EQ(Find(), nullptr) << "a downed enemy";
  Character& far = Player(7, 0, {0, 0, 8});
  EXPECT_EQ(Find(), nullptr) << "out of reach";
  Character& mate = Player(8, 0, {-0.2f, 0, 2});
  Character& second = Player(9, 0, {0.2f, 0, 2});
  EXPECT_EQ(Find(), &mate) << "the first in player order";

  mate.SetMotionState({RescueTargetFinder::kUnhelpableMotionState});
  EXPECT_EQ(Find(), &second);
  battle::ActionRecord acting;
  acting.ActionId = 3;
  second.SetAction(acting);
  EXPECT_EQ(Find(), nullptr) << "motion state 47 and an action both skip";
  (void)up, (void)far;
}

TEST_F(RescueTargetTest, AWallOnTheSightLineALowRoofOrAHeldItemWithoutInteractionFindsNobody) {
  Player(5, 0, {0, 0, 2});
  ASSERT_NE(Find(), nullptr);
  wall_ = engine::GameObject::Create("Wall");
  wall_->SetLayer(kWallLayer);
  wall_->transform()->SetPosition({0, 0.8f, 1});
  wall_->AddComponent<engine::BoxCollider>()->SetSize({4, 0.2f, 0.1f});
  EXPECT_EQ(Find(), nullptr) << "the wall hides the teammate's probe point";
  wall_->SetLayer(kLowRoofLayer);
  wall_->transform()->SetPosition({0, 1, 2});
  wall_->GetComponent<engine::BoxCollider>()->SetSize({2, 0.2f, 2});
  EXPECT_EQ(Find(), nullptr) << "a low roof over the teammate leaves no room to stand";
  engine::Object::DestroyImmediate(wall_.get());
  wall_ = nullptr;
  ASSERT_NE(Find(), nullptr);

  auto* held = static_cast<HeldItem*>(
      self_->AdoptController(std::make_unique<HeldItem>(*self_, *c_->GetLoadoutEquipment1())));
  held->AddState<NoInteraction>(nullptr)->Enter();
  self_->SetHeldController(held);
  EXPECT_FALSE(self_->HeldItemCanInteract());
  EXPECT_EQ(Find(), nullptr);
  self_->SetHeldController(nullptr);
  EXPECT_EQ(Find(), nullptr) << "nothing in hand takes no interaction";
}

}  // namespace
}  // namespace kestrel::character::testing
