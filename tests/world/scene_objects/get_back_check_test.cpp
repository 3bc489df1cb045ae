// What the local player may take back: objects of the held item's slot and
// other players' owner-only objects are never offered, refusing objects give
// an empty offer for their item's operation, the reach-stand-path and
// reach-sight checks differ above the eye, supplies need pieces and the
// attribute, and the view's colliders are back on after every test.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "character/CharacterFixture.h"
#include "character/core/Equipment.h"
#include "character/core/EquipmentController.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "core/PackedIdUtil.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "world/scene_objects/GetBackChecker.h"
#include "world/scene_objects/PhysicsObjectView.h"
#include "world/scene_objects/Devices.h"
#include "world/scene_objects/PlacedDevices.h"
#include "world/scene_objects/SupplyBoxes.h"
#include "core/StateRegistry.h"
#include "settings/BattleSettings.h"

namespace kestrel::world::testing {
namespace {

using engine::Vector3;

// Runs the take-back check on fake targets and reads the offers it makes, then checks how real
// wrappers work out their stand and preview points. The fixture gives the local agent controllers
// for the items involved and puts a recording callback on the checker's board; a test builds a
// target, calls CheckEntity and looks up the last offer by operation. The fakes count collider
// switching, which shows whether a physics test ran and whether it cleaned up after itself. The
// wrapper tests put an anchor set into the state registry instead. Board, settings, tuning and
// registry are shared, so what a test changes there is put back or cleared.
struct FakeView final : battle::ISceneObjectView, IColliderSwitch {
  int off = 0;  ///< how many switch-offs are not yet undone
  // Only grows, so it still tells that a physics test ran after off has returned to 0.
  int switches = 0;
  void EnableColliders() override { --off; }
  void DisableColliders() override {
    ++off;
    ++switches;
  }
  void Bind(battle::ISceneObject*) override {}
  void SetActive(bool) override {}
  void SetPosition(const Vector3&) override {}
  void SetRotation(const engine::Quaternion&) override {}
  void SetSoundSwitch(int32_t, int32_t) override {}
  void PlaySound(uint32_t) override {}
  engine::Ref<engine::GameObject> GetViewObject() const override { return nullptr; }
  void Dispose() override {}
};

struct FakeModel final : battle::ISceneObject, battle::IScenePose {
  ecs::EntityId entity;
  ecs::PackedId id;
  Vector3 position;
  // Not owned. Null makes an object that has no collider switch.
  FakeView* view = nullptr;
  ecs::EntityId& GetEntityRef() override { return entity; }
  ecs::PackedId GetId() const override { return id; }
  Vector3 GetPosition() const override { return position; }
  const config::PhysicsObjectRow* GetData() const override { return nullptr; }
  void Spawn(const Vector3&, const engine::Quaternion&) override {}
  battle::IBattleCharacter* GetOwnerCharacter() override { return nullptr; }
  void Destroy() override {}
  void Despawn() override {}
  engine::Quaternion GetRotation() const override { return engine::Quaternion::identity(); }
  bool IsActive() const override { return true; }
  battle::ISceneObjectView* GetView() const override { return view; }
};

// Each answer the checker asks for is a plain field here. The defaults make a target that is
// offered: sight check, not owner-only, willing to be taken back. Pieces matter only to the supply
// mode.
struct FakeTarget final : battle::IWorldObject, IGetBackTarget, IGetBackSupply {
  FakeModel model;
  FakeView view;
  GetBackCheckInput input;
  int mode = 1;
  bool ownerOnly = false;
  bool canGetBack = true;
  int pieces = 0;
  // The model points into this same object, so a copied target would still use the source's view.
  // The tests keep each target behind a unique_ptr and do not copy it.
  FakeTarget() { model.view = &view; }
  ecs::PackedId GetId() const override { return model.id; }
  // The getter is const but has to hand out a mutable model, hence the cast.
  battle::ISceneObject* GetModel() const override { return const_cast<FakeModel*>(&model); }
  GetBackCheckInput GetGetBackCheckInput() const override { return input; }
  bool CanGetBack() const override { return canGetBack; }
  int GetGetBackCheckMode() const override { return mode; }
  bool IsGetBackOwnerOnly() const override { return ownerOnly; }
  int32_t GetPiecesLeft() const override { return pieces; }
};

class GetBackCheck : public character::testing::AgentWorld {
 protected:
  static constexpr int32_t kRifleOperation = 100;   // item 1001, slot 1 (held)
  static constexpr int32_t kGrenadeOperation = 101;  // item 1002, slot 2
  static constexpr int32_t kSupplyOperation = 2;     // item 1021, slot 21
  static constexpr int32_t kSupplyItemConfig = 10210;  // its item config

  void SetUp() override {
    AgentWorld::SetUp();
    Live(10);
    // Not owned through this pointer: TearDown takes the agent out of the context and then calls
    // Release on it.
    agent_ = dynamic_cast<character::LocalCharacterAgent*>(Make(Kind::kLocal));
    ASSERT_NE(agent_, nullptr);
    agent_->Initialise();
    Context().SetLocalAgent(agent_);
    {
      kestrel::testing::LogCapture quiet;  // sample items without controller rows
      Control(*c_->GetLoadoutEquipment1());
      Control(*c_->GetLoadoutEquipment2());
      // Held by the fixture because the controller below is built on it. TearDown resets it only
      // after the agent, which adopted that controller, has been released.
      supplyItem_ = std::make_unique<character::Equipment>(kSupplyItemConfig, c_.get());
      Control(*supplyItem_);
    }
    floor_ = engine::GameObject::Create("Floor");
    auto box = floor_->AddComponent<engine::BoxCollider>();
    box->SetSize({20, 1, 20});
    // The box is 1 high, so its top face lies at y 0, level with the character's feet. It reaches
    // 10 metres from the origin along x and z.
    floor_->transform()->SetPosition({0, -0.5f, 0});
    checkBox_ = engine::GameObject::Create("CheckBox");
    // The floor was moved after it got its collider, so the physics has to take over the new
    // transform before a check queries it.
    engine::Physics::SyncTransforms();
    savedBoard_ = GetBackChecker::GetBoard();
    // Only the first callback is filled in; it keeps every offer in the order made.
    GetBackChecker::SetBoard({[this](const GetBackResult& r) { offers_.push_back(r); }, {}, {}});
  }
  void TearDown() override {
    // The recording callback holds this fixture's pointer, so the earlier board goes back before
    // the fixture is gone.
    GetBackChecker::SetBoard(savedBoard_);
    engine::Object::DestroyImmediate(floor_);
    engine::Object::DestroyImmediate(checkBox_);
    Context().SetLocalAgent(nullptr);
    agent_->Release();
    supplyItem_.reset();
    AgentWorld::TearDown();
  }
  void Control(character::Equipment& item) {
    // The agent takes over the controller but not the item.
    agent_->AdoptController(std::make_unique<character::EquipmentController>(*agent_, item));
  }
  /// An object of item slot `slot` of player `owner`, a metre ahead of the eye at `height`.
  std::unique_ptr<FakeTarget> Target(uint32_t slot, float height = 1.5f, uint32_t owner = 4) {
    auto t = std::make_unique<FakeTarget>();
    // Owner 4 counts as the local player, and any other owner is foreign. The slot goes into the
    // last part of the id and leads the checker to the item: slot 2 ends in an offer for operation
    // 101.
    t->model.id = ecs::PackedId(PackedIdUtil::Compose(24, owner, 1, slot));
    t->model.position = {0, height, 1};
    // All targets share this one box and its transform. Making another target moves it, so check a
    // target before making the next.
    checkBox_->transform()->SetPosition(t->model.position);
    GetBackCheckInput& in = t->input;
    // The eye at 1.6 splits the heights the tests use: 1.5 is below it and 1.85 above.
    in.EyePos = {0, 1.6f, 0};
    in.EyeDir = {0, 0, 1};
    in.CharPos = {0, 0, 0};
    // Halfway between the character and the target, on the floor.
    in.StandPos = {0, 0, 0.5f};
    in.TargetPos = t->model.position;
    in.GetbackCheckTrans = checkBox_->transform();
    in.CharHeight = 1.8f;
    in.CheckData = GetBackCheckData::FromSettings();
    return t;
  }
  /// The last offer for the operation; null when none was made.
  const GetBackResult* Offer(int32_t operation) const {
    // Searched from the newest, so a second check of the same target is not answered by the first
    // one's offer. The pointer leads into offers_ and is no longer valid once that vector is
    // cleared or grows.
    for (auto it = offers_.rbegin(); it != offers_.rend(); ++it) {
      // An offer without a targetId matches too. Callers can thus tell an empty offer from none at
      // all, which is null.
      if (it->trailing == operation) return &*it;
    }
    return nullptr;
  }

  character::LocalCharacterAgent* agent_ = nullptr;
  void Motion(int32_t id) { c_->SetMotionState({id, 0, 0}); }
  std::unique_ptr<character::Equipment> supplyItem_;
  engine::Ref<engine::GameObject> floor_;
  engine::Ref<engine::GameObject> checkBox_;
  GetBackBoard savedBoard_;
  std::vector<GetBackResult> offers_;
};

TEST_F(GetBackCheck, TheHeldItemsObjectsAndOtherPlayersOwnerOnlyObjectsAreNeverOffered) {
  auto held = Target(1);
  GetBackChecker::CheckEntity(held.get());
  EXPECT_EQ(Offer(kRifleOperation), nullptr) << "not even an empty offer";

  // Owner 5 is not the local player, and ownerOnly then drops the object before an offer is made.
  auto foreign = Target(2, 1.5f, 5);
  foreign->ownerOnly = true;
  GetBackChecker::CheckEntity(foreign.get());
  EXPECT_EQ(Offer(kGrenadeOperation), nullptr);

  auto refusing = Target(2);
  // Owner 4 passes the owner-only rule, so it is canGetBack alone that empties this offer.
  refusing->ownerOnly = true;
  refusing->canGetBack = false;
  GetBackChecker::CheckEntity(refusing.get());
  ASSERT_NE(Offer(kGrenadeOperation), nullptr) << "its item's operation is still known";
  EXPECT_FALSE(Offer(kGrenadeOperation)->targetId);
  EXPECT_EQ(refusing->view.switches, 0) << "no physics test ran";
}

TEST_F(GetBackCheck, ATargetAboveTheEyeFailsTheStandPathCheckAtOnceButMayPassTheSightCheck) {
  // The same height of 1.85 fails in mode 0 and passes in mode 1, so the mode decides and not the
  // height alone. In the failing row the colliders are never switched off, while the other three
  // rows must switch them at least once.
  struct Case {
    int mode;
    float height;
    bool offered;
    bool physicsTested;
  } cases[] = {{0, 1.5f, true, true}, {0, 1.85f, false, false}, {1, 1.85f, true, true}, {1, 1.5f, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " at " << c.height);
    offers_.clear();
    auto t = Target(2, c.height);
    t->mode = c.mode;
    GetBackChecker::CheckEntity(t.get());
    const GetBackResult* offer = Offer(kGrenadeOperation);
    ASSERT_NE(offer, nullptr);
    // An empty offer compares equal to nullopt; a filled one must carry this very target's id.
    EXPECT_EQ(offer->targetId, c.offered ? std::optional<int64_t>(t->GetId().ToInt64()) : std::nullopt);
    EXPECT_EQ(t->view.off, 0) << "the colliders are back on";
    EXPECT_EQ(t->view.switches > 0, c.physicsTested) << "a target above the eye fails before any physics test";
  }
}

TEST_F(GetBackCheck, AFailedPathTestRestoresTheColliders) {
  auto t = Target(2);
  t->mode = 0;
  t->input.StandPos = {0, 2.0f, 0.5f};  // too far above the character
  GetBackChecker::CheckEntity(t.get());
  ASSERT_NE(Offer(kGrenadeOperation), nullptr);
  EXPECT_FALSE(Offer(kGrenadeOperation)->targetId);
  // This failure comes after the colliders were switched off, unlike that of a target above the
  // eye, so it is the one that can show they are restored.
  EXPECT_EQ(t->view.switches, 1);
  EXPECT_EQ(t->view.off, 0);

  // The floor ends at z 10.
  t->input.StandPos = {0, 0, 30};  // off the floor: no ground to walk to
  GetBackChecker::CheckEntity(t.get());
  EXPECT_FALSE(Offer(kGrenadeOperation)->targetId);
  EXPECT_EQ(t->view.off, 0);
}

TEST_F(GetBackCheck, TheStandPathCheckTakesItsLimitsFromTheBattleSettings) {
  // The instance is handed out const and shared by the whole run. The cast lets the test change it
  // in place, and the three saved parts are written back at the end.
  auto& settings = const_cast<settings::BattleSettings&>(settings::BattleSettings::GetInstance());
  const auto savedLimits = settings.GetBackLimits;
  const auto savedCheck = settings.GetBackCheckData;
  const float savedStep = settings.PhysicsQuerySettings.MaxStepHeight;
  settings.PhysicsQuerySettings.MaxStepHeight = 1;  // only the retrieve limit decides the stand point's height
  // 0.45 passes and 0.55 fails, so the default limit lies between them; raised to 0.6 it lets 0.55
  // through. The last row keeps the stand point on the floor and cuts the reach to 0.5, while the
  // target is about a metre from the eye.
  struct Case {
    const char* what;
    float standHeight;
    std::function<void()> change;
    bool offered;
  } cases[] = {
      {"within the default limit", 0.45f, [] {}, true},
      {"just past the default limit", 0.55f, [] {}, false},
      {"past the default, within a raised limit", 0.55f, [&] { settings.GetBackLimits.MaxStandHeightDiff = 0.6f; }, true},
      {"a reach shorter than the target", 0.0f, [&] { settings.GetBackCheckData.Distance = 0.5f; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from the saved values, so a limit raised in one does not carry over to the
    // next.
    settings.GetBackLimits = savedLimits;
    settings.GetBackCheckData = savedCheck;
    // Has to come before Target, which copies the check data out of the settings; a distance
    // changed after that would not reach this input.
    c.change();
    offers_.clear();
    auto t = Target(2);
    t->mode = IGetBackTarget::kReachStandPath;
    t->input.StandPos.y = c.standHeight;
    GetBackChecker::CheckEntity(t.get());
    const GetBackResult* offer = Offer(kGrenadeOperation);
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->targetId.has_value(), c.offered);
  }
  settings.GetBackLimits = savedLimits;
  settings.GetBackCheckData = savedCheck;
  settings.PhysicsQuerySettings.MaxStepHeight = savedStep;
}

TEST_F(GetBackCheck, ASupplyNeedsPiecesAndTheAttributeForTheSupplyItemsOperation) {
  // The first two rows lack one condition each, pieces and then the attribute. Only the row with
  // both gets a target id.
  struct Case {
    int pieces;
    float attribute;
    bool offered;
  } cases[] = {{0, 1, false}, {2, 0, false}, {2, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.pieces << " pieces, attribute " << c.attribute);
    offers_.clear();
    c_->SetAttribute(GetBackChecker::kSupplyAttribute, c.attribute);
    auto t = Target(2);
    // The id still names slot 2, whose operation is 101, but in this mode the offer goes out under
    // operation 2.
    t->mode = IGetBackTarget::kTakeFromSupply;
    t->pieces = c.pieces;
    t->input.TargetPos = {0, 0.1f, 1};  // a supply's paths end at its foot
    GetBackChecker::CheckEntity(t.get());
    const GetBackResult* offer = Offer(kSupplyOperation);
    ASSERT_NE(offer, nullptr) << "offered for item 1021's operation, not the object's item";
    EXPECT_EQ(offer->targetId.has_value(), c.offered);
    EXPECT_EQ(Offer(kGrenadeOperation), nullptr);
    EXPECT_EQ(t->view.off, 0);
  }
}

TEST_F(GetBackCheck, ObjectsWithoutTheInterfaceOrAColliderSwitchAreIgnored) {
  // Its id is that of an ordinary slot 2 target, so what gets it ignored is the missing interface
  // and not the id.
  struct Plain final : battle::IWorldObject {
    ecs::PackedId GetId() const override { return ecs::PackedId(PackedIdUtil::Compose(24, 4, 1, 2)); }
  } plain;
  GetBackChecker::CheckEntity(&plain);
  auto noSwitch = Target(2);
  // All else is as in a target that would be offered.
  noSwitch->model.view = nullptr;
  GetBackChecker::CheckEntity(noSwitch.get());
  EXPECT_TRUE(offers_.empty());
}

TEST_F(GetBackCheck, ASupplyBoxStandsAtItsAnchorAndKeepsThePreviousPointWithoutTheSet) {
  SupplyBoxWrapper box(ecs::PackedId(PackedIdUtil::Compose(14, 5, 1, 0)), 0, 1);
  box.SetStandPos({1, 2, 3});
  // With nothing registered the box finds no anchors and falls back on the point set above.
  StateRegistry::Clear();
  EXPECT_EQ(box.GetGetBackCheckInput().StandPos, Vector3(1, 2, 3)) << "no anchor set 14";

  auto anchors = engine::GameObject::Create("SupplyAnchors");
  auto set = anchors->AddComponent<AnchorSet>();
  set->root = anchors->transform();
  auto stand = engine::GameObject::Create("Stand");
  // The false makes the child take its place relative to the parent; the local position set next
  // counts from the anchors' root.
  stand->transform()->SetParent(anchors->transform(), false);
  stand->transform()->SetLocalPosition({0, 0, -1});
  auto other = engine::GameObject::Create("OtherStand");
  other->transform()->SetParent(anchors->transform(), false);
  other->transform()->SetLocalPosition({0, 0, -2});
  // The order matters, because the settings choose by index: 0 is the stand at z -1 and 1 the one
  // at z -2.
  set->anchors = {stand->transform(), other->transform()};
  StateRegistry::Set(SupplyBoxWrapper::kAnchorStateId, set);
  const GetBackCheckInput input = box.GetGetBackCheckInput();
  EXPECT_LT((input.StandPos - Vector3(0, 0, -1)).magnitude(), 1e-4f) << "the anchor at the box (at the origin)";
  // Asking for the input also stores the point in the box, and that stored point is what a later
  // call without the set returns.
  EXPECT_EQ(box.GetStandPos(), input.StandPos);
  // A reference into the settings, so both the change to 1 and the restore write through to them.
  auto& anchor = const_cast<settings::BattleSettings&>(settings::BattleSettings::GetInstance()).SupplyStandAnchor;
  const int32_t savedAnchor = anchor;
  anchor = 1;
  EXPECT_LT((box.GetGetBackCheckInput().StandPos - Vector3(0, 0, -2)).magnitude(), 1e-4f) << "the settings' anchor";
  anchor = savedAnchor;
  // The registry lets go of the set before its object is destroyed.
  StateRegistry::Clear();
  engine::Object::DestroyImmediate(anchors);
}

TEST_F(GetBackCheck, AZoneDeviceIsTakenBackFromTheAnchorOnTheCharactersSide) {
  ZoneDeviceWrapper zone(ecs::PackedId(PackedIdUtil::Compose(29, 4, 1, 2)), 0, 1);
  auto& tuning = const_cast<settings::BattleSettings&>(settings::BattleSettings::GetInstance()).ZoneDevices;
  const auto saved = tuning;
  tuning.AnchorFront = 0;
  tuning.AnchorBehind = 1;
  tuning.GetBackCheck.Distance = 3;
  tuning.GetBackCheck.CheckBox.Center = {0, 0.5f, 0};
  auto anchors = engine::GameObject::Create("ZoneAnchors");
  auto set = anchors->AddComponent<AnchorSet>();
  set->root = anchors->transform();
  // Pushed in this order, the anchor at z 1 becomes index 0, used from the front, and the one at z
  // -1 index 1, used from behind.
  for (float z : {1.0f, -1.0f}) {
    auto a = engine::GameObject::Create("Anchor");
    a->transform()->SetParent(anchors->transform(), false);
    a->transform()->SetLocalPosition({0, 0, z});
    set->anchors.push_back(a->transform());
  }
  StateRegistry::Set(ZoneDeviceWrapper::kAnchorStateId, set);
  // A character at z 3 is in front of the set and gets the stand point at z 1; at z -3 it is
  // behind and gets z -1.
  struct Case {
    Vector3 character;
    float standZ;
  } cases[] = {{{0, 0, 3}, 1.0f}, {{0, 0, -3}, -1.0f}};
  for (const Case& c : cases) {
    c_->SetPositionKeepViewPoint(c.character);
    EXPECT_NEAR(zone.GetGetBackCheckInput().StandPos.z, c.standZ, 1e-4f) << c.character.z;
  }
  const GetBackCheckInput input = zone.GetGetBackCheckInput();
  EXPECT_EQ(input.CheckData.GetBackDis, 3.0f) << "the settings' check";
  // The device is at the origin, so its target point is just the check box centre, 0.5 up.
  EXPECT_LT((input.TargetPos - Vector3(0, 0.5f, 0)).magnitude(), 1e-4f) << "the check box centre off the device";
  EXPECT_EQ(zone.GetGetBackCheckMode(), IGetBackTarget::kReachStandPath);
  StateRegistry::Clear();
  engine::Object::DestroyImmediate(anchors);
  tuning = saved;
}

// The preview needs a local agent, and this fixture's SetUp provides one.
TEST_F(GetBackCheck, TheAnchoredPreviewPlacesItsPointAtTheAnchorOfTheAgentsSide) {
  AnchoredDevice device(ecs::PackedId(PackedIdUtil::Compose(8, 4, 1, 2)), 0, 1);
  DeviceTuning& tuning = GetDeviceTuning();
  const DeviceTuning saved = tuning;
  tuning.anchorPreview.indexFront = 0;
  tuning.anchorPreview.indexBehind = 1;
  tuning.anchorPreview.extraFirstBehind = 7;
  tuning.anchorPreview.preview.value = 42;
  auto anchors = engine::GameObject::Create("DeviceAnchors");
  auto set = anchors->AddComponent<AnchorSet>();
  set->root = anchors->transform();
  for (float z : {2.0f, -2.0f}) {
    auto a = engine::GameObject::Create("Anchor");
    a->transform()->SetParent(anchors->transform(), false);
    a->transform()->SetLocalPosition({0, 0, z});
    set->anchors.push_back(a->transform());
  }
  StateRegistry::Set(DeviceTuning::kAnchorStateId, set);
  // Behind the set, so indexBehind picks anchor 1, at z -2. With motion state 1 the extra comes
  // from extraFirstBehind, which is 7.
  c_->SetPositionKeepViewPoint({0, 0, -3});
  Motion(1);
  ThrowPreviewArgs args = device.GetPreview();
  EXPECT_NEAR(args.devicePoint.z, -2.0f, 1e-4f) << "behind: the behind anchor";
  EXPECT_EQ(device.GetAnchorExtra(), 7) << "motion state 1 from behind";
  EXPECT_EQ(args.agentPosition, Vector3(0, 0, -3));
  EXPECT_EQ(args.settings.value, 42);
  // The device keeps the point it last worked out, so the next preview gives z -2 again instead of
  // zero.
  StateRegistry::Clear();
  args = device.GetPreview();
  EXPECT_NEAR(args.devicePoint.z, -2.0f, 1e-4f) << "without the set the last point stays";
  engine::Object::DestroyImmediate(anchors);
  tuning = saved;
}

}  // namespace
}  // namespace kestrel::world::testing
