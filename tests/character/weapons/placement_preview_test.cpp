// The placement preview of a placeable item: the footprint's spacing from
// placed objects, the last good spot kept through a small turn and dropped
// after a large one, the confirm's sweep of at most 16 objects, and the
// placement button offered only while the item is out of the hands.

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "battle/BattleContext.h"
#include "battle/ObjectOwner.h"
#include "battle/context/BattleObjects.h"
#include "battle/session/ActiveBattle.h"
#include "character/core/PlaceableItem.h"
#include "character/core/RemoteStationModule.h"
#include "character/core/WeaponItem.h"
#include "character/weapons/PlacementPreviewController.h"
#include "character/weapons/WeaponWorld.h"
#include "core/PackedIdUtil.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "support/LogCapture.h"

namespace kestrel::character {
namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

// Checks the footprint geometry on its own, with static calls and no world, and then the whole
// controller in a fixture. The fixture builds a placeable item from the second slot item's config,
// gives the agent a preview controller made from that item and view_, and lays box colliders as
// ground or as objects to sweep. Tests turn the character, call UpdatePreview, ConfirmPlacement or
// UpdateStates, and read the result back from the controller. Colliders must be synced to physics
// before a query, and a remembered spot carries over from one UpdatePreview to the next, so the
// order of steps matters.
TEST(PlacementFootprint, ObjectsBlockWithinTheSpacingOfTheRectangleAndNeverFarAboveOrBelowIt) {
  // A 1 x 1 footprint at (10, 0, 0) turned by 90 degrees, its offset half a metre along its own x.
  const Matrix4x4 m = PlacementPreviewController::GetFootprintMatrix({10, 0, 0}, Quaternion::Euler(0, 90, 0),
                                                                     {0.5f, 0, 0});
  // The matrix maps the footprint's local origin to its centre. A yaw of 90 degrees turns local +x
  // into world -z, so the 0.5 offset puts the centre at (10, 0, -0.5).
  const Vector3 centre = m.MultiplyPoint3x4(Vector3::zero());
  EXPECT_NEAR(centre.z, -0.5f, 1e-4f) << "the offset turns with the footprint";
  struct Case {
    Vector3 at;  // relative to the footprint's centre, in world space
    bool clear;
  } cases[] = {
      {{0, 0, 0}, false},     // inside
      {{0, 2.5f, 0}, true},   // 2.5 m above: never blocks
      {{0, -2.5f, 0}, true},  // and below
      {{0, 0, 0.6f}, false},  // 0.1 m outside an edge, spacing 0.3
      {{0, 0, 0.9f}, true},   // 0.4 m outside
      {{0.7f, 0, 0.7f}, false},   // 0.28 m from the corner
      {{0.75f, 0, 0.75f}, true},  // 0.35 m from the corner
  };
  // Each case is one object point against half sizes of 0.5. At (0.75, 0.75) the gap is 0.25 on
  // each axis, below the spacing of 0.3, yet the true distance is 0.35 and the spot is clear:
  // corners are measured round, not as a larger square.
  for (const Case& c : cases)
    EXPECT_EQ(PlacementPreviewController::IsFootprintClear(m, {1, 1, 1}, 0.3f, {centre + c.at}), c.clear)
        << c.at.x << " " << c.at.y << " " << c.at.z;
  EXPECT_TRUE(PlacementPreviewController::IsFootprintClear(m, {1, 1, 1}, 0.05f, {centre + Vector3(0, 0, 0.6f)}))
      << "a smaller spacing";
}

/// A battle object with a collider, of the given kind.
class Boxed final : public battle::IBattleObject {
 public:
  // The id is told apart by kind and n. ObjectOwner is given this pointer, so a Boxed must keep
  // its address; the tests hold it in a unique_ptr for that.
  Boxed(uint32_t kind, uint32_t n, Vector3 at) : id_(PackedIdUtil::Compose(kind, 1, n, 0)) {
    object_ = engine::GameObject::Create("boxed");
    object_->transform()->SetPosition(at);
    object_->AddComponent<engine::BoxCollider>()->SetSize({0.1f, 0.1f, 0.1f});
    object_->AddComponent<battle::ObjectOwner>()->SetObject(this);
  }
  // Destroyed at once, so that no collider stays in the scene with an owner pointing at a dead
  // Boxed.
  ~Boxed() override { engine::Object::DestroyImmediate(object_.get()); }
  ecs::PackedId GetId() const override { return id_; }
  battle::BuffSet* GetBuffSet() override { return nullptr; }

 private:
  ecs::PackedId id_;
  engine::Ref<engine::GameObject> object_;
};

class PlacementPreview : public testing::WeaponWorld {
 protected:
  void SetUp() override {
    WeaponWorld::SetUp();
    view_.reach = 3;
    // The limit lies between the 20 and 45 degree turns that the tests make.
    view_.maxTurnAngle = 30;
    // Both boxes sit at the same point ahead of the character but look at different layer bits, 0
    // here and 5 for the second.
    view_.box0 = engine::Bounds({0, 0.3f, 1.5f}, {0.4f, 0.4f, 0.4f});
    view_.box0Mask = 1;
    view_.box1 = engine::Bounds({0, 0.3f, 1.5f}, {0.2f, 0.2f, 0.2f});
    view_.box1Mask = 1 << 5;
    view_.sweepBounds = engine::Bounds({0, 0.5f, 0}, {2, 1, 2});
    view_.footprintSize = {0.4f, 0.2f, 0.4f};
    view_.spacingRadius = 0.3f;
    view_.frontConeAngle = 90;
    view_.blockedHintId = 777;
    // The slot item only lends its config id; the placeable item is a separate object owned by the
    // fixture.
    Equipment* slotItem = c_->GetLoadoutEquipment2();
    ASSERT_NE(slotItem, nullptr);
    {
      kestrel::testing::LogCapture quiet;  // the sample item has no placement rows
      placeable_ = std::make_unique<PlaceableItemBase>(slotItem->GetItemConfigId(), c_.get());
    }
    item_ = placeable_.get();
    // The agent takes ownership, so controller_ is a plain pointer that must not be deleted here.
    // The cast is exact, since the object passed in has this type.
    controller_ = static_cast<PlacementPreviewController*>(
        agent_->AdoptController(std::make_unique<PlacementPreviewController>(*agent_, *item_, view_)));
  }
  void TearDown() override {
    // Objects and ground go before the base teardown, so nothing from one test can be hit in the
    // next.
    objects_.clear();
    for (auto& o : made_) engine::Object::DestroyImmediate(o.get());
    WeaponWorld::TearDown();
  }
  engine::Ref<engine::GameObject> Patch(Vector3 at, Vector3 size) {
    auto go = engine::GameObject::Create("ground");
    go->transform()->SetPosition(at);
    go->AddComponent<engine::BoxCollider>()->SetSize(size);
    made_.push_back(go);
    // Physics queries see a moved transform only after a sync, and the tests query without
    // stepping a frame first.
    engine::Physics::SyncTransforms();
    return go;
  }
  void Face(float yaw) { c_->StoreViewYawRotation(Quaternion::Euler(0, yaw, 0)); }

  PlacementRangeView view_;
  std::unique_ptr<PlaceableItemBase> placeable_;
  Equipment* item_ = nullptr;
  PlacementPreviewController* controller_ = nullptr;
  std::vector<engine::Ref<engine::GameObject>> made_;
  std::vector<std::unique_ptr<Boxed>> objects_;
};

TEST_F(PlacementPreview, TheLastSpotHoldsThroughASmallTurnAndIsDroppedPastTheTurnLimit) {
  const Vector3 at = c_->GetPosition();
  // The patch spans x from -0.5 to 0.5 and z from 1 to 2 around the character, with its top level
  // with the character's position.
  Patch(at + Vector3(0, -0.5f, 1.5f), {1, 1, 1});  // ground only ahead of the character
  Face(0);
  ASSERT_TRUE(controller_->UpdatePreview()) << "ground under the box ahead";
  ASSERT_TRUE(controller_->GetLastPlacementPoint().has_value());
  const Vector3 spot = controller_->GetPreviewPose().GetPosition();

  // At 20 degrees the point 1.5 m ahead moves to x = 1.5 * sin 20 = 0.51, just past the patch's
  // edge at 0.5.
  Face(20);  // the box would stand beside the ground now
  EXPECT_TRUE(controller_->UpdatePreview()) << "within the turn limit: the last spot again";
  EXPECT_NEAR((controller_->GetPreviewPose().GetPosition() - spot).magnitude(), 0, 1e-3f);

  Face(45);
  EXPECT_FALSE(controller_->UpdatePreview()) << "past the limit with no new spot";
  EXPECT_FALSE(controller_->GetLastPlacementPoint().has_value()) << "dropped";
  // The same turn that held the spot before now fails, which shows that the spot was forgotten at
  // 45 degrees and not merely hidden.
  Face(20);
  EXPECT_FALSE(controller_->UpdatePreview()) << "nothing to go back to";
}

TEST_F(PlacementPreview, TheConfirmSweepsAtMostSixteenObjectsAndLeavesKindFiveOut) {
  // Twenty objects 0.05 m apart fill x from 0 to 0.95, more than the cap of 16 allows into one
  // sweep.
  for (uint32_t n = 0; n < 20; ++n) objects_.push_back(std::make_unique<Boxed>(30u, n, Vector3(0.05f * n, 0.5f, 0)));
  for (uint32_t n = 0; n < 3; ++n) objects_.push_back(std::make_unique<Boxed>(5u, n, Vector3(0, 0.5f, 0.1f * n)));
  // The mask changes before a new controller is made from view_, and controller_ then points at
  // the new one.
  view_.box1Mask = 1;
  controller_ = static_cast<PlacementPreviewController*>(
      agent_->AdoptController(std::make_unique<PlacementPreviewController>(*agent_, *item_, view_)));
  // Boxed does not sync its transform the way Patch does, so one sync here covers all of them.
  engine::Physics::SyncTransforms();
  // Stored as a std::string on purpose: a bare literal would be held as const char* and the
  // any_cast below would throw.
  controller_->SetConfirmTarget(std::string("gate"));
  controller_->ConfirmPlacement();
  EXPECT_EQ(controller_->GetConfirmCount(), 1);
  ASSERT_TRUE(controller_->GetPlacedTarget().has_value()) << "the confirm hands its target to the placement";
  EXPECT_EQ(std::any_cast<std::string>(controller_->GetPlacedTarget()), "gate");
  EXPECT_LE(controller_->GetPlacedCount(), 16);
  // Without this lower bound an empty sweep would satisfy the cap and let the loop below pass
  // without checking anything.
  EXPECT_GT(controller_->GetPlacedCount(), 0);
  for (battle::IBattleObject* o : controller_->GetSweepResult())
    EXPECT_NE(PackedIdUtil::GetKind(o->GetId().value), 5u) << "kind 5 is never swept";
}

TEST_F(PlacementPreview, ThePlacementButtonIsOfferedOnlyWhileTheItemIsOutOfTheHands) {
  // Compares addresses, so another button standing first in the channel counts as not offered.
  auto Offered = [this] {
    return agent_->GetRequestChannels().GetFirst(LocalCharacterAgent::kRemoteViewChannel) ==
           &controller_->GetPlacementButton();
  };
  agent_->SetHeldController(controller_);
  controller_->UpdateStates();
  EXPECT_FALSE(Offered()) << "in hand";
  agent_->SetHeldController(nullptr);
  controller_->UpdateStates();
  // Being out of the hands is not enough by itself: the offer follows CanUseNow, so the two are
  // compared instead of expecting true.
  EXPECT_EQ(Offered(), controller_->CanUseNow());
}

struct MountFake : IMountedObject {};

/// An operable object whose weapon a character may have taken.
class Operable final : public IOperableObject {
 public:
  Vector3 GetOperatePosition() const override { return {}; }
  Quaternion GetOperateRotation() const override { return Quaternion::identity(); }
  Equipment* GetOperationHandler() const override { return weapon; }
  Equipment* weapon = nullptr;
};

TEST_F(PlacementPreview, AnOperableTargetInItsConeIsRefusedWhileItsWeaponIsTaken) {
  auto target = engine::GameObject::Create("target");
  made_.push_back(target);
  target->transform()->SetPosition(c_->GetPosition() + Vector3(0, 0, 2));  // ahead, turned towards the character
  target->transform()->SetRotation(Quaternion::Euler(0, 180, 0));
  // Two metres ahead lies within the reach of 3, so the distance is no reason for a refusal in the
  // checks below.
  const Vector3 aimPoint = c_->GetViewPoint() + Vector3(0, 0, 2);
  EXPECT_TRUE(controller_->CanOperateTarget(aimPoint, *target->transform()));
  MountFake mount;
  std::unique_ptr<MountedWeaponItem> weapon;
  {
    kestrel::testing::LogCapture quiet;  // no mounted-weapon row in the sample tables
    weapon = std::make_unique<MountedWeaponItem>(&mount, 10010);
  }
  Operable operable;
  // The weapon has no new owner yet; the TransferOwner call is the one change between the allowed
  // and the refused check.
  operable.weapon = weapon.get();
  EXPECT_TRUE(controller_->CanOperateTarget(aimPoint, *target->transform(), &operable)) << "free";
  weapon->TransferOwner(c_.get(), 3);
  EXPECT_FALSE(controller_->CanOperateTarget(aimPoint, *target->transform(), &operable)) << "taken";
  // The target now faces along +z, away from the character. The operable is left out of this
  // check, so the facing alone causes the refusal.
  target->transform()->SetRotation(Quaternion::identity());
  EXPECT_FALSE(controller_->CanOperateTarget(aimPoint, *target->transform())) << "turned the other way";
  // The rifle is an Equipment but no PlaceableItemBase, and the constructor reports that by
  // throwing instead of making a controller without an item.
  EXPECT_THROW({ PlacementPreviewController made(*agent_, *rifle_, view_); }, std::bad_cast) << "no placeable item";
}

}  // namespace
}  // namespace kestrel::character
