// The rag-doll leaf: a pooled rag-doll matched to the character by body
// names, recording the animated pose while off, blending the skeleton over to
// the bodies by the weight curve once on and snapping at the threshold.
#include <gtest/gtest.h>

#include "core/ListPool.h"
#include "engine/physics/Rigidbody.h"
#include "presentation/graph/RagdollNode.h"
#include "render/PoseSnapshot.h"
#include "render/pool/ObjectPool.h"
#include "support/FrameDriver.h"
#include "support/HumanoidRig.h"
#include "support/LogCapture.h"
#include "support/VectorNear.h"

namespace kestrel {
namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Ref;
using engine::Vector3;
using testing::ExpectNear;

class RagdollNodeTest : public ::testing::Test, public testing::FrameDriver {
 protected:
  RagdollNodeTest() : FrameDriver({.frameSeconds = 0.02}) {
    NewPlayer();
    Frame();  // the smoothed frame time is 0.02 from here on
  }
  void TearDown() override {
    if (node) node->Teardown();
    asset.OnDisable();
    ListPool::ClearAll();
  }
  /// RagPrefab > Hips (body) > Spine (body), Extra (body), Prop.
  void MakePrefab(bool snapshot) {
    prefab = GameObject::Create("RagPrefab");
    auto add = [&](const char* name, Ref<engine::Transform> parent, Vector3 local, bool body) {
      Ref<GameObject> go = GameObject::Create(name);
      go->transform()->SetParent(parent, false);
      go->transform()->SetLocalPosition(local);
      if (body) go->AddComponent<engine::Rigidbody>()->SetIsKinematic(true);
      return go->transform();
    };
    auto hips = add("Hips", prefab->transform(), {0, 1, 0}, true);
    add("Spine", hips, {0, 0.3f, 0}, true);
    add("Extra", prefab->transform(), {0, 0, 0}, true);
    add("Prop", prefab->transform(), {0, 0, 1}, false);
    if (snapshot) prefab->AddComponent<PoseSnapshot>();
    asset.RagdollPrefab = prefab;
    // A straight line from (0, 0.3) to (1, 1).
    asset.WeightCurve = engine::AnimationCurve({{0, 0.3f, 0.7f, 0.7f}, {1, 1, 0.7f, 0.7f}});
    asset.OnEnable();
  }
  RagdollNode* Make() {
    made = asset.CreateNode(owner, nullptr, true);
    node = dynamic_cast<RagdollNode*>(made.get());
    owner.GetRootMixer().AddInput(node->GetPlayable(), 0, 1.0f);
    return node;
  }
  Ref<engine::Transform> Rag(const char* path) { return node->Instance->transform()->Find(path); }
  RagdollState State() { return node->GetJobData().State[0]; }

  testing::HumanoidRig rig;
  GraphOwner owner{rig.animator.get()};
  RagdollAsset asset;
  Ref<GameObject> prefab;
  std::unique_ptr<GraphNode> made;
  RagdollNode* node = nullptr;
};

TEST_F(RagdollNodeTest, BodiesPairByNameAndTheFirstEvaluationRecordsAndSnapsTheRoot) {
  MakePrefab(true);
  testing::LogCapture log;
  Make();
  EXPECT_EQ(log.Count(engine::LogType::Error, "Extra matches no bone"), 1u);
  EXPECT_EQ(node->GetJobData().BoneCount, 2);
  ASSERT_EQ(node->Bones->size(), 2u);
  EXPECT_EQ((*node->Bones)[1].StreamHandle.transform(), rig.Bone("Spine"));
  EXPECT_EQ(node->Instance->name(), RagdollNode::kInstanceName);
  EXPECT_FALSE(node->Instance->activeSelf());
  EXPECT_EQ(node->GetJobData().Mode, RagdollJob::kRecord);
  ExpectNear(node->GetJobData().PoseCache[1].LocalPosition, {0, 0.3f, 0});  // the rag-doll's own at first

  rig.root->transform()->SetPositionAndRotation({2, 0, 0}, Quaternion::AngleAxis(90, Vector3::up()));
  owner.Tick(0.02f);
  EXPECT_EQ(State().Command, 0);
  EXPECT_EQ(State().Elapsed, 0.0f);
  ExpectNear(node->Instance->transform()->position(), {2, 0, 0});
  EXPECT_TRUE(node->Instance->transform()->rotation() == Quaternion::AngleAxis(90, Vector3::up()));
  ExpectNear(node->GetJobData().PoseCache[1].LocalPosition, {0, 0.2f, 0});  // the animated pose

  node->Teardown();
  EXPECT_FALSE(render::ObjectPool::GetInstance()->IsSpawned(node->Instance)) << "the instance went back";
  EXPECT_FALSE(node->GetJobData().State.IsCreated());
  node = nullptr;
}

TEST_F(RagdollNodeTest, FollowingBlendsByTheCurveFromPoint314AndSnapsOnceTheWeightReachesTheThreshold) {
  MakePrefab(true);
  Make();
  owner.Tick(0.02f);
  Rag("Prop")->SetLocalPosition({5, 5, 5});
  rig.root->transform()->SetPosition({3, 0, 0});  // the character walked on since the pose was recorded
  node->Activate(true);
  ExpectNear(node->Instance->transform()->position(), {3, 0, 0});  // the snapshot keeps it on the character
  EXPECT_TRUE(node->IsRagdollActive());
  EXPECT_TRUE(node->Instance->activeSelf());
  const RagdollState on = State();
  EXPECT_EQ(on.Elapsed, 0.0f);
  EXPECT_EQ(on.Duration, 1.0f);
  EXPECT_FLOAT_EQ(on.DeltaTime, 0.02f);
  ExpectNear(Rag("Hips/Spine")->localPosition(), {0, 0.2f, 0});  // posed from the recorded pose
  ExpectNear(Rag("Prop")->localPosition(), {0, 0, 1});           // the snapshot put back

  // The physics moves the rag-doll's spine one unit along x.
  Rag("Hips/Spine")->SetPosition(Rag("Hips/Spine")->position() + Vector3{1, 0, 0});
  owner.Tick(0.02f);
  EXPECT_NEAR(rig.Bone("Spine")->position().x, 3.314f, 1e-4f);
  for (int i = 0; i < 38; ++i) owner.Tick(0.02f);  // t = 0.78: weight 0.846
  EXPECT_NEAR(rig.Bone("Spine")->position().x, 3.846f, 1e-3f);
  owner.Tick(0.02f);  // t = 0.80: past 0.786 s, the bones copy the rag-doll
  EXPECT_FLOAT_EQ(rig.Bone("Spine")->position().x, Rag("Hips/Spine")->position().x);
  EXPECT_NEAR(State().Elapsed, 0.8f, 1e-4f);

  // Activating again restarts the blend; off records again and hides it.
  node->Activate(true);
  EXPECT_EQ(State().Elapsed, 0.0f);
  node->Activate(false);
  EXPECT_FALSE(node->IsRagdollActive());
  EXPECT_FALSE(node->Instance->activeSelf());
}

TEST_F(RagdollNodeTest, AMissingRagdollBoneKeepsTheAnimatedPoseButIsStillRecorded) {
  MakePrefab(false);
  testing::LogCapture log;
  Make();
  EXPECT_EQ(log.Count(engine::LogType::Error, "has no pose snapshot"), 1u);
  engine::Object::DestroyImmediate(Rag("Hips/Spine")->gameObject());
  owner.Tick(0.02f);
  ExpectNear(node->GetJobData().PoseCache[1].LocalPosition, {0, 0.2f, 0});
  node->Activate(true);  // works without the snapshot
  Rag("Hips")->SetPosition({0, 3, 0});
  for (int i = 0; i < 45; ++i) owner.Tick(0.02f);
  ExpectNear(rig.Bone("Hips")->position(), {0, 3, 0});
  ExpectNear(rig.Bone("Spine")->localPosition(), {0, 0.2f, 0});
}

TEST_F(RagdollNodeTest, AnUnknownModeOnlyRunsAPendingStartAndADestroyedInstanceIgnoresActivation) {
  MakePrefab(true);
  Make();
  RagdollJob job = node->GetJobData();
  job.Mode = 2;
  node->scriptPlayable().SetJobData(job);
  rig.root->transform()->SetPosition({1, 0, 0});
  owner.Tick(0.02f);
  EXPECT_EQ(State().Command, 0);
  ExpectNear(node->Instance->transform()->position(), {1, 0, 0});
  Rag("Hips")->SetPosition({0, 3, 0});
  rig.root->transform()->SetPosition({0, 0, 0});
  owner.Tick(0.02f);
  ExpectNear(rig.Bone("Hips")->position(), {0, 1, 0});
  ExpectNear(node->Instance->transform()->position(), {1, 0, 0});

  engine::Object::DestroyImmediate(node->Instance);
  node->Activate(true);
  EXPECT_FALSE(node->IsRagdollActive());
}

}  // namespace
}  // namespace kestrel
