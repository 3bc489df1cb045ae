// The Explosive charge: the surface probe and its kind lists, the three-ray
// majority, the charge's pose and yaw, and what a deploy reports.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DeployableToolWorld.h"
#include "battle/ObjectOwner.h"
#include "battle/systems/BattleHints.h"
#include "character/items/ExplosiveController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "settings/BattleSettings.h"
#include "settings/PlaceableDeviceConfig.h"

namespace kestrel::character {
namespace {

using engine::Quaternion;
using engine::Vector3;

/// A battle object behind colliders.
class Surface final : public battle::IBattleObject {
 public:
  explicit Surface(ecs::PackedId id) : id_(id) {}
  ecs::PackedId GetId() const override { return id_; }
  battle::BuffSet* GetBuffSet() override { return nullptr; }

 private:
  ecs::PackedId id_;
};

/// One of the item's charges, attached to an object.
class Charge final : public IPlacedObject, public IAttachedCharge {
 public:
  // Takes the id of the object the charge sits on, which is what the probe compares with the
  // surface it hits.
  explicit Charge(std::optional<ecs::PackedId> on) : on_(on) {}
  std::optional<ecs::PackedId> GetAttachedId() const override { return on_; }
  ecs::PackedId GetId() const override { return ecs::PackedId(PackedIdUtil::Compose(31, 1, 1, 0)); }
  Vector3 GetPosition() const override { return {}; }
  Quaternion GetRotation() const override { return Quaternion::identity(); }
  engine::Ref<engine::Transform> GetTransform() const override { return {}; }
  Vector3 GetAimPoint() const override { return {}; }
  // Nothing to do, because this charge has no colliders that a query could hit.
  void ExcludeFromQueries() override {}
  void RestoreQueries() override {}

 private:
  std::optional<ecs::PackedId> on_;
};

class ExplosiveItem final : public Equipment, public IPlaceableDevice {
 public:
  using Equipment::Equipment;
  const settings::PlaceableDeviceConfig* GetDeviceConfig() const override { return GetExplosiveConfig(); }
  // Differs from the id of Charge in its third field, so the deploy report cannot be confused with
  // a charge already placed.
  ecs::PackedId GetDeviceId() override { return ecs::PackedId(PackedIdUtil::Compose(31, 1, 9, 0)); }
  IPlacedObject* GetHeldObject() const override { return nullptr; }
  const std::vector<IPlacedObject*>& GetPlacedObjects() const override { return placed; }
  IPlacementProgressView* GetProgressView() const override { return nullptr; }
  engine::Ref<engine::GameObject> GetPreviewObject() const override { return {}; }
  battle::IProperty<battle::prop::SetActive>* GetCarriedModel() const override { return nullptr; }
  bool IsSearchEnabled() const override { return true; }
  const config::EquipmentRowC* GetHintRow() const override { return nullptr; }
  int32_t GetItemId() const override { return 31; }
  // Borrowed pointers to charges that live in a test's body; Clear empties the list between cases.
  std::vector<IPlacedObject*> placed;
};

// The first three are accepted as surfaces. A fixture may also be taken close behind a cover, and
// a wall behind a charged wall. kBlocking stops the probe, and kForeign is in none of the lists.
constexpr uint32_t kWall = 20, kPart = 21, kFixture = 22, kBlocking = 7, kForeign = 9;

/// The character at the origin, eye 1.5 m up, aiming along +z at walls across its path.
class Explosives : public testing::DeployableToolWorld {
 protected:
  void SetUp() override {
    DeployableToolWorld::SetUp();
    config_.SurfaceKinds = {kWall, kPart, kFixture};
    config_.BlockingKinds = {kBlocking};
    config_.NearJoinKinds = {kFixture};
    config_.SameKindJoinKinds = {kWall};
    config_.ProbeDistance = 3;
    config_.SideProbeOffset = 0.2f;
    // How far behind a cover a near-join surface may be and still be taken.
    config_.JoinDistance = 0.1f;
    config_.ChargeBounds = {{0, 0.05f, 0}, {0.3f, 0.1f, 0.3f}};
    {
      kestrel::testing::LogCapture quiet;
      explosive_ = std::make_unique<ExplosiveItem>(kGrenade, c_.get());
    }
    // The item refers to the fixture's own config_, so a test can change its fields after SetUp.
    explosive_->SetAsset(engine::Ref<engine::Object>(&config_));
    c_->SetViewPoint({0, 1.5f, 0});
    c_->SetAimRotation(Quaternion::identity());
    hints_ = &settings::BattleSettings::GetInstance().DeployPlacement;
  }
  void TearDown() override {
    Clear();
    DeployableToolWorld::TearDown();
  }
  ExplosiveController& Make() { return Adopt<ExplosiveController>(*explosive_); }
  /// A wall across the aim at depth z (its face toward the character at z - 0.05), `width` wide at x.
  void Wall(float z, std::optional<ecs::PackedId> id, float x = 0, float width = 2, float yaw = 0) {
    auto o = engine::GameObject::Create("Wall");
    // Centred at eye height, so that the level aim ray meets it.
    o->transform()->SetPosition({x, 1.5f, z});
    o->transform()->SetRotation(Quaternion::Euler(0, yaw, 0));
    o->AddComponent<engine::BoxCollider>()->SetSize({width, 2, 0.1f});
    // Without an id the wall gets no owner and acts as a plain cover.
    if (id) {
      // The owner component is given a raw pointer, so surfaces_ keeps the object alive; Clear
      // destroys the walls before it empties surfaces_.
      surfaces_.push_back(std::make_unique<Surface>(*id));
      o->AddComponent<battle::ObjectOwner>()->SetObject(surfaces_.back().get());
    }
    made_.push_back(o);
    engine::Physics::SyncTransforms();
  }
  void Clear() {
    for (auto& o : made_) engine::Object::DestroyImmediate(o.get());
    made_.clear();
    surfaces_.clear();
    explosive_->placed.clear();
    // Takes the destroyed walls out of the physics world, so the next probe cannot hit them.
    engine::Physics::SyncTransforms();
  }
  static ecs::PackedId Id(uint32_t kind, uint32_t number, uint32_t part = 0) {
    return ecs::PackedId(PackedIdUtil::Compose(kind, number, part, 0));
  }
  bool Probe(ExplosiveController& t) {
    // Wipes the last hint, so whatever Pending returns comes from this probe.
    battle::BattleHints::GetInstance().SetPendingHint(0);
    t.UpdatePlacement();
    return t.IsPlacementValid();
  }
  int32_t Pending() const { return battle::BattleHints::GetInstance().GetPendingHint(); }

  settings::ExplosiveConfig config_;
  std::unique_ptr<ExplosiveItem> explosive_;
  const settings::BattleSettings::DeployPlacementGroup* hints_ = nullptr;
  std::vector<std::unique_ptr<Surface>> surfaces_;
  std::vector<engine::Ref<engine::GameObject>> made_;
};

TEST_F(Explosives, TheCentreProbeTakesTheFirstAcceptableSurfaceAndNamesWhyNot) {
  ExplosiveController& t = Make();
  const ecs::PackedId wall = Id(kWall, 5), part = Id(kPart, 6, 1);
  struct Case {
    const char* name;
    std::function<void()> build;
    bool valid;
    int32_t hint;  ///< the pending hint when invalid
    std::optional<ecs::PackedId> target;
  };
  // The second charge sits on part 2 of object 6 while the probe will hit part 1: a charge on one
  // part closes the whole object.
  Charge onWall(wall), onOtherPart(Id(kPart, 6, 2));
  // Depths are wall centres, and as the walls are equally thick their difference is the gap
  // between faces. The fixture at 1.05 is 0.05 behind the cover, within the join distance of 0.1;
  // at 1.3 it is 0.3 behind and is refused. The wall behind a charged wall is taken at 0.5, so
  // that rule does not use the join distance.
  const std::vector<Case> cases = {
      {"nothing", [] {}, false, hints_->NoSurfaceHint, {}},
      {"no id, then a foreign kind", [&] { Wall(1, {}), Wall(1.5f, Id(kForeign, 1)); }, false, hints_->BadSurfaceHint, {}},
      {"a blocking kind before a wall", [&] { Wall(1, Id(kBlocking, 1)), Wall(1.5f, wall); }, false,
       hints_->BadSurfaceHint, {}},
      {"a wall behind an id-less cover", [&] { Wall(1, {}), Wall(1.5f, wall); }, false, hints_->BadSurfaceHint, {}},
      {"the wall carries an own charge", [&] { Wall(1, wall), Wall(1.5f, Id(kForeign, 2)), explosive_->placed = {&onWall}; },
       false, hints_->OwnChargeHint, {}},
      {"another part of a charged object", [&] { Wall(1, part), explosive_->placed = {&onOtherPart}; }, false,
       hints_->OwnChargeHint, {}},
      {"a fixture close behind a cover", [&] { Wall(1, {}), Wall(1.05f, Id(kFixture, 3)); }, true, 0, Id(kFixture, 3)},
      {"a fixture far behind a cover", [&] { Wall(1, {}), Wall(1.3f, Id(kFixture, 3)); }, false, hints_->BadSurfaceHint,
       {}},
      {"a wall behind a charged wall", [&] { Wall(1, wall), Wall(1.5f, Id(kWall, 7)), explosive_->placed = {&onWall}; }, true,
       0, Id(kWall, 7)},
      {"a wall behind a foreign kind", [&] { Wall(1, Id(kForeign, 1)), Wall(1.5f, Id(kWall, 7)); }, false,
       hints_->BadSurfaceHint, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.build();
    const bool valid = Probe(t);
    EXPECT_EQ(valid, c.valid);
    // The hint explains a refusal, so it is compared only when the placement is invalid.
    if (!c.valid) EXPECT_EQ(Pending(), c.hint);
    if (c.valid) EXPECT_EQ(t.GetLivePose().GetLinkedId(), c.target);
    Clear();
  }
}

TEST_F(Explosives, SideRaysPlaceOnlyTogether) {
  ExplosiveController& t = Make();
  // The centre ray finds nothing; one side ray a wall.
  Wall(1, Id(kWall, 1), 0.22f, 0.1f);
  // The wall covers x from 0.17 to 0.27, so it meets the side ray at 0.2 and misses the centre
  // one.
  EXPECT_FALSE(Probe(t)) << "one side is not a majority";
  EXPECT_EQ(Pending(), hints_->NoSurfaceHint) << "the centre ray's hint";
  // Turned by 10 degrees and set deeper than the first, so that a mean can be told from either
  // side's own result.
  Wall(1.2f, Id(kWall, 2), -0.22f, 0.1f, 10);
  ASSERT_TRUE(Probe(t));
  // The walls' faces are 0.05 in front of their centres; the charge stands 0.05 off them.
  const Vector3 first(0.2f, 1.5f, 0.9f);
  const Vector3 normal = Quaternion::Euler(0, 10, 0) * Vector3(0, 0, -1);
  const Vector3 face = Vector3(-0.22f, 1.5f, 1.2f) + normal * 0.05f, origin(-0.2f, 1.5f, 0);
  // Where the side ray meets the turned face: the distance to the face's plane along its normal,
  // divided by how much of +z runs along that normal. It comes to about 1.15 m.
  const float along = Vector3::Dot(face - origin, normal) / Vector3::Dot(Vector3(0, 0, 1), normal);
  const Vector3 second = origin + Vector3(0, 0, along) + normal * 0.05f;
  EXPECT_LT(Vector3::Distance(t.GetLivePose().GetPosition(), (first + second) * 0.5f), 1e-3f) << "the mean";
  // Only the positions are averaged. The rotation is taken whole from the second side: up is
  // tilted onto its normal, after the yaw of 10 degrees.
  const Quaternion expected = Quaternion::FromToRotation(Vector3::up(), normal) * Quaternion::Euler(0, 10, 0);
  EXPECT_LT(Quaternion::Angle(t.GetLivePose().GetRotation(), expected), 0.05f) << "the second side's rotation";
}

TEST_F(Explosives, ARandomYawStaysWhileTheTargetDoesAndIsDrawnAgainByTheRule) {
  config_.RandomYaw = true;
  config_.YawRerollDelay = 0.5f;
  ExplosiveController& t = Make();
  Wall(1, Id(kWall, 1));
  ASSERT_TRUE(Probe(t));
  ASSERT_TRUE(Probe(t));  // the first target draws once more as it comes
  const Quaternion first = t.GetLivePose().GetRotation();
  // Time passes between these probes, so a yaw drawn per probe or per frame would show up here.
  for (int i = 0; i < 3; ++i) {
    Tick(0.1f);
    ASSERT_TRUE(Probe(t));
    EXPECT_EQ(t.GetLivePose().GetRotation(), first) << "same target, same yaw";
  }
  Clear();
  // Same place and shape with another number, so the id alone makes it a new target.
  Wall(1, Id(kWall, 2));
  Probe(t);
  EXPECT_TRUE(t.GetRerollFlag()) << "a new target";
  // The probe that meets the new target only raises the flag; the yaw is drawn in this next one,
  // so the comparison has to wait for it.
  Probe(t);
  EXPECT_GT(Quaternion::Angle(t.GetLivePose().GetRotation(), first), 0.01f) << "drawn again";

  // A short pause keeps the yaw; a long one draws again.
  Clear();
  Probe(t);
  // Shorter than the delay of 0.5 s.
  Tick(0.2f);
  Probe(t);
  // The same id as before the pause, so only the length of the pause can decide about a new draw.
  Wall(1, Id(kWall, 2));
  Probe(t);
  EXPECT_FALSE(t.GetRerollFlag());
  Clear();
  // Four steps of 0.2 s make 0.8 s without a surface, longer than the 0.5 s delay.
  for (int i = 0; i < 4; ++i) {
    Tick(0.2f);
    Probe(t);
  }
  Wall(1, Id(kWall, 2));
  Probe(t);
  EXPECT_TRUE(t.GetRerollFlag()) << "invalid for longer than the delay";
}

TEST_F(Explosives, TheDeployReportsThePoseItStartedWithAndOnlySurfacesOverlapped) {
  config_.DeployLeadTime = 0.1f;
  config_.DeployTime = 1;
  config_.DeploySplit = 0.5f;
  config_.DeviceBounds = {{0, 0, 0}, {1, 1, 1}};
  ExplosiveController& t = Make();
  Wall(1, Id(kWall, 1));
  // Inside the device's box: a second surface and a foreign object.
  Wall(1.1f, Id(kFixture, 4), 0.4f, 0.2f);
  // Both extra walls lie between 0.3 and 0.5 from the middle, outside the rays at 0 and 0.2, so
  // they cannot influence the probe; only the 1 m device box reaches them.
  Wall(1.1f, Id(kForeign, 5), -0.4f, 0.2f);
  ASSERT_TRUE(Probe(t));
  // Read before the deploy starts, to compare with the position it keeps.
  const Vector3 at = t.GetLivePose().GetPosition();
  t.GetDeployState()->Enter();
  EXPECT_EQ(t.GetDeployPosition(), at);
  // The first step covers the 0.1 s lead, the second the split at half of the 1 s deploy, so the
  // report is out by 0.7 s.
  Step(0.15f);
  Step(0.55f);
  ASSERT_EQ(Count(362), 1u);
  EXPECT_EQ(std::get<1>(Sent(362)[0]), 2) << "the wall and the fixture, not the foreign object";
  EXPECT_EQ(std::get<3>(Sent(362)[0]), int64_t(explosive_->GetDeviceId().value));
  // Kind 2 is reported although it is in none of the surface lists, so the report follows a rule
  // of its own.
  EXPECT_TRUE(t.IsReportedOverlap(Id(2, 1)));
  EXPECT_FALSE(t.IsReportedOverlap(Id(kForeign, 1)));
}

}  // namespace
}  // namespace kestrel::character
