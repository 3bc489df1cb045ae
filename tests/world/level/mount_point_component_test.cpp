// A level mount point: its one stand place while it is seen within reach and
// close to the aim, the hints when it is not, the installed device it offers
// back, and the level prop it belongs to.
#include <gtest/gtest.h>

#include "character/items/MountedObject.h"
#include "render/props/SceneProp.h"
#include "world/WorldFixture.h"
#include "world/level/MountPointComponent.h"

namespace kestrel::world::testing {
namespace {

// Looks at a mount point 2 m ahead from several eyes and aims, and checks the candidate it offers,
// the hint it gives instead and the installed device it gives back. The fixture sets only the
// place, reach and angle, and each test adds a device or a parent prop as it needs. Prop adds
// nothing but Clone(), so that a scene prop with an id can be put above the point.
class Prop final : public render::ScenePropBase {
 public:
  std::unique_ptr<Component> Clone() const override { return std::make_unique<Prop>(*this); }
};

class MountPoints : public WorldTest {
 protected:
  MountPoints() : object_(GameObject::Create("Mount")) {
    object_->transform()->SetPosition({0, 0, 2});
    point_ = object_->AddComponent<MountPointComponent>().get();
    point_->reach = 2.5f;
    point_->maxAngle = 30;
  }
  Ref<GameObject> object_;
  MountPointComponent* point_ = nullptr;
};

TEST_F(MountPoints, ItOffersItsPoseOnlyWithinReachAndCloseToTheAim) {
  struct Case {
    const char* what;
    Vector3 eye, aim;
    int32_t hint;
  };
  const Case cases[] = {
      {"ahead, 2 m", {0, 0, 0}, {0, 0, 1}, 0},
      {"too far", {0, 0, -1}, {0, 0, 1}, character::MountPoint::kHintOutOfReach},
      {"off the aim", {0, 0, 0}, {1, 0, 0}, character::MountPoint::kHintOutOfReach},
  };
  for (const Case& c : cases) {
    std::vector<character::MountCandidate> out;
    EXPECT_EQ(point_->CollectCandidates(c.eye, c.aim, out), c.hint) << c.what;
    // A hint of 0 comes with exactly one candidate, and with another hint the list stays empty.
    EXPECT_EQ(out.size(), c.hint == 0 ? 1u : 0u) << c.what;
    if (!out.empty()) {
      EXPECT_EQ(out[0].point, point_);
      EXPECT_EQ(out[0].kind, 1) << "standing";
      EXPECT_NEAR(out[0].distance, 2, 1e-4f);
      EXPECT_NEAR(out[0].angle, 0, 1e-3f);
    }
  }
}

TEST_F(MountPoints, AnInstalledDeviceMakesItOccupiedAndIsOfferedBack) {
  character::MountedObject device(ecs::PackedId(1), nullptr, 0);
  point_->SetDevice(&device);
  float s1 = -1, s2 = -1;
  EXPECT_EQ(point_->CheckRetrieve({0, 0, 0}, {0, 0, 1}, s1, s2), nullptr) << "not installed yet";
  // Setting the device on the point is not enough: it can be taken back only once it has reached
  // the installed stage.
  device.Set(battle::prop::SetStage{}, character::MountedObject::kInstalledStage);
  std::vector<character::MountCandidate> out;
  EXPECT_EQ(point_->CollectCandidates({0, 0, 0}, {0, 0, 1}, out), character::MountPoint::kHintOccupied);
  EXPECT_EQ(point_->CheckRetrieve({0, 0, 0}, {0, 0, 1}, s1, s2), &device);
  EXPECT_NEAR(s2, 2, 1e-4f);
  EXPECT_EQ(point_->CheckRetrieve({0, 0, -1}, {0, 0, 1}, s1, s2), nullptr) << "out of reach";
}

TEST_F(MountPoints, TheLevelPropIsTheScenePropAboveIt) {
  EXPECT_EQ(point_->GetLevelPropId(), 0);
  Ref<GameObject> prop = GameObject::Create("Prop");
  prop->AddComponent<Prop>()->SetId(42);
  // The id is looked up through the parents at the time of the call, so moving the point under the
  // prop changes the answer from 0 to 42.
  object_->transform()->SetParent(prop->transform());
  EXPECT_EQ(point_->GetLevelPropId(), 42);
  point_->SetSlotByte(3);
  EXPECT_EQ(point_->GetSpawnSlotIndex(), 3);
}

}  // namespace
}  // namespace kestrel::world::testing
