// Oriented box trigger volumes: corners, point and member tests, the update
// flag, and the enter and exit notices of the volume base.

#include <gtest/gtest.h>

#include <vector>

#include "battle/audio/AudioServices.h"
#include "battle/util/BoundsVolume.h"
#include "engine/EngineFixture.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Transform.h"

namespace kestrel::battle {
namespace {

using engine::Vector3;

struct Member final : IVolumeMember {
  // Gives a member two ways to have no points, a null list and an empty one, and neither may count
  // as inside.
  const std::vector<Vector3>* GetPoints() const override { return hasPoints ? &points : nullptr; }
  void OnVolumeEntered(VolumeBase&) override { ++entered; }
  void OnVolumeExited(VolumeBase&) override { ++exited; }
  std::vector<Vector3> points;
  bool hasPoints = true;
  int entered = 0, exited = 0;
};

class BoundsVolumeTest : public engine::testing::EngineTest {
 protected:
  // The volume is added through object, so object must stay declared before it; members are
  // initialised in declaration order.
  BoundsVolumeTest() : object(engine::GameObject::Create("volume")), volume(object->AddComponent<BoundsVolume>()) {}
  ~BoundsVolumeTest() override {
    engine::Object::DestroyImmediate(object.get());
    // The registry is a singleton: without the release, volumes counted in one test would carry
    // over to the next.
    VolumeRegistry::GetInstance().Release();
  }
  engine::Ref<engine::GameObject> object;
  engine::Ref<BoundsVolume> volume;
};

TEST_F(BoundsVolumeTest, TheDefaultBoxHasItsCornersInOrder) {
  volume->Refresh();
  // The upper four corners come first, then the lower four. Within each group positive z precedes
  // negative z, and x changes fastest, from negative to positive.
  const std::vector<Vector3> expected = {{-.5f, .5f, .5f},   {.5f, .5f, .5f},   {-.5f, .5f, -.5f},  {.5f, .5f, -.5f},
                                         {-.5f, -.5f, .5f},  {.5f, -.5f, .5f},  {-.5f, -.5f, -.5f}, {.5f, -.5f, -.5f}};
  ASSERT_EQ(volume->GetCorners().size(), 8u);
  for (size_t i = 0; i < 8; ++i) EXPECT_LT(Vector3::Distance(volume->GetCorners()[i], expected[i]), 1e-5f) << i;
  EXPECT_EQ(VolumeRegistry::GetInstance().VolumeCount(), 1) << "registered with its shape";
}

TEST_F(BoundsVolumeTest, TheBoxTurnsWithItsTransformAndScalesItsCentreOffset) {
  object->transform()->SetRotation(engine::Quaternion::Euler(0, 90, 0));
  volume->SetSize({4, 1, 1});
  volume->Refresh();
  // The quarter turn about y lays the box's 4-unit x side along world z. It now reaches 2 along z
  // but only 0.5 along x, so 1.9 is inside on one axis and outside on the other.
  EXPECT_TRUE(volume->ContainsPoint({0, 0, 1.9f}));
  EXPECT_FALSE(volume->ContainsPoint({1.9f, 0, 0}));

  object->transform()->SetRotation(engine::Quaternion::identity());
  object->transform()->SetLocalScale({2, 2, 2});
  // The centre is a fraction of the size, not a distance: 0.5 * 4 * 2 = 4. Read as a plain local
  // offset it would give 1.
  volume->SetCenter({0.5f, 0, 0});
  volume->Refresh();
  EXPECT_LT(Vector3::Distance(volume->GetWorldBounds().center, {4, 0, 0}), 1e-4f) << "size 4 times scale 2";
}

TEST_F(BoundsVolumeTest, MembersEnterOnceLeaveOnceAndAnEmptyListIsNeverInside) {
  volume->Refresh();
  Member inside, empty, none;
  inside.points = {{5, 5, 5}, {0.1f, 0, 0}};
  none.hasPoints = false;
  int events = 0;
  volume->Entered = [&events](IVolumeMember*) { ++events; };
  for (Member* m : {&inside, &empty, &none}) VolumeRegistry::GetInstance().AddMember(m);
  volume->UpdateAll();
  EXPECT_EQ(inside.entered, 1) << "one point inside is enough";
  EXPECT_EQ(events, 1);
  EXPECT_FALSE(volume->IsInside(&empty));
  EXPECT_FALSE(volume->IsInside(&none));
  // Now no point is inside. The second update below must not report the exit again.
  inside.points = {{5, 5, 5}};
  volume->UpdateAll();
  volume->UpdateAll();
  EXPECT_EQ(inside.exited, 1);
  // The members are locals and the registry would outlast them, so they are removed before their
  // scope ends.
  for (Member* m : {&inside, &empty, &none}) VolumeRegistry::GetInstance().RemoveMember(m);
}

TEST_F(BoundsVolumeTest, WithTheUpdateFlagOffTheBoxMovesButCornersAndRegistryStay) {
  volume->Refresh();
  const std::vector<Vector3> before = volume->GetCorners();
  // Emptied here so that the zero count at the end proves Refresh did not register the volume
  // again.
  VolumeRegistry::GetInstance().Release();
  volume->updateFlag = false;
  object->transform()->SetPosition({10, 0, 0});
  volume->Refresh();
  EXPECT_TRUE(volume->ContainsPoint({10, 0, 0}));
  EXPECT_EQ(volume->GetCorners(), before);
  EXPECT_EQ(VolumeRegistry::GetInstance().VolumeCount(), 0);
}

}  // namespace
}  // namespace kestrel::battle
