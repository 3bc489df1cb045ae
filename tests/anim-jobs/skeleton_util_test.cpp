// Moving a body onto a second skeleton by bone name: skinned meshes rebound
// (missing bones cloned under their mapped parent, once), the pose copied and
// the rag-doll's bodies stopped.
#include "anim-jobs/RagdollSkeletonUtil.h"

#include <gtest/gtest.h>

#include "core/ListPool.h"
#include "engine/Player.h"
#include "engine/physics/Rigidbody.h"
#include "support/LogCapture.h"

namespace kestrel {
namespace {

using engine::GameObject;
using engine::Ref;
using engine::Transform;

// Fixture with two skeletons that share bone names but no transforms. GoogleTest builds a new
// fixture for each test, so clones that one test adds to map are gone in the next.
class SkeletonUtilTest : public ::testing::Test {
 protected:
  // The list pools are reached through static calls and outlive the fixture, so they are emptied
  // here to keep one test's lists out of the next.
  void TearDown() override { ListPool::ClearAll(); }
  Ref<Transform> Bone(const char* name, const Ref<Transform>& parent) {
    Ref<GameObject> go = GameObject::Create(name);
    if (parent) go->transform()->SetParent(parent, false);
    return go->transform();
  }
  /// Hips > Spine > Hand, in the body and (without Hand) in the rag-doll.
  void SetUp() override {
    hips = Bone("Hips", nullptr);
    spine = Bone("Spine", hips);
    hand = Bone("Hand", spine);
    finger = Bone("Finger", hand);
    ragHips = Bone("Hips", nullptr);
    ragSpine = Bone("Spine", ragHips);
    // Hand and Finger are left out of the map, so a lookup finds Hips and Spine while the other
    // two have to be cloned or skipped.
    map = {{"Hips", ragHips}, {"Spine", ragSpine}};
  }
  Ref<engine::SkinnedMeshRenderer> Skin(std::vector<Ref<Transform>> bones) {
    Ref<engine::SkinnedMeshRenderer> r = GameObject::Create("Skin")->AddComponent<engine::SkinnedMeshRenderer>();
    r->SetBones(std::move(bones));
    return r;
  }
  // Being declared first, the player is built before the bone references below and destroyed after
  // them.
  engine::Player player;
  Ref<Transform> hips, spine, hand, finger, ragHips, ragSpine;
  RagdollSkeletonUtil::BoneMap map;
};

TEST_F(SkeletonUtilTest, BonesAreReboundAndMissingOnesClonedOnce) {
  kestrel::testing::LogCapture log;
  auto mapped = Skin({hips, spine});
  auto a = Skin({spine, hand});
  auto b = Skin({hand, hips});
  // The map is changed by the call: it goes in with Hips and Spine and comes back with Hand and
  // Finger added, which is how later renderers find bones cloned for earlier ones.
  RagdollSkeletonUtil::RebindSkinnedBones({mapped, a, b}, map);
  EXPECT_EQ(mapped->bones(), (std::vector<Ref<Transform>>{ragHips, ragSpine})) << "one for one";
  ASSERT_TRUE(map.count("Hand"));
  const Ref<Transform> clone = map.at("Hand");
  EXPECT_NE(clone, hand);
  EXPECT_EQ(clone->name(), "Hand");
  EXPECT_EQ(clone->parent(), ragSpine) << "under the mapped parent";
  ASSERT_TRUE(map.count("Finger")) << "its subtree is mapped too";
  EXPECT_EQ(map.at("Finger")->parent(), clone);
  EXPECT_EQ(a->bones(), (std::vector<Ref<Transform>>{ragSpine, clone}));
  EXPECT_EQ(b->bones(), (std::vector<Ref<Transform>>{clone, ragHips})) << "the second renderer finds the clone";
  // Both a and b use Hand, so a second clone would make this count 2.
  EXPECT_EQ(ragSpine->childCount(), 1) << "cloned once";
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();

  // A bone whose parent is not mapped either stays bound to the body, logged.
  Ref<Transform> tail = Bone("Tail", Bone("Pelvis", nullptr));
  auto c = Skin({tail});
  RagdollSkeletonUtil::RebindSkinnedBones({c}, map);
  EXPECT_EQ(c->bones().front(), tail);
  // The same capture had no errors before this call, so the one error naming Tail comes from the
  // rebind just above.
  EXPECT_EQ(log.Count(engine::LogType::Error, "Tail"), 1u) << log.Dump();
}

TEST_F(SkeletonUtilTest, ThePoseIsCopiedByNameAndTheBodiesStopped) {
  // Position, rotation and scale are all moved off their defaults, so a part of the pose that was
  // not copied would show.
  spine->SetLocalPosition({0, 1, 0});
  spine->SetLocalRotation(engine::Quaternion::Euler({0, 90, 0}));
  spine->SetLocalScale({2, 2, 2});
  // The moving body sits on the target bone, the one that receives the pose, so the copy has to
  // reach it through the map.
  Ref<engine::Rigidbody> body = ragSpine->gameObject()->AddComponent<engine::Rigidbody>();
  body->SetVelocity({1, 0, 0});
  body->SetAngularVelocity({0, 3, 0});
  RagdollSkeletonUtil::CopyPoseByName({spine, hand}, map);  // Hand has no target: skipped
  EXPECT_EQ(ragSpine->localPosition(), engine::Vector3(0, 1, 0));
  EXPECT_EQ(ragSpine->localRotation(), spine->localRotation());
  EXPECT_EQ(ragSpine->localScale(), engine::Vector3(2, 2, 2));
  EXPECT_EQ(body->velocity(), engine::Vector3::zero());
  EXPECT_EQ(body->angularVelocity(), engine::Vector3::zero());
}

}  // namespace
}  // namespace kestrel
