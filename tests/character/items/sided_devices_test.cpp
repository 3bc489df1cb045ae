// The shield and the two-sided device: the kept placement, the anchors by side
// and stance, the recall from behind and when the placed object is made.

#include <gtest/gtest.h>

#include "DeviceWorld.h"
#include "character/items/ShieldController.h"
#include "character/items/TwoSidedDeviceController.h"
#include "settings/DeviceToolConfigs.h"
#include "support/LogCapture.h"

namespace kestrel::character {
namespace {

/// Six anchors one metre apart along x: anchor i lies at x = i in the model's frame.
std::vector<engine::Vector3> SixAnchors() {
  std::vector<engine::Vector3> offsets;
  for (int i = 0; i < 6; ++i) offsets.push_back({static_cast<float>(i), 0, 0});
  return offsets;
}

// Fixture for both devices. SetUp configures the shield alone; the two-sided device runs on its
// config's own defaults unless a test changes them before MakeDevice. Several tests call TearDown
// and SetUp between their cases, so the pair has to work more than once in one test.
class SidedDevices : public testing::DeviceWorld {
 protected:
  void SetUp() override {
    DeviceWorld::SetUp();
    // All the shield's check boxes get the same bounds, centred 1.5 m ahead, so a result does not
    // depend on which of them a placement uses.
    for (settings::DeviceCheckBox& box : shield_.CheckBoxes) box.Bounds = {{0, 0.5f, 1.5f}, {0.6f, 1.0f, 0.3f}};
    shield_.PreviewOffset = {0, 0, 0.6f};
  }
  /// The anchor model of the kind put at the pose (the pose hooks move it there too).
  world::AnchorSet& Model(int32_t kind, engine::Vector3 at, float yaw) {
    world::AnchorSet& set = FileAnchors(kind, SixAnchors());
    set.transform()->SetPosition(at);
    set.transform()->SetRotation(engine::Quaternion::Euler(0, yaw, 0));
    return set;
  }
  /// The pose the place start prepared for a placement at the point, facing along the yaw.
  LerpData PlaceStartPose(DeployableToolController& t, engine::Vector3 at, float yaw) {
    // The preview pose is written by hand in place of a placement search. It has to be set before
    // the state is entered, because the enter and the update prepare the pending data from it.
    t.GetPreviewPose().SetPosition(at);
    t.GetPreviewPose().SetRotation(engine::Quaternion::Euler(0, yaw, 0));
    t.GetPlaceStartState()->Enter();
    t.UpdateStates();
    return t.GetPendingLerpData();
  }
  /// The index of the anchor at the point (its x), for a model at x = 0 facing along z.
  static int AnchorAt(const std::optional<engine::Vector3>& p) { return p ? static_cast<int>(std::lround(p->x)) : -1; }

  // The configs live as long as the fixture object, so they outlast the TearDown and SetUp calls
  // inside a test. A value set by a test stays for its later cases unless SetUp writes it again,
  // as it does for the shield's boxes and offset.
  settings::ShieldConfig shield_;
  settings::TwoSidedDeviceConfig twoSided_;
};

TEST_F(SidedDevices, TheShieldKeepsItsLastPlacementOnlyNearAndFacingIt) {
  struct Case {
    const char* name;
    engine::Vector3 moved;
    float yaw;
    bool kept;
  };
  // Each case breaks at most one condition: the first stays near and faces the place, the second
  // is too far at 1 m, the third keeps the accepted 0.5 m but turns away. The limits thus lie
  // between 0.5 and 1 m and between 0 and 80 degrees.
  for (const Case& c : {Case{"half a metre back", {0, 0, -0.5f}, 0, true},
                        Case{"a metre back", {0, 0, -1.0f}, 0, false},
                        Case{"turned 80 degrees", {0, 0, -0.5f}, 80, false}}) {
    SCOPED_TRACE(c.name);
    Floor();
    ShieldController& t = MakeDevice<ShieldController>(shield_);
    Stand({0, 0, 0});
    // The first update runs with free space ahead and stores the position that the second update
    // may fall back on.
    t.UpdatePlacement();
    ASSERT_TRUE(t.IsPlacementValid());
    ASSERT_TRUE(t.GetLastValidPosition());

    Stand(c.moved, c.yaw);
    // Something now stands where the moved character's box would go.
    Block(c.moved + engine::Quaternion::Euler(0, c.yaw, 0) * engine::Vector3{0, 0.5f, 1.5f}, {2, 1, 0.4f});
    // The block fills the spot a new search would test, so this update can be valid only through
    // the kept placement. For the first case that spot is z = -0.5 + 1.5 = 1.0.
    t.UpdatePlacement();
    EXPECT_EQ(t.IsPlacementValid(), c.kept);
    if (c.kept) {
      // The kept place is the origin where the character first stood, plus the 0.6 offset. A place
      // taken from the moved character would show 0.6 - 0.5 = 0.1 instead.
      EXPECT_EQ(t.GetPreviewPose().GetPosition(), engine::Vector3(0, 0, 0.6f)) << "the kept place, offset";
    } else {
      EXPECT_FALSE(t.GetLastValidPosition()) << "forgotten";
      EXPECT_EQ(battle::BattleHints::GetInstance().GetPendingHint(),
                settings::BattleSettings::GetInstance().HintTextIds.NoRoomToPlace);
    }
    // Each case gets a new world. The loop ends on SetUp because the test framework calls TearDown
    // once more after the body; an ASSERT that leaves the body early keeps the calls paired too.
    TearDown();
    SetUp();
  }
}

TEST_F(SidedDevices, TheShieldsAnchorsFollowTheSideAndTheStance) {
  // The expected anchors of one placement: first is where the character is moved to, second is the
  // anchor for the hands. At yaw 0 the placement faces away from the character, who is therefore
  // behind it; at 180 it faces the character.
  struct Case {
    int32_t motion;
    float yaw;  ///< of the placement; the character stands at the origin, the placement 2 m ahead
    int first, second;
    bool logged;
  };
  // Anchors: 0 front, 1 behind; hands 2 stand front, 3 stand behind, 4 crouch front, 5 crouch behind.
  for (const Case& c : {Case{1, 0, 1, 3, false}, Case{3, 0, 1, 5, false}, Case{2, 180, 0, 2, false},
                        Case{3, 180, 0, 4, false}, Case{5, 0, 1, 3, true}}) {
    SCOPED_TRACE(::testing::Message() << "motion " << c.motion << " yaw " << c.yaw);
    ShieldController& t = MakeDevice<ShieldController>(shield_);
    Model(ShieldController::kObjectKind, {}, 0);
    c_->SetMotionState({c.motion, 0, 0});
    // The capture is opened before the pose is prepared, since the stance is looked up and an
    // unknown one logged during that step.
    kestrel::testing::LogCapture log;
    const LerpData pose = PlaceStartPose(t, {0, 0, 2}, c.yaw);
    // Turning the model by 180 degrees puts anchor i at x = -i, while AnchorAt expects x = i.
    // Multiplying by the side undoes this: anchor 2 lies at x = -2, and -2 * -1 gives 2.
    const float side = c.yaw == 0 ? 1.0f : -1.0f;  // the model's x axis in the world
    // Both optionals are dereferenced below, so an empty one has to end the test here.
    ASSERT_TRUE(pose.Position && pose.ViewPoint);
    EXPECT_EQ(AnchorAt(engine::Vector3(pose.Position->x * side, 0, 0)), c.first);
    EXPECT_EQ(AnchorAt(engine::Vector3(pose.ViewPoint->x * side, 0, 0)), c.second);
    EXPECT_EQ(pose.Rotation, pose.LookRotation);
    EXPECT_TRUE(pose.AimRotationB);
    EXPECT_FALSE(pose.PositionB) << "only the anchor targets";
    EXPECT_EQ(log.Contains("motion state 5"), c.logged) << "an unknown stance stands, logged";
    TearDown();
    SetUp();
  }
}

TEST_F(SidedDevices, TheShieldsRecallFromBehindIsToldTheServer) {
  for (bool behind : {true, false}) {
    SCOPED_TRACE(behind ? "behind" : "in front");
    ShieldController& t = MakeDevice<ShieldController>(shield_);
    LinkModel();
    // The model stands 2 m ahead of the character. With yaw 0 it looks the same way as the
    // character, who is then behind it; with 180 it looks back at the character.
    Model(ShieldController::kObjectKind, {0, 0, 2}, behind ? 0.0f : 180.0f);
    // Building the device may already have sent messages, so the test looks just at those added
    // after this count.
    const size_t sent = channels_.sent.size();
    t.PlayRecallAction();
    EXPECT_EQ(log_.front(), "pose") << "the item view is given the recalled pose";
    std::vector<testing::RecordingChannels::Entry> after(channels_.sent.begin() + static_cast<long>(sent),
                                                         channels_.sent.end());
    // Behind, message 463 goes out before 193; in front, 193 goes alone. The size is asserted
    // because the entries are then read by position.
    ASSERT_EQ(after.size(), behind ? 2u : 1u);
    if (behind) EXPECT_EQ(after[0], (testing::RecordingChannels::Entry{463, 10, 1, item_->GetSlotId()}));
    EXPECT_EQ(std::get<0>(after.back()), 193u);
    EXPECT_EQ(std::get<1>(after.back()), 23);
    TearDown();
    SetUp();
  }
}

TEST_F(SidedDevices, TheTwoSidedRecallFromBehindTellsTheModelThenActsThenReports) {
  for (bool behind : {true, false}) {
    SCOPED_TRACE(behind ? "behind" : "in front");
    TwoSidedDeviceController& t = MakeDevice<TwoSidedDeviceController>(twoSided_);
    // The model's callback stores the action that is current at the moment of the call. The start
    // value -1 would pass the check below even without a call, so the check of the log is what
    // proves that the callback ran.
    int actionAtModel = -1;
    LinkModel().onBehind = [&] { actionAtModel = c_->GetActionId(); };
    Model(TwoSidedDeviceController::kObjectKind, {0, 0, 2}, behind ? 0.0f : 180.0f);
    const size_t sent = channels_.sent.size();
    t.PlayRecallAction();
    EXPECT_EQ(log_, behind ? std::vector<std::string>{"behind"} : std::vector<std::string>{});
    if (behind) EXPECT_NE(actionAtModel, 23) << "the model first, then the action";
    EXPECT_EQ(c_->GetActionId(), 23);
    std::vector<uint32_t> ids;
    for (size_t i = sent; i < channels_.sent.size(); ++i) ids.push_back(std::get<0>(channels_.sent[i]));
    EXPECT_EQ(ids, behind ? (std::vector<uint32_t>{463, 193}) : (std::vector<uint32_t>{193}));
    TearDown();
    SetUp();
  }
}

TEST_F(SidedDevices, TheTwoSidedDeviceCrouchesOnlyInMotionState3AndNeedsNoStance) {
  struct Case {
    int32_t motion;
    int second;
  };
  // Motion state 5, which the shield logs as unknown, gives the standing hands here without a
  // message. The yaw is 0 throughout, so AnchorAt can read x with no change of sign.
  for (const Case& c : {Case{1, 3}, Case{3, 5}, Case{5, 3}}) {
    SCOPED_TRACE(c.motion);
    TwoSidedDeviceController& t = MakeDevice<TwoSidedDeviceController>(twoSided_);
    Model(TwoSidedDeviceController::kObjectKind, {}, 0);
    c_->SetMotionState({c.motion, 0, 0});
    kestrel::testing::LogCapture log;
    const LerpData pose = PlaceStartPose(t, {0, 0, 2}, 0);
    EXPECT_EQ(AnchorAt(pose.Position), 1) << "behind";
    EXPECT_EQ(AnchorAt(pose.ViewPoint), c.second);
    EXPECT_FALSE(log.Contains("motion state")) << "no error for any stance";
    TearDown();
    SetUp();
  }
}

TEST_F(SidedDevices, WithoutItsAnchorModelTheTwoSidedPoseIsEmptyAndTheRecallCountsAsInFront) {
  TwoSidedDeviceController& t = MakeDevice<TwoSidedDeviceController>(twoSided_);
  // No anchors are filed for this kind, and the place start still has to run through and leave the
  // targets empty.
  const LerpData pose = PlaceStartPose(t, {0, 0, 2}, 0);
  EXPECT_FALSE(pose.Position || pose.ViewPoint || pose.Rotation || pose.AimRotationB);
  const size_t flags = Sent(463).size();
  t.PlayRecallAction();
  EXPECT_EQ(Sent(463).size(), flags) << "no notice from behind";
}

TEST_F(SidedDevices, TheObjectIsMadeAtItsPartOfThePlaceTime) {
  // The times follow from these values: the stance mark is 2.0 * 0.5 = 1.0 s and the object is due
  // at 2.0 * 0.8 = 1.6 s. They are set before the controller is made.
  twoSided_.PlaceTime = 2.0f;
  twoSided_.ObjectFactor = 0.8f;
  twoSided_.StanceFactor = 0.5f;
  TwoSidedDeviceController& t = MakeDevice<TwoSidedDeviceController>(twoSided_);
  EXPECT_FLOAT_EQ(t.PlaceStanceMark(), 1.0f) << "seconds: place time times the stance part";
  PlaceStartPose(t, {0, 0, 2}, 0);
  RunWhileIn(t, t.GetPlaceStartState());
  ASSERT_EQ(Current(t), t.GetPlaceState());
  // The steps straddle the due time: 1.55 s is short of 1.6, and 1.65 s is past it but still
  // before the end at 2 s.
  Step(1.55f);
  EXPECT_TRUE(objects_.empty());
  Step(0.1f);
  ASSERT_EQ(objects_.size(), 1u) << "at 1.6 s of 2";
  EXPECT_EQ(PackedIdUtil::GetKind(objects_[0]->GetId().value), 29u);
}

}  // namespace
}  // namespace kestrel::character
