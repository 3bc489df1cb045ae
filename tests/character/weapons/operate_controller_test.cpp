// Operating a mounted gun: which gun is offered (key order, a weapon nobody
// has taken, facing, sight, reach, the held item's say), guns heard as the
// battle adds and removes them, and one use end to end: 400 on the press and
// the walk-on blend, 404 when it ends, 402 on leave even while still blending
// onto the gun, the mounted weapon linked while on it and put away after, and
// the way back to idle on the server's answers.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <typeinfo>
#include <vector>

#include "battle/commands/CommandCenter.h"
#include "battle/context/BattleObjects.h"
#include "character/core/CharacterCommander.h"
#include "character/core/RemoteStationModule.h"
#include "character/core/WeaponItem.h"
#include "character/items/SceneToolItems.h"
#include "character/weapons/OperateController.h"
#include "character/weapons/WeaponVariants.h"
#include "character/weapons/WeaponWorld.h"
#include "config/ConfigTables.h"
#include "config/tables/battle_tables.gen.h"
#include "config/tables/loadout_tables.gen.h"
#include "core/PackedIdUtil.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "settings/BattleSettings.h"
#include "support/LogCapture.h"

namespace kestrel::character {
namespace {

using engine::Quaternion;
using engine::Vector3;
namespace ch = battle::channel;

// Fake guns are added to the live battle, the controller hears of them and keeps them as
// candidates, and a press on the offered one starts the use. From there control moves from idle to
// the enter state, which walks the character on, then to the operating state, and back to idle on
// an event. Leaving and failing are such events, handed in by the tests in place of the server.
// The current state, the recorded requests, the operate channel and the item's linked object id
// are what the tests compare. Guns and the operator item are held elsewhere by raw pointer, so
// teardown unregisters them before they are destroyed.
struct MountFake : IMountedObject {};

/// A mounted gun: its operate point pointing along its rotation's forward, reachable within 3 m of the
/// eye and 2 m of the aim line, with a weapon of its own.
class Gun final : public IOperableObject, public battle::ITrackedObject {
 public:
  // Only n differs between the ids, so a gun added with a higher n comes later in key order.
  Gun(uint32_t n, Vector3 at, float yaw) : id_(PackedIdUtil::Compose(25, 1, n, 0)) {
    object_ = engine::GameObject::Create("gun");
    object_->transform()->SetPosition(at);
    object_->transform()->SetRotation(Quaternion::Euler(0, yaw, 0));
    reach_.checkBox = engine::Bounds({}, {0.5f, 0.5f, 0.5f});
    reach_.maxDistance = 3;
    reach_.maxLineDistance = 2;
    reach_.edgeAngle = 60;
    kestrel::testing::LogCapture quiet;  // the sample tables have no mounted-weapon row
    weapon_ = std::make_unique<MountedWeaponItem>(&mount_, 10010);
  }
  ~Gun() override { engine::Object::DestroyImmediate(object_.get()); }
  Vector3 GetOperatePosition() const override { return object_->transform()->position(); }
  Quaternion GetOperateRotation() const override { return object_->transform()->rotation(); }
  Equipment* GetOperationHandler() const override { return weapon_.get(); }
  const OperateReach* GetReach() const override { return &reach_; }
  engine::Ref<engine::Transform> GetReachTransform(Vector3) const override { return object_->transform(); }
  ecs::PackedId GetId() const override { return id_; }
  MountedWeaponItem& Weapon() { return *weapon_; }
  // Leaves the gun in the battle but makes GetOperationHandler answer null.
  void DropHandler() { weapon_.reset(); }

 private:
  ecs::PackedId id_;
  engine::Ref<engine::GameObject> object_;
  OperateReach reach_;
  MountFake mount_;
  // Declared after mount_, which it was built with a pointer to, so it is destroyed first.
  std::unique_ptr<MountedWeaponItem> weapon_;
};

// As the current state it makes the held item refuse interaction, without changing any gun.
class NoInteraction final : public ActionState {
 public:
  bool CanInteract() const override { return false; }
};

class OperateGun : public testing::WeaponWorld {
 protected:
  void SetUp() override {
    WeaponWorld::SetUp();
    Equipment* slotItem = c_->GetLoadoutEquipment2();
    ASSERT_NE(slotItem, nullptr);
    // Done before any state is entered: without a motion row the item could not answer whether
    // interaction is allowed, and no gun would be offered.
    GiveMotionRowsOfRifle(slotItem->GetEquipmentId());
    // An ordinary item in the hands: a loadout stand-in takes no timed switch, and the walk-on is one.
    row_ = config::ConfigTables::GetEquipmentTable()->GetRow(slotItem->GetConfig()->GetId());
    ASSERT_NE(row_, nullptr);
    savedKind_ = row_->GetLoadoutKind();
    row_->SetLoadoutKind(0);
    {
      kestrel::testing::LogCapture quiet;  // the sample item has no tool row
      item_ = std::make_unique<OperatorItem>(slotItem->GetItemConfigId(), c_.get());
    }
    // Set only once the operator item exists, because TearDown takes it as the sign that the slot
    // was swapped and has to be swapped back.
    displaced_ = slotItem;
    // The old item comes out before the new one goes in, since both use the same slot id.
    c_->RemoveItem(item_->GetSlotId(), displaced_);
    c_->AddItem(item_->GetSlotId(), item_.get());
    c_->SelectEquipmentById(item_->GetSlotId());
    controller_ = static_cast<OperateController*>(
        agent_->AdoptController(std::make_unique<OperateController>(*agent_, *item_)));
    controller_->SetupStates();
    agent_->SetHeldController(controller_);
    controller_->GetIdleState()->Enter();
    // MakeWeapon is not called here, so weapon_ stays null and it is through driven_ that Frame
    // updates this controller.
    driven_ = controller_;
    // Turns the view along +z, the axis on which Add measures `ahead`.
    c_->StoreViewYawRotation(Quaternion::Euler(0, 0, 0));
  }
  void TearDown() override {
    // The battle holds the guns by raw pointer, so they are taken out while they are still alive.
    for (auto& g : guns_) Context().RemoveTrackedObject(g->GetId());
    for (auto& o : made_) engine::Object::DestroyImmediate(o.get());
    if (displaced_) {
      c_->RemoveItem(item_->GetSlotId(), item_.get());
      c_->AddItem(item_->GetSlotId(), displaced_);
    }
    // A failed assertion in SetUp still leads here, possibly before the row was found.
    if (row_) row_->SetLoadoutKind(savedKind_);
    WeaponWorld::TearDown();
  }
  /// A gun `ahead` metres in front of the character (eye height), pointing along `yaw`, added to the battle.
  Gun& Add(uint32_t n, float x, float ahead, float yaw) {
    guns_.push_back(std::make_unique<Gun>(n, c_->GetPosition() + Vector3(x, 1.2f, ahead), yaw));
    Context().AddTrackedObject(guns_.back().get());
    return *guns_.back();
  }
  void Wall(Vector3 at, Vector3 size) {
    auto go = engine::GameObject::Create("wall");
    go->transform()->SetPosition(at);
    go->AddComponent<engine::BoxCollider>()->SetSize(size);
    made_.push_back(go);
    engine::Physics::SyncTransforms();
  }
  /// A frame with the agent's late work: the commander's blends, then the character's timers.
  void BlendFrame(float dt = 0.05f) {
    Frame(dt);
    // Frame alone updates only the controller's states. The seat blend ends on the character's
    // timers, so tests that wait for it need this call and the next.
    agent_->GetCommander()->UpdateBlends();
    agent_->GetPresenter().Update();
  }
  /// The sample tables give motion rows (which answer whether a state may interact) to the rifle only.
  static void GiveMotionRowsOfRifle(int32_t equipmentId) {
    // Works on a copy of the table, so the sample table itself keeps its rows; the copy is
    // installed at the end.
    auto links = std::make_shared<config::ConfigTable12>(*config::ConfigTables::GetConfigTable12());
    const config::ConfigRow12* rifle = links->GetRow(1001);
    ASSERT_NE(rifle, nullptr);
    if (links->GetRow(equipmentId)) return;
    // Copied out before the insert below, which may move the rows that `rifle` points into.
    config::ConfigRow12 row = *rifle;
    row.SetColumn0(equipmentId);
    auto& rows = links->Rows();
    // Inserts before the first row with a greater id, which keeps the rows in ascending order;
    // with no greater id the row goes last.
    rows.insert(std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.GetColumn0() > equipmentId; }), row);
    config::ConfigTables::SetConfigTable12(links);
  }
  ActionState* State() const { return controller_->GetStateMachine().GetCurrent(); }
  /// Presses operate on the offered gun and frames through the walk-on.
  void WalkOn() {
    // The gun has to be offered in one frame before a press in the next can act on it.
    Frame();
    Input().OperatePressed = true;
    Frame();
    // Clears the press, so later frames do not read it again.
    Input().ResetFrame();
    ASSERT_EQ(State(), controller_->GetEnterState());
    // At most 20 frames of 0.05 s, one second in all, so a walk-on that never ends fails the check
    // below and does not hang the test.
    for (int i = 0; i < 20 && State() == controller_->GetEnterState(); ++i) Frame();
    ASSERT_EQ(State(), controller_->GetOperatingState());
  }

  std::unique_ptr<OperatorItem> item_;
  Equipment* displaced_ = nullptr;
  config::EquipmentRow* row_ = nullptr;
  int32_t savedKind_ = 0;
  OperateController* controller_ = nullptr;
  std::vector<std::unique_ptr<Gun>> guns_;
  std::vector<engine::Ref<engine::GameObject>> made_;
};

TEST_F(OperateGun, TheFirstGunInKeyOrderThatPassesEveryTestIsOffered) {
  Add(1, 0, 2, 180);                  // pointing at the character: it stands in front
  Gun& taken = Add(2, 0, 2, 0);       // someone operates it
  taken.Weapon().TransferOwner(c_.get(), 3);
  Add(3, 0, 5, 0);                    // beyond the reach
  Gun& fourth = Add(4, 0, 2, 0);      // pointing away
  // Within reach as well: 1.5 m aside and 2 m ahead is 2.5 m from the eye, under 3, and 1.5 m off
  // the aim line, under 2.
  Gun& fifth = Add(5, 1.5f, 2, 20);  // also fine, but later in key order
  EXPECT_EQ(controller_->FindOperable(), &fourth);

  // The wall covers x from -0.2 to 0.2 at 1 m. The line to the fifth gun, at x 1.5 and 2 m ahead,
  // crosses that distance at x 0.75 and so passes beside it.
  Wall(c_->GetPosition() + Vector3(0, 1.2f, 1), {0.4f, 2, 0.1f});  // between the eye and the guns ahead only
  EXPECT_EQ(controller_->FindOperable(), &fifth);

  // Gun 2 is free again but still behind the wall, so with the fifth gun gone there is nothing to
  // offer.
  taken.Weapon().TransferOwner(nullptr, 255);
  Context().RemoveTrackedObject(fifth.GetId());
  EXPECT_EQ(controller_->FindOperable(), nullptr) << "the battle removed the last one in sight";

  Context().AddTrackedObject(&fifth);
  EXPECT_EQ(controller_->FindOperable(), &fifth) << "heard again as the battle adds it";
  controller_->AddState<NoInteraction>(nullptr)->Enter();
  EXPECT_EQ(controller_->FindOperable(), nullptr) << "the held item takes no interaction";
}

TEST_F(OperateGun, AGunWithoutAHandlerIsNeverOfferedAndSaidOnce) {
  Gun& bare = Add(1, 0, 2, 0);  // would pass every other test, and comes first
  bare.DropHandler();
  Gun& next = Add(2, 0.5f, 2, 0);
  kestrel::testing::LogCapture log;
  EXPECT_EQ(controller_->FindOperable(), &next);
  // The second search passes the bare gun again; it must skip it as before, but without a second
  // log line.
  EXPECT_EQ(controller_->FindOperable(), &next);
  EXPECT_EQ(log.Count(engine::LogType::Error, "no handler"), 1u) << "logged once, not every frame";
  next.DropHandler();
  EXPECT_EQ(controller_->FindOperable(), nullptr);
  EXPECT_EQ(log.Count(engine::LogType::Error, "no handler"), 2u) << "once for each object";
}

TEST_F(OperateGun, GunsTheBattleAlreadyHasAreCandidatesAndOnlyOperateItemsTakeTheController) {
  Gun& gun = Add(1, 0, 2, 0);
  // Built after the gun was added, unlike the fixture's controller, so it can know the gun only by
  // collecting what the battle already holds.
  auto late = std::make_unique<OperateController>(*agent_, *item_);
  EXPECT_EQ(late->GetCandidates().count(gun.GetId()), 1u);
  late->Release();
  // A reference cast to the wrong type throws std::bad_cast, so no controller comes into being for
  // the rifle.
  EXPECT_THROW({ OperateController made(*agent_, *rifle_); }, std::bad_cast) << "a rifle is no operate item";
}

TEST_F(OperateGun, OneUseSendsFourHundredThenFourHundredFourThenLeaveAtOnceWhileStillBlending) {
  Gun& gun = Add(2, 0, 2, 0);
  Frame();
  IChannelRequester* front = agent_->GetRequestChannels().GetFirst(6);
  ASSERT_EQ(front, &controller_->GetOperateButton()) << "offered";
  EXPECT_EQ(front->GetOrderKey().Major, 50) << "the operation row's priority";
  // A value under the maximum shows that the search filled in a distance; equally important
  // buttons can then be ordered by it.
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
  const auto& mount = settings::BattleSettings::GetInstance().MountedGunSettings;
  ASSERT_TRUE(c_->IsBlending(ch::Position{})) << "walking onto the stand-off point";
  // MountPosition is an offset in the gun's own frame, so it is turned by the gun's rotation and
  // added to the operate point. The distance is compared with a small tolerance because of float
  // rounding.
  EXPECT_LT((c_->GetBlendTo(ch::Position{}) - (gun.GetOperatePosition() + gun.GetOperateRotation() * mount.MountPosition))
                .magnitude(),
            1e-4f);

  for (int i = 0; i < 20 && State() == controller_->GetEnterState(); ++i) Frame();
  ASSERT_EQ(State(), controller_->GetOperatingState());
  ASSERT_EQ(Sent(404).size(), 1u);
  EXPECT_EQ(std::get<1>(Sent(404)[0]), item_->GetSlotId());
  EXPECT_EQ(std::get<2>(Sent(404)[0]), int64_t(gun.GetId().value));
  EXPECT_EQ(item_->GetLinkedObjectId(), gun.GetId());
  ASSERT_NE(controller_->GetMountedWeapon(), nullptr) << "the gun's weapon linked as the item points at the gun";
  EXPECT_EQ(&controller_->GetMountedWeapon()->GetItem(), &gun.Weapon());
  EXPECT_EQ(controller_->GetAimFlag(), controller_->GetMountedWeapon()->GetAimFlag());

  OperatingState& on = *controller_->GetOperatingState();
  EXPECT_TRUE(on.IsBlending()) << "the seat blend runs on the character's timers";
  EXPECT_FALSE(on.GetRule20()) << "no interrupting while blending";
  Input().OperateLeavePressed = true;
  // A frame of one millisecond, so the seat blend cannot finish before the leave press is read.
  Frame(0.001f);
  Input().ResetFrame();
  EXPECT_EQ(Sent(402).size(), 1u) << "leave is asked at once, even while blending";

  // The cap of 100 frames, 5 s at 0.05 s each, only keeps the loop from running forever; the check
  // below it decides.
  for (int i = 0; i < 100 && on.IsBlending(); ++i) BlendFrame();
  EXPECT_FALSE(on.IsBlending());
  EXPECT_EQ(agent_->GetRequestChannels().GetFirst(6), &controller_->GetLeaveButton()) << "seated: leave offered";

  // Sending 402 does not end the use by itself; the state changes when this event arrives, which
  // the test delivers by hand.
  on.HandleInput(OperatingState::kLeftEvent, {});
  EXPECT_EQ(State(), controller_->GetIdleState()) << "the server's answer ends the use";
  EXPECT_EQ(agent_->GetRequestChannels().GetFirst(6), nullptr);
  ASSERT_TRUE(c_->IsBlending(ch::Position{})) << "back off the gun";
  // The way back uses the same offset but turns it by the character's rotation, not the gun's, so
  // the character steps off according to where it faces.
  EXPECT_LT((c_->GetBlendTo(ch::Position{}) - (gun.GetOperatePosition() + c_->GetRotation() * mount.MountPosition))
                .magnitude(),
            1e-4f);
  controller_->OnDeactivated();
  EXPECT_EQ(item_->GetLinkedObjectId(), ecs::PackedId()) << "the item points at no gun once put away";
  EXPECT_EQ(controller_->GetMountedWeapon(), nullptr);
  EXPECT_EQ(controller_->GetAimFlag(), 0);
}

TEST_F(OperateGun, AnotherGunForTheItemPutsTheOldMountedWeaponAwayFirst) {
  Gun& first = Add(2, 0, 2, 0);
  Gun& second = Add(3, 1, 2, 0);
  WalkOn();
  ASSERT_NE(controller_->GetMountedWeapon(), nullptr);
  EXPECT_EQ(&controller_->GetMountedWeapon()->GetItem(), &first.Weapon());
  // Points the item at the other gun directly, with no leave and no second walk-on, so the change
  // of link alone has to swap the mounted weapon.
  battle::CommandCenter::SetLinkedObject(item_.get(), second.GetId());
  ASSERT_NE(controller_->GetMountedWeapon(), nullptr);
  EXPECT_EQ(&controller_->GetMountedWeapon()->GetItem(), &second.Weapon());
}

TEST_F(OperateGun, AFailedWalkOnStopsTheBlendAndGoesBackToIdleWithoutFourHundredFour) {
  Add(2, 0, 2, 0);
  Frame();
  Input().OperatePressed = true;
  Frame();
  Input().ResetFrame();
  ASSERT_EQ(State(), controller_->GetEnterState());
  ASSERT_TRUE(c_->IsBlending(ch::Position{}));
  controller_->GetEnterState()->HandleInput(OperateEnterState::kFailedEvent, {});
  EXPECT_EQ(State(), controller_->GetIdleState());
  EXPECT_FALSE(c_->IsBlending(ch::Position{})) << "the walk-on blend stopped where it was";
  EXPECT_EQ(controller_->GetEnterState()->target, nullptr) << "the idle state forgot the target";
  // Half a second of further frames gives a switch that was still pending time to finish and send
  // its 404.
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_TRUE(Sent(404).empty()) << "the stopped switch never finishes";
}

TEST_F(OperateGun, AFailureOnTheGunDropsTheSeatBlendsCompletion) {
  Add(2, 0, 2, 0);
  WalkOn();
  OperatingState& on = *controller_->GetOperatingState();
  // WalkOn stops at the start of the operating state, so the seat blend is still running when the
  // failure arrives.
  ASSERT_TRUE(on.IsBlending());
  on.HandleInput(OperatingState::kFailedEvent, {});
  EXPECT_EQ(State(), controller_->GetIdleState());
  for (int i = 0; i < 20; ++i) BlendFrame();
  // The blend's completion is what clears this flag. One second of timers has passed and it is
  // still set, so the completion was dropped and did not merely run late.
  EXPECT_TRUE(on.IsBlending()) << "the seat never came";
  EXPECT_NE(agent_->GetRequestChannels().GetFirst(6), &controller_->GetLeaveButton())
      << "no late seat offers the leave button";
}

}  // namespace
}  // namespace kestrel::character
