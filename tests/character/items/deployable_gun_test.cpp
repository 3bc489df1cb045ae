// The deployable gun's logic: the mount pose from the gun's pose, the blends
// and actions it drives, and the height it hands back.

#include <gtest/gtest.h>

#include <memory>

#include "DeployableToolWorld.h"
#include "battle/DelayedCall.h"
#include "character/core/CharacterCommander.h"
#include "character/items/DeployableGunLogic.h"
#include "character/items/PlaceableDeviceItem.h"
#include "settings/BattleSettings.h"

namespace kestrel::character {
namespace {

using engine::Quaternion;
using engine::Vector3;

// Runs DeployableGunLogic against a fixture character, with GunView supplying the times and
// offsets the logic reads. SetUp links the view to the item before the logic is built, and
// TearDown releases the logic before it unlinks and destroys the view. Time moves through
// BlendFrame, which runs a frame, then the commander's blends, then the presenter; Settle repeats
// it until a blend is over. The tests then read the result from the character: position, rotation,
// view point, action and height.
class GunView final : public engine::Behaviour, public IMountedGunView {
 public:
  Vector3 mount{0.5f, 0.7f, -1.0f};
  Vector3 eye{0, 0.4f, -0.6f};
  float delay = 0.5f;
  float GetSetUpTime() const override { return 1.5f; }
  float GetMountBlendTime() const override { return 0.25f; }
  float GetTakeDownTime() const override { return 1.25f; }
  Vector3 GetMountOffset() const override { return mount; }
  Vector3 GetEyeOffset() const override { return eye; }
  float GetEffectDelay() const override { return delay; }
  // The copy constructor carries the current offsets and delay into the clone, and the caller owns
  // the result.
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new GunView(*this));
  }
};

// Allows 1e-4 per axis, because rotating an offset by a quaternion leaves rounding that an exact
// comparison would trip over.
void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

class DeployableGun : public testing::DeployableToolWorld {
 protected:
  void SetUp() override {
    DeployableToolWorld::SetUp();
    object_ = engine::GameObject::Create("GunView");
    // A borrowed pointer into object_, so nothing may use it once TearDown has destroyed that
    // object.
    view_ = object_->AddComponent<GunView>().get();
    item_->SetLinkedView(engine::Ref<engine::Object>(view_));
    gun_ = std::make_unique<DeployableGunLogic>(agent_, *item_);
  }
  void TearDown() override {
    gun_->Release();
    gun_.reset();
    item_->SetLinkedView({});
    engine::Object::DestroyImmediate(object_.get());
    DeployableToolWorld::TearDown();
  }
  /// A frame that also advances the commander's blends before the timers, as the agent's late tick does.
  void BlendFrame() {
    Frame();
    agent_->GetCommander()->UpdateBlends();
    agent_->GetPresenter().Update();
  }
  /// Frames until the blends of the given length are over.
  void Settle(float seconds) {
    // Counts nominal steps of 0.05 s and does not read the clock: 0.3 s plus the 0.2 s slack gives
    // about ten frames of the default length.
    for (float t = 0; t < seconds + 0.2f; t += 0.05f) BlendFrame();
  }

  engine::Ref<engine::GameObject> object_;
  GunView* view_ = nullptr;
  std::unique_ptr<DeployableGunLogic> gun_;
};

TEST_F(DeployableGun, TheMountOffsetsHeightIsIgnoredAndTheEyeOffsetsKept) {
  const Vector3 at{2, 1, 3};
  // At yaw 0 a forgotten rotation would go unnoticed; the other two yaws turn the offset and
  // expose it.
  for (float yaw : {0.0f, 90.0f, -135.0f}) {
    SCOPED_TRACE(yaw);
    const Quaternion q = Quaternion::Euler(0, yaw, 0);
    const GunMountPose raised = gun_->GetMountRootPose(at, q);
    // Only the height differs between the two calls, so equal positions prove it is dropped.
    view_->mount.y = 0;
    const GunMountPose flat = gun_->GetMountRootPose(at, q);
    view_->mount.y = 0.7f;
    ExpectNear(raised.position, flat.position);
    // The offset is subtracted: at yaw 0 the root is (2, 1, 3) - (0.5, 0, -1) = (1.5, 1, 4), still
    // at the gun's own height.
    ExpectNear(flat.position, at - q * Vector3(0.5f, 0, -1.0f));
    EXPECT_EQ(flat.rotation, q);
    // Here the height does count: at yaw 0 the eye is at (2, 0.6, 3.6).
    ExpectNear(gun_->GetEyePoint(at, q), at - q * Vector3(0, 0.4f, -0.6f));
  }
}

TEST_F(DeployableGun, MountingBlendsTheBodyToTheRootAndTheEyeToTheEyePoint) {
  world::PoseRecord pose;
  pose.SetPosition({1, 0, 4});
  pose.SetRotation(Quaternion::Euler(0, 90, 0));
  int done = 0;
  const GunMountPose root = gun_->GetMountRootPose(pose.GetPosition(), pose.GetRotation());
  // Counting the calls catches a callback that runs twice as well as one that never runs.
  gun_->BlendToMount([&] { ++done; }, 0.3f, root.position, root.rotation,
                      gun_->GetEyePoint(pose.GetPosition(), pose.GetRotation()));
  BlendFrame();
  EXPECT_EQ(done, 0) << "after the duration, not before";
  Settle(0.3f);
  EXPECT_EQ(done, 1);
  ExpectNear(c_->GetPosition(), root.position);
  EXPECT_EQ(c_->GetRotation(), root.rotation);
  ExpectNear(c_->GetViewPoint(), gun_->GetEyePoint(pose.GetPosition(), pose.GetRotation()));
}

TEST_F(DeployableGun, SetUpAndTakeDownPlayTheirActionsAndRaiseOrClearTheStopFlag) {
  world::PoseRecord pose;
  gun_->Deploy(pose);
  EXPECT_FALSE(gun_->IsStopped());
  EXPECT_EQ(c_->GetActionId(), DeployableGunLogic::kSetUpAction);
  EXPECT_FLOAT_EQ(c_->Get(battle::prop::PlayAction{}).Params.First, 1.5f);
  // No frame has run since Deploy, so its delayed effect is still waiting when the recall raises
  // the stop flag.
  gun_->Recall(nullptr);
  EXPECT_TRUE(gun_->IsStopped()) << "the pending set-up effect is skipped";
  EXPECT_EQ(c_->GetActionId(), DeployableGunLogic::kTakeDownAction);
  EXPECT_FLOAT_EQ(c_->Get(battle::prop::PlayAction{}).Params.First, 1.25f);
  EXPECT_FLOAT_EQ(c_->Get(battle::prop::PlayAction{}).Params.Second, 1.0f);
  // The delayed step outlives a released logic harmlessly.
  gun_->Deploy(pose);
  gun_->Release();
  // Counts to 0.7 s, past the view's 0.5 s effect delay. There is no expectation after it: the
  // test only has to get through.
  Settle(0.5f);
  battle::DelayedCall::Tick();
}

TEST_F(DeployableGun, TheHeightComesBackByMotionState) {
  const settings::BattleSettings& s = settings::BattleSettings::GetInstance();
  // Motion 3 comes first and moves the height to CrouchHeight, so the case for 1 has to bring it
  // back to StandHeight and cannot pass on a leftover value.
  struct Case {
    int32_t motion;
    float height;
  } cases[] = {{3, s.CrouchHeight}, {1, s.StandHeight}, {2, s.StandHeight}, {18, s.StandHeight}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.motion);
    c_->SetMotionState({k.motion, 0, 0});
    gun_->RestoreHeight(0.1f);
    Settle(s.MountedGunSettings.EyeHeightBlendTime);
    EXPECT_NEAR(c_->GetStateHeight().y, k.height, 1e-4f);
  }
}

TEST_F(DeployableGun, TheGunItemCarriesItsLogicAndOtherItemsNone) {
  class OtherLogicItem final : public Equipment {
   public:
    using Equipment::Equipment;
    // Hands out a plain EquipmentLogic, the wrong type for a gun, which is what makes the last
    // check throw.
    EquipmentLogic* GetItemLogic() const override { return logic.get(); }
    std::unique_ptr<EquipmentLogic> logic;
  };
  kestrel::testing::LogCapture quiet;  // the grenade's slot is taken
  DeployableGunItem gun(kGrenade, c_.get());
  DeployableGunLogic* logic = gun.GetDeployableGunLogic();
  ASSERT_NE(logic, nullptr);
  EXPECT_EQ(gun.GetDeployableGunLogic(), logic) << "made once";
  EXPECT_EQ(logic->GetAgent(), agent_);
  EXPECT_EQ(logic->GetGunItem(), &gun);
  // The item has to stop its logic without destroying it, because the pointer is read again on the
  // next line.
  gun.ReleaseItem();
  EXPECT_TRUE(logic->IsStopped());

  EXPECT_EQ(item_->GetDeployableGunLogic(), nullptr) << "an item without a logic";
  EXPECT_EQ(DeployableGunItem(kGrenade, nullptr).GetDeployableGunLogic(), nullptr) << "no owner, no agent";
  OtherLogicItem other(kGrenade, c_.get());
  other.logic = std::make_unique<EquipmentLogic>(agent_, other);
  // A missing logic answers null but a logic of another type throws, so a caller cannot take one
  // for the other.
  EXPECT_THROW(other.GetDeployableGunLogic(), std::bad_cast);
}

}  // namespace
}  // namespace kestrel::character
