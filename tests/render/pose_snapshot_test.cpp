// The pose snapshot: the active hierarchy's local poses at awake, put back
// on restore; inactive objects and scale are left alone.
#include "render/PoseSnapshot.h"

#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "engine/Player.h"

namespace kestrel {
namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

// Covers which transforms the snapshot keeps and which parts of a pose it puts back.
TEST(PoseSnapshotTest, RestorePutsBackTheActiveHierarchysLocalPoseAtAwake) {
  engine::Player player;
  auto root = GameObject::Create("Root");
  auto arm = GameObject::Create("Arm");
  auto hidden = GameObject::Create("Hidden");
  arm->transform()->SetParent(root->transform(), false);
  hidden->transform()->SetParent(arm->transform(), false);
  arm->transform()->SetLocalPosition({1, 2, 3});
  hidden->SetActive(false);
  root->transform()->SetLocalPosition({5, 0, 0});
  // The snapshot is taken as the component wakes, so the poses and the hidden object's state must
  // be set before this line. Of the three objects only Arm is kept: Root is the owner and Hidden
  // is inactive.
  auto snapshot = root->AddComponent<PoseSnapshot>();
  EXPECT_EQ(snapshot->entries().size(), 1u) << "the object's own place is not kept";
  root->transform()->SetLocalPosition({7, 0, 0});

  arm->transform()->SetLocalPosition({9, 9, 9});
  arm->transform()->SetLocalRotation(Quaternion::AngleAxis(45, Vector3::up()));
  arm->transform()->SetLocalScale({2, 2, 2});
  hidden->transform()->SetLocalPosition({4, 4, 4});
  for (int i = 0; i < 2; ++i) {  // twice: the second changes nothing
    snapshot->Restore();
    EXPECT_EQ(arm->transform()->localPosition(), (Vector3{1, 2, 3}));
    EXPECT_TRUE(arm->transform()->localRotation() == Quaternion::identity());
    // Scale is not part of the snapshot, so the 2 set after it survives, while position and
    // rotation go back.
    EXPECT_EQ(arm->transform()->localScale(), (Vector3{2, 2, 2}));
    EXPECT_EQ(hidden->transform()->localPosition(), (Vector3{4, 4, 4}));
    EXPECT_EQ(root->transform()->localPosition(), (Vector3{7, 0, 0})) << "moved by its owner, it stays";
  }
  // The snapshot still has its entry for Arm, whose transform is now gone.
  engine::Object::DestroyImmediate(arm);
  snapshot->Restore();  // destroyed transforms are skipped
}

}  // namespace
}  // namespace kestrel
