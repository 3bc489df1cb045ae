// Items installed on the level's mount points: the free spawn slot, the
// switch back without one, the install (walk-in, action, placement with its
// activation window, the way back) and the retrieve; then the item
// operation's searches and presses.
#include <gtest/gtest.h>

#include "ThrownWorld.h"
#include "battle/commands/CommandCenter.h"
#include "battle/systems/BattleHints.h"
#include "character/items/ItemModeController.h"
#include "character/items/MountPoint.h"
#include "character/items/MountedObject.h"
#include "character/items/SceneToolItems.h"
#include "character/operations/MountPointOperation.h"
#include "config/tables/loadout_tables.gen.h"
#include "engine/Behaviour.h"
#include "engine/physics/Collider.h"
#include "settings/BattleSettings.h"
#include "settings/MountDeployableConfig.h"

namespace kestrel::character {
namespace {

/// A mount point with one stand place at its own pose; what the test sets.
class FakePoint final : public MountPoint {
 public:
  FakePoint(engine::Vector3 at, bool standing, bool variant) : at_(at), standing_(standing), variant_(variant) {}
  // An arbitrary mark, like the prop id 77 below: the crouching install expects to find both on
  // the placed object, which shows they were copied from the point.
  uint8_t GetStateByte() const override { return 5; }
  bool HasVariantFlag() const override { return variant_; }
  bool IsStanding() const override { return standing_; }
  engine::Vector3 GetPosition() const override { return at_; }
  engine::Quaternion GetRotation() const override { return engine::Quaternion::identity(); }
  // Reads the same field SetSlotByte writes, so a test can see in slot which index the controller
  // claimed.
  int32_t GetSpawnSlotIndex() const override { return slot; }
  int32_t GetLevelPropId() const override { return 77; }
  void SetSlotByte(int32_t index) override { slot = index; }
  // A non-zero hint is a refusal: it is returned and nothing is added. With 0 the point offers one
  // candidate, whose first value is 1 for a standing place and 0 for a crouching one, scored by
  // the distance and angle the test set.
  int32_t CollectCandidates(engine::Vector3, engine::Vector3, std::vector<MountCandidate>& out) override {
    if (hint != 0) return hint;
    out.push_back({standing_ ? 1 : 0, at_, GetRotation(), distance, angle, this});
    return 0;
  }
  // Both scores are written even when null is returned, so a caller must look at the result before
  // using them. A device counts only while it is installed; changing its stage is enough to make
  // the point offer nothing.
  MountedObject* CheckRetrieve(engine::Vector3, engine::Vector3, float& score1, float& score2) override {
    score1 = angle;
    score2 = distance;
    return device && device->IsInstalled() ? device : nullptr;
  }
  void SetDevice(MountedObject* d) override { device = d; }
  void ClearHighlight() override { ++cleared; }

  int32_t slot = 0, hint = 0, cleared = 0;
  float distance = 3, angle = 0;
  // Not owned; the tests point it at spawn data that belongs to the item.
  MountedObject* device = nullptr;

 private:
  engine::Vector3 at_;
  bool standing_, variant_;
};

// Holds one tool item with two pieces and a config with known times. Tests drive it directly
// through its ItemModeController; the derived fixture adds the operation on top.
class MountTest : public testing::ThrownWorld {
 protected:
  void SetUp() override {
    ThrownWorld::SetUp();
    battle::BattleHints::GetInstance().Init();
    config_.InstallDuration = 2.0f;
    // The times are chosen to lie apart: the object is placed at 1.2 s, after the 0.4 s blend and
    // well before the 2.0 s action ends, so a test can tell which of them ended the state.
    config_.InstallPoint = 1.2f;
    config_.InstallBlend = 0.4f;
    config_.RetrieveDuration = 1.5f;
    config_.RetrievePoint = 1.0f;
    {
      kestrel::testing::LogCapture quiet;
      item_ = std::make_unique<LaunchDataToolItem>(kInteract, c_.get());
    }
    // The asset refers to config_, a member of this fixture and not a heap object, so TearDown
    // takes it out of the item again.
    item_->SetAsset(engine::Ref<engine::Object>(&config_));
    item_->SetCount(2);
  }
  // The character's slot is put right while the character still exists: first our item comes out,
  // then the one it displaced goes back. Only after that does the base world go down.
  void TearDown() override {
    if (held_) {
      c_->RemoveItem(item_->GetSlotId(), item_.get());
      if (displaced_) c_->AddItem(item_->GetSlotId(), displaced_);
    }
    item_->SetAsset({});
    battle::BattleHints::GetInstance().Init();
    ThrownWorld::TearDown();
  }
  // Enter asks for the default state and the frame lets the controller take it, so a test starts
  // with a settled controller.
  ItemModeController& MakeMount() {
    auto& m = Adopt<ItemModeController>(*item_);
    m.GetDefaultState()->Enter();
    Frame();
    return m;
  }
  /// The item in the hands, as the timed hand switches read it.
  void PutInHands() {
    const uint16_t slot = item_->GetSlotId();
    // Remembered so that TearDown can put it back; null means the slot was empty and there is
    // nothing to restore.
    displaced_ = c_->GetItem(slot);
    if (displaced_) c_->RemoveItem(slot, displaced_);
    c_->AddItem(slot, item_.get());
    c_->SelectEquipmentById(slot);
    held_ = true;
  }
  // Null if the slot has no spawn data or the data is of another class, so the tests that need it
  // read it through this cast.
  MountedObject* Data(int32_t slot) const { return dynamic_cast<MountedObject*>(item_->GetSpawnData(slot)); }
  static const settings::BattleSettings::MountPointGroup& Mounts() {
    return settings::BattleSettings::GetInstance().MountPointSettings;
  }
  /// Frames of `dt` until the controller leaves `state` (at most `limit` seconds).
  void RunWhile(const ItemModeController& m, const ActionState* state, float limit, float dt = 0.05f) {
    // Running into the limit is not reported, so the caller has to check the state or its effects
    // afterwards. A limit of 5 at the usual 0.05 allows about 100 frames.
    for (float t = 0; t < limit && Current(m) == state; t += dt) Frame(dt);
  }

  settings::MountDeployableConfig config_;
  std::unique_ptr<LaunchDataToolItem> item_;
  Equipment* displaced_ = nullptr;
  bool held_ = false;
};

// Walks one controller through the cases in turn: no point, all entries installed, a gap at index
// 1, everything reset, and no pieces left. Each claim is read back from the point's slot.
TEST_F(MountTest, TheClaimedSlotIsTheFirstFreeOneOrTheListsLength) {
  ItemModeController& m = MakeMount();
  EXPECT_FALSE(m.ClaimFreeSlot()) << "no mount point";
  FakePoint point({0, 0, 3}, true, true);
  m.SetMountPoint(&point);
  // The two entries match the item's count of 2; with both installed the claim goes one past them,
  // to index 2.
  for (int32_t s : {0, 1}) m.SetSpawnStage(s, static_cast<int32_t>(MountedObject::kInstalledStage));
  ASSERT_TRUE(m.ClaimFreeSlot());
  EXPECT_EQ(point.slot, 2) << "every entry installed: the next index";
  m.SetSpawnStage(1, 1);
  ASSERT_TRUE(m.ClaimFreeSlot());
  EXPECT_EQ(point.slot, 1);
  m.ResetSpawnStages();
  ASSERT_TRUE(m.ClaimFreeSlot());
  EXPECT_EQ(point.slot, 0);
  item_->SetCount(0);
  // A value no claim here would give, so a refused claim that still wrote to the point would show.
  point.slot = 9;
  EXPECT_FALSE(m.ClaimFreeSlot());
  EXPECT_EQ(point.slot, 9);
}

// With a count of 0 the claim fails, so letting go must lead to a switch request and not to the
// install state.
TEST_F(MountTest, ReleasingWithoutAFreeSlotSwitchesBackInsteadOfInstalling) {
  ItemModeController& m = MakeMount();
  FakePoint point({0, 0, 3}, true, true);
  m.SetMountPoint(&point);
  item_->SetCount(0);
  // Set beforehand to show that the refused release turns the pending hint into the current one.
  battle::BattleHints::GetInstance().SetPendingHint(10301);
  m.GetStateSlotC()->Enter();
  Frame();
  // Counted from here because making and entering states may already have asked for switches.
  const int32_t before = agent_->GetSwitchRequestCount();
  // Flag 0 is the release: the operation's LetGo sets the same flag when its item is in the hands.
  m.SetStateFlag(0, 1);
  kestrel::testing::LogCapture log;
  Frame();
  EXPECT_NE(Current(m), m.GetInstallState());
  EXPECT_EQ(agent_->GetSwitchRequestCount(), before + 1);
  EXPECT_EQ(agent_->GetLastSwitchRequest()->RequestKind, LocalCharacterAgent::SwitchRequest::kSlotItemThen);
  EXPECT_EQ(battle::BattleHints::GetInstance().GetCurrentHint(), 10301) << "the pending hint is confirmed and shown";
  Frame();
  EXPECT_EQ(agent_->GetSwitchRequestCount(), before + 1) << "asked once, not every frame";
  // Message 160 marks the start of an install, as the crouching install below shows, so none may
  // go out here.
  EXPECT_TRUE(Sent(160).empty());
}

// Follows one install through its steps: message 160 on entering, the walk-in, the action, message
// 162 with the object placed, then the default state. Each frame is sized to land just past one of
// these points.
TEST_F(MountTest, ACrouchingInstallCrouchesPlacesTheObjectAndStandsUpAfter) {
  ItemModeController& m = MakeMount();
  // Neither standing nor the variant flag, which together give install mode 4.
  FakePoint point({0, 0, 3}, false, false);
  m.SetMountPoint(&point);
  // Motion state 1 is standing. The install must change it to 3 for the crouch and bring it back
  // to 1 at the end.
  c_->SetMotionState({1, 0, 0});
  m.GetStateSlotC()->Enter();
  Frame();
  m.SetStateFlag(0, 1);
  Frame();
  ASSERT_EQ(Current(m), m.GetInstallState());
  auto* install = static_cast<MountInstallState*>(m.GetInstallState());
  EXPECT_EQ(install->GetInstallMode(), 4) << "crouching without the variant flag";
  EXPECT_EQ(c_->GetMotionState(), 3);
  ASSERT_EQ(Sent(160).size(), 1u);

  // One long frame just past the walk-in, so the action has started but its install point is still
  // ahead and 162 must not have gone out.
  Frame(Mounts().WalkInDuration + 0.01f);
  EXPECT_EQ(c_->GetActionRef().ActionId, MountInstallState::kPlainAction);
  // The action's first parameter is the config's InstallDuration.
  EXPECT_FLOAT_EQ(c_->GetActionRef().Params.First, 2.0f);
  EXPECT_TRUE(Sent(162).empty());

  // Taken before the frame moves the clock: 1.21 s from now is just past the 1.2 s install point,
  // the earliest time the activation window may begin.
  const float placedAt = engine::Time::time() + 1.21f;
  Frame(1.21f);
  ASSERT_EQ(Sent(162).size(), 1u);
  MountedObject* object = Data(0);
  ASSERT_NE(object, nullptr);
  EXPECT_TRUE(object->IsInstalled());
  EXPECT_TRUE(object->Get(battle::prop::SetActive{}));
  EXPECT_EQ(object->GetInstallMode(), 4);
  EXPECT_EQ(object->GetLevelPropId(), 77);
  EXPECT_EQ(object->GetStateByte(), 5);
  const engine::Vector2 window = object->GetActivationWindow();
  // The window is (start, end), so its length has to be the settings' ActivationDelay whatever the
  // start is.
  EXPECT_NEAR(window.y - window.x, Mounts().ActivationDelay, 1e-4f);
  EXPECT_GE(window.x, placedAt - 1e-3f);
  // One of the two pieces was used up by the placement.
  EXPECT_EQ(item_->GetCount(), 1);
  EXPECT_FALSE(item_->IsEnabled());
  // The next frame already leaves the state. It does not wait for the action's 2.0 s, because 1.2
  // s lies past the 0.4 s blend.
  Frame();
  EXPECT_EQ(Current(m), m.GetDefaultState()) << "the install point is past the blend: straight back";
  EXPECT_EQ(c_->GetMotionState(), 1) << "standing again";
}

// First the inputs that must be ignored, then a full retrieve, then one whose object is taken away
// during the walk-in.
TEST_F(MountTest, TheRetrieveTakesBackAnInstalledObjectAndNothingElse) {
  ItemModeController& m = MakeMount();
  PutInHands();
  MountedObject* object = Data(0);
  object->SetInstallMode(1);
  // The object is put into the installed stage directly, without an install, so only the
  // retrieve's own messages are sent.
  battle::CommandCenter::SetStageB(object, static_cast<int32_t>(MountedObject::kInstalledStage));
  // Starts from none, so that the piece given back shows as a count of 1.
  item_->SetCount(0);
  {
    kestrel::testing::LogCapture log;
    m.HandleInputPhase(ItemModeController::kRetrieveInput, std::string("not an object"));
    EXPECT_EQ(log.Count("needs an installed object"), 1u);
    // The argument is a valid installed object here, so it is the input code alone that is
    // refused.
    m.HandleInputPhase(9, object);
  }
  Frame();
  EXPECT_EQ(Current(m), m.GetDefaultState()) << "neither a wrong argument nor input 9 does anything";

  m.HandleInputPhase(ItemModeController::kRetrieveInput, object);
  Frame();
  ASSERT_EQ(Current(m), m.GetRetrieveState());
  // Message 164 goes out when the retrieve begins and 166 when the object is taken. The second
  // half relies on this: it expects no further 166.
  EXPECT_EQ(Sent(164).size(), 1u);
  RunWhile(m, m.GetRetrieveState(), 5);
  EXPECT_EQ(c_->GetActionRef().ActionId, ItemModeController::kRetrieveAction);
  EXPECT_EQ(Sent(166).size(), 1u);
  EXPECT_FALSE(object->IsInstalled());
  EXPECT_EQ(item_->GetCount(), 1) << "given back";

  // Taken meanwhile: the walk-in ends without an action or a message.
  battle::CommandCenter::SetStageB(object, static_cast<int32_t>(MountedObject::kInstalledStage));
  m.HandleInputPhase(ItemModeController::kRetrieveInput, object);
  Frame();
  // Stage 1 is no longer the installed stage, as if someone else had taken the object while the
  // character walks up.
  battle::CommandCenter::SetStageB(object, 1);
  // The action from the first retrieve is still set, so a new one is recognised by a change from
  // this value.
  const uint8_t action = c_->GetActionRef().ActionId;
  RunWhile(m, m.GetRetrieveState(), 5);
  EXPECT_EQ(Current(m), m.GetDefaultState());
  EXPECT_EQ(Sent(166).size(), 1u);
  EXPECT_EQ(c_->GetActionRef().ActionId, action);
}

TEST_F(MountTest, TheOperationDrivesTheItemsFiledControllerAndLettingGoInHandInstallsAtThePoint) {
  // The agent files the item's controller first (its listener); the operation must drive that one, which is
  // the one the hands switch to, not make a second.
  constexpr int32_t kSampleMountDevice = 76100;  // the sample kit's device: a slot nothing else fills
  std::unique_ptr<LaunchDataToolItem> own;
  {
    kestrel::testing::LogCapture quiet;
    own = std::make_unique<LaunchDataToolItem>(kSampleMountDevice, c_.get());
  }
  own->SetAsset(engine::Ref<engine::Object>(&config_));
  own->SetCount(2);
  auto& filed = Adopt<ItemModeController>(*own);
  filed.GetDefaultState()->Enter();
  Frame();
  // Registered by hand only if adopting it has not already filed it under the slot. The operation
  // is built after this point, since it must find the controller there.
  if (!agent_->FindController(own->GetSlotId())) agent_->RegisterController(own->GetSlotId(), &filed);
  ASSERT_EQ(agent_->FindController(own->GetSlotId()), &filed);
  MountPointOperation op(*agent_, own.get());
  EXPECT_EQ(op.GetController(), &filed);
  EXPECT_TRUE(op.TakesHold()) << "held like every item's button";

  FakePoint point({0, 0, 3}, true, true);
  // The point is given directly, so no search takes part and the install depends on LetGo alone.
  filed.SetMountPoint(&point);
  filed.GetStateSlotC()->Enter();
  Frame();
  op.LetGo();
  EXPECT_EQ(filed.GetStateFlag(0), 0) << "let go with another item in hand: nothing";
  // The same call as before now takes effect, because the held controller is the operation's own.
  agent_->SetHeldController(&filed);
  op.LetGo();
  Frame();
  EXPECT_EQ(Current(filed), filed.GetInstallState());
  EXPECT_EQ(Sent(160).size(), 1u);
  filed.GetDefaultState()->Enter();
  // own is local to this test, so TearDown does not clear its asset; it must let go of config_
  // here.
  own->SetAsset({});
}

// Puts the operation over the fixture's item. Searches, presses and retrieves then go through it,
// and the results are read from its controller, its requests and the pending hint.
class MountOperationTest : public MountTest {
 protected:
  void SetUp() override {
    MountTest::SetUp();
    op = std::make_unique<MountPointOperation>(*agent_, item_.get());
    driven_ = op->GetController();
  }
  void TearDown() override {
    // The operation holds on to the agent and the item, so it goes before the base fixture takes
    // them down.
    op.reset();
    MountTest::TearDown();
  }
  static int32_t Pending() { return battle::BattleHints::GetInstance().GetPendingHint(); }
  std::unique_ptr<MountPointOperation> op;
};

// Distances are 3, 3 and 6 and the two equal ones have angles 5 and 2, so the narrow point wins,
// although it was added last.
TEST_F(MountOperationTest, EqualDistancesAreOrderedByAngleAndTheFirstFreePlaceIsTaken) {
  FakePoint wide({-1, 0, 3}, true, true), narrow({1, 0, 3}, true, true), near({0, 0, 6}, true, true);
  wide.angle = 5;
  narrow.angle = 2;
  near.distance = 6;
  for (FakePoint* p : {&near, &wide, &narrow}) op->AddMountPoint(p);
  ASSERT_TRUE(op->SearchMountPoints());
  EXPECT_EQ(op->GetController()->GetMountPoint(), &narrow);
  EXPECT_EQ(Pending(), 0);
  EXPECT_TRUE(agent_->IsAimBlendOn());

  // Searching again finds the same point, yet its highlight is still cleared once before it is
  // chosen anew.
  ASSERT_TRUE(op->SearchMountPoints());
  EXPECT_EQ(narrow.cleared, 1) << "the previous point's highlight goes first";

  // The item leaves the hands: the point goes back; another controller leaving changes nothing.
  agent_->HeldControllerRemoved.Raise(agent_->GetPrimarySlotController());
  EXPECT_EQ(op->GetController()->GetMountPoint(), &narrow);
  agent_->HeldControllerRemoved.Raise(op->GetController());
  EXPECT_EQ(op->GetController()->GetMountPoint(), nullptr);
  // Once from the repeated search and once from letting the point go.
  EXPECT_EQ(narrow.cleared, 2);
}

TEST_F(MountOperationTest, TheButtonShowsTakeOutOrPutBackAndItsPressTakesTheItemOut) {
  config::EquipmentRow* row = const_cast<config::EquipmentRow*>(item_->GetConfig());
  ASSERT_NE(row, nullptr);
  // The row belongs to the shared config table and other tests read it too, so the three values
  // are kept here and written back at the end.
  const int32_t savedUse = row->GetOperationId35(), savedBack = row->GetOperationId38(),
                savedRule = row->GetMotionRuleId();
  row->SetOperationId35(28101);
  row->SetOperationId38(28102);
  row->SetMotionRuleId(1);  // usable in every motion state
  // The held controller must be in a state whose rule 17 is true for the item to be usable; the
  // state does nothing else.
  struct UsableState final : public ActionState {
    bool GetRule17() const override { return true; }
  };
  // Another controller in the hands than the operation's, which selects the take-out id, 28101.
  // Once the operation's own is held, the put-back id, 28102, is shown.
  auto* other = agent_->AdoptController(std::make_unique<EquipmentController>(*agent_, *rifle_));
  other->AddState<UsableState>(nullptr)->Enter();
  other->UpdateStates();
  agent_->SetHeldController(other);
  EXPECT_EQ(op->GetOperationId(), 28101) << "not in hand: take it out";
  op->Press();
  // The press only waits at this point; Update carries it out as a switch request and clears it.
  EXPECT_TRUE(op->IsUsePending());
  op->Update();
  EXPECT_FALSE(op->IsUsePending()) << "a press lasts one frame";
  ASSERT_TRUE(agent_->GetLastSwitchRequest());
  EXPECT_EQ(agent_->GetLastSwitchRequest()->Item, item_.get());

  agent_->SetHeldController(op->GetController());
  EXPECT_EQ(op->GetOperationId(), 28102) << "in hand: put it back";
  row->SetOperationId35(savedUse);
  row->SetOperationId38(savedBack);
  row->SetMotionRuleId(savedRule);
}

TEST_F(MountOperationTest, TheRetrieveRequestReadsItsItemsConfigAndKeepsNoCount) {
  MountRetrieveRequest& request = op->GetRetrieveRequest();
  EXPECT_EQ(request.GetItemConfig(), &config_);
  EXPECT_EQ(MountRetrieveRequest(nullptr).GetItemConfig(), nullptr);
  kestrel::testing::LogCapture log;
  // The setter is refused with one error and the counter still reads 0 afterwards.
  request.SetCounter(5);
  EXPECT_EQ(log.Count(engine::LogType::Error, "not supported"), 1u);
  EXPECT_EQ(request.GetCounter(), 0) << "the count stays";

  // The use operation the controller would choose now; none without an item.
  EXPECT_EQ(op->SelectOperationId(), op->GetController()->SelectOperationId());
  // A null item is allowed: the operation answers 0 and does not look for a controller's choice.
  EXPECT_EQ(MountPointOperation(*agent_, nullptr).SelectOperationId(), 0);
}

/// A level object's mount point: only its presence matters here.
class LevelPoint final : public engine::Behaviour, public MountPoint {
 public:
  uint8_t GetStateByte() const override { return 0; }
  bool HasVariantFlag() const override { return false; }
  bool IsStanding() const override { return true; }
  engine::Vector3 GetPosition() const override { return {}; }
  engine::Quaternion GetRotation() const override { return engine::Quaternion::identity(); }
  int32_t GetSpawnSlotIndex() const override { return 0; }
  int32_t GetLevelPropId() const override { return 0; }
  void SetSlotByte(int32_t) override {}
  // Refuses without adding a candidate, so a search would not choose it.
  int32_t CollectCandidates(engine::Vector3, engine::Vector3, std::vector<MountCandidate>&) override {
    return kHintOutOfReach;
  }
  MountedObject* CheckRetrieve(engine::Vector3, engine::Vector3, float&, float&) override { return nullptr; }
};

// Covers the points the operation collects itself when it is made, as opposed to those the other
// tests add by hand.
TEST_F(MountOperationTest, TheLevelsTaggedMountPointsAreTakenUntilTheirObjectsGo) {
  // A null tag leaves the object untagged. The three objects below thus miss, in turn, nothing,
  // the mount point, and the tag.
  const auto make = [](const char* tag, bool point) {
    engine::Ref<engine::GameObject> object = engine::GameObject::Create("point");
    if (tag) object->SetTag(tag);
    if (point) object->AddComponent<LevelPoint>();
    return object;
  };
  engine::Ref<engine::GameObject> tagged = make(MountPointOperation::kMountPointTag, true);
  engine::Ref<engine::GameObject> bare = make(MountPointOperation::kMountPointTag, false);
  engine::Ref<engine::GameObject> untagged = make(nullptr, true);
  // The fixture's operation was made before these objects existed, so a new one is needed to find
  // them.
  op.reset();
  {
    kestrel::testing::LogCapture quiet;  // the item's slot keeps its first controller
    op = std::make_unique<MountPointOperation>(*agent_, item_.get());
  }
  ASSERT_EQ(op->GetMountPoints().size(), 1u) << "only a tagged object with a mount point";
  // LevelPoint has two bases, so the component is converted to its MountPoint part before the
  // pointers are compared.
  EXPECT_EQ(op->GetMountPoints()[0], dynamic_cast<MountPoint*>(tagged->GetComponent<LevelPoint>().get()));

  // Destroyed at once, so the operation holds a point whose object is gone. The list has to be
  // cleaned before a search calls into it.
  engine::Object::DestroyImmediate(tagged.get());
  op->Update();
  EXPECT_TRUE(op->GetMountPoints().empty()) << "a destroyed point is dropped before the searches";
  for (engine::GameObject* o : {bare.get(), untagged.get()}) engine::Object::DestroyImmediate(o);
}

TEST_F(MountOperationTest, ABlockedBoxLeavesHint39AndTheNextPlaceIsTried) {
  FakePoint blocked({0, 0, 3}, true, true), free({3, 0, 3}, true, true);
  // Farther than the blocked point's 3, so the blocked one is tried first and has to be skipped.
  free.distance = 4;
  op->AddMountPoint(&blocked);
  op->AddMountPoint(&free);
  engine::Ref<engine::GameObject> wall = engine::GameObject::Create("wall");
  // With sides of 1 the wall reaches from x -0.5 to 0.5 and from z 2.5 to 3.5. It covers the
  // blocked place at (0, 0, 3) and leaves the one at x 3 clear.
  wall->transform()->SetPosition({0, 0.3f, 3});
  wall->AddComponent<engine::BoxCollider>()->SetSize({1, 1, 1});
  ASSERT_TRUE(op->SearchMountPoints());
  EXPECT_EQ(op->GetController()->GetMountPoint(), &free);

  // With only the blocked place left the search fails. It then leaves the blocked hint and also
  // takes back the earlier success: the point is dropped and the aim blend is off.
  op->RemoveMountPoint(&free);
  EXPECT_FALSE(op->SearchMountPoints());
  EXPECT_EQ(Pending(), MountPointOperation::kBlockedHint);
  EXPECT_EQ(op->GetController()->GetMountPoint(), nullptr);
  EXPECT_FALSE(agent_->IsAimBlendOn());
  engine::Object::DestroyImmediate(wall.get());
}

TEST_F(MountOperationTest, PlacingWithoutAPointConfirmsThePendingHintAndLeavesTheControllerAlone) {
  FakePoint occupied({0, 0, 3}, true, true);
  // The point's own refusal reaches the pending hint unchanged.
  occupied.hint = MountPoint::kHintOccupied;
  op->AddMountPoint(&occupied);
  EXPECT_FALSE(op->SearchMountPoints());
  EXPECT_EQ(Pending(), MountPoint::kHintOccupied);
  occupied.hint = 0;
  occupied.angle = 1;
  // The list is now empty, so no point can give a hint and the search falls back to the
  // out-of-reach one.
  op->RemoveMountPoint(&occupied);
  EXPECT_FALSE(op->SearchMountPoints());
  EXPECT_EQ(Pending(), MountPoint::kHintOutOfReach) << "nothing offered and nothing pending";

  const ActionState* before = Current(*op->GetController());
  // Presses the place button while no point is found. Update must use up the press and show the
  // hint, and the controller must stay in the state read just before.
  op->GetPlaceRequest().Activate();
  kestrel::testing::LogCapture log;
  op->Update();
  EXPECT_EQ(battle::BattleHints::GetInstance().GetCurrentHint(), 10301) << "the pending hint is confirmed and shown";
  EXPECT_FALSE(op->GetPlaceRequest().IsActive()) << "a press lasts one frame";
  Frame();
  EXPECT_EQ(Current(*op->GetController()), before);
}

TEST_F(MountOperationTest, TheRetrieveSearchOffersTheNearestInstalledDeviceAndWithdrawsWithoutOne) {
  FakePoint a({0, 0, 3}, true, true), b({2, 0, 3}, true, true);
  // The fake point hands its distance out as score 2, so b with 2 comes before a with 3 although a
  // was added first.
  a.distance = 3;
  b.distance = 2;
  for (FakePoint* p : {&a, &b}) {
    op->AddMountPoint(p);
    // Each point gets its own entry of the item's spawn data, moved to the point's place and
    // marked installed.
    p->device = Data(p == &a ? 0 : 1);
    p->device->SetPosition(p->GetPosition());
    battle::CommandCenter::SetStageB(p->device, static_cast<int32_t>(MountedObject::kInstalledStage));
  }
  ASSERT_TRUE(op->SearchRetrieve());
  EXPECT_EQ(op->GetRetrieveRequest().GetTarget(), b.device) << "the smaller score 2 first";
  EXPECT_EQ(agent_->GetRequestChannels().GetFirst(6), &op->GetRetrieveRequest());

  // The devices stay on their points, but outside the installed stage CheckRetrieve gives null for
  // both.
  for (FakePoint* p : {&a, &b}) battle::CommandCenter::SetStageB(p->device, 1);
  for (int i = 0; i < 2; ++i) {
    // The request is put back into its channel before each Update; otherwise the second pass would
    // pass without anything being withdrawn.
    agent_->SetChannelRequest(&op->GetRetrieveRequest(), true);
    op->Update();
    EXPECT_EQ(op->GetRetrieveRequest().GetTarget(), nullptr);
    EXPECT_NE(agent_->GetRequestChannels().GetFirst(6), &op->GetRetrieveRequest()) << "withdrawn every frame";
    // The largest minor key sorts last, so a request without a device cannot come before one that
    // has a score.
    EXPECT_EQ(op->GetRetrieveRequest().GetLookMinor(), OrderKey::MaxValue().Minor) << "no device, no score";
  }
}

// Update alone has to do the whole path: find the installed device, take it as the target and hand
// it to the controller, which enters the retrieve state in the next frame.
TEST_F(MountOperationTest, ARetrievePressHandsTheFoundDeviceToTheControllerAsInput10) {
  struct UsableState final : public ActionState {
    bool GetRule17() const override { return true; }
  };
  auto* inHand = agent_->AdoptController(std::make_unique<EquipmentController>(*agent_, *rifle_));
  inHand->AddState<UsableState>(nullptr)->Enter();
  inHand->UpdateStates();
  // Another item is in the hands and in a usable state, the condition for the retrieve to be
  // allowed.
  agent_->SetHeldController(inHand);
  FakePoint a({0, 0, 3}, true, true);
  op->AddMountPoint(&a);
  a.device = Data(0);
  a.device->SetInstallMode(2);
  a.device->SetPosition(a.GetPosition());
  battle::CommandCenter::SetStageB(a.device, static_cast<int32_t>(MountedObject::kInstalledStage));
  // Pressed before the search has run, so the target is still empty; the Update below finds it and
  // uses the press in one go.
  op->GetRetrieveRequest().Activate();
  op->Update();
  EXPECT_FALSE(op->GetRetrieveRequest().IsActive());
  EXPECT_EQ(op->GetRetrieveRequest().GetLookMinor(), agent_->LookTestMinor(a.device->GetPosition()))
      << "the request is scored by where the device lies from the aim";
  Frame();
  EXPECT_EQ(Current(*op->GetController()), op->GetController()->GetRetrieveState());
  EXPECT_EQ(op->GetController()->GetRetrieveState()->GetObject(), a.device);
  EXPECT_EQ(Sent(164).size(), 1u);
}

}  // namespace
}  // namespace kestrel::character
