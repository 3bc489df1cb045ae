// The remote agent's item modules and pose commands, on a live battle with
// the sample tables: character 4 carries the rifle (1001) and the grenade
// (1002) and is driven by a remote agent.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "CharacterFixture.h"
#include "RemoteAgentWorld.h"
#include "PoseTargetFake.h"
#include "battle/DelayedCall.h"
#include "battle/commands/CommandCenter.h"
#include "character/core/CharacterCommander.h"
#include "character/core/ItemClasses.h"
#include "character/core/RemoteDeviceModule.h"
#include "character/core/RemoteActionStats.h"
#include "character/core/RemoteModules.h"
#include "character/core/RemotePoseCommand.h"
#include "character/core/RemoteRopeModule.h"
#include "character/core/RemoteStationModule.h"
#include "character/core/WeaponItem.h"
#include "character/remote/RemoteCharacterAgent.h"
#include "config/tables/loadout_tables.gen.h"
#include "engine/ScriptableObject.h"
#include "settings/BattleSettings.h"
#include "support/AssetTableSource.h"
#include "support/LogCapture.h"

namespace kestrel::character {
namespace {

using battle::CommandCenter;
using kestrel::testing::LogCapture;

// The throw fixture hands this object to the grenade by address, so it has to outlive the item's
// use of it. Times left at 0 are real values to the module that reads them, so a test sets the
// ones it depends on before the action is played.
class ThrowConfig final : public engine::ScriptableObject, public IRemoteToolConfig {
 public:
  float throwTime = 0, fraction = 0, useTime = 0, hideDelay = 0;
  float GetThrowTime() const override { return throwTime; }
  float GetReleaseFraction() const override { return fraction; }
  float GetUseTime() const override { return useTime; }
  float GetHideDelay() const override { return hideDelay; }
};

using testing::TimedItem;

// Stores what the rope module writes through the battle properties in plain public fields, so a
// test can read a result directly or seed a state, such as stage = 1, without going through a
// command.
class FakeLaunchObject final : public IRopeLaunchObject {
 public:
  engine::Vector3 position;
  engine::Quaternion rotation = engine::Quaternion::identity();
  bool inFront = false, active = false;
  void* target = nullptr;
  // A fresh object stands at 0, which Leave treats as unattached. PlaceLaunchObject brings it to
  // 3, and Enter plays its attached action from there. At stage 1, Enter finishes the switch
  // without that action.
  uint32_t stage = 0;
  battle::FloatPair window;
  int32_t mode = 0;
  int32_t GetPhysicsObjectRowId() const override { return 0; }
  engine::Vector3 Get(battle::prop::SetPosition) const override { return position; }
  void Set(battle::prop::SetPosition, const engine::Vector3& v) override { position = v; }
  engine::Quaternion Get(battle::prop::SetRotation) const override { return rotation; }
  void Set(battle::prop::SetRotation, const engine::Quaternion& v) override { rotation = v; }
  bool Get(battle::prop::SetItemStateByte) const override { return inFront; }
  void Set(battle::prop::SetItemStateByte, const bool& v) override { inFront = v; }
  void* Get(battle::prop::SetItemStateRef) const override { return target; }
  void Set(battle::prop::SetItemStateRef, void* const& v) override { target = v; }
  uint32_t Get(battle::prop::SetStage) const override { return stage; }
  void Set(battle::prop::SetStage, const uint32_t& v) override { stage = v; }
  bool Get(battle::prop::SetActive) const override { return active; }
  void Set(battle::prop::SetActive, const bool& v) override { active = v; }
  battle::FloatPair Get(battle::prop::SetItemStatePair) const override { return window; }
  void Set(battle::prop::SetItemStatePair, const battle::FloatPair& v) override { window = v; }
  int32_t Get(battle::prop::SetItemStateInt) const override { return mode; }
  void Set(battle::prop::SetItemStateInt, const int32_t& v) override { mode = v; }
};

class RopeItem final : public Equipment, public IRopeItem {
 public:
  using Equipment::Equipment;
  FakeLaunchObject objects[2];
  // The tests call these T1 to T5 in order. A deploy lasts T2, then T5 - T2, then T1 - T5, with a
  // negative part counted as 0: here 0.4 + 0.2 + 0.4 = 1.0 s. Leaving takes T3 - T4 = 0.5 s.
  Times times{1.0f, 0.4f, 0.8f, 0.3f, 0.6f};
  IRopeLaunchObject* GetLaunchObject(int32_t index) override {
    // An index outside 0 and 1 answers null instead of reading past the array, so the range here
    // has to match the count given below.
    return index >= 0 && index < 2 ? &objects[index] : nullptr;
  }
  int32_t GetLaunchObjectCount() const override { return 2; }
  Times GetRopeTimes() const override { return times; }
};

class FakeTarget final : public IRopeLaunchTarget {
 public:
  // The answer is fixed by the test and ignores the position asked about, so a placement's front
  // flag depends on this field and not on geometry.
  bool front = true;
  bool IsInFront(const engine::Vector3&) const override { return front; }
};

// Records the names of the calls in the order they arrive, which lets a test compare the whole
// sequence and so also notice a call that should not have happened.
class FakeController final : public IDeviceController {
 public:
  std::vector<std::string> calls;
  // Shared by the primary and secondary effects, so the later call overwrites the earlier one and
  // a test must read it between two events. The start value -1 cannot be mistaken for an applied
  // amount.
  float amount = -1;
  void BeginDeploy(const PoseRecord&) override { calls.push_back("begin"); }
  void EndDeploy(const PoseRecord&) override { calls.push_back("end"); }
  void ApplyPrimary(float a) override {
    calls.push_back("primary");
    amount = a;
  }
  void ReachTarget(IRemoteDeviceTarget*) override { calls.push_back("reach"); }
  void ApplyTertiary() override { calls.push_back("tertiary"); }
  void MoveTo(IRemoteDeviceTarget*, float) override { calls.push_back("move"); }
  void Stop() override { calls.push_back("stop"); }
  // A fixed value that the device test expects back from the module's GetState, which shows that
  // the module asks the controller.
  int32_t GetState() const override { return 7; }
  void ApplySecondary(float a) override {
    calls.push_back("secondary");
    amount = a;
  }
};

using FakeBody = testing::PoseTargetFake<IDeviceBody>;

class DeviceItem final : public Equipment, public IDeviceItem {
 public:
  using Equipment::Equipment;
  FakeController controller;
  FakeBody body;
  // The expected effects are worked from these numbers: 2.0 * 0.75 = 1.5 for the primary effect,
  // and 4.0 * 0.5 = 2.0 for the secondary one from the settings below. Changing a value here means
  // changing those expectations too.
  DeviceSettings settings{0.5f, 2.0f, 0.25f};
  DeviceSecondarySettings secondary{4.0f, 0.5f};
  bool primary = true;
  // Making the module already resets the device once, so a finished deploy brings the count to 2
  // and not to 1.
  int resets = 0;
  void SetPose(const engine::Vector3&, const engine::Quaternion&) override {}
  void Reset() override { ++resets; }
  IDeviceController* GetController() override { return &controller; }
  const DeviceSettings* GetSettings() const override { return &settings; }
  const DeviceSecondarySettings* GetSecondarySettings() const override { return &secondary; }
  IDeviceBody* GetBody() override { return &body; }
  bool IsPrimaryEnabled() const override { return primary; }
};

class RemoteModules : public testing::RemoteAgentWorld {
 protected:
  // Sets the action on the character and leaves the module out of it. A test that holds a module
  // of its own calls ApplyCurrentAction afterwards to make that module react.
  void SetAction(uint8_t id) { CommandCenter::PlayActionWith(c_.get(), id, 1, 1); }
};

TEST_F(RemoteModules, TheLoadoutItemsGetTheirClassesModules) {
  EXPECT_NE(dynamic_cast<RemoteWeaponModule*>(agent_->FindModule(rifle_->GetSlotId())), nullptr);
  EXPECT_NE(agent_->FindModule(grenade_->GetSlotId()), nullptr);
  // The active module is found through the selected item's slot, so it has to be the same object
  // that FindModule gives for that slot, not a second module of the same kind.
  EXPECT_EQ(agent_->GetActiveModule(), agent_->FindModule(c_->GetSelectedEquipment()->GetSlotId()));
}

TEST_F(RemoteModules, MadeByClassAModuleOfAnotherTypeAnswersNoneWithoutALog) {
  LogCapture log;
  EXPECT_NE(RemoteEquipmentModule::Create<RemoteWeaponModule>(*agent_, *rifle_), nullptr);
  // The rifle's class makes a weapon module, so asking for a stage module is a type mismatch. It
  // is answered with null, and the log check below makes sure that this ordinary case stays quiet.
  EXPECT_EQ(RemoteEquipmentModule::Create<RemoteStageModule>(*agent_, *rifle_), nullptr);
  EXPECT_EQ(log.Count("remote module"), 0);
  EXPECT_NE(dynamic_cast<RemoteWeaponModule*>(agent_->FindModule(rifle_->GetSlotId())), nullptr);
}

TEST_F(RemoteModules, ASecondModuleForASlotNeverAnswersNorBecomesActive) {
  RemoteEquipmentModule* first = agent_->FindModule(rifle_->GetSlotId());
  // With the rifle selected, its slot is the one that decides the active module. Without this step
  // the last check could pass simply because another item was in the hands.
  c_->SelectEquipmentById(rifle_->GetSlotId());
  // A taken slot still yields a working module, but one that is not registered. Other tests rely
  // on this: they make a second module for the grenade and drive it through the returned pointer,
  // since slot lookups keep finding the first.
  auto* second = agent_->MakeModule<RemoteStageModule>(*rifle_);
  EXPECT_FALSE(second->IsRegistered());
  EXPECT_EQ(agent_->FindModule(rifle_->GetSlotId()), first);
  EXPECT_NE(agent_->GetActiveModule(), second);
}

TEST_F(RemoteModules, PoseCommandsSkipAnUnchangedPositionAndWaitForThePoseTimes) {
  auto* command = RemoteMoveCommand::Get();
  // Besides filling the command, this leaves the position with the agent as the last one seen.
  // That is why the same position is skipped further down, although the command itself has been
  // recycled in between.
  command->SetPosition(*agent_, {1, 2, 3});
  EXPECT_TRUE(command->GetPosition().has_value());
  command->Recycle();
  command = RemoteMoveCommand::Get();
  EXPECT_FALSE(command->GetPosition().has_value());  // recycled clean
  command->SetPosition(*agent_, {1, 2, 3});
  EXPECT_FALSE(command->GetPosition().has_value());
  // The position and the angles are compared separately, so an unchanged position does not keep a
  // new rotation out of the same command.
  command->SetEuler(*agent_, {0, 90, 0});
  EXPECT_TRUE(command->GetEuler().has_value());
  command->Recycle();

  // Held back: a begun entry before the position time leaves the position alone.
  agent_->SuspendPoseTimes(true, false);
  const engine::Vector3 start = c_->GetPosition();
  agent_->EnqueuePose(5.0f, 0.0f, 0.0f, std::nullopt, std::nullopt, std::nullopt);
  Step(0.01f);
  EXPECT_FALSE(c_->IsBlending(battle::channel::PositionB{}));
  // Together with the first step this makes 0.31 s, past the 0.1875 s after which a queued pose
  // falls due. The entry is used up although it moved nothing, so a held position does not leave
  // entries piling up.
  Step(0.3f);
  EXPECT_EQ(c_->GetPosition(), start);
  EXPECT_EQ(agent_->PendingPoseCount(), 0u);

  // Free again: the begun entry blends over the time left and falls due at its pose.
  agent_->SetPoseTimes(-1, -1);
  agent_->EnqueuePose(6.0f, 0.0f, 0.0f, std::nullopt, std::nullopt, std::nullopt);
  Step(0.01f);
  EXPECT_TRUE(c_->IsBlending(battle::channel::PositionB{}));
  // The blend began 0.01 s in and runs for what is left of the 0.1875 s. At 0.26 s the entry is
  // due, and the position must match exactly, not just be close.
  Step(0.25f);
  EXPECT_EQ(c_->GetPosition(), (engine::Vector3{6, 0, 0}));
}

TEST_F(RemoteModules, PoseTimesClampAndSuspend) {
  agent_->SuspendPoseTimes(true, true);
  // A suspended time is infinity, which no battle time reaches, so following stays off until
  // something sets or clamps the time.
  EXPECT_EQ(agent_->GetPositionTime(), std::numeric_limits<float>::infinity());
  EXPECT_EQ(agent_->GetPoseCounter(), 0);
  agent_->ClampPoseTimes();
  EXPECT_FLOAT_EQ(agent_->GetPositionTime(), now_ + 0.15f);
  EXPECT_FLOAT_EQ(agent_->GetRotationTime(), now_ + 0.15f);
  // A finite time that was set by hand survives the clamp in this case, while the infinite ones
  // above came down to 0.15 s from now.
  agent_->SetPoseTimes(1, 1);
  agent_->ClampPoseTimes();
  EXPECT_EQ(agent_->GetPositionTime(), 1);
}

TEST_F(RemoteModules, AHolsterOfNoTimePlaysNothingButStillCompletes) {
  TimedItem* item = Replace<TimedItem>(grenade_);
  auto* module = agent_->MakeModule<RemoteEquipmentModule>(*item);
  // The first number is the holster's time in seconds. At 0 there is nothing to play, but whoever
  // waits for the callback must still hear that the holster is over.
  item->holster = {0, 5};
  // Starting from action 0 makes the check after the call meaningful: an action played by mistake
  // would replace it.
  SetAction(0);
  int done = 0;
  // The callback holds a reference to the local counter, so it has to run before the test returns.
  // The steps below see to that for both holsters.
  module->PlayHolster([&] { ++done; }, false, nullptr, std::nullopt);
  EXPECT_EQ(c_->GetActionId(), 0);
  Step(0.01f);
  EXPECT_EQ(done, 1);

  item->holster = {0.5f, 1};
  module->PlayHolster([&] { ++done; }, true, nullptr, std::nullopt);
  EXPECT_EQ(c_->GetActionId(), 52);
  // 0.3 s lies before the 0.5 s end, so the count is still the 1 from the first holster. The next
  // step reaches 0.6 s and brings it to 2.
  Step(0.3f);
  EXPECT_EQ(done, 1);
  Step(0.3f);
  EXPECT_EQ(done, 2);
}

class RemoteThrows : public RemoteModules {
 protected:
  // The base set-up comes first because it creates the grenade used here. The marker prefab is
  // filed under the path that the battle settings name, which is where the module looks for it.
  void SetUp() override {
    RemoteModules::SetUp();
    marker_ = engine::GameObject::Create("Marker");
    // The prefab starts inactive, so an active marker later on is the module's doing and not the
    // prefab's own state.
    marker_->SetActive(false);
    assets_->assets[settings::BattleSettings::GetInstance().CharacterCore.RemoteItems.ReleaseMarkerPrefab] =
        engine::Ref<engine::Object>(marker_.get());
    session::AssetProvider::GetInstance().SetSource(assets_);
    config_.throwTime = 1.0f;
    config_.fraction = 0.5f;
    // The reference points at a member of this fixture. It has to be taken off the grenade again
    // before the fixture goes away.
    grenade_->SetAsset(engine::Ref<engine::Object>(&config_));
  }
  // The asset is cleared while the grenade still exists, so before the base tears the world down.
  // The asset provider is a single shared instance, so leaving the source set would carry this
  // test's assets into the next one.
  void TearDown() override {
    grenade_->SetAsset({});
    session::AssetProvider::GetInstance().SetSource(nullptr);
    RemoteModules::TearDown();
  }
  // The agent already made a module for the grenade's slot at the start, so this one stays
  // unregistered. It hears about an action when the test calls ApplyCurrentAction on it.
  RemoteThrowItemModule* Module(RemoteThrowItemModule::Variant v) {
    return agent_->MakeModule<RemoteThrowItemModule>(*grenade_, v);
  }
  std::shared_ptr<kestrel::testing::AssetTableSource> assets_ = std::make_shared<kestrel::testing::AssetTableSource>();
  engine::Ref<engine::GameObject> marker_;
  ThrowConfig config_;
};

TEST_F(RemoteThrows, ARepeatedThrowCancelsTheEarlierHides) {
  RemoteThrowItemModule* module = Module(RemoteThrowItemModule::kAimed);
  const float rate = module->GetThrowTimes().Second;
  ASSERT_GT(rate, 0);
  // The rate stretches the configured times: a throw of 1.0 s at rate r lasts r seconds and
  // releases at r / 2. The item leaves the hand 0.1 s after the full duration.
  const float duration = 1.0f * rate, release = duration * 0.5f;
  CommandCenter::SetActive(grenade_, true);
  SetAction(22);
  module->ApplyCurrentAction();
  ASSERT_TRUE(module->GetMarker());
  EXPECT_TRUE(module->GetMarker()->activeSelf());

  Step(release * 0.5f);
  // Comes half a release time into the first throw. With release R, the first throw would let go
  // at R and the second lets go at 1.5 R.
  SetAction(12);
  module->ApplyCurrentAction();  // the second throw, before the first release
  Step(release * 0.5f + 0.01f);  // past the first release, before the second
  // The clock stands at R + 0.01. Had the first throw's release stayed pending, the marker would
  // be hidden by now, 0.5 R too early.
  EXPECT_TRUE(module->GetMarker()->activeSelf());
  Step(release * 0.5f);
  EXPECT_FALSE(module->GetMarker()->activeSelf());
  EXPECT_TRUE(grenade_->IsEnabled());
  // Past the first throw's finish, before the second's.
  Step(duration + 0.1f - release * 0.25f - (release + 0.01f));
  // The clock stands at duration + 0.1 + 0.25 R. The first throw would have finished at duration +
  // 0.1 and the second finishes 0.5 R after that, so this is halfway between the two.
  EXPECT_TRUE(grenade_->IsEnabled());
  // The remaining 0.25 R and a margin of 0.02 s take the clock just past the second throw's
  // finish.
  Step(release * 0.25f + 0.02f);
  EXPECT_FALSE(grenade_->IsEnabled());
}

TEST_F(RemoteThrows, InstantThrowsShowAndHideTheMarkerAtOnce) {
  for (auto variant : {RemoteThrowItemModule::kQuick, RemoteThrowItemModule::kPack}) {
    SCOPED_TRACE(variant);
    RemoteThrowItemModule* module = Module(variant);
    CommandCenter::SetActive(grenade_, true);
    // The second round plays the same action 22 as the first. Going through action 0 makes it a
    // new action again and not a repeat of the one already set.
    SetAction(0);
    SetAction(22);
    module->ApplyCurrentAction();
    ASSERT_TRUE(module->GetMarker());
    // The marker exists but is already inactive in the same call, with no step in between. What
    // stays pending is the finish, which takes the item out of the hand.
    EXPECT_FALSE(module->GetMarker()->activeSelf());
    EXPECT_FALSE(module->HasPendingRelease());
    EXPECT_TRUE(module->HasPendingFinish());
    // The finish is due 0.1 s after the throw: at 0.05 s the item is still in the hand, at 0.11 s
    // it is gone.
    Step(0.05f);
    EXPECT_TRUE(grenade_->IsEnabled());
    Step(0.06f);
    EXPECT_FALSE(grenade_->IsEnabled());
  }
}

// Another player's hand grenade is thrown with action 28, as the client's own: the module its class makes
// for it puts it out of the hand after the asset's hide delay on that action, and not on the aimed throw's.
TEST_F(RemoteThrows, AnotherPlayersGrenadeLeavesTheHandOnItsThrowAction) {
  config_.hideDelay = 0.2f;
  // Found by slot and not made through the fixture's helper, because the point is which module the
  // grenade's own class supplies.
  auto* module = dynamic_cast<RemoteTimedHideModule*>(agent_->FindModule(grenade_->GetSlotId()));
  ASSERT_NE(module, nullptr);
  // The counters are shared by the whole program run and may already hold counts from other tests,
  // so the test compares the difference.
  const int before = GetRemoteActionStats().timedHides;
  CommandCenter::SetActive(grenade_, true);
  SetAction(22);
  module->ApplyCurrentAction();
  // 0.3 s is longer than the 0.2 s hide delay, so a hide started by action 22 would have shown by
  // now.
  Run(0.3f);
  EXPECT_TRUE(grenade_->IsEnabled()) << "the aimed throw's action is not this item's";
  SetAction(28);
  module->ApplyCurrentAction();
  Run(0.1f);
  EXPECT_TRUE(grenade_->IsEnabled()) << "still in hand before the hide delay";
  Run(0.2f);
  EXPECT_FALSE(grenade_->IsEnabled());
  // Exactly one hide is counted, so the aimed throw's action did not start one that merely failed
  // to show.
  EXPECT_EQ(GetRemoteActionStats().timedHides - before, 1);
}

// The other thrown kinds are thrown with the same action: each kind's module puts the item out of the hand on it.
TEST_F(RemoteThrows, EveryThrownKindLeavesTheHandOnTheThrowAction) {
  config_.hideDelay = 0.2f;
  for (const char* stem : {"PrimedThrowable", "ThrowableKind27", "ThrowableKind30", "ThrownCharge",
                           "ThrownChargeKind31", "Deployable", "SensorDevice"}) {
    SCOPED_TRACE(stem);
    const ItemClass* kind = ItemClasses::Find(stem);
    // Both the class and its maker have to exist, since the next line calls through them. The
    // assertion ends the test here instead of calling through null.
    ASSERT_TRUE(kind && kind->MakeRemote);
    // This module belongs to the test and not to the agent. It has to stay alive through the run
    // below, because its hide is still pending when the action has been applied.
    std::unique_ptr<RemoteEquipmentModule> module = kind->MakeRemote(*agent_, *grenade_);
    CommandCenter::SetActive(grenade_, true);
    SetAction(28);
    module->ApplyCurrentAction();
    Run(0.3f);
    EXPECT_FALSE(grenade_->IsEnabled());
    // Returns to the neutral action so that 28 is a new action for the next kind's module.
    SetAction(0);
  }
}

TEST_F(RemoteModules, StageWeaponAndModeNoticesOutsideTheirRangesChangeNothing) {
  auto* stage = agent_->MakeModule<RemoteStageModule>(*grenade_);
  CommandCenter::SetActive(grenade_, true);
  SetAction(7);
  stage->OnUseStage(4);
  EXPECT_TRUE(grenade_->IsEnabled());
  EXPECT_EQ(c_->GetActionId(), 7);
  {
    LogCapture log;
    // Stage 4 passes without effect, while 5 is already outside the range and is reported in the
    // log with its number.
    stage->OnUseStage(5);
    EXPECT_TRUE(log.Contains("use stage 5"));
  }
  stage->OnUseStage(2);
  EXPECT_FALSE(grenade_->IsEnabled());
  EXPECT_EQ(c_->GetActionId(), 0);

  auto* weapon = dynamic_cast<WeaponItem*>(rifle_);
  ASSERT_NE(weapon, nullptr);
  auto* module = dynamic_cast<RemoteWeaponModule*>(agent_->FindModule(rifle_->GetSlotId()));
  ASSERT_NE(module, nullptr);
  const int32_t loaded = weapon->GetLoaded(), spare = weapon->GetSpare();
  // The pairs miss in different ways: 8 comes with the wrong phase 5, and the kinds 4, 6, 7, 10
  // and -1 come with the right phase 4. Just the combination of 8 and 4 below costs a round.
  for (auto [kind, phase] : {std::pair{0, 3}, {8, 5}, {4, 4}, {6, 4}, {7, 4}, {10, 4}, {-1, 4}}) {
    module->OnWeaponEvent(kind, phase);
  }
  EXPECT_EQ(weapon->GetLoaded(), loaded);
  EXPECT_EQ(weapon->GetSpare(), spare);
  module->OnWeaponEvent(8, 4);
  EXPECT_EQ(weapon->GetLoaded(), loaded - 1);

  auto* mode = agent_->MakeModule<RemoteModeWeaponModule>(*rifle_);
  // 100 and 103 lie directly beside the two switch codes 101 and 102, and 701 belongs to devices.
  // Since 101 would set the counter to 1, a counter of 0 shows that none was taken for it.
  for (int32_t code : {0, 100, 103, 701}) mode->OnEvent(code);
  EXPECT_EQ(rifle_->GetCounter(), 0);
}

TEST_F(RemoteModules, RelayedSightSwitchesPlayTheSwitchWithTheRowsTimeScale) {
  // Row 1005: 0.5 s in, 0.4 s out, time scale 2; the animator then runs at 1 / 2.
  LinkedWeaponItem linked(10050, c_.get());
  ASSERT_NE(linked.GetLinkedRow(), nullptr);
  auto* mode = agent_->MakeModule<RemoteModeWeaponModule>(linked);
  mode->OnEvent(101);
  EXPECT_EQ(linked.GetCounter(), 1);
  EXPECT_EQ(c_->GetActionId(), 29);
  // The pair holds the switch's seconds and its time scale. 101 takes the row's time in, 0.5 s,
  // and 102 takes its time out, 0.4 s, both with scale 2.
  EXPECT_EQ(c_->GetActionRef().Params, (battle::FloatPair{0.5f, 2.0f}));
  EXPECT_FLOAT_EQ(c_->GetInverseScale(), 0.5f);
  mode->OnEvent(102);
  EXPECT_EQ(linked.GetCounter(), 0);
  EXPECT_EQ(c_->GetActionRef().Params, (battle::FloatPair{0.4f, 2.0f}));

  LogCapture log;
  // The rifle's own item id has no linked row, so there is no time scale to invert. The event must
  // still leave a usable factor on the animator.
  LinkedWeaponItem rowless(rifle_->GetItemConfigId(), c_.get());
  ASSERT_EQ(rowless.GetLinkedRow(), nullptr);
  agent_->MakeModule<RemoteModeWeaponModule>(rowless)->OnEvent(101);
  EXPECT_TRUE(std::isfinite(c_->GetInverseScale())) << "without a row the animator's factor stays finite";
}

// ---- the rope ----

// Another player's device relay names the device's slot: its phase reaches the device's own module even
// while another item is the one shown in the hands (the switch relay still on the way).
class RemoteDeviceRelay : public RemoteModules {
 protected:
  // Runs before the agent fills its slots. The device's module is therefore the registered one,
  // and a relay that names the slot finds it.
  void BeforeStart() override {
    device_ = Replace<DeviceItem>(c_->GetFixedEquipment5());
    // Replacing the item is not enough, since the character also refers to its fixed equipment
    // directly. Both have to name the new device.
    c_->SetFixedEquipment5(device_);
    module_ = agent_->MakeModule<RemoteDeviceModule>(*device_);
  }
  DeviceItem* device_ = nullptr;
  RemoteDeviceModule* module_ = nullptr;
};

TEST_F(RemoteDeviceRelay, APhaseRelayGoesToTheNamedItemsModule) {
  ASSERT_EQ(agent_->FindModule(device_->GetSlotId()), module_);
  // The test means nothing if the device is in the hands, because a relay sent to the active
  // module would then arrive at the right place by chance.
  ASSERT_NE(c_->GetSelectedEquipment(), device_);
  LogCapture log;
  agent_->ApplyItemAction(device_->GetSlotId(), 701);
  EXPECT_FLOAT_EQ(device_->controller.amount, 2.0f * 0.75f) << "the deploy's start reached the device";
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();
  // A slot the character does not carry: said and dropped, not shown on the item in the hands.
  agent_->ApplyItemAction(0x7777, 701);
  // The log was empty at the check before, so the count of 1 belongs to the unknown slot alone.
  EXPECT_EQ(log.Errors(), 1u) << log.Dump();
}

class RemoteRope : public RemoteModules {
 protected:
  // The rope stands in for an item of loadout kind 0 (a timed switch refuses the others), filed
  // before the agent makes its own modules so that it keeps the slot.
  void BeforeStart() override {
    rope_ = Replace<RopeItem>(c_->GetFixedEquipment5());
    c_->SetFixedEquipment5(rope_);
    module_ = agent_->MakeModule<RemoteRopeModule>(*rope_);
  }
  void SetUp() override {
    RemoteModules::SetUp();
    // The lookup is static and holds a pointer to this fixture. It must not be left in place when
    // the fixture ends.
    RemoteRopeModule::SetTargetLookup([this](int32_t id) -> IRopeLaunchTarget* {
      auto it = targets_.find(id);
      return it == targets_.end() ? nullptr : &it->second;
    });
    rate_ = rope_->GetConfigE() ? rope_->GetConfigE()->GetColumn2() : 1.0f;
  }
  // Takes the lookup out first, so nothing that runs during the base tear-down can call into this
  // fixture's targets.
  void TearDown() override {
    RemoteRopeModule::SetTargetLookup({});
    RemoteModules::TearDown();
  }
  float Attach() const { return settings::BattleSettings::GetInstance().CharacterCore.RemoteItems.RopeAttachTime; }
  RopeItem* rope_ = nullptr;
  RemoteRopeModule* module_ = nullptr;
  // The tests compare addresses of entries. A std::map keeps an entry where it is when others are
  // added, so a pointer to target 7 stays good after target 8 is inserted.
  std::map<int32_t, FakeTarget> targets_;
  float rate_ = 1;
};

TEST_F(RemoteRope, DeployInModeTwoHoldsTheFirstFlagOffAndPlaysAction33) {
  module_->Deploy(2, {0, 0, 5}, engine::Quaternion::identity());
  EXPECT_EQ(c_->GetMotionState(), 1);
  EXPECT_EQ(agent_->GetPositionTime(), std::numeric_limits<float>::infinity());
  // The expected place is worked out with the agent's own pose function from the same object
  // position and rotation, so the test follows that function and pins no coordinates.
  const HoldPose hold = CharacterAgent::GetPose(false, true, {0, 0, 5}, engine::Quaternion::identity());
  EXPECT_TRUE(c_->IsBlending(battle::channel::Position{}));
  // The character first blends to the hold pose over the attach time. The deploy action and its
  // marks start after that, so the step goes just past it.
  Step(Attach() + 0.01f);
  EXPECT_EQ(c_->GetPosition(), hold.SecondPosition);
  EXPECT_EQ(c_->GetActionId(), 33);
  // Marks 0.4 and 0.6 of a 1 s deploy: the item hides when it ends (a frame per phase late at most).
  CommandCenter::SetActive(rope_, true);
  // The marks add up to 1.0 s. At 0.95 s the item still shows and following is still suspended;
  // 0.1 s later the item is hidden and following has a finite time again.
  Run(0.95f);
  EXPECT_TRUE(rope_->IsEnabled());
  EXPECT_EQ(agent_->GetPositionTime(), std::numeric_limits<float>::infinity());
  Run(0.1f);
  EXPECT_FALSE(rope_->IsEnabled());
  EXPECT_LE(agent_->GetPositionTime(), now_ + 0.15f);
}

TEST_F(RemoteRope, OutOfOrderMarksWaitAndBlendForNothing) {
  // T5 below T2: phase 2 waits 0 (0.4 + 0 + 0.3); T5 above T1: phase 3 blends over 0 (0.1 + 0.6 + 0).
  rope_->times = {0.5f, 0.4f, 0.8f, 0.3f, 0.2f};
  CommandCenter::SetActive(rope_, true);
  module_->Deploy(1, {}, engine::Quaternion::identity());
  Step(Attach() + 0.01f);
  EXPECT_EQ(c_->GetActionId(), 32);
  // Both orders of marks give 0.7 s: 0.4 + 0 + 0.3 here and 0.1 + 0.6 + 0 below. The checks at
  // 0.68 s and 0.74 s bracket that. A negative part that was not cut to 0 would end the first case
  // at 0.5 s.
  Run(0.68f);
  EXPECT_TRUE(rope_->IsEnabled());
  Run(0.06f);
  EXPECT_FALSE(rope_->IsEnabled());

  rope_->times = {0.5f, 0.1f, 0.8f, 0.3f, 0.7f};
  CommandCenter::SetActive(rope_, true);
  module_->Deploy(3, {}, engine::Quaternion::identity());
  Step(Attach() + 0.01f);
  Run(0.68f);
  EXPECT_TRUE(rope_->IsEnabled());
  Run(0.06f);
  EXPECT_FALSE(rope_->IsEnabled());
  {
    LogCapture log;
    module_->Deploy(5, {}, engine::Quaternion::identity());
    EXPECT_TRUE(log.Contains("deploy mode 5"));
  }
}

TEST_F(RemoteRope, EnteringAPlacedObjectPlaysTheAttachedAction) {
  // No target 7 is registered in this test. A placement without a known target still goes through
  // and leaves the object at stage 3, which is what Enter needs.
  module_->PlaceLaunchObject(1, 7, 3, {0, 2, 4}, engine::Quaternion::identity());
  // The timed switch to the rope: its own time, at least the minimum switch time.
  const float switchTime =
      std::max(agent_->GetSwitchDuration(agent_->GetSwapPair(rope_)).value_or(0.0f),
               settings::BattleSettings::GetInstance().CharacterCore.Movement.MinSwitchTime);
  module_->Enter(1);
  EXPECT_EQ(c_->GetMotionState(), 3);  // mode 3: flag B off
  EXPECT_EQ(agent_->GetRotationTime(), std::numeric_limits<float>::infinity());
  Run(switchTime + 0.02f);
  EXPECT_EQ(c_->GetSelectedEquipment(), rope_);
  EXPECT_EQ(c_->GetActionId(), 23);

  rope_->objects[0].stage = 1;  // not attached: the switch ends without the action
  // Clears the 23 left by the first object, which would otherwise look as if the second switch had
  // played it.
  SetAction(0);
  module_->Enter(0);
  Run(switchTime + 0.02f);
  EXPECT_EQ(c_->GetActionId(), 0);
}

TEST_F(RemoteRope, LeavingAnUnattachedObjectStillBlendsBackAndHides) {
  CommandCenter::SetActive(rope_, true);
  // Taken before the leave, because letting go of an object that was never attached must not
  // change the item's count.
  const int32_t count = rope_->GetCount();
  module_->Leave(1);
  EXPECT_EQ(rope_->objects[1].stage, 0u);
  EXPECT_EQ(rope_->GetCount(), count);
  EXPECT_TRUE(c_->IsBlending(battle::channel::PositionB{}));
  Step(0.51f);  // T3 - T4
  EXPECT_FALSE(rope_->IsEnabled());
}

TEST_F(RemoteRope, EachPlacementKeepsWhatItWasGiven) {
  targets_[7].front = true;
  targets_[8].front = false;
  module_->PlaceLaunchObject(0, 7, 2, {1, 0, 0}, engine::Quaternion::identity());
  module_->PlaceLaunchObject(1, 8, 3, {2, 0, 0}, engine::Quaternion::identity());
  // The record holds the latest placement, so after two placements it names the second target. The
  // objects checked below keep their own values.
  EXPECT_EQ(module_->GetLaunchRecord().Target, &targets_[8]);
  const FakeLaunchObject& a = rope_->objects[0];
  const FakeLaunchObject& b = rope_->objects[1];
  EXPECT_EQ(a.target, &targets_[7]);
  EXPECT_TRUE(a.inFront);
  EXPECT_EQ(a.mode, 2);
  EXPECT_EQ(a.stage, 3u);
  EXPECT_TRUE(a.active);
  EXPECT_EQ(a.position, (engine::Vector3{1, 0, 0}));
  EXPECT_EQ(b.target, &targets_[8]);
  EXPECT_FALSE(b.inFront);
  EXPECT_EQ(b.mode, 3);
  const float window = settings::BattleSettings::GetInstance().CharacterCore.RemoteItems.RopeAnchorWindow;
  // Pins the length of the window and not its start, which the test leaves open.
  EXPECT_FLOAT_EQ(b.window.Second - b.window.First, window);

  // An unknown target: the given mode's flags, not in front, no target.
  {
    LogCapture log;
    // Object 0 still holds target 7 and a set front flag from its first placement. The null target
    // and the false flag below show that both are overwritten and not left over.
    module_->PlaceLaunchObject(0, 99, 4, {3, 0, 0}, engine::Quaternion::identity());
    EXPECT_TRUE(log.Contains("no rope target 99"));
  }
  EXPECT_EQ(a.target, nullptr);
  EXPECT_FALSE(a.inFront);
  EXPECT_EQ(a.mode, 4);
  EXPECT_EQ(a.position, (engine::Vector3{3, 0, 0}));
}

// ---- devices ----

TEST_F(RemoteModules, DeviceEffectsAndADeployWithoutActiveTime) {
  DeviceItem* device = Replace<DeviceItem>(grenade_);
  auto* module = agent_->MakeModule<RemoteDeviceModule>(*device);
  EXPECT_EQ(device->resets, 1);
  // With the primary effect switched off, neither 701 nor 704 may reach the controller. The empty
  // call list covers both events at once.
  device->primary = false;
  module->OnEvent(701);
  module->OnEvent(704);
  EXPECT_TRUE(device->controller.calls.empty());
  device->primary = true;
  module->OnEvent(701);
  EXPECT_FLOAT_EQ(device->controller.amount, 2.0f * 0.75f);
  module->OnEvent(702);
  EXPECT_FLOAT_EQ(device->controller.amount, 4.0f * 0.5f);
  EXPECT_EQ(module->GetState(), 7);

  // Drops the effects recorded above, so the comparisons that follow hold the deploy's calls and
  // nothing else.
  device->controller.calls.clear();
  // Without active time the deploy goes straight from its begin to its end. A primary effect in
  // between would show up in the compared list.
  device->settings.ActiveTime = 0;
  CommandCenter::SetActive(device, true);
  PoseRecord pose;
  pose.SetPosition({1, 0, 1});
  module->OnPlaced(pose);
  EXPECT_EQ(device->controller.calls, (std::vector<std::string>{"begin"}));
  Step(0.51f);
  EXPECT_EQ(device->controller.calls, (std::vector<std::string>{"begin", "end"}));
  EXPECT_EQ(device->resets, 2);
  // The body and the item go 0.1 s after the deploy's end: both still show after this step and are
  // gone after another 0.06 s.
  Step(0.05f);
  EXPECT_TRUE(device->body.active);
  EXPECT_TRUE(device->IsEnabled());
  Step(0.06f);
  EXPECT_FALSE(device->body.active);
  EXPECT_FALSE(device->IsEnabled());
}

// ---- stations ----

class Operable final : public battle::ITrackedObject, public IOperableObject {
 public:
  ecs::PackedId id;
  // The item that operates the object. A station makes its sub module for this item, so with the
  // rifle here the sub module's item is the rifle.
  Equipment* handler = nullptr;
  ecs::PackedId GetId() const override { return id; }
  engine::Vector3 GetOperatePosition() const override { return {0, 0, 2}; }
  engine::Quaternion GetOperateRotation() const override { return engine::Quaternion::identity(); }
  Equipment* GetOperationHandler() const override { return handler; }
};

TEST_F(RemoteModules, AStationFollowsItsLinkedObject) {
  Operable gun;
  gun.id = ecs::PackedId(0x55);
  gun.handler = rifle_;
  // The battle now refers to a local object, which therefore has to be removed from it before the
  // test returns.
  Context().AddTrackedObject(&gun);
  auto* station = agent_->MakeModule<RemoteStationModule>(*grenade_);
  EXPECT_EQ(station->GetSubModule(), nullptr);  // no linked object
  station->OnWeaponEvent(8, 4);                 // nothing to forward to

  // Linking is done on the item and not on the station: the station picks its sub module from the
  // item's linked object.
  CommandCenter::SetLinkedObject(grenade_, gun.id);
  ASSERT_NE(station->GetSubModule(), nullptr);
  EXPECT_EQ(&station->GetSubModule()->GetItem(), rifle_);

  Context().ObjectDespawned.Raise(ecs::PackedId(0x56));  // another object: the link stays
  EXPECT_EQ(grenade_->GetLinkedObjectId(), gun.id);
  Context().ObjectDespawned.Raise(gun.id);
  // A default id stands for no link. Once the link is gone, the station has no sub module either.
  EXPECT_EQ(grenade_->GetLinkedObjectId(), ecs::PackedId());
  EXPECT_EQ(station->GetSubModule(), nullptr);

  LogCapture log;
  // Nothing is tracked under 0x99, which the log prints in decimal as 153. Both calls have to cope
  // with the missing object.
  station->Approach(ecs::PackedId(0x99));
  station->Leave(ecs::PackedId(0x99));
  EXPECT_TRUE(log.Contains("no operable object 153"));
  Context().RemoveTrackedObject(gun.id);
  station->Release();
}

// The item relays of another player that name a station's item: set on the object before the server
// took it, the character approaches it; once taken it mounts it (the item linked, the item in use); let go
// while the station is held, the character leaves it.
class RemoteStation : public RemoteModules {
 protected:
  // Filed before the agent makes its own modules, so that the station keeps the item's slot.
  void BeforeStart() override {
    item_ = c_->GetFixedEquipment5();
    // The fixed slot may be empty, and then there is no station. The test asserts on the station
    // before it uses the item.
    station_ = item_ ? agent_->MakeModule<RemoteStationModule>(*item_) : nullptr;
  }
  Equipment* item_ = nullptr;
  RemoteStationModule* station_ = nullptr;
};

TEST_F(RemoteStation, ItemTargetRelaysMoveTheStationOnAndOffItsObject) {
  ASSERT_NE(station_, nullptr);
  ASSERT_EQ(agent_->FindModule(item_->GetSlotId()), station_);
  Operable gun;
  gun.id = ecs::PackedId(0x55);
  gun.handler = rifle_;
  Context().AddTrackedObject(&gun);

  LogCapture log;
  // The last argument tells whether the server has taken the object. With false the character is
  // still on its way, so the item stays unlinked.
  agent_->ApplyItemTarget(item_->GetSlotId(), gun.id, false);
  EXPECT_EQ(item_->GetLinkedObjectId(), ecs::PackedId()) << "approaching links nothing yet";
  agent_->ApplyItemTarget(item_->GetSlotId(), gun.id, true);
  EXPECT_EQ(item_->GetLinkedObjectId(), gun.id);
  EXPECT_EQ(c_->GetMotionState(), 49) << "the operating pose";
  ASSERT_EQ(c_->GetSelectedEquipment(), item_) << "the station's item in hand";
  // This relay names an object but no slot, so the station is found by what it holds. Naming the
  // gun it is linked to takes the character off it.
  agent_->ApplyItemTargetId(gun.id);
  EXPECT_EQ(c_->GetMotionState(), 1) << "off the object";
  EXPECT_EQ(item_->GetLinkedObjectId(), ecs::PackedId()) << "off the gun, the item lets it go";

  // On the same gun again: its module is the one made the first time.
  const auto made = GetRemoteActionStats().stationSubModules;
  agent_->ApplyItemTarget(item_->GetSlotId(), gun.id, true);
  // The count of modules made stays the same while the check below finds one present, so the
  // earlier module was used again. The count alone would also hold if none had been set.
  EXPECT_EQ(GetRemoteActionStats().stationSubModules, made);
  EXPECT_NE(station_->GetSubModule(), nullptr);
  // A leave that names another object keeps the link to the gun.
  Operable other;
  other.id = ecs::PackedId(0x56);
  other.handler = rifle_;
  Context().AddTrackedObject(&other);
  agent_->ApplyItemTargetId(other.id);
  EXPECT_EQ(item_->GetLinkedObjectId(), gun.id);
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();
  Context().RemoveTrackedObject(other.id);
  Context().RemoveTrackedObject(gun.id);
}

TEST_F(RemoteModules, NoticesReachTheModuleTheyName) {
  auto* weapon = dynamic_cast<WeaponItem*>(rifle_);
  const int32_t loaded = weapon->GetLoaded();
  RemoteItemNotice n;
  n.NoticeKind = RemoteItemNotice::kWeaponEvent;
  n.Slot = rifle_->GetSlotId();
  n.Value = 8;
  n.Phase = 4;
  // Carries the same event as a direct OnWeaponEvent(8, 4), so it costs one round if the slot
  // leads to the rifle's module.
  agent_->Dispatch(n);
  EXPECT_EQ(weapon->GetLoaded(), loaded - 1);

  LogCapture log;
  // Two ways to miss follow: a slot with no module behind it, and a rope notice sent to the rifle,
  // whose module exists but is of another type. Both are logged.
  n.Slot = 0x7777;
  agent_->Dispatch(n);
  n.NoticeKind = RemoteItemNotice::kRopeEnter;
  n.Slot = rifle_->GetSlotId();
  agent_->Dispatch(n);
  EXPECT_TRUE(log.Contains("no module for slot") || log.Contains("which has no module"));
  EXPECT_TRUE(log.Contains("is no rope module"));
}

// A drone's place (28) takes the item out of the hand a moment later; its take-back (23) takes it away at
// once and back a moment later. A new action before the moment does not cancel the pending one.
TEST_F(RemoteModules, ADelayedHideModulePutsItsItemOutAfterThePlaceAndBackAfterTheTakeBack) {
  auto* module = agent_->MakeModule<RemoteDelayedHideModule>(*grenade_);
  // A copy and not a reference, since the counters go on changing while the test runs.
  const RemoteActionStats before = GetRemoteActionStats();
  CommandCenter::SetActive(grenade_, true);
  SetAction(28);
  module->ApplyCurrentAction();
  // The two steps bracket the delay, 0.05 s before it and 0.05 s after it.
  Step(RemoteDelayedHideModule::kDelay - 0.05f);
  EXPECT_TRUE(grenade_->IsEnabled()) << "still in hand while the place runs";
  Step(0.1f);
  EXPECT_FALSE(grenade_->IsEnabled());
  // Puts the item back in the hand, since the place has just hidden it. Otherwise the immediate
  // hide of the take-back could not be seen.
  CommandCenter::SetActive(grenade_, true);
  SetAction(23);
  module->ApplyCurrentAction();
  EXPECT_FALSE(grenade_->IsEnabled()) << "the take-back hides it at once";
  Step(RemoteDelayedHideModule::kDelay + 0.05f);
  EXPECT_TRUE(grenade_->IsEnabled());
  EXPECT_EQ(GetRemoteActionStats().delayedHides - before.delayedHides, 1);
  EXPECT_EQ(GetRemoteActionStats().delayedShows - before.delayedShows, 1);
  // Waits past the full delay as well, so a hide or show started by action 16 would have had time
  // to appear.
  SetAction(16);
  module->ApplyCurrentAction();
  Step(RemoteDelayedHideModule::kDelay + 0.05f);
  EXPECT_TRUE(grenade_->IsEnabled()) << "another action leaves it";
}

// The battle's message handlers raise a character's value event through the battle's character interface:
// it is the character's notice, which its listeners (its view, an item's module) hear with the value.
TEST_F(RemoteModules, TheReceivedValueEventIsTheCharactersNotice) {
  std::vector<int32_t> heard;
  // Kept as a named object because the same handler has to be given to Remove as was given to Add.
  const battle::ContextEvent<int32_t>::HandlerType onNotice([&](int32_t v) { heard.push_back(v); });
  c_->NoticeReceived.Add(onNotice);
  // The cast makes the call go through the battle's interface, the way the message handlers reach
  // the character.
  static_cast<battle::IBattleCharacter&>(*c_).RaiseValueEvent(7);
  c_->NoticeReceived.Remove(onNotice);
  // Raised after the handler was removed, so 8 must be absent from the list. That shows the
  // removal works and the first value was heard once.
  static_cast<battle::IBattleCharacter&>(*c_).RaiseValueEvent(8);
  EXPECT_EQ(heard, std::vector<int32_t>{7});
}

}  // namespace
}  // namespace kestrel::character
