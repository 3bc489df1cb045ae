// The placed tools: the Interceptor's floor and wall search and its report,
// the SupplyPack and WireObstacle floor search, the wire's late recall, and
// the use of a placed pack through the recall path.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "DeployableToolWorld.h"
#include "battle/commands/CommandCenter.h"
#include "battle/systems/BattleHints.h"
#include "character/CharacterTimers.h"
#include "character/items/InterceptorController.h"
#include "character/items/SupplyPackController.h"
#include "character/items/WireObstacleController.h"
#include "character/operations/TimedOperation.h"
#include "config/ConfigTables.h"
#include "config/tables/loadout_tables.gen.h"
#include "core/StateRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "settings/BattleSettings.h"
#include "settings/PlacedToolConfigs.h"
#include "world/queries/PrefabCaches.h"

namespace kestrel::character {
namespace {

using engine::Quaternion;
using engine::Vector3;

// Tests the placed tools in a small physics world built from boxes. PlacedTools supplies the
// floor, the character's aim and the helpers that add boxes and anchors; its subclasses add a
// config per tool, and MakeTool ties that config to a controller in the hands. A test then either
// asks the controller about a placement or enters a state and steps time, and reads poses and
// channel entries. The layer masks, anchor registry and prefab caches are shared by all tests, so
// TearDown has to leave them as it found them or empty.
constexpr int kBlockingLayer = 8, kCharacterLayer = 9;

/// A pack or device lying in the world, with a pose.
class LyingObject final : public battle::IWorldObject, public ILocatedObject, public ISupplyPackObject {
 public:
  LyingObject(ecs::PackedId id, Vector3 at, Quaternion rotation) : id_(id), at_(at), rotation_(rotation) {}
  ecs::PackedId GetId() const override { return id_; }
  Vector3 GetPosition() const override { return at_; }
  Quaternion GetRotation() const override { return rotation_; }
  // Null until a test sets view; the supply pack test uses it to see which view the character is
  // linked to.
  engine::Ref<engine::Object> GetLinkedViewObject() const override { return view; }
  engine::Ref<engine::Object> view;

 private:
  ecs::PackedId id_;
  Vector3 at_;
  Quaternion rotation_;
};

/// The character at the origin on a wide floor, eye 1.5 m up, looking along +z.
class PlacedTools : public testing::DeployableToolWorld {
 protected:
  void SetUp() override {
    DeployableToolWorld::SetUp();
    settings_ = &const_cast<settings::BattleSettings&>(settings::BattleSettings::GetInstance());
    savedSettings_ = {settings_->PhysicsQuerySettings.CharacterLayers};
    settings_->PhysicsQuerySettings.CharacterLayers = 1 << kCharacterLayer;
    // The box is 1 m thick and centred half a metre down, so the floor's surface is at y = 0. It
    // reaches 10 m from the origin each way.
    Box({0, -0.5f, 0}, {20, 1, 20});
    c_->SetViewPoint({0, 1.5f, 0});
    Aim(0, 0);
  }
  void TearDown() override {
    settings_->PhysicsQuerySettings.CharacterLayers = savedSettings_[0];
    for (auto& o : made_) engine::Object::DestroyImmediate(o.get());
    // The registry and the caches may still refer to models destroyed in the loop above; clearing
    // them keeps the next test from finding these.
    StateRegistry::Clear();
    world::PrefabCache::Clear();
    world::PrefabCacheB::Clear();
    DeployableToolWorld::TearDown();
  }
  template <class T>
  T& MakeTool(engine::Object& config) {
    // The asset is set before the controller is adopted, so the controller finds its config from
    // the start. The config is a member of the fixture and outlives the test body.
    item_->SetAsset(engine::Ref<engine::Object>(&config));
    T& t = Adopt<T>(*item_);
    PutInHands();
    agent_->SetHeldController(&t);
    return t;
  }
  // Builds a box that queries in the same frame can already hit. The newest box is always
  // made_.back(), which the tests rely on to retag it or to remove it early. An id, if given, sits
  // on the same object as the collider.
  engine::GameObject& Box(Vector3 centre, Vector3 size, int layer = 0, std::optional<ecs::PackedId> id = {}) {
    auto o = engine::GameObject::Create("Box");
    o->transform()->SetPosition(centre);
    o->AddComponent<engine::BoxCollider>()->SetSize(size);
    o->SetLayer(layer);
    if (id) o->AddComponent<PackedIdHolder>()->SetId(id);
    made_.push_back(o);
    engine::Physics::SyncTransforms();
    return *o;
  }
  /// The aim pitched down and turned by the angles (degrees); the view keeps the yaw.
  void Aim(float pitch, float yaw) {
    // Pitch goes to the aim alone, while yaw goes to both the aim and the view. Tests that need
    // the two to differ set the view again afterwards.
    c_->SetAimRotation(Quaternion::Euler(pitch, yaw, 0));
    c_->StoreViewYawRotation(Quaternion::Euler(0, yaw, 0));
  }
  /// An anchor model filed under the kind: anchor i sits i metres along x from the model.
  world::AnchorSet& FileAnchors(int64_t kind, int count) {
    auto model = engine::GameObject::Create("Anchors");
    auto set = model->AddComponent<world::AnchorSet>();
    set->root = model->transform();
    for (int i = 0; i < count; ++i) {
      auto anchor = engine::GameObject::Create("Anchor");
      anchor->transform()->SetParent(model->transform(), false);
      // The spacing makes an anchor's index readable from a pose: a hand at x = 2 in the model's
      // frame means anchor 2.
      anchor->transform()->SetLocalPosition({static_cast<float>(i), 0, 0});
      set->anchors.push_back(anchor->transform());
      made_.push_back(anchor);
    }
    made_.push_back(model);
    StateRegistry::Set(kind, set);
    return *set;
  }
  static ecs::PackedId Id(uint32_t kind, uint32_t n) { return ecs::PackedId(PackedIdUtil::Compose(kind, 1, n, 0)); }
  // An unchecked cast: pass just states that are DeployableToolPoseState, such as the place start
  // and the recall start.
  static LerpData PoseOf(ActionState* s) { return static_cast<DeployableToolPoseState*>(s)->GetPose(); }

  settings::BattleSettings* settings_ = nullptr;
  std::array<int32_t, 1> savedSettings_{};
  std::vector<engine::Ref<engine::GameObject>> made_;
};

// The interceptor with a 3 m search ray. Surface mask 1 is layer 0, where Box puts things by
// default, so floors, ledges and walls count as surfaces, while a blocker has to be put on
// kBlockingLayer on purpose.
class Interceptors : public PlacedTools {
 protected:
  void SetUp() override {
    PlacedTools::SetUp();
    config_.SurfaceMask = 1;
    config_.BlockingMask = 1 << kBlockingLayer;
    config_.RayDistance = 3;
    config_.OverlapBox = {{0, 0, 0}, {0.5f, 0.5f, 0.5f}};
  }
  InterceptorController& Make() { return MakeTool<InterceptorController>(config_); }
  /// A wall whose face is at z = 1.5, spanning the given heights and x range.
  void Wall(float bottom = 0, float top = 3, float left = -2, float right = 2) {
    // The box is 0.2 m thick around z = 1.6, which puts the near face at 1.5. The height and width
    // arguments are edges, turned here into a centre and a size.
    Box({(left + right) / 2, (bottom + top) / 2, 1.6f}, {right - left, top - bottom, 0.2f});
  }
  settings::InterceptorConfig config_;
};

TEST_F(Interceptors, AFloorHitWithinTheHeightToleranceIsFloorAnythingElseTriesTheWall) {
  Wall();
  struct Case {
    float ledge;  ///< top of a ledge in front; the aim hits it
    bool floor;
  };
  for (const Case& c : {Case{0.2f, true}, Case{0.5f, false}}) {
    SCOPED_TRACE(c.ledge);
    engine::GameObject& ledge = Box({0, c.ledge / 2, 0.6f}, {2, c.ledge, 1.0f});
    InterceptorController& t = Make();
    Aim(60, 0);
    ASSERT_TRUE(t.IsPlacementValid());
    EXPECT_EQ(t.IsFloorMode(), c.floor);
    if (c.floor) {
      // The pose is at height 0 and not on the ledge: the ledge decides that this is floor, but
      // not where the device goes.
      EXPECT_EQ(t.GetPreviewPose().GetPosition(), Vector3(0, 0, 0.8f)) << "the floor offset's length ahead";
      EXPECT_TRUE(t.GetPreviewPose().IsPointingDown());
    } else {
      EXPECT_NEAR(t.GetPreviewPose().GetPosition().z, 1.49f, 1e-4f) << "just off the wall";
      EXPECT_NEAR(Quaternion::Angle(t.GetPreviewPose().GetRotation(), Quaternion::identity()), 0, 0.01f)
          << "facing out of the wall";
    }
    // Without this the next case would meet both ledges. The ledge is the last box made, so
    // popping one entry removes the right one.
    engine::Object::DestroyImmediate(&ledge);
    made_.pop_back();
    engine::Physics::SyncTransforms();
  }
}

// The wall is tested at a fixed point 1.5 m up. 80 degrees still passes and 80.5 doesn't. Around
// the point, wall ending 0.15 m above or below is too little and 0.25 m above is enough; sideways,
// 0.1 m is too little and 0.2 m is enough.
TEST_F(Interceptors, TheWallMustFaceTheAimWithinEightyDegreesAndGoOnAroundTheDevice) {
  struct Case {
    const char* name;
    float bottom, top, left, right, yaw;
    bool accepted;
  };
  const Vector3 point(0, 1.5f, 1.5f);
  for (const Case& c : {Case{"full wall", 0, 3, -2, 2, 0, true}, Case{"exactly 80", 0, 3, -2, 2, 80, true},
                        Case{"past 80", 0, 3, -2, 2, 80.5f, false}, Case{"ends 0.15 above", 0, 1.65f, -2, 2, 0, false},
                        Case{"ends 0.15 below", 1.35f, 3, -2, 2, 0, false},
                        Case{"ends 0.25 above", 0, 1.75f, -2, 2, 0, true},
                        Case{"ends 0.1 aside", 0, 3, -2, 0.1f, 0, false}, Case{"ends 0.2 aside", 0, 3, -2, 0.2f, 0, true}}) {
    SCOPED_TRACE(c.name);
    const size_t mark = made_.size();
    Wall(c.bottom, c.top, c.left, c.right);
    InterceptorController& t = Make();
    Aim(0, c.yaw);
    // Aim turned the view along with the aim; setting the view back leaves the aim's angle as the
    // one thing that changes.
    c_->StoreViewYawRotation(Quaternion::identity());
    t.IsPlacementValid();  // copies the character's values
    EXPECT_EQ(t.WallTest(point, 1), c.accepted);
    // Removes this case's wall, so a larger one from an earlier case can't fill in for a missing
    // edge.
    for (size_t i = mark; i < made_.size(); ++i) engine::Object::DestroyImmediate(made_[i].get());
    made_.resize(mark);
    engine::Physics::SyncTransforms();
  }
}

// Starts from an accepted wall and adds one obstacle at a time, so each refusal has a single
// cause.
TEST_F(Interceptors, AnExcludedTagOrABlockedClearanceRefusesTheWall) {
  Wall();
  InterceptorController& t = Make();
  t.IsPlacementValid();
  const Vector3 point(0, 1.5f, 1.5f);
  ASSERT_TRUE(t.WallTest(point, 1));
  made_.back()->SetTag(InterceptorController::kExcludedTags[1]);
  EXPECT_FALSE(t.WallTest(point, 1));
  // The tag is taken off again before the next check; otherwise the refusal below could still come
  // from it.
  made_.back()->SetTag("Untagged");
  // A thin plate from z 1.46 to 1.48, just in front of the wall's face at 1.5. It lies on the
  // blocking layer, so it counts against the clearance.
  Box({0, 1.5f, 1.47f}, {0.1f, 0.1f, 0.02f}, kBlockingLayer);
  EXPECT_FALSE(t.WallTest(point, 1)) << "something in the device's box";
}

// The same obstacle stops a new preview but not a placing already under way, so brushing past
// something at the edge doesn't break off the work.
TEST_F(Interceptors, PlacingReTestsWithTheNarrowerPath) {
  InterceptorController& t = Make();
  Aim(60, 0);
  ASSERT_TRUE(t.IsPlacementValid());
  ASSERT_TRUE(t.IsFloorMode());
  // No place start runs here to fill the placement pose, so the test copies the accepted preview
  // into it.
  t.GetPlacementPose().SetPosition(t.GetPreviewPose().GetPosition());
  // Beside the way to the device: inside a full-width path, outside a 0.6 one.
  Box({0.32f, 0.5f, 0.4f}, {0.1f, 1, 0.4f}, kCharacterLayer);
  EXPECT_TRUE(t.CanKeepPlacing());
  // Same point, but with the preview's path scale. The box starts 0.27 m to the side, so the
  // path's width is what decides.
  EXPECT_FALSE(t.FloorTest(t.GetPlacementPose().GetPosition(), InterceptorController::kPreviewPathScale));
  EXPECT_FALSE(t.IsPlacementValid());
}

// The report names the objects touching the device, each id once, and needs at least two of them.
// With fewer, the list is emptied but the entry is still sent, with a count of 0.
TEST_F(Interceptors, TheReportLeavesOutKinds5And41AndClearsAListOfTooFewIds) {
  item_->Set(battle::prop::SetItemCount{}, 2);
  InterceptorController& t = Make();
  // Far enough from the character that the boxes here are the ones with ids around the device.
  t.GetPlacementPose().SetPosition({10, 0, 0});
  const ecs::PackedId a = Id(9, 1), b = Id(9, 2);
  Box({10, 0, 0}, {0.2f, 0.2f, 0.2f}, 0, a);
  Box({10.1f, 0, 0}, {0.2f, 0.2f, 0.2f}, 0, b);
  Box({9.9f, 0, 0}, {0.2f, 0.2f, 0.2f}, 0, Id(5, 3));
  EXPECT_EQ(t.SpawnObject(), nullptr) << "the server makes the object";
  EXPECT_EQ(t.GetPlacementIds(), (std::vector<ecs::PackedId>{a, b}));
  ASSERT_EQ(Count(362), 1u);
  EXPECT_EQ(std::get<1>(Sent(362)[0]), 2);
  // The last value of the entry is the new device's own id, of kind 38.
  EXPECT_EQ(PackedIdUtil::GetKind(static_cast<uint64_t>(std::get<3>(Sent(362)[0]))), 38u);
  EXPECT_EQ(item_->GetUseCount(), 1);
  EXPECT_TRUE(objects_.empty());

  // Ten metres from the first group and past the edge of the floor, so none of the earlier boxes
  // is found again.
  t.GetPlacementPose().SetPosition({20, 0, 0});
  const ecs::PackedId one = Id(9, 4);
  // Three colliders share one id, as the parts of one object would. They count once, and the box
  // of kind 41 doesn't count, which leaves one id, below the minimum.
  for (float dz : {-0.1f, 0.0f, 0.1f}) Box({20, 0, dz}, {0.2f, 0.2f, 0.2f}, 0, one);
  Box({20.1f, 0, 0}, {0.2f, 0.2f, 0.2f}, 0, Id(41, 5));
  t.SpawnObject();
  EXPECT_TRUE(t.GetPlacementIds().empty()) << "four colliders, one id";
  EXPECT_EQ(std::get<1>(Sent(362)[1]), 0);
}

// A pitch of 90 degrees turns the device's forward axis to the ground. Placing reads this from the
// placement pose, while recalling reads a flag of its own, because the recalled device isn't the
// one being placed.
TEST_F(Interceptors, ActionsFollowWhetherTheDevicePointsDown) {
  InterceptorController& t = Make();
  for (bool down : {true, false}) {
    t.GetPlacementPose().SetRotation(down ? Quaternion::Euler(90, 0, 0) : Quaternion::identity());
    t.PlayPlaceAction();
    EXPECT_EQ(std::get<1>(Sent(193).back()), down ? 12 : 22);
    t.SetRecalledPointsDown(down);
    // Switched on first, so the check at the end shows that the recall action switched the item
    // off.
    battle::CommandCenter::SetActive(item_.get(), true);
    t.PlayRecallAction();
    EXPECT_EQ(std::get<1>(Sent(193).back()), down ? 13 : 23);
    EXPECT_FALSE(item_->Get(battle::prop::SetActive{}));
  }
}

// The body's anchor depends on the motion state and on whether the device points down; the view
// point is anchor 4 in each case. With the model at (0, 0, 1), the expected place is that point
// plus the anchor's offset turned by the device: anchor 3 on a wall with no rotation gives (3, 0,
// 1).
TEST_F(Interceptors, ThePlaceStartPosesTheHandsAtTheAnchorsOfTheMotionState) {
  config_.StandDownAnchor = 5;
  FileAnchors(InterceptorController::kObjectKind, 6);
  InterceptorController& t = Make();
  struct Case {
    int32_t motion;
    bool down;
    float anchor;
  };
  t.GetPreviewPose().SetPosition({0, 0, 1});
  for (const Case& c : {Case{1, true, 5}, Case{2, false, 1}, Case{3, true, 2}, Case{3, false, 3}, Case{5, true, 0}}) {
    SCOPED_TRACE(c.motion * 10 + c.down);
    c_->GetMotionStateRef().Id = c.motion;
    t.GetPreviewPose().SetRotation(c.down ? Quaternion::Euler(90, 0, 0) : Quaternion::identity());
    t.GetPlaceStartState()->Enter();
    const LerpData pose = PoseOf(t.GetPlaceStartState());
    const Quaternion r = t.GetPreviewPose().GetRotation();
    ASSERT_TRUE(pose.Position);
    EXPECT_LT(Vector3::Distance(*pose.Position, Vector3(0, 0, 1) + r * Vector3(c.anchor, 0, 0)), 1e-4f);
    EXPECT_LT(Vector3::Distance(*pose.ViewPoint, Vector3(0, 0, 1) + r * Vector3(4, 0, 0)), 1e-4f);
    EXPECT_FLOAT_EQ(pose.Duration, 0.2f);
    EXPECT_TRUE(pose.AimRotationB && pose.LookRotation);
    // Leaves the state, so the next case enters it anew and gets a newly built pose.
    t.GetDefaultState()->Enter();
  }
  c_->GetMotionStateRef().Id = 1;
  Aim(60, 0);
  // The poses above were written by hand. Floor mode comes from a real placement test, so one has
  // to succeed before the state is entered.
  ASSERT_TRUE(t.IsPlacementValid() && t.IsFloorMode());
  t.GetPlaceStartState()->Enter();
  // The state's pose and the data sent out are separate copies: dropping the second aim rotation
  // from the sent one must not change the state's record. The aim was at 60 degrees, and the sent
  // pitch is 70.
  const LerpData sent = t.GetPendingLerpData();
  EXPECT_FALSE(sent.AimRotationB) << "a floor device aims the hands down instead";
  EXPECT_EQ(sent.AimRotation, Quaternion::Euler(70, 0, 0));
  EXPECT_TRUE(PoseOf(t.GetPlaceStartState()).AimRotationB) << "the state's own record keeps it";
}

// The facing comes from the object lying in the world, found by its id, so it must be added before
// the recall is requested.
TEST_F(Interceptors, TheRecallStartReadsTheRecalledDevicesFacing) {
  InterceptorController& t = Make();
  const ecs::PackedId id(PackedIdUtil::Compose(38, 1, 2, 3));
  LyingObject device(id, {0, 0, 1}, Quaternion::Euler(90, 0, 0));
  Context().AddWorldObject(&device);
  AimOperation(id);
  t.RequestRecall();
  ASSERT_EQ(Current(t), t.GetRecallStartState());
  EXPECT_TRUE(t.RecalledPointsDown());
  const LerpData pose = PoseOf(t.GetRecallStartState());
  EXPECT_EQ(pose.PositionB, c_->GetPosition()) << "the character stays";
  t.GetDefaultState()->Enter();
  // The device is a local variable; the context must let go of its pointer before the test ends.
  Context().RemoveWorldObject(id);
}

/// The floor tools on a floor whose check box (0.5 m, 1 m ahead) is pushed clear of a post.
class FloorTools : public PlacedTools {
 protected:
  void SetUp() override {
    PlacedTools::SetUp();
    for (settings::FloorToolConfig* c : {static_cast<settings::FloorToolConfig*>(&pack_),
                                         static_cast<settings::FloorToolConfig*>(&wire_)}) {
      // The box is centred 0.25 m up and 0.5 m high, so it stands exactly on the floor. Its mask
      // takes in layer 0 and the character layer, where the tests put their obstacles.
      c->CheckBox = {{0, 0.25f, 1}, {0.5f, 0.5f, 0.5f}, 1 | (1 << kCharacterLayer)};
      c->PlaceOffset = {0, 0, 1};
      c->PlaceTime = 1;
      c->RecallTime = 2;
    }
  }
  settings::SupplyPackConfig pack_;
  settings::WireObstacleConfig wire_;
  // Owns the packs made by the factory in these tests, which hands the controller plain pointers
  // to them.
  std::vector<std::unique_ptr<LyingObject>> packs_;
};

// Runs the same steps for both floor tools: first a free floor, then a block that can't be
// avoided.
TEST_F(FloorTools, AFreeSpotIsPreviewedAheadAndNoSpotLeavesTheSearchsHint) {
  for (bool pack : {true, false}) {
    SCOPED_TRACE(pack ? "pack" : "wire");
    // The cast on one branch makes both sides references to the base class; the two controller
    // types alone would give the conditional no common type.
    FloorToolController& t = pack ? static_cast<FloorToolController&>(MakeTool<SupplyPackController>(pack_))
                                  : MakeTool<WireObstacleController>(wire_);
    t.UpdatePlacement();
    ASSERT_TRUE(t.IsPlacementValid());
    EXPECT_EQ(t.GetPreviewPose().GetPosition(), Vector3(0, 0, 1));
    // The block covers x from -1 to 1 and z from 0 to 2, too wide for the 0.5 m box to be pushed
    // out of.
    Box({0, 0.5f, 1}, {2, 1, 2}, kCharacterLayer);
    // Cleared first, so the hint read below must come from this search.
    battle::BattleHints::GetInstance().SetPendingHint(0);
    t.UpdatePlacement();
    EXPECT_FALSE(t.IsPlacementValid());
    EXPECT_EQ(battle::BattleHints::GetInstance().GetPendingHint(), settings_->HintTextIds.NoRoomToPlace);
    engine::Object::DestroyImmediate(made_.back().get());
    made_.pop_back();
    engine::Physics::SyncTransforms();
  }
}

// The check box reaches x = 0.6 and the post starts at 0.55, so a small push to the left frees it.
// Both tools find that spot; the pack is then refused because the way to it has no ground.
TEST_F(FloorTools, OnlyThePackMustBeReachedOnFoot) {
  // A post pushes the wide box aside; the walk there finds no ground (its layers hold none), while the
  // box stands on its own layers.
  for (bool pack : {true, false}) {
    SCOPED_TRACE(pack ? "pack" : "wire");
    pack_.CheckBox.Size = wire_.CheckBox.Size = {1.2f, 0.5f, 0.5f};
    FloorToolController& t = pack ? static_cast<FloorToolController&>(MakeTool<SupplyPackController>(pack_))
                                  : MakeTool<WireObstacleController>(wire_);
    // No collider is on layer 3, so the walk finds nothing to stand on, while the check box keeps
    // its own mask and still finds the floor.
    settings_->PhysicsQuerySettings.GroundLayers = 1 << 3;
    // An arbitrary value that stays in place if the refusal sets no hint of its own.
    battle::BattleHints::GetInstance().SetPendingHint(77);
    Box({0.7f, 0.5f, 1}, {0.3f, 1, 0.3f}, kCharacterLayer);
    t.UpdatePlacement();
    const bool valid = t.IsPlacementValid();
    // Validity was read above, under the mask without ground. TearDown restores the character
    // layers alone, so this mask has to be reset here.
    settings_->PhysicsQuerySettings.GroundLayers = 1;
    EXPECT_EQ(valid, !pack);
    // The wire's pose must show the push; the pack's refused placement says nothing about it.
    if (!pack) EXPECT_LT(t.GetPreviewPose().GetPosition().x, 0) << "pushed away from the post";
    EXPECT_EQ(battle::BattleHints::GetInstance().GetPendingHint(), 77) << "no new hint";
    engine::Object::DestroyImmediate(made_.back().get());
    made_.pop_back();
    engine::Physics::SyncTransforms();
  }
}

// The body stays at anchor 0 in both stances, and the view point moves from anchor 1 to anchor 2
// in motion state 3. The second half checks that the character is linked to the view of the pack
// it has just placed.
TEST_F(FloorTools, ThePackPosesTheHandsAtItsAnchorsAndKeepsThePlacedPacksView) {
  FileAnchors(SupplyPackController::kObjectKind, 3);
  SupplyPackController& t = MakeTool<SupplyPackController>(pack_);
  t.GetPreviewPose().SetPosition({0, 0, 1});
  for (int32_t motion : {1, 3}) {
    c_->GetMotionStateRef().Id = motion;
    t.GetPlaceStartState()->Enter();
    const LerpData pose = PoseOf(t.GetPlaceStartState());
    EXPECT_EQ(pose.Position, Vector3(0, 0, 1)) << "the body anchor";
    EXPECT_EQ(pose.ViewPoint, Vector3(motion == 3 ? 2.0f : 1.0f, 0, 1)) << "crouching in motion state 3";
    EXPECT_FALSE(pose.LookRotation);
    t.GetDefaultState()->Enter();
  }
  auto view = engine::GameObject::Create("PackView");
  made_.push_back(view);
  battle::SceneObjectFactory::SetMaker([&](ecs::PackedId id, const Vector3& p, const Quaternion& r, int32_t,
                                           int32_t) -> battle::IWorldObject* {
    auto pack = std::make_unique<LyingObject>(id, p, r);
    // Set before the pack is returned, because the controller asks for the view as soon as it has
    // the object.
    pack->view = view;
    packs_.push_back(std::move(pack));
    return packs_.back().get();
  });
  t.SpawnObject();
  EXPECT_EQ(c_->GetLinkedPlacedObject().get(), view.get());
  EXPECT_EQ(Count(362), 1u);
  Context().RemoveWorldObject(packs_.back()->GetId());
}

// 0.8 of a 2 s place is 1.6 s. The steps stop at 1.55 s, with nothing made yet, and at 1.65 s,
// with one object, while the place itself is still running.
TEST_F(FloorTools, AnObjectFactorIsAShareOfThePlaceTimeHoweverLongItIs) {
  pack_.PlaceTime = 2;
  pack_.ObjectFactor = 0.8f;
  SupplyPackController& t = MakeTool<SupplyPackController>(pack_);
  ASSERT_FLOAT_EQ(t.GetPlaceTime(), 2.0f);
  t.GetPlaceStartState()->Enter();
  RunWhileIn(t, t.GetPlaceStartState());
  ASSERT_EQ(Current(t), t.GetPlaceState());
  Step(1.55f);
  EXPECT_TRUE(objects_.empty());
  Step(0.1f);
  EXPECT_EQ(objects_.size(), 1u) << "made at 1.6 s, before the place ends at 2 s";
}

// The request waits for the end of the recall, at 2 s. Until then the preview stands in at the
// wire's place; at 1.9 s it is still shown and nothing has been sent, and at 2.05 s the request is
// out and the preview is hidden.
TEST_F(FloorTools, TheWireAsksForItsRecallOnlyWhenTheRecallEnds) {
  auto placed = engine::GameObject::Create("Wire");
  made_.push_back(placed);
  // Filed before the recall begins, since the preview shown at the wire comes from this cache.
  world::PrefabCache::Preload(WireObstacleController::kObjectKind, placed);
  WireObstacleController& t = MakeTool<WireObstacleController>(wire_);
  const ecs::PackedId id(PackedIdUtil::Compose(28, 1, 2, 3));
  LyingObject wire(id, {0, 0, 1}, Quaternion::identity());
  Context().AddWorldObject(&wire);
  AimOperation(id);
  t.RequestRecall();
  engine::Ref<engine::GameObject> preview = world::PrefabCache::Get(WireObstacleController::kObjectKind);
  EXPECT_TRUE(preview->activeSelf()) << "shown at the wire";
  EXPECT_EQ(preview->transform()->position(), Vector3(0, 0, 1));
  RunWhileIn(t, t.GetRecallStartState());
  ASSERT_EQ(Current(t), t.GetRecallState());
  Step(1.9f);
  EXPECT_EQ(Count(366), 0u) << "no request at the recall mark";
  EXPECT_TRUE(preview->activeSelf());
  Step(0.15f);
  EXPECT_EQ(Current(t), t.GetDefaultState());
  EXPECT_EQ(Count(366), 1u);
  EXPECT_FALSE(preview->activeSelf());
  Context().RemoveWorldObject(id);
}

// Uses a placed pack, with a recall time of 2 s. The anchors are numbered 0, 1 and 2 for body,
// standing and crouching, so with FileAnchors the distance from the model tells which one was
// taken.
class PackUse : public PlacedTools {
 protected:
  void SetUp() override {
    PlacedTools::SetUp();
    config_.RecallTime = 2;
    config_.BodyAnchor = 0;
    config_.StandAnchor = 1;
    config_.CrouchAnchor = 2;
  }
  settings::SupplyPackConfig config_;
};

// This controller can't place anything, so its place start falls straight back to the default
// state. Its work runs in the recall states, and the server hears of it on entering the recall
// state, not at the end.
TEST_F(PackUse, TheUseRunsOnTheRecallPathTellingTheServerAtOnce) {
  SupplyPackUseController& t = MakeTool<SupplyPackUseController>(config_);
  EXPECT_FALSE(t.IsPlacementValid());
  t.GetPlaceStartState()->Enter();
  EXPECT_EQ(Current(t), t.GetDefaultState()) << "nothing to place";

  const ecs::PackedId id(PackedIdUtil::Compose(14, 1, 2, 3));
  LyingObject pack(id, {0, 0, 2}, Quaternion::Euler(0, 90, 0));
  Context().AddWorldObject(&pack);
  AimOperation(id);
  t.RequestRecall();
  EXPECT_EQ(t.GetPlacementPose().GetPosition(), Vector3(0, 0, 2)) << "the placement is the pack's";
  RunWhileIn(t, t.GetRecallStartState());
  ASSERT_EQ(Current(t), t.GetRecallState());
  ASSERT_EQ(Count(374), 1u) << "on entry";
  EXPECT_EQ(Sent(374)[0], (testing::RecordingChannels::Entry{374, item_->GetSlotId(), int64_t(id.value), 0}));
  // Entries of 463 may already have been sent on the way here, so the mark is measured as one more
  // than this count.
  const size_t flags = Count(463);
  // The steps reach 1.75, 1.85 and 2.05 s, on either side of the mark at 1.8 s and past the end at
  // 2 s.
  Step(1.75f);
  EXPECT_EQ(Count(463), flags);
  Step(0.1f);
  EXPECT_EQ(Count(463), flags + 1) << "the stance mark at 1.8 s";
  EXPECT_EQ(Sent(463).back(), (testing::RecordingChannels::Entry{463, 2, 1, 0}));
  EXPECT_EQ(Current(t), t.GetRecallState());
  Step(0.2f);
  EXPECT_EQ(Current(t), t.GetDefaultState()) << "done at 2 s";
  EXPECT_EQ(Count(366), 0u) << "374 stands for the recall request";
  Context().RemoveWorldObject(id);
}

// The character at the origin faces a pack at (2, 0, 0), which is a yaw of 90 degrees. That turns
// the model's x axis to -z, so anchor 1 is at (2, 0, -1). With the pack's own yaw of 180 degrees
// it would be at (1, 0, 0) instead.
TEST_F(PackUse, TheHandsFaceThePackFromWhereTheCharacterStands) {
  FileAnchors(SupplyPackUseController::kObjectKind, 3);
  SupplyPackUseController& t = MakeTool<SupplyPackUseController>(config_);
  const ecs::PackedId id(PackedIdUtil::Compose(14, 1, 2, 3));
  // The pack lies to the character's right, turned away: the anchors follow the facing, not the pack.
  LyingObject pack(id, {2, 0, 0}, Quaternion::Euler(0, 180, 0));
  Context().AddWorldObject(&pack);
  AimOperation(id);
  for (int32_t motion : {1, 3}) {
    SCOPED_TRACE(motion);
    c_->GetMotionStateRef().Id = motion;
    t.RequestRecall();
    const LerpData pose = PoseOf(t.GetRecallStartState());
    // Facing +x: the model's x axis points along -z.
    ASSERT_TRUE(pose.ViewPoint);
    EXPECT_LT(Vector3::Distance(*pose.ViewPoint, Vector3(2, 0, motion == 3 ? -2.0f : -1.0f)), 1e-4f);
    EXPECT_LT(Vector3::Distance(*pose.Position, Vector3(2, 0, 0)), 1e-4f);
    EXPECT_LT(Quaternion::Angle(*pose.Rotation, Quaternion::Euler(0, 90, 0)), 0.01f);
    EXPECT_FALSE(pose.LookRotation || pose.PositionB);
    t.GetDefaultState()->Enter();
  }
  Context().RemoveWorldObject(id);
  // With the pack gone, the target id is set by hand and the state entered directly, so the state
  // itself has to cope with an id that finds nothing.
  t.SetRecallTargetId(id);
  t.GetRecallStartState()->Enter();
  EXPECT_FALSE(PoseOf(t.GetRecallStartState()).Position) << "a pack the battle forgot: no pose";
  EXPECT_EQ(t.GetPlacementPose().GetPosition(), c_->GetPosition()) << "the character's own pose stands in";
}

}  // namespace
}  // namespace kestrel::character
