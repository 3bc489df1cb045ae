// Another player's placeable device: the deploy and recall actions with the
// config's times, the preview and the model following the reported aim only
// while there is one, the model hidden after the recall (at once for a share
// of 0), and reports with unknown slots or objects doing nothing harmful.

#include <gtest/gtest.h>

#include "battle/commands/CommandCenter.h"
#include "character/RemoteAgentWorld.h"
#include "character/core/Character.h"
#include "character/items/PlaceableDeviceController.h"
#include "character/items/PlaceableDeviceItem.h"
#include "config/ConfigTables.h"
#include "config/tables/loadout_tables.gen.h"
#include "character/remote/PlaceableDeviceRemoteModule.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "settings/PlaceableDeviceConfig.h"
#include "character/StubPlacedObject.h"

namespace kestrel::character {
namespace {

using engine::Quaternion;
using engine::Vector3;

// Records what the module writes to the carried model. The writes of the rotation are counted, so
// a test can tell that nothing was written from the same rotation being written again.
class Model final : public battle::IProperty<battle::prop::SetActive>,
                    public battle::IProperty<battle::prop::SetRotation> {
 public:
  bool Get(battle::prop::SetActive) const override { return active; }
  void Set(battle::prop::SetActive, const bool& v) override { active = v; }
  Quaternion Get(battle::prop::SetRotation) const override { return rotation; }
  void Set(battle::prop::SetRotation, const Quaternion& v) override {
    rotation = v;
    ++turns;
  }
  bool active = true;
  Quaternion rotation = Quaternion::identity();
  int turns = 0;
};

using Placed = testing::StubPlacedObject;

// An item whose config, preview, model and placed objects are plain fields for the tests to set.
// The parts of the interface these tests have no use for answer null or empty.
class Device final : public Equipment, public IPlaceableDevice {
 public:
  using Equipment::Equipment;
  // Hands out the address of the field, so a test can change a time or factor after the module is
  // made and a later read sees it.
  const settings::PlaceableDeviceConfig* GetDeviceConfig() const override { return &config; }
  ecs::PackedId GetDeviceId() override { return {}; }
  IPlacedObject* GetHeldObject() const override { return nullptr; }
  const std::vector<IPlacedObject*>& GetPlacedObjects() const override { return placed; }
  IPlacementProgressView* GetProgressView() const override { return nullptr; }
  engine::Ref<engine::GameObject> GetPreviewObject() const override { return preview; }
  battle::IProperty<battle::prop::SetActive>* GetCarriedModel() const override { return model; }
  bool IsSearchEnabled() const override { return true; }
  const config::EquipmentRowC* GetHintRow() const override { return nullptr; }
  int32_t GetItemId() const override { return 7; }
  settings::PlaceableDeviceConfig config;
  std::vector<IPlacedObject*> placed;
  engine::Ref<engine::GameObject> preview;
  Model* model = nullptr;
};

// Adds a device in a slot of its own and drives a module made for it by hand. Frame and Notice
// call that module directly, so a test decides exactly which step it hears and when.
class PlaceableRemote : public testing::RemoteAgentWorld {
 protected:
  void SetUp() override {
    RemoteAgentWorld::SetUp();
    auto device = std::make_unique<Device>(grenade_->GetItemConfigId(), c_.get());
    // The plain pointer is taken before ownership moves into items_; moving the unique_ptr leaves
    // the device where it is, so the pointer stays good.
    device_ = device.get();
    c_->AddItem(kSlot, device_);
    items_.push_back(std::move(device));
    device_->config.DeployActionTime = 0.8f;
    // With the factor below, the model's hide is due 2.0 * 0.5 = 1.0 s after a recall.
    device_->config.RecallActionTime = 2.0f;
    device_->config.RecallHideFactor = 0.5f;
    device_->preview = engine::GameObject::Create("Preview");
    // Starts hidden, so a preview that shows later was switched on by a module.
    device_->preview->SetActive(false);
    device_->model = &model_;
    device_->placed = {&placed_};
    module_ = agent_->MakeModule<PlaceableDeviceRemoteModule>(*device_);
    ASSERT_NE(module_, nullptr);
  }
  void TearDown() override {
    // The modules let go of the preview and the model before the preview is destroyed and the
    // world is taken down.
    agent_->Release();
    engine::Object::DestroyImmediate(device_->preview.get());
    RemoteAgentWorld::TearDown();
  }
  // The slot's own module is the agent's, made when the item joined; this one hears the same steps directly.
  void Notice(RemoteItemNotice::Kind kind, bool flag = true, uint64_t object = 0) {
    // Aim and deploy use this one pose, at {1, 0, 2} and turned by aim_. A recall ignores it and
    // looks at the object id alone.
    world::PoseRecord pose;
    pose.SetPosition({1, 0, 2});
    pose.SetRotation(aim_);
    // For an aim, a false flag stands for its end and clears the pose. The other kinds ignore the
    // flag.
    if (kind == RemoteItemNotice::kPlaceableAim) {
      if (flag) module_->SetPlacementPose(pose);
      else module_->ClearPlacementPose();
    } else if (kind == RemoteItemNotice::kPlaceableDeploy) {
      module_->OnDeploy(pose);
    } else {
      // Any id but the placed object's becomes null, the default 0 included, which is how the
      // tests recall an object that isn't known.
      module_->OnRecall(object == placed_.GetId().value ? &placed_ : nullptr);
    }
  }
  void Frame(float seconds) {
    // The world steps first, then the module, which therefore sees the state of the frame just
    // run.
    Step(seconds);
    module_->UpdateStates();
  }
  static constexpr uint16_t kSlot = 90;
  Quaternion aim_ = Quaternion::Euler(0, 90, 0);
  Model model_;
  Placed placed_{0x1234};
  Device* device_ = nullptr;
  PlaceableDeviceRemoteModule* module_ = nullptr;
};

TEST_F(PlaceableRemote, ThePreviewAndTheModelFollowTheAimOnlyWhileThereIsOne) {
  // A frame before any aim must leave both alone: no rotation written, and the preview still
  // hidden.
  Frame(0.02f);
  EXPECT_EQ(model_.turns, 0);
  EXPECT_FALSE(device_->preview->activeSelf());

  Notice(RemoteItemNotice::kPlaceableAim);
  Frame(0.02f);
  EXPECT_TRUE(device_->preview->activeSelf());
  EXPECT_EQ(device_->preview->transform()->position(), (Vector3{1, 0, 2}));
  EXPECT_EQ(model_.rotation, aim_);
  // Kept to show that the frame after the aim's end writes nothing. Comparing rotations wouldn't
  // do, since a repeated write of the same aim looks unchanged.
  const int turns = model_.turns;
  EXPECT_GT(turns, 0);

  Notice(RemoteItemNotice::kPlaceableAim, false);
  Frame(0.02f);
  EXPECT_FALSE(device_->preview->activeSelf());
  EXPECT_EQ(model_.turns, turns);
}

TEST_F(PlaceableRemote, DeployPlays28WithTheDeployTimeAndEndsTheAim) {
  Notice(RemoteItemNotice::kPlaceableAim);
  Frame(0.02f);
  // Raised by hand so that the deploy has a flag to lower.
  module_->SetStopped(true);
  Notice(RemoteItemNotice::kPlaceableDeploy);
  // The record carries the action's time first and its rate second, so the deploy time must arrive
  // as 0.8 with a rate of 1.
  const battle::ActionRecord action = c_->Get(battle::prop::PlayAction{});
  EXPECT_EQ(action.ActionId, 28);
  EXPECT_FLOAT_EQ(action.Params.First, 0.8f);
  EXPECT_FLOAT_EQ(action.Params.Second, 1.0f);
  EXPECT_FALSE(module_->IsStopped());
  // No frame has run since the deploy, so the pose and the preview must go within the call itself
  // and not at the next update.
  EXPECT_FALSE(module_->GetPlacementPose());
  EXPECT_FALSE(device_->preview->activeSelf());
}

TEST_F(PlaceableRemote, RecallHidesTheItemAndTheModelAfterItsShare) {
  struct Case {
    float factor;
    float before, after;  // seconds stepped before and after the hide is due
  };
  // A factor of 0.5 is due at 1.0 s: after 0.9 s the model still shows, and 0.2 s later it is
  // gone. Factors of 0 and below hide it within the recall, so those cases step no time at all.
  for (const Case& k : {Case{0.5f, 0.9f, 0.2f}, Case{0.0f, 0.0f, 0.0f}, Case{-1.0f, 0.0f, 0.0f}}) {
    SCOPED_TRACE(k.factor);
    device_->config.RecallHideFactor = k.factor;
    // The previous round left the model and the item hidden; both are shown again, or the checks
    // below would pass without a recall.
    model_.active = true;
    battle::CommandCenter::SetActive(device_, true);
    module_->OnAttach(&placed_);
    Notice(RemoteItemNotice::kPlaceableRecall, true, 0x1234);
    // The item goes at once whatever the factor; only the model waits for its share of the action.
    EXPECT_FALSE(device_->IsEnabled());
    const battle::ActionRecord action = c_->Get(battle::prop::PlayAction{});
    EXPECT_EQ(action.ActionId, 23);
    EXPECT_FLOAT_EQ(action.Params.First, 2.0f);
    if (k.before > 0) {
      Run(k.before);
      EXPECT_TRUE(model_.active);
      Run(k.after);
    }
    EXPECT_FALSE(model_.active);
  }
}

TEST_F(PlaceableRemote, TheBaseRecallForgetsOnlyTheAttachedObjectAndRaisesTheStopFlag) {
  Placed other{0x99};
  module_->OnAttach(&placed_);
  // The qualified name calls the base's version and passes over the device module's own, so no
  // action or hide comes into it.
  module_->PlaceableRemoteModule::OnRecall(&other);
  EXPECT_EQ(module_->GetAttached(), &placed_);
  // The flag goes up even though the recalled object isn't the attached one, which is kept.
  EXPECT_TRUE(module_->IsStopped());
  module_->PlaceableRemoteModule::OnRecall(&placed_);
  EXPECT_EQ(module_->GetAttached(), nullptr);
}

TEST_F(PlaceableRemote, AReleaseDropsThePendingHideAndThePose) {
  Notice(RemoteItemNotice::kPlaceableAim);
  Notice(RemoteItemNotice::kPlaceableRecall, true, 0xdead);  // an unknown object still recalls
  module_->Release();
  EXPECT_FALSE(module_->GetPlacementPose());
  EXPECT_TRUE(module_->IsStopped());
  // Goes well past the 1.0 s at which the hide was due, so a model still showing means the release
  // dropped it.
  Run(1.5f);
  EXPECT_TRUE(model_.active);
}

TEST_F(PlaceableRemote, ReportsForASlotWithoutAPlaceableModuleAreLoggedAndIgnored) {
  for (RemoteItemNotice::Kind kind :
       {RemoteItemNotice::kPlaceableAim, RemoteItemNotice::kPlaceableDeploy, RemoteItemNotice::kPlaceableRecall}) {
    kestrel::testing::LogCapture log;
    RemoteItemNotice n;
    n.NoticeKind = kind;
    // The rifle's slot has no placeable module, so each kind of notice finds nobody to take it.
    n.Slot = rifle_->GetSlotId();
    n.ObjectId = ~0ull;
    agent_->Dispatch(n);
    EXPECT_GT(log.Errors(), 0u);
  }
  // The device's module and model sit in another slot and must not notice the stray reports.
  EXPECT_TRUE(model_.active);
  EXPECT_FALSE(module_->GetPlacementPose());
}

// A placeable device item of its own class: the agent makes its module by the item's class, and the
// relayed placement start and the device's reports reach that module.
class PlaceableRelays : public testing::RemoteAgentWorld {
 protected:
  // Everything here must be in place before the agent starts, because it chooses a module by the
  // item's class. The kinds are registered and the row renamed first, and only then is the item
  // replaced.
  void BeforeStart() override {
    RegisterPlaceableDeviceKinds();
    Equipment* old = c_->GetLoadoutEquipment2();
    row_ = config::ConfigTables::GetEquipmentTable()->GetRow(old->GetConfig()->GetId());
    // The row belongs to the shared config table, so its own class name is kept to be put back for
    // the tests that follow.
    savedClass_ = row_->GetClassName();
    row_->SetClassName("PlaceableDevice");
    device_ = Replace<PlaceableDeviceItem>(old);
    device_->AddPlacedDevice(&placed_);
  }
  void TearDown() override {
    RemoteAgentWorld::TearDown();
    // Restored last, once nothing in the world can still look the item up by its changed class.
    row_->SetClassName(savedClass_);
  }
  // Asks the agent for the module in the device's slot; null if there is none or it is of another
  // type.
  PlaceableDeviceRemoteModule* Module() const {
    return dynamic_cast<PlaceableDeviceRemoteModule*>(agent_->FindModule(device_->GetSlotId()));
  }
  config::EquipmentRow* row_ = nullptr;
  std::string savedClass_;
  Placed placed_{0x4321};
  PlaceableDeviceItem* device_ = nullptr;
};

TEST_F(PlaceableRelays, TheItemsModuleHearsTheRelayedAimDeployAndRecall) {
  PlaceableDeviceRemoteModule* module = Module();
  ASSERT_NE(module, nullptr) << "made by the item's class";
  const uint16_t slot = device_->GetSlotId();

  // The report carries Euler angles and the module's pose a quaternion, so this also covers the
  // conversion on the way.
  agent_->ApplyPlaceableReport(slot, RemoteCharacterAgent::kPlaceableAiming, 0, Vector3{0, 90, 0}, Vector3{1, 0, 2});
  ASSERT_TRUE(module->GetPlacementPose());
  EXPECT_EQ(module->GetPlacementPose()->GetPosition(), (Vector3{1, 0, 2}));
  EXPECT_EQ(module->GetPlacementPose()->GetRotation(), Quaternion::Euler(0, 90, 0));
  agent_->ApplyPlaceableReport(slot, RemoteCharacterAgent::kPlaceableAimEnded, 0, std::nullopt, std::nullopt);
  EXPECT_FALSE(module->GetPlacementPose());

  // The placement start: the second pose of the relay is the device's.
  module->SetStopped(true);
  agent_->ApplyPlacement(slot, 0, {9, 9, 9}, {1, 0, 2}, {}, {0, 90, 0}, std::nullopt);
  EXPECT_EQ(c_->GetActionId(), PlaceableDeviceRemoteModule::kDeployAction);
  EXPECT_FALSE(module->IsStopped());

  // Names the object added to the device before the start; the id in the report is all that
  // identifies it.
  agent_->ApplyPlaceableReport(slot, RemoteCharacterAgent::kPlaceableRecalled, 0x4321, std::nullopt, std::nullopt);
  EXPECT_EQ(c_->GetActionId(), PlaceableDeviceRemoteModule::kRecallAction);
}

TEST_F(PlaceableRelays, BadReportsAreLoggedAndOtherModulesIgnoreThePlacementStart) {
  PlaceableDeviceRemoteModule* module = Module();
  ASSERT_NE(module, nullptr);
  const uint16_t slot = device_->GetSlotId();
  // The first three are no known kind. The last is a good kind that fails for want of angles,
  // since a position is passed every time.
  for (int32_t kind : {0, 4, -1, RemoteCharacterAgent::kPlaceableAiming}) {
    SCOPED_TRACE(kind);
    kestrel::testing::LogCapture log;
    agent_->ApplyPlaceableReport(slot, kind, 0, std::nullopt, Vector3{1, 0, 2});
    EXPECT_EQ(log.Errors(), 1u) << "unknown kind, or an aim without its angles";
  }
  EXPECT_FALSE(module->GetPlacementPose());

  const uint8_t before = c_->GetActionId();
  kestrel::testing::LogCapture log;
  // These calls must stay silent, unlike the bad reports above: a placement start may concern any
  // item, so a slot without this module is no error.
  agent_->ApplyPlacement(rifle_->GetSlotId(), 0, {}, {}, {}, {}, std::nullopt);
  agent_->ApplyPlacement(0xFFFF, 0, {}, {}, {}, {}, std::nullopt);
  EXPECT_EQ(c_->GetActionId(), before);
  EXPECT_EQ(log.Errors(), 0u) << "a placement start of another item is not this module's";
}

}  // namespace
}  // namespace kestrel::character
