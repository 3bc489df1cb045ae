// Operating a mounted gun: which gun is offered (key order, facing, sight, the
// held item's say), the button's key, and one use end to end: 400 on the
// press, 404 when the walk-on ends, 402 on leave even while still blending,
// the item linked while on the gun and back to idle on the server's answer.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "battle/context/BattleObjects.h"
#include "character/core/RemoteStationModule.h"
#include "character/weapons/OperateController.h"
#include "character/weapons/WeaponWorld.h"
#include "config/ConfigTables.h"
#include "config/tables/battle_tables.gen.h"
#include "config/tables/loadout_tables.gen.h"
#include "core/PackedIdUtil.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

namespace kestrel::character {
namespace {

using engine::Quaternion;
using engine::Vector3;

/// A mounted gun: its operate point pointing along its rotation's forward.
class Gun final : public IOperableObject, public battle::ITrackedObject {
 public:
  Gun(uint32_t n, Vector3 at, float yaw) : id_(PackedIdUtil::Compose(25, 1, n, 0)), at_(at), rot_(Quaternion::Euler(0, yaw, 0)) {}
  Vector3 GetOperatePosition() const override { return at_; }
  Quaternion GetOperateRotation() const override { return rot_; }
  Equipment* GetOperationHandler() const override { return nullptr; }
  ecs::PackedId GetId() const override { return id_; }

 private:
  ecs::PackedId id_;
  Vector3 at_;
  Quaternion rot_;
};

class NoInteraction final : public ActionState {
 public:
  bool CanInteract() const override { return false; }
};

class OperateGun : public testing::WeaponWorld {
 protected:
  void SetUp() override {
    WeaponWorld::SetUp();
    item_ = c_->GetLoadoutEquipment2();
    ASSERT_NE(item_, nullptr);
    GiveMotionRowsOfRifle(item_->GetEquipmentId());
    // An ordinary item in the hands: a loadout stand-in takes no timed switch, and the walk-on is one.
    row_ = config::ConfigTables::GetEquipmentTable()->GetRow(item_->GetConfig()->GetId());
    ASSERT_NE(row_, nullptr);
    savedKind_ = row_->GetLoadoutKind();
    row_->SetLoadoutKind(0);
    c_->SelectEquipmentById(item_->GetSlotId());
    controller_ = static_cast<OperateController*>(
        agent_->AdoptController(std::make_unique<OperateController>(*agent_, *item_)));
    controller_->SetupStates();
    agent_->SetHeldController(controller_);
    controller_->GetIdleState()->Enter();
    driven_ = controller_;
    c_->StoreViewYawRotation(Quaternion::Euler(0, 0, 0));
  }
  void TearDown() override {
    for (auto& o : made_) engine::Object::DestroyImmediate(o.get());
    if (row_) row_->SetLoadoutKind(savedKind_);
    WeaponWorld::TearDown();
  }
  /// A gun `ahead` metres in front of the character (eye height), pointing along `yaw`.
  Gun& Add(uint32_t n, float x, float ahead, float yaw) {
    guns_.push_back(std::make_unique<Gun>(n, c_->GetPosition() + Vector3(x, 1.2f, ahead), yaw));
    controller_->AddCandidate(guns_.back()->GetId(), guns_.back().get());
    return *guns_.back();
  }
  void Wall(Vector3 at, Vector3 size) {
    auto go = engine::GameObject::Create("wall");
    go->transform()->SetPosition(at);
    go->AddComponent<engine::BoxCollider>()->SetSize(size);
    made_.push_back(go);
    engine::Physics::SyncTransforms();
  }
  /// The sample tables give motion rows (which answer whether a state may interact) to the rifle only.
  static void GiveMotionRowsOfRifle(int32_t equipmentId) {
    auto links = std::make_shared<config::ConfigTable12>(*config::ConfigTables::GetConfigTable12());
    const config::ConfigRow12* rifle = links->GetRow(1001);
    ASSERT_NE(rifle, nullptr);
    if (links->GetRow(equipmentId)) return;
    config::ConfigRow12 row = *rifle;
    row.SetColumn0(equipmentId);
    auto& rows = links->Rows();
    rows.insert(std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.GetColumn0() > equipmentId; }), row);
    config::ConfigTables::SetConfigTable12(links);
  }
  ActionState* State() const { return controller_->GetStateMachine().GetCurrent(); }

  Equipment* item_ = nullptr;
  config::EquipmentRow* row_ = nullptr;
  int32_t savedKind_ = 0;
  OperateController* controller_ = nullptr;
  std::vector<std::unique_ptr<Gun>> guns_;
  std::vector<engine::Ref<engine::GameObject>> made_;
};

TEST_F(OperateGun, TheFirstGunInKeyOrderThatTheCharacterStandsBehindAndSeesIsOffered) {
  Add(1, 0, 2, 180);                  // pointing at the character: stands in front of it
  Gun& second = Add(2, 0, 2, 0);      // pointing away
  Gun& third = Add(3, 1.5f, 2, 20);  // also fine, but later in key order
  EXPECT_EQ(controller_->FindOperable(), &second);

  Wall(c_->GetPosition() + Vector3(0, 1.2f, 1), {0.4f, 2, 0.1f});  // between the eye and the second gun only
  EXPECT_EQ(controller_->FindOperable(), &third);

  controller_->RemoveCandidate(third.GetId());
  EXPECT_EQ(controller_->FindOperable(), nullptr);

  controller_->AddCandidate(third.GetId(), &third);
  controller_->AddState<NoInteraction>(nullptr)->Enter();
  EXPECT_EQ(controller_->FindOperable(), nullptr) << "the held item takes no interaction";
}

TEST_F(OperateGun, OneUseSendsFourHundredThenFourHundredFourThenLeaveAtOnceWhileStillBlending) {
  Gun& gun = Add(2, 0, 2, 0);
  Frame();
  IChannelRequester* front = agent_->GetRequestChannels().GetFirst(6);
  ASSERT_EQ(front, &controller_->GetOperateButton()) << "offered";
  EXPECT_EQ(front->GetOrderKey().Major, 50) << "the operation row's priority";
  EXPECT_LT(front->GetOrderKey().Minor, OrderKey::MaxValue().Minor) << "the look test's distance";
  EXPECT_TRUE(Sent(400).empty());

  Input().OperatePressed = true;
  Frame();
  Input().ResetFrame();
  ASSERT_EQ(State(), controller_->GetEnterState());
  ASSERT_EQ(Sent(400).size(), 1u);
  EXPECT_EQ(std::get<1>(Sent(400)[0]), item_->GetSlotId());
  EXPECT_EQ(std::get<2>(Sent(400)[0]), int64_t(gun.GetId().value));
  EXPECT_EQ(agent_->GetRequestChannels().GetFirst(6), nullptr) << "the operate button is taken down";
  EXPECT_TRUE(Sent(404).empty()) << "not before the walk-on ends";

  for (int i = 0; i < 10 && State() == controller_->GetEnterState(); ++i) Frame();
  ASSERT_EQ(State(), controller_->GetOperatingState());
  ASSERT_EQ(Sent(404).size(), 1u);
  EXPECT_EQ(std::get<1>(Sent(404)[0]), item_->GetSlotId());
  EXPECT_EQ(std::get<2>(Sent(404)[0]), int64_t(gun.GetId().value));
  EXPECT_EQ(item_->GetLinkedObjectId(), gun.GetId());

  OperatingState& on = *controller_->GetOperatingState();
  if (on.GetSeatDelay() > 0) {
    EXPECT_TRUE(on.IsBlending());
    EXPECT_FALSE(on.GetRule20()) << "no interrupting while blending";
    Input().OperateLeavePressed = true;
    Frame(0.001f);
    Input().ResetFrame();
    EXPECT_EQ(Sent(402).size(), 1u) << "leave is asked at once, even while blending";
  }
  for (int i = 0; i < 100 && on.IsBlending(); ++i) Frame();
  EXPECT_FALSE(on.IsBlending());
  EXPECT_EQ(agent_->GetRequestChannels().GetFirst(6), &controller_->GetLeaveButton()) << "seated: leave offered";

  on.HandleInput(OperatingState::kLeftEvent, {});
  EXPECT_EQ(State(), controller_->GetIdleState()) << "the server's answer ends the use";
  EXPECT_EQ(agent_->GetRequestChannels().GetFirst(6), nullptr);
  controller_->OnDeactivated();
  EXPECT_EQ(item_->GetLinkedObjectId(), ecs::PackedId()) << "the item points at no gun once put away";
}

TEST_F(OperateGun, AFailedWalkOnGoesBackToIdleWithoutFourHundredFour) {
  Add(2, 0, 2, 0);
  Frame();
  Input().OperatePressed = true;
  Frame();
  Input().ResetFrame();
  ASSERT_EQ(State(), controller_->GetEnterState());
  controller_->GetEnterState()->HandleInput(OperateEnterState::kFailedEvent, {});
  EXPECT_EQ(State(), controller_->GetIdleState());
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_TRUE(Sent(404).empty()) << "the stopped switch never finishes";
}

}  // namespace
}  // namespace kestrel::character
