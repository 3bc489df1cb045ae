// The thrown-out device: only the owner's own kind-20 devices are offered,
// the one nearest the aim line first, never while the item is in the hands
// or out of sight; the throw's own action; the two-step retrieve.

#include <gtest/gtest.h>

#include "battle/DelayedCall.h"
#include "battle/commands/CommandCenter.h"
#include "character/items/ThrownWorld.h"
#include "character/weapons/DeployableController.h"
#include "config/ConfigTables.h"
#include "config/tables/loadout_tables.gen.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {
namespace {

// Devices are filed in the battle at chosen points around the aim, and the controller's search
// picks one as the retrieve target. In a frame, that search decides whether the retrieve operation
// sits on the agent's action channel. Running the operation sends the first request and asks the
// agent for a switch to the retrieve state; once that state is current, a delayed call sends the
// confirming request and asks for the way back. Retrieve settings, the equipment row and the
// delayed calls are shared by the whole process, so the fixture saves or clears them around each
// test.
constexpr uint32_t kKind = DeployableController::kObjectKind;

// Gives write access to the settings singleton the controller reads, so a change made through it
// lasts until the saved copy is written back.
settings::BattleSettings::RetrieveGroup& Reach() {
  return const_cast<settings::BattleSettings&>(settings::BattleSettings::GetInstance()).RetrieveSettings;
}

class Deployable : public testing::ThrownWorld {
 protected:
  void SetUp() override {
    ThrownWorld::SetUp();
    // Calls left over from an earlier test would otherwise run at this test's first tick.
    battle::DelayedCall::Clear();
    row_ = config::ConfigTables::GetEquipmentTable()->GetRow(1002);
    savedRule_ = row_->GetMotionRuleId();
    row_->SetMotionRuleId(1);  // usable in every motion state
    reach_ = settings::BattleSettings::GetInstance().RetrieveSettings;
    auto& r = Reach();
    r.MaxDistance = 2;
    r.MaxSightDistance = 0.5f;
    r.EdgeAngle = 10;
    // Another controller is put in the hands, with a state of its own, because no retrieve is
    // offered while the device's controller is the held one.
    hands_ = agent_->AdoptController(std::make_unique<EquipmentController>(*agent_, *rifle_));
    hands_->AddState<Idle>(nullptr)->Enter();
    agent_->SetHeldController(hands_);
  }
  void TearDown() override {
    // Pending calls go before the base TearDown takes down the agent they may act on.
    battle::DelayedCall::Clear();
    Reach() = reach_;
    row_->SetMotionRuleId(savedRule_);
    ThrownWorld::TearDown();
  }
  IChannelRequester* Offered() { return agent_->GetRequestChannels().GetFirst(LocalCharacterAgent::kActionChannel); }
  /// A point `d` metres ahead and `side` metres to the right of the aim.
  engine::Vector3 Beside(float d, float side) const {
    // Up crossed with the aim points right: (0,1,0) x (0,0,1) = (1,0,0). The result is normalized
    // because a pitched aim is not at right angles to up and would give a shorter vector, making
    // `side` less than metres.
    const engine::Vector3 right = engine::Vector3::Cross(engine::Vector3::up(), c_->GetAimDirection()).normalized();
    return Ahead(d) + right * side;
  }

  class Idle final : public ActionState {};
  config::EquipmentRow* row_ = nullptr;
  int32_t savedRule_ = 0;
  settings::BattleSettings::RetrieveGroup reach_;
  EquipmentController* hands_ = nullptr;
};

TEST_F(Deployable, OnlyTheOwnersOwnDevicesAreOfferedAndTheOneNearestTheAimLineWins) {
  auto& d = Adopt<DeployableController>(*item_);
  File(kKind + 1, Ahead(1));
  // The right kind in the right place, but with an owner id one above the character's, so
  // ownership alone rules it out.
  File(kKind, Ahead(1), static_cast<uint32_t>(agent_->GetCharacterId()) + 1);
  EXPECT_FALSE(d.FindRetrieveTarget()) << "another kind or another player's device";

  // The three devices lie 0.2, 0.02 and 0.3 m beside the aim line at 0.8, 1.6 and 1.0 m. The
  // farthest one wins because only its distance to the line counts.
  File(kKind, Beside(0.8f, 0.2f));
  testing::Placed& onLine = File(kKind, Beside(1.6f, 0.02f));
  File(kKind, Beside(1.0f, 0.3f));
  ASSERT_TRUE(d.FindRetrieveTarget());
  EXPECT_EQ(d.GetRetrieveTarget(), &onLine) << "nearer the line beats nearer the eye";

  // This device is exactly on the aim line and would beat the 0.02 m one, but 3 m is over the
  // MaxDistance of 2 set in SetUp.
  File(kKind, Ahead(3));  // beyond the battle's reach
  ASSERT_TRUE(d.FindRetrieveTarget());
  EXPECT_EQ(d.GetRetrieveTarget(), &onLine);
}

TEST_F(Deployable, TheButtonIsWithdrawnWhileTheItemIsInHandOrTheSightIsBlocked) {
  auto& d = Adopt<DeployableController>(*item_);
  File(kKind, Ahead(1));
  Frame();
  EXPECT_EQ(Offered(), &d.GetRetrieveOperation());

  agent_->SetHeldController(&d);
  const int64_t queries = d.GetReachQueryCount();
  Frame();
  EXPECT_NE(Offered(), &d.GetRetrieveOperation());
  EXPECT_EQ(d.GetReachQueryCount(), queries) << "no search runs with the item in hand";

  // With the other item back in the hands the device could be offered again, so the wall is the
  // only reason left for withdrawing it.
  agent_->SetHeldController(hands_);
  auto& sight = const_cast<settings::BattleSettings&>(settings::BattleSettings::GetInstance())
                    .PhysicsQuerySettings.SightBlockingLayers;
  const int32_t savedSight = sight;
  sight = 1;
  auto wall = engine::GameObject::Create("Wall");
  wall->transform()->SetPosition(Ahead(0.5f));
  // Turned to face the look direction, the 5 cm thin plate stands across the aim at 0.5 m, between
  // the eye and the device at 1 m.
  wall->transform()->SetRotation(c_->GetLookRotation());
  wall->AddComponent<engine::BoxCollider>()->SetSize({2, 2, 0.05f});
  // The collider was placed through its transform; physics queries see the new pose only after
  // this sync.
  engine::Physics::SyncTransforms();
  Frame();
  EXPECT_NE(Offered(), &d.GetRetrieveOperation()) << "in reach but out of sight";
  engine::Object::DestroyImmediate(wall.get());
  sight = savedSight;
}

TEST_F(Deployable, TheThrowHidesTheItemAndPlaysTheDevicesOwnAction) {
  auto& d = Adopt<DeployableController>(*item_);
  // Switched on first, so the inactive state checked below can only come from the throw.
  battle::CommandCenter::SetActive(item_.get(), true);
  d.OnActionStart(d.GetThrowDuration());
  EXPECT_FALSE(item_->Get(battle::prop::SetActive{}));
  const auto actions = Sent(193);
  ASSERT_EQ(actions.size(), 1u);
  // Compares the whole recorded entry, so the request id and the three values after it must all
  // match.
  EXPECT_EQ(actions[0], (testing::RecordingChannels::Entry{193, 23, 50, 100}));
}

TEST_F(Deployable, ARetrieveSends352ThenConfirmsWith354AfterTwoThirdsOfASecond) {
  auto& d = Adopt<DeployableController>(*item_);
  d.BeginRetrieve();
  EXPECT_TRUE(Sent(352).empty()) << "nothing without a target";

  File(kKind, Ahead(1));
  ASSERT_TRUE(d.FindRetrieveTarget());
  const int before = agent_->GetSwitchRequestCount();
  d.GetRetrieveOperation().GetOperation().RunAction1();
  EXPECT_EQ(Sent(352).size(), 1u);
  ASSERT_EQ(agent_->GetSwitchRequestCount(), before + 1);
  EXPECT_EQ(agent_->GetLastSwitchRequest()->State, d.GetRetrieveState());
  EXPECT_EQ(agent_->GetLastSwitchMode(), 1);
  // The switch has only been asked for so far; the retrieve state becomes current, and its wait
  // begins, when the switch completes.
  CompleteSwitch();
  EXPECT_EQ(Current(d), d.GetRetrieveState());

  // 0.6 s is short of two thirds of a second, and the further 0.1 s brings it to 0.7 s, just past.
  // The delayed calls are ticked by hand after each frame has moved the time.
  Frame(0.6f);
  battle::DelayedCall::Tick();
  EXPECT_TRUE(Sent(354).empty());
  Frame(0.1f);
  battle::DelayedCall::Tick();
  EXPECT_EQ(Sent(354).size(), 1u);
  EXPECT_EQ(agent_->GetSwitchRequestCount(), before + 2) << "back to the slot item";
  // The confirmation is also the last request of all: asking for the slot item sends nothing after
  // it.
  EXPECT_EQ(Ids().back(), 354u);
}

}  // namespace
}  // namespace kestrel::character
