// A device used on a target: the target found by its trigger, the reach and
// squared distance tests, and the operation's phases.

#include <gtest/gtest.h>

#include <typeinfo>

#include "DeviceWorld.h"
#include "battle/session/InputState.h"
#include "character/items/TargetDeviceController.h"
#include "settings/DeviceToolConfigs.h"

namespace kestrel::character {
namespace {

/// A target object: its anchor where the character stands, its transform somewhere in front.
class Target final : public battle::IWorldObject, public IDeviceTarget {
 public:
  Target(ecs::PackedId id, engine::Ref<engine::GameObject> object) : id_(id), object_(object) {}
  ecs::PackedId GetId() const override { return id_; }
  // The anchor and the reach transform are kept apart on purpose: the anchor can stay at the
  // character while the body moves away, so a test can vary the target distance alone.
  engine::Vector3 GetAnchorPosition() const override { return anchor; }
  engine::Quaternion GetAnchorRotation() const override { return engine::Quaternion::identity(); }
  const engine::Transform& GetReachTransform() const override { return *object_->transform(); }
  engine::Vector3 GetTargetPoint() const override { return object_->transform()->position(); }
  // Records the calls in order, which lets a test check that the collider is switched off and then
  // on again.
  void SetColliderEnabled(bool on) override { toggles.push_back(on); }
  engine::Vector3 anchor;
  std::vector<bool> toggles;

 private:
  ecs::PackedId id_;
  engine::Ref<engine::GameObject> object_;
};

// Fixture with one target at most, owned by target_ and known to the world through a raw pointer.
// The target must therefore be removed from the world before it is replaced or destroyed.
class TargetDevices : public testing::DeviceWorld {
 protected:
  void SetUp() override {
    DeviceWorld::SetUp();
    // The reach limits are wide, 10 m squared and a 180 degree edge angle, so that the target
    // distance of 2 m, squared to 4, is the limit that decides.
    config_.ReachDistanceSq = 100;
    config_.ReachLineDistanceSq = 100;
    config_.ReachEdgeAngle = 180;
    config_.MaxTargetDistanceSq = 4;
    config_.OperationTime = 2;
    FileAnchors(TargetDeviceController::kObjectKind, {{0, 0, 0}});
    Stand({0, 0, 0});
  }
  void TearDown() override {
    // Tests that loop have already removed the target themselves, so the same id may be removed
    // twice.
    if (target_) Context().RemoveWorldObject(target_->GetId());
    DeviceWorld::TearDown();
  }
  /// The target `d` metres ahead, its trigger (tag, name and link) and the world's record of it.
  engine::Ref<engine::Collider> PlaceTarget(float d) {
    engine::Ref<engine::GameObject> body = Made("TargetBody");
    body->transform()->SetPosition({0, 0, d});
    engine::Ref<PackedIdHolder> holder = body->AddComponent<PackedIdHolder>();
    const ecs::PackedId id(PackedIdUtil::Compose(30, 9, 1, 0));
    holder->SetId(id);
    // Assigning here destroys the target of an earlier call, and each target gets the same id. A
    // loop has to take the old one out of the world before it comes back to this line.
    target_ = std::make_unique<Target>(id, body);
    target_->anchor = c_->GetPosition();
    Context().AddWorldObject(target_.get());
    return Trigger(holder);
  }
  // The trigger's name is the same in each case, so a test that passes another tag checks the tag
  // alone. The holder may be empty.
  engine::Ref<engine::Collider> Trigger(engine::Ref<PackedIdHolder> holder, const char* tag = "DeviceTarget") {
    engine::Ref<engine::GameObject> trigger = Made(DeviceTargetTracker::kTriggerName);
    trigger->SetTag(tag);
    trigger->AddComponent<DeviceTargetLink>()->Target = holder;
    return trigger->AddComponent<engine::BoxCollider>();
  }
  TargetDeviceController& Make() {
    TargetDeviceController& t = MakeDevice<TargetDeviceController>(config_);
    HoldOpenHands();
    // Phase 3 is the placed phase, without which FindTarget refuses.
    SetDevicePhase(3);
    return t;
  }

  settings::DeviceToolConfig config_;
  std::unique_ptr<Target> target_;
};

TEST_F(TargetDevices, TheDeviceConfigAccessorsTakeTheirClassAndRefuseAnother) {
  settings::ShieldConfig shield;
  settings::TwoSidedDeviceConfig twoSided;
  item_->SetAsset(engine::Ref<engine::Object>(&config_));
  EXPECT_EQ(item_->GetDeviceToolConfig(), &config_);
  EXPECT_THROW(item_->GetShieldConfig(), std::bad_cast);
  item_->SetAsset(engine::Ref<engine::Object>(&shield));
  EXPECT_EQ(item_->GetShieldConfig(), &shield);
  EXPECT_THROW(item_->GetToolConfigG(), std::bad_cast);
  item_->SetAsset(engine::Ref<engine::Object>(&twoSided));
  EXPECT_EQ(item_->GetToolConfigG(), &twoSided);
  EXPECT_THROW(item_->GetDeviceToolConfig(), std::bad_cast);
  // Clears the item's reference to the configs, two of which are locals of this test. An item
  // without an asset gives null, not an exception.
  item_->SetAsset({});
  EXPECT_EQ(item_->GetDeviceToolConfig(), nullptr);
}

TEST_F(TargetDevices, TheTargetDistanceIsComparedSquared) {
  struct Case {
    float distance;
    bool found;
  };
  // The limit itself still counts: 2.0 squared is 4, equal to the maximum, while 2.01 squared is
  // 4.0401 and too far.
  for (const Case& c : {Case{2.0f, true}, Case{2.01f, false}}) {
    SCOPED_TRACE(c.distance);
    TargetDeviceController& t = Make();
    t.OnTriggerEnter(std::any(PlaceTarget(c.distance).get()));
    EXPECT_EQ(t.FindTarget(), c.found) << "in reach either way";
    Context().RemoveWorldObject(target_->GetId());
  }
}

// Starts from a state in which the target is found, then breaks one condition at a time and
// restores it before the next. The anchor model goes last because nothing files it again.
TEST_F(TargetDevices, FindingNeedsThePlacedPhaseTheAnchorModelAndSwitchesTheColliderBack) {
  TargetDeviceController& t = Make();
  t.OnTriggerEnter(std::any(PlaceTarget(1).get()));
  ASSERT_TRUE(t.FindTarget());
  EXPECT_EQ(target_->toggles, (std::vector<bool>{false, true})) << "off for the paths, on again";

  SetDevicePhase(2);
  EXPECT_FALSE(t.FindTarget()) << "not while operating";
  SetDevicePhase(3);
  Input().CancelRequested = true;
  EXPECT_FALSE(t.FindTarget());
  Input().CancelRequested = false;
  StateRegistry::Clear();
  EXPECT_FALSE(t.FindTarget()) << "no anchor model";
}

TEST_F(TargetDevices, TheTargetFollowsItsOwnTrigger) {
  TargetDeviceController& t = Make();
  engine::Ref<engine::Collider> own = PlaceTarget(1);
  // This trigger has the right name but another tag and no holder, so it must neither set the
  // target nor, on its exit, clear it.
  engine::Ref<engine::Collider> wrongTag = Trigger(engine::Ref<PackedIdHolder>(), "Untagged");
  t.OnTriggerEnter(std::any(wrongTag.get()));
  EXPECT_EQ(t.GetTracker().GetTarget(), nullptr) << "another tag is not a target";

  t.OnTriggerEnter(std::any(own.get()));
  ASSERT_NE(t.GetTracker().GetTarget(), nullptr);
  t.OnTriggerExit(std::any(wrongTag.get()));
  EXPECT_NE(t.GetTracker().GetTarget(), nullptr) << "another collider's exit keeps the target";
  // The collider arrives here as a Ref and earlier as a plain pointer; std::any tells the two
  // apart, so the tracker has to accept both.
  t.OnTriggerExit(std::any(own));
  EXPECT_EQ(t.GetTracker().GetTarget(), nullptr);

  t.OnTriggerEnter(std::any(own));
  // The tally is read from the class, not from this tracker, so the test compares differences.
  // Both destroyed objects are heard, but just the second is the tracker's own: plus 2 and plus 1.
  const DeviceTargetTracker::GoneTally before = DeviceTargetTracker::GetGoneTally();
  Context().RaiseObjectDestroyed(0, ecs::PackedId(PackedIdUtil::Compose(30, 9, 2, 0)));
  EXPECT_NE(t.GetTracker().GetTarget(), nullptr) << "another object gone";
  Context().RaiseObjectDestroyed(0, target_->GetId());
  EXPECT_EQ(t.GetTracker().GetTarget(), nullptr);
  EXPECT_EQ(DeviceTargetTracker::GetGoneTally().heard, before.heard + 2);
  EXPECT_EQ(DeviceTargetTracker::GetGoneTally().ownTarget, before.ownTarget + 1);
}

TEST_F(TargetDevices, TheOperationIsOfferedWhileTheTargetCanBeUsed) {
  TargetDeviceController& t = Make();
  t.OnTriggerEnter(std::any(PlaceTarget(1).get()));
  // One round of offering: the states place their requests, the channels take them in, and then
  // the first request is read. Without the channel update the answer would be that of the round
  // before.
  auto offered = [&] {
    t.UpdateStates();
    agent_->GetRequestChannels().Update();
    return agent_->GetRequestChannels().GetFirst(LocalCharacterAgent::kActionChannel) == t.GetOperation();
  };
  EXPECT_TRUE(offered());
  EXPECT_LT(t.GetOperation()->GetOrderKey().Minor, OrderKey::MaxValue().Minor) << "scored by the aim ray";
  // The trigger is never left, so the offer has to end because the world no longer finds the id.
  Context().RemoveWorldObject(target_->GetId());
  EXPECT_FALSE(offered()) << "a target the world no longer knows";
}

TEST_F(TargetDevices, TheOperationEndsOperatedOrBackToPlaced) {
  for (bool early : {false, true}) {
    SCOPED_TRACE(early ? "cancelled" : "completed");
    TargetDeviceController& t = Make();
    t.OnTriggerEnter(std::any(PlaceTarget(1).get()));
    // The operation is run directly instead of through a button press. It records the target's id
    // and moves the controller to the recall start.
    t.GetOperation()->GetOperation().RunAction1();
    EXPECT_EQ(t.GetRecallTargetId(), target_->GetId());
    ASSERT_EQ(Current(t), t.GetRecallStartState());
    RunWhileIn(t, t.GetRecallStartState());
    ASSERT_EQ(Current(t), t.GetRecallState());
    EXPECT_EQ(Phase(), 2);
    const size_t flags = Sent(463).size();
    // Half of the 2 s operation. The completed case adds 1.05 s and so ends at 2.05 s, just past
    // the time; the cancelled one stops here.
    Step(1.0f);
    if (early) {
      Input().CancelRequested = true;
      Step();
      Input().CancelRequested = false;
      EXPECT_EQ(Phase(), 3) << "back to placed";
      // The end of the pose is sent for a completed operation alone, so a cancelled one leaves the
      // count as it was.
      EXPECT_EQ(Sent(463).size(), flags) << "no end of the pose";
    } else {
      Step(1.05f);
      EXPECT_EQ(Phase(), 4);
      ASSERT_EQ(Sent(463).size(), flags + 1);
      EXPECT_EQ(Sent(463).back(), (testing::RecordingChannels::Entry{463, 2, 1, 0}));
    }
    Step();
    EXPECT_EQ(Current(t), t.GetDefaultState());
    // Has to come before the next round, where PlaceTarget destroys this target while the world
    // would still hold its pointer.
    Context().RemoveWorldObject(target_->GetId());
  }
}

}  // namespace
}  // namespace kestrel::character
