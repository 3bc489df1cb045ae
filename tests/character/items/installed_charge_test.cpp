// The charges installed by hand: the install check's input, the reach, walk
// and facing tests around it, the place and recall actions, the trigger that
// sets a remembered charge off, the planted charge's grips and prop link and
// the HeatCharge's anchors.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "DeviceWorld.h"
#include "battle/buffs/StatusBoard.h"
#include "battle/commands/CommandCenter.h"
#include "battle/context/SceneObjectFactory.h"
#include "battle/systems/BattleHints.h"
#include "character/core/ItemClasses.h"
#include "character/items/HeatChargeController.h"
#include "character/items/PlantedChargeController.h"
#include "character/items/TriggerItemController.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/local_agent/OperationSource.h"
#include "character/operations/OperationButtons.h"
#include "character/operations/TimedOperation.h"
#include "settings/BattleSettings.h"
#include "settings/InstalledChargeConfigs.h"
#include "support/LogCapture.h"

namespace kestrel::character {
namespace {

using engine::Quaternion;
using engine::Vector3;

/// An installed charge that may refuse to go off and tells of its prop going.
class Charge final : public battle::IWorldObject, public IRemoteTriggered, public IChargeReadiness,
                     public IPlacedChargeLink {
 public:
  explicit Charge(ecs::PackedId id) : id_(id) {}
  ecs::PackedId GetId() const override { return id_; }
  void TriggerRemotely() override { ++triggered; }
  bool CanSetOff() const override { return ready; }
  // Kept instead of called, so a test can run it by hand as if the charge's prop had gone, or see
  // that none was ever set.
  void SetUnlinkCallback(std::function<void()> callback) override { unlink = std::move(callback); }
  bool ready = true;
  int triggered = 0;
  std::function<void()> unlink;

 private:
  ecs::PackedId id_;
};

const Quaternion kFloor = Quaternion::Euler(90, 0, 0);  // forward points down
const Quaternion kWall = Quaternion::identity();         // forward into a wall ahead

// The distance between the two points is held to 0.0001, so small errors on several axes add up.
// On failure the first point is printed, so the actual value must be passed first.
void ExpectNear(Vector3 a, Vector3 b, const char* what) {
  EXPECT_NEAR((a - b).magnitude(), 0, 1e-4f) << what << ": " << a.x << " " << a.y << " " << a.z;
}
// A quaternion and its negative are the same turn, so the absolute value of the dot product is
// compared with 1.
void ExpectSame(Quaternion a, Quaternion b, const char* what) {
  EXPECT_NEAR(std::fabs(Quaternion::Dot(a, b)), 1, 1e-4f) << what;
}

// Puts a stub in place of the install check, so a test decides with Finds() what the check
// answers. What is left to test is the controller's own part: the input it fills in, its reach,
// walk and facing tests, and what it does with the result. The trigger item is linked to the
// placing item before a controller is made.
class InstalledCharges : public testing::DeviceWorld {
 protected:
  void SetUp() override {
    DeviceWorld::SetUp();
    {
      kestrel::testing::LogCapture quiet;  // the loadout item holds the trigger's slot
      trigger_ = std::make_unique<Equipment>(kInteract, c_.get());
    }
    // The row is reached through the trigger's const config and changed in place, so its rule id
    // is kept here and TearDown puts it back.
    triggerRow_ = const_cast<config::EquipmentRow*>(trigger_->GetConfig());
    triggerRules_ = triggerRow_->GetMotionRuleId();
    // With rule 1 the trigger item can be used. One test swaps in an id without a rule set to make
    // the trigger's button disappear.
    triggerRow_->SetMotionRuleId(1);
    item_->SetLinkedItem(trigger_.get());
    // The check is set through a static function and the lambda holds this fixture, so TearDown
    // must replace it with an empty one before the fixture goes.
    InstalledChargeController::SetInstallCheck(
        [this](const world::ExplosiveInstallInput& input, world::ExplosiveInstallResult& result) {
          // A copy, so the input can still be looked at after the call. The first two tests
          // overwrite it with the controller's own input.
          seen_ = input;
          result = result_;
          return result_.ok;
        });
    // Saved before anything is changed, since tests write their own offsets and masks into the
    // shared settings through Placement().
    savedPlacement_ = settings::BattleSettings::GetInstance().DeployPlacement;
    Floor();
    Stand({0, 0, 0});
    c_->SetMotionState({1, 0, 0});
  }
  void TearDown() override {
    InstalledChargeController::SetInstallCheck({});
    Placement() = savedPlacement_;
    triggerRow_->SetMotionRuleId(triggerRules_);
    charges_.clear();
    DeviceWorld::TearDown();
    // The trigger is kept through the base's teardown because item_ was linked to it by plain
    // pointer in SetUp.
    trigger_.reset();
  }
  // A test may go on changing planted_ after this call: the first one sets a size vector later and
  // finds it in the next UpdatePlacement().
  PlantedChargeController& Planted() { return MakeDevice<PlantedChargeController>(planted_); }
  HeatChargeController& Heat() { return MakeDevice<HeatChargeController>(heat_); }
  /// The check finds the charge's place: its position, rotation and second point.
  void Finds(Vector3 position, Quaternion rotation, Vector3 second) {
    // Starts from an empty result, so a status left by an earlier refusal does not carry over.
    result_ = {};
    result_.ok = true;
    // Mind the names: the result's surfacePoint is where the charge and its preview go, while its
    // position is the spot the body walks to.
    result_.surfacePoint = position;
    result_.rotation = rotation;
    result_.position = second;
  }
  // One placement pass. The pending hint is cleared first, so Pending() afterwards tells what this
  // pass set, and 0 means it gave no hint.
  bool Test(InstalledChargeController& t) {
    battle::BattleHints::GetInstance().SetPendingHint(0);
    t.UpdatePlacement();
    return t.IsPlacementValid();
  }
  int32_t Pending() const { return battle::BattleHints::GetInstance().GetPendingHint(); }
  // The settings are handed out as const; the cast lets tests write to the shared group, which
  // TearDown restores.
  static settings::BattleSettings::DeployPlacementGroup& Placement() {
    return const_cast<settings::BattleSettings&>(settings::BattleSettings::GetInstance()).DeployPlacement;
  }
  // Makes a charge under this character's id and adds it to the battle context, where it can be
  // found by id. The number is taken before the charge joins the list, so the first gets 1 and the
  // second 2.
  Charge& FileCharge(uint32_t kind = 7) {
    charges_.push_back(std::make_unique<Charge>(
        ecs::PackedId(PackedIdUtil::Compose(kind, static_cast<uint32_t>(agent_->GetCharacterId()),
                                            static_cast<uint32_t>(charges_.size() + 1), 2))));
    Context().AddWorldObject(charges_.back().get());
    return *charges_.back();
  }
  // Removes the charge from the context but leaves it in charges_. The reference stays good and
  // its number is not given out again, as the list does not shrink.
  void Unfile(Charge& charge) { Context().RemoveWorldObject(charge.GetId()); }

  std::unique_ptr<Equipment> trigger_;
  config::EquipmentRow* triggerRow_ = nullptr;
  int32_t triggerRules_ = 0;
  settings::PlantedChargeConfig planted_;
  settings::HeatChargeConfig heat_;
  world::ExplosiveInstallResult result_;
  world::ExplosiveInstallInput seen_;
  settings::BattleSettings::DeployPlacementGroup savedPlacement_;
  // Held by pointer so that the references FileCharge() returned stay valid when the vector grows.
  std::vector<std::unique_ptr<Charge>> charges_;
};

TEST_F(InstalledCharges, ThePlantedChargeFillsTheInstallInputInTheChecksOrder) {
  planted_.SurfaceMask = 0x11;
  planted_.ObstacleMask = 0x22;
  planted_.CheckMask = 0x44;
  // Each limit has a value of its own, so two fields filled in the wrong order would show up
  // below. The ninth, 0x99, is a layer mask and ends up in BlockerLayers.
  planted_.InstallLimits = {1, 2, 3, 4, 5, 6, 7, 8, 0x99};
  planted_.InstallExtraA = 10;
  planted_.InstallExtraB = 11;
  planted_.InstallExtraC = 12;
  planted_.AimPitch = 13;
  planted_.GripStandWall = {1, 0, 0};
  planted_.GripCrouchWall = {2, 0, 0};
  planted_.GripCrouchFloor = {3, 0, 0};
  planted_.GripStandFloor = {4, 0, 0};
  planted_.GripLowPose = {5, 0, 0};
  planted_.IgnoreTagList = {"Glass"};
  planted_.ChargeBounds = {{}, {0.4f, 0.1f, 0.2f}};
  auto& placement = Placement();
  placement.PlantedModelOffset = {0, 0.5f, 0};
  placement.PlantedModelRotation = {0, 90, 0};
  PlantedChargeController& t = Planted();

  c_->SetMotionState({19, 0, 0});
  t.UpdatePlacement();
  seen_ = t.GetInstallInput();
  ExpectNear(seen_.aimRay.origin, c_->GetViewPoint(), "the ray from the eye");
  ExpectNear(seen_.aimRay.direction, c_->GetAimDirection(), "along the aim");
  EXPECT_TRUE(seen_.SkipGroundFit) << "on a rope";
  EXPECT_EQ(seen_.Variant, 19);
  EXPECT_EQ(seen_.RayLayers, 0x11);
  EXPECT_EQ(seen_.BoxLayers, 0x22);
  EXPECT_EQ(seen_.AllowedSurfaceKinds, 0x44);
  EXPECT_EQ((std::vector<float>{seen_.FlatReachA, seen_.FlatRiseA, seen_.FlatReachB, seen_.FlatRiseB, seen_.WallReach,
                                seen_.MinGroundHeight, seen_.HeightWindow, seen_.MinGroundHeightB}),
            (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(seen_.BlockerLayers, 0x99);
  ExpectNear(seen_.ModelOffset, {0, 0.5f, 0}, "the planted model's offset");
  // The bounds' size (0.4, 0.1, 0.2) halves to (0.2, 0.05, 0.1). The model's 90 degree turn about
  // y then swaps x and z, giving (0.1, 0.05, 0.2).
  ExpectNear(seen_.HalfExtents, {0.1f, 0.05f, 0.2f}, "the half box turned by the model's rotation");
  EXPECT_EQ((std::vector<float>{seen_.SurfaceGap, seen_.GroundLift, seen_.CornerRayExtra, seen_.AimPitch}),
            (std::vector<float>{10, 11, 12, 13}));
  // The B offsets are the crouching grips: standing wall 1, crouching wall 2, crouching floor 3,
  // standing floor 4 and low pose 5. Note that the crouching floor comes before the standing one
  // here.
  EXPECT_EQ((std::vector<float>{seen_.WallOffset.x, seen_.WallOffsetB.x, seen_.FloorOffsetB.x, seen_.FloorOffset.x,
                                seen_.FreeWallOffset.x}),
            (std::vector<float>{1, 2, 3, 4, 5}))
      << "the grips as the check's offsets";
  EXPECT_EQ(seen_.IgnoreTagList, std::vector<std::string>{"Glass"});

  c_->SetMotionState({1, 0, 0});
  planted_.HasSizeVector = true;
  // Used as it stands, neither halved nor turned: the model's rotation is still 90 degrees about y
  // and would have made it (9, 8, 7).
  planted_.SizeVector = {7, 8, 9};
  t.UpdatePlacement();
  seen_ = t.GetInstallInput();
  EXPECT_FALSE(seen_.SkipGroundFit);
  EXPECT_EQ(seen_.Variant, 1);
  ExpectNear(seen_.HalfExtents, {7, 8, 9}, "a size vector of the config's own");
}

TEST_F(InstalledCharges, TheHeatChargeTakesItsCheckMaskFromTheLayersAndTheRestFromItsTemplate) {
  // Layer numbers become mask bits modulo 32: 0 gives 1, 3 gives 8 and 33 gives 2, together 11 or
  // binary 1011.
  heat_.InstallTemplate.Layers = {0, 3, 33};
  heat_.InstallTemplate.Values.Limits.ProbeDistance = 2.5f;
  heat_.InstallTemplate.Values.GripLowPose = {0, 0, 6};
  // A decoy: had the template's size been used, the half box would be (9, 9, 9) and not half of
  // ChargeBounds, (0.1, 0.2, 0.3).
  heat_.InstallTemplate.Values.SizeVector = {9, 9, 9};
  heat_.InstallTemplate.Values.IgnoreTagList = {"Water"};
  heat_.ChargeBounds = {{}, {0.2f, 0.4f, 0.6f}};
  HeatChargeController& t = Heat();
  t.UpdatePlacement();
  seen_ = t.GetInstallInput();
  EXPECT_EQ(seen_.AllowedSurfaceKinds, 0b1011) << "layer 33 is bit 1";
  EXPECT_FLOAT_EQ(seen_.WallReach, 2.5f);
  ExpectNear(seen_.FreeWallOffset, {0, 0, 6}, "the low grip");
  ExpectNear(seen_.HalfExtents, {0.1f, 0.2f, 0.3f}, "the config's size, not the template's");
  EXPECT_EQ(seen_.IgnoreTagList, std::vector<std::string>{"Water"});
}

TEST_F(InstalledCharges, ARefusedCheckKeepsThePreviewAndNamesTheCode) {
  PlantedChargeController& t = Planted();
  // A first good pass is needed, as it sets the preview that the refused passes must leave alone.
  // The grip spot is 0.8 m ahead of the body with nothing in between.
  Finds({0, 0, 1.2f}, kFloor, {0, 0, 0.8f});
  ASSERT_TRUE(Test(t));
  ExpectNear(t.GetPreviewPose().GetPosition(), {0, 0, 1.2f}, "the preview at the install position");
  ExpectSame(t.GetPreviewPose().GetRotation(), kFloor, "turned as the check says");
  const auto& hints = settings::BattleSettings::GetInstance().DeployPlacement;
  for (int status : {1, 2}) {
    SCOPED_TRACE(status);
    result_.ok = false;
    result_.status = status;
    // A place far from the good one, so a preview that followed a refused result would be seen at
    // once.
    result_.surfacePoint = {5, 5, 5};
    EXPECT_FALSE(Test(t));
    // Status 1 has a hint of its own; status 2 gets the general failure hint.
    EXPECT_EQ(Pending(), status == 1 ? hints.InstallCode1Hint : hints.InstallFailHint);
    ExpectNear(t.GetPreviewPose().GetPosition(), {0, 0, 1.2f}, "the last good preview");
  }
}

TEST_F(InstalledCharges, AWallChargeGoesOnTheWallAndTheBodyWalksToItsGripSpot) {
  auto& queries = const_cast<settings::BattleSettings&>(settings::BattleSettings::GetInstance()).PhysicsQuerySettings;
  const auto savedQueries = queries;
  // These query settings are shared too, and this fixture's TearDown restores just the
  // DeployPlacement group, so the test puts them back itself at its end.
  queries.CharacterLayers = 1;
  queries.GroundLayers = 1;
  Placement().InstallMask = 0;
  PlantedChargeController& t = Planted();
  c_->GetStateHeightRef() = {0, 0.9f, 0};
  // A wall whose face is at z = 1.9: the charge sits just off it, the body's grip spot 0.6 m out on the floor.
  Block({0, 1.5f, 2}, {4, 3, 0.2f});
  // The wall's face is at 2 - 0.2 / 2 = 1.9, so the charge sits 0.05 m before it. The walk from z
  // = 0 ends at 1.25 and does not reach the wall.
  Finds({0, 1, 1.85f}, kWall, {0, 0, 1.25f});
  EXPECT_TRUE(Test(t)) << "the way to the grip spot is free; the wall right behind the charge is no obstacle";
  ExpectNear(t.GetPreviewPose().GetPosition(), {0, 1, 1.85f}, "the preview on the wall, not at the body's spot");
  // This block fills z = 0.75 to 0.85, across the way from 0 to 1.25. The stub still answers ok,
  // so the refusal comes from the controller's own walk test.
  Block({0, 0.9f, 0.8f}, {3, 1.8f, 0.1f});
  EXPECT_FALSE(Test(t)) << "a wall between the body and its grip spot";
  queries = savedQueries;
}

TEST_F(InstalledCharges, StandingTheWayMustBeFreeLowOnlyTheFacingCounts) {
  auto& queries = const_cast<settings::BattleSettings&>(settings::BattleSettings::GetInstance()).PhysicsQuerySettings;
  const auto savedQueries = queries;
  queries.CharacterLayers = 1;
  queries.GroundLayers = 1;
  PlantedChargeController& t = Planted();
  c_->GetStateHeightRef() = {0, 0.9f, 0};
  const auto& hints = settings::BattleSettings::GetInstance().DeployPlacement;
  // The charge lies on the floor 2.8 m ahead and the body's spot is at 2.5 m, so the block added
  // next, at z = 0.55 to 0.65, cuts the way.
  Finds({0, 0, 2.8f}, kFloor, {0, 0, 2.5f});
  EXPECT_TRUE(Test(t)) << "standing, nothing in the way";
  Block({0, 0.9f, 0.6f}, {3, 1.8f, 0.1f});
  EXPECT_FALSE(Test(t)) << "a wall across the way";
  EXPECT_EQ(Pending(), hints.InstallFailHint);

  // On a rope the same wall is no matter: no reach or walk test runs.
  c_->SetMotionState({18, 0, 0});
  Stand({0, 0, 0});
  EXPECT_TRUE(Test(t)) << "the charge faces down the body's front";
  // Only the charge's rotation differs from the pass before, and the check still finds the place,
  // so the refusal comes from the facing test. No hint goes with it, and the preview is updated
  // all the same.
  Finds({0, 0, 2.8f}, kWall, {0, 0, 2.5f});
  EXPECT_FALSE(Test(t)) << "a charge facing away from the body on a rope: refused though the check found it";
  EXPECT_EQ(Pending(), 0) << "no hint for the facing";
  ExpectSame(t.GetPreviewPose().GetRotation(), kWall, "the preview still follows the check");
  queries = savedQueries;
}

TEST_F(InstalledCharges, PlacingPlays12OnAFloorAnd22OnAWallAndTheRecallHidesTheItem) {
  planted_.PlaceDuration = 2;
  planted_.RecallDuration = 1.5f;
  PlantedChargeController& t = Planted();
  // The action is chosen from the placement pose's rotation, which is set by hand here because no
  // placement pass is run.
  t.GetPlacementPose().SetRotation(kFloor);
  t.PlayPlaceAction();
  EXPECT_EQ(std::get<1>(Sent(193).back()), 12);
  t.GetPlacementPose().SetRotation(kWall);
  t.PlayPlaceAction();
  EXPECT_EQ(std::get<1>(Sent(193).back()), 22);
  // Durations are sent in hundredths of a second: 2 s becomes 200, and the recall's 1.5 s becomes
  // 150 below.
  EXPECT_EQ(std::get<2>(Sent(193).back()), 200) << "the place duration";
  // Switched on first, so that finding the item off afterwards proves the recall action hid it.
  battle::CommandCenter::SetActive(item_.get(), true);
  t.PlayRecallAction();
  EXPECT_EQ(Sent(193).back(), (testing::RecordingChannels::Entry{193, 23, 150, 100}));
  EXPECT_FALSE(item_->Get(battle::prop::SetActive{}));
}

TEST_F(InstalledCharges, ARememberedChargeOffersTheTriggerWhichSetsItOffThroughTheTriggerItem) {
  // The test writes its own operation ids into the item's row and puts the old ones back at its
  // end.
  const int32_t column35 = row_->GetOperationId35(), column42 = row_->GetOperationId42();
  row_->SetOperationId35(350);
  row_->SetOperationId42(420);
  PlantedChargeController& t = Planted();
  ASSERT_NE(t.GetTriggerController(), nullptr);
  // Taken before any charge is remembered, to show later that the choice of operation really
  // changed.
  const int32_t usual = t.SelectOperationId();
  // The charge's own panel button, in the slot its button gives the controller.
  TimedOperation own(350);
  TimedOperationButton ownButton(*agent_, own);
  agent_->ShowOperation(2, ownButton);
  t.SetChannelIndex(2);
  Frame();
  EXPECT_EQ(agent_->GetOperation(2)->GetId(), 350) << "nothing installed";

  Charge& charge = FileCharge();
  // Just the id is remembered; the object is looked up in the context when it is needed, which is
  // why the charge was filed first.
  t.RememberCharge(charge.GetId());
  Frame();
  ASSERT_NE(agent_->GetOperation(2), nullptr);
  EXPECT_EQ(agent_->GetOperation(2)->GetId(), 420) << "the trigger operation over the charge's button";
  EXPECT_TRUE(agent_->GetOperation(2)->IsValid());
  EXPECT_EQ(agent_->GetOperation(0), nullptr) << "no other slot is covered";
  EXPECT_EQ(t.SelectOperationId(), 350) << "the item's button while a charge is installed";
  EXPECT_NE(usual, 350);
  triggerRow_->SetMotionRuleId(987654);  // no rule set: the trigger item cannot be used
  Frame();
  EXPECT_EQ(agent_->GetOperation(2)->GetId(), 350) << "hidden: the charge's button is back";
  triggerRow_->SetMotionRuleId(1);
  Frame();

  // The click reports 31, sets the charge off at once and asks for a switch to the trigger's fire
  // state. Message 374 is not part of it: that waits for the fire step.
  agent_->GetOperation(2)->Click();
  EXPECT_EQ(Count(31), 1u) << "the trigger report";
  EXPECT_EQ(charge.triggered, 1);
  TriggerItemController* trigger = t.GetTriggerController();
  EXPECT_EQ(agent_->GetLastSwitchRequest()->State, trigger->GetFireState());
  // The hands' switch lands in the trigger's fire state before its completion hands over the input.
  trigger->GetFireState()->Enter();
  trigger->UpdateStates();
  ASSERT_EQ(trigger->GetStateMachine().GetCurrent(), trigger->GetFireState());
  CompleteSwitch();
  EXPECT_EQ(Count(374), 0u) << "not before the fire step";
  // The trigger item is not the held controller: its states are run here.
  for (int i = 0; i < 100 && trigger->GetStateMachine().GetCurrent() == trigger->GetFireState(); ++i) {
    // The limit of 100 passes keeps a fire state that never ends from hanging the test.
    Step();
    trigger->UpdateStates();
  }
  ASSERT_EQ(Count(374), 1u);
  // The message names the slot of the placing item, not the trigger's, together with the id of the
  // charge.
  EXPECT_EQ(Sent(374).back(),
            (testing::RecordingChannels::Entry{374, item_->GetSlotId(), int64_t(charge.GetId().value), 0}));
  EXPECT_FALSE(t.GetRememberedCharge()) << "set off: forgotten";
  Frame();
  ASSERT_NE(agent_->GetOperation(2), nullptr);
  EXPECT_EQ(agent_->GetOperation(2)->GetId(), 350) << "the charge's button is back";
  // The operation and its button are locals of this test while the agent lives on, so the button
  // is taken off the slot before they go.
  agent_->HideOperation(2, ownButton);
  row_->SetOperationId35(column35);
  row_->SetOperationId42(column42);
}

TEST_F(InstalledCharges, TheFireStepKeepsARefusingChargeAndForgetsAGoneOne) {
  PlantedChargeController& t = Planted();
  struct Case {
    const char* name;
    float attribute;
    bool ready, gone, remembered;
  };
  // Attribute 26 refuses at 1 but not at 2, so it is compared with that value and not merely
  // tested for being set. A refused charge stays remembered for another try; a gone one is
  // dropped.
  const Case cases[] = {
      {"attribute 26 set", 1, true, false, true},
      {"attribute 26 at another value", 2, true, false, false},
      {"the charge not ready", 0, false, false, true},
      {"the charge gone", 0, true, true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Charge& charge = FileCharge();
    charge.ready = k.ready;
    c_->GetAttributes().SetValue(InstalledChargeController::kNoTriggerAttribute, k.attribute);
    t.RememberCharge(charge.GetId());
    // Removed after it was remembered, so the controller holds an id that leads to no object.
    if (k.gone) Unfile(charge);
    const size_t before = Count(374);
    t.FireStep();
    EXPECT_EQ(t.GetRememberedCharge().has_value(), k.remembered);
    // Message 374 goes out for just one of the four cases, attribute 26 at 2: a refusal sends
    // nothing, and neither does a missing charge.
    EXPECT_EQ(Count(374), before + (k.remembered || k.gone ? 0 : 1));
    if (!k.gone) Unfile(charge);
  }
  c_->GetAttributes().SetValue(InstalledChargeController::kNoTriggerAttribute, 0);
}

TEST_F(InstalledCharges, TheRecallForgetsTheChargeAsItStartsAndIsSentWhenItEnds) {
  planted_.RecallDuration = 1;
  PlantedChargeController& t = Planted();
  PutInHands();
  Charge& charge = FileCharge();
  t.RememberCharge(charge.GetId());
  AimOperation(charge.GetId());
  t.RequestRecall();
  ASSERT_EQ(Current(t), t.GetRecallStartState());
  t.UpdateStates();
  // The charge is dropped before the recall request is sent, so from here on the trigger has
  // nothing to set off.
  EXPECT_FALSE(t.GetRememberedCharge()) << "forgotten as the recall starts";
  RunWhileIn(t, t.GetRecallStartState());
  ASSERT_EQ(Current(t), t.GetRecallState());
  // 0.6 s into a recall of 1 s: well under way but not over, so a request sent partway through
  // would be caught here.
  Step(0.6f);
  EXPECT_EQ(Count(366), 0u) << "no request at the recall mark";
  RunWhileIn(t, t.GetRecallState());
  EXPECT_EQ(Count(366), 1u) << "sent as the recall ends";
  EXPECT_EQ(Current(t), t.GetDefaultState());
}

TEST_F(InstalledCharges, ThePlantedGripFollowsStanceAndSurface) {
  // Grips are offsets in the charge's own frame, added to its position after its rotation. At a
  // wall (0, 0, -0.5) moves the body from z = 1.5 to 1.0. On the floor the charge's up points
  // along z, so (0, 0.5, 0) moves it to z = 2.0.
  planted_.GripStandWall = {0, 0, -0.5f};
  planted_.GripStandFloor = {0, 0.5f, 0};
  planted_.GripCrouchWall = {0, -0.3f, -0.5f};
  planted_.GripCrouchFloor = {0, 0.4f, 0};
  planted_.GripLowPose = {0, 0, -0.8f};
  planted_.AimPointOffset = {0, 0, -0.2f};
  planted_.AimPitch = 30;
  PlantedChargeController& t = Planted();
  const Vector3 p(0, 1, 1.5f);
  struct Case {
    int state;
    bool floor;
    Vector3 body;  // the place pose's body position
    bool look, aim, low;
  };
  // States 1 and 2 use the standing grips, 3 the crouching ones and 18, 20, 28 and 30 the low one.
  // The low grip (0, 0, -0.8) gives z = 0.7 at a wall; on the floor, where forward points down, it
  // raises the body to y = 1.8.
  const Case cases[] = {
      {1, false, {0, 1, 1.0f}, true, false, false},   {2, true, {0, 1, 2.0f}, true, true, false},
      {3, false, {0, 0.7f, 1.0f}, true, false, false}, {3, true, {0, 1, 1.9f}, true, true, false},
      {18, false, {0, 1, 0.7f}, false, false, true},  {28, true, {0, 1.8f, 1.5f}, true, true, true},
      {20, false, {0, 1, 0.7f}, false, false, true},  {30, true, {0, 1.8f, 1.5f}, true, true, true},
  };
  for (const Case& k : cases) {
    // Puts state and surface into one number: 180 is state 18 at a wall, 281 is state 28 on the
    // floor.
    SCOPED_TRACE(k.state * 10 + k.floor);
    c_->SetMotionState({k.state, 0, 0});
    // The height of 0.1 and the turn of 90 degrees differ from anything the charge's pose gives,
    // so values taken from the character can be told apart.
    Stand({0, 0.1f, 0}, 90);
    const Quaternion r = k.floor ? kFloor : kWall;
    // Besides returning the pose, the call sets the controller's body aim, position and facing,
    // which the getters below read. It has to run before them in each case.
    const PlantPose pose = t.ComputePlacePose(k.floor, p, r);
    ExpectNear(pose.bodyPosition, k.body, "the grip");
    ExpectNear(pose.aimPoint, p + r * Vector3(0, 0, -0.2f), "the aim point");
    EXPECT_EQ(pose.lookRotation.has_value(), k.look);
    EXPECT_EQ(t.GetBodyAim().has_value(), k.aim) << "a body aim on the floor only";
    // The pitch is the config's 30 degrees and the yaw is 0, not the character's 90.
    if (k.aim) ExpectSame(*t.GetBodyAim(), Quaternion::Euler(30, 0, 0), "the floor's aim pitch");
    if (k.low) {
      ASSERT_TRUE(t.GetBodyPosition());
      EXPECT_NEAR(t.GetBodyPosition()->y, 0.1f, 1e-4f) << "moved to the character's height";
      if (!k.floor) ExpectSame(t.GetBodyFacing(), c_->GetRotation(), "low at a wall the body keeps its facing");
    } else {
      EXPECT_FALSE(t.GetBodyPosition());
    }
  }

  // A stance the grips do not cover: logged, and the standing grip stands in.
  c_->SetMotionState({5, 0, 0});
  kestrel::testing::LogCapture log;
  const PlantPose pose = t.ComputePlacePose(false, p, kWall);
  EXPECT_TRUE(log.Contains("motion state 5"));
  ExpectNear(pose.bodyPosition, {0, 1, 1.0f}, "the standing grip");
}

TEST_F(InstalledCharges, APlantedChargeLinksTheCharacterToTheFirstPropItOverlaps) {
  planted_.DeviceBounds = {{0, 0, 0}, {1, 1, 1}};
  // The maker hands out plain pointers, so the test owns the charges here and keeps them alive
  // until they are taken out of the context.
  std::vector<std::unique_ptr<Charge>> made;
  battle::SceneObjectFactory::SetMaker([&made](ecs::PackedId id, const Vector3&, const Quaternion&, int32_t,
                                               int32_t) -> battle::IWorldObject* {
    made.push_back(std::make_unique<Charge>(id));
    return made.back().get();
  });
  PlantedChargeController& t = Planted();
  t.GetPlacementPose().SetPosition({0, 1, 3});
  t.GetPlacementPose().SetRotation(kWall);
  // A number other than 0 and 77, so that leaving it alone, linking and unlinking can each be told
  // apart.
  agent_->SetLinkedPropNumber(5);
  ASSERT_NE(t.SpawnObject(), nullptr);
  EXPECT_EQ(agent_->GetLinkedPropNumber(), 5) << "nothing overlapped: unchanged";
  ASSERT_TRUE(t.GetRememberedCharge());
  EXPECT_EQ(*t.GetRememberedCharge(), made.back()->GetId());
  // No prop, no link: the charge is given a callback only when it overlapped something.
  EXPECT_FALSE(made.back()->unlink);

  engine::Ref<engine::GameObject> prop = Made("Prop");
  // The prop's box spans z = 3.1 to 3.3, inside the device bounds around the charge's place at z =
  // 3.
  prop->transform()->SetPosition({0, 1, 3.2f});
  prop->AddComponent<engine::BoxCollider>()->SetSize({0.2f, 0.2f, 0.2f});
  // The second part of the id, 77, is the number the character is linked by.
  prop->AddComponent<PackedIdHolder>()->SetId(ecs::PackedId(PackedIdUtil::Compose(9, 77, 1, 0)));
  // Brings the collider's new place into the physics scene, so the overlap query in the next spawn
  // can find it.
  engine::Physics::SyncTransforms();
  ASSERT_NE(t.SpawnObject(), nullptr);
  EXPECT_EQ(agent_->GetLinkedPropNumber(), 77) << "the prop's number";
  EXPECT_EQ(*t.GetRememberedCharge(), made.back()->GetId()) << "the newest charge";
  ASSERT_TRUE(made.back()->unlink);
  // Stands for the prop going. The link is cleared to 0; the 5 from before the charge was planted
  // does not come back.
  made.back()->unlink();
  EXPECT_EQ(agent_->GetLinkedPropNumber(), 0);
  // Taken out of the context before made destroys them at the end of the test.
  for (auto& o : made) Context().RemoveWorldObject(o->GetId());
}

TEST_F(InstalledCharges, TheHeatChargeAnchorsByStanceAndPullsLowPosesBack) {
  heat_.AnchorStandWall = 1;
  heat_.AnchorStandFloor = 2;
  heat_.AnchorCrouchWall = 3;
  heat_.AnchorCrouchFloor = 4;
  heat_.AnchorLowPose = 5;
  heat_.AimAnchor = 6;
  HeatChargeController& t = Heat();
  struct Case {
    int state;
    int wall, floor;
  };
  // States 1 and 2 share the standing anchors and 3 has the crouching ones; 18, 19, 27 and 28 use
  // the low anchor on both surfaces. Other states, 20 and 30 among them, fall back to anchor 0.
  const Case cases[] = {{1, 1, 2}, {2, 1, 2}, {3, 3, 4}, {18, 5, 5}, {19, 5, 5}, {27, 5, 5}, {28, 5, 5},
                        {20, 0, 0}, {30, 0, 0}, {4, 0, 0}, {0, 0, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.state);
    c_->SetMotionState({k.state, 0, 0});
    EXPECT_EQ(t.GetBodyAnchorIndex(false), k.wall);
    EXPECT_EQ(t.GetBodyAnchorIndex(true), k.floor);
  }

  // Anchor i at (0, 0, -(i + 1)) on the character's side of a wall charge ahead.
  std::vector<Vector3> offsets;
  // Each anchor has its own distance, which tells which one was used: anchor 1 lies at -2 and the
  // aim anchor 6 at -7.
  for (int i = 0; i <= 6; ++i) offsets.push_back({0, 0, -static_cast<float>(i + 1)});
  FileAnchors(HeatChargeController::kObjectKind, offsets);
  PutInHands();
  const Vector3 p(0, 1, 4);
  for (int state : {1, 20}) {
    SCOPED_TRACE(state);
    c_->SetMotionState({state, 0, 0});
    // The preview pose is set by hand in place of a placement pass; the start state works out the
    // body's pose from it.
    t.GetPreviewPose().SetPosition(p);
    t.GetPreviewPose().SetRotation(kWall);
    t.GetPlaceStartState()->Enter();
    t.UpdateStates();
    ASSERT_EQ(Current(t), t.GetPlaceStartState());
    const LerpData pose = t.GetPendingLerpData();
    ASSERT_TRUE(pose.Position && pose.ViewPoint);
    if (state == 1) {
      ExpectNear(*pose.Position, p + Vector3(0, 0, -2), "the standing wall anchor");
      ExpectNear(*pose.ViewPoint, p + Vector3(0, 0, -7), "the aim anchor");
      EXPECT_TRUE(pose.LookRotation);
    } else {
      // Anchor 0 for the body; both set at their fixed distances from the charge, across it from the anchors.
      ExpectNear(*pose.Position, p + Vector3(0, 0, 0.52225f), "the body at 0.52225 m");
      // Anchor 0 lies at -1, on the character's side, yet the body ends up at z = 4.52225 and the
      // aim at 5.52225, beyond the charge at z = 4.
      ExpectNear(*pose.ViewPoint, p + Vector3(0, 0, 1.52225f), "the aim at 1.52225 m");
      EXPECT_FALSE(pose.LookRotation) << "no look on a rope";
    }
    // Back to the default state, so that the next motion state enters the place start afresh and
    // gets a new pose.
    t.GetDefaultState()->Enter();
    t.UpdateStates();
  }
}

TEST_F(InstalledCharges, TheItemClassesMakeTheirControllers) {
  const ItemClass* planted = ItemClasses::Find("PlantedCharge");
  const ItemClass* heat = ItemClasses::Find("HeatCharge");
  ASSERT_TRUE(planted && planted->MakeController && heat && heat->MakeController);
  // Each item class gets its own kind of config as the item's asset before its controller is made,
  // and the cast then checks the controller's real type.
  item_->SetAsset(engine::Ref<engine::Object>(&planted_));
  EXPECT_TRUE(dynamic_cast<PlantedChargeController*>(agent_->AdoptController(planted->MakeController(*agent_, *item_))));
  item_->SetAsset(engine::Ref<engine::Object>(&heat_));
  EXPECT_TRUE(dynamic_cast<HeatChargeController*>(agent_->AdoptController(heat->MakeController(*agent_, *item_))));
}

}  // namespace
}  // namespace kestrel::character
