// The IK and look-at leaves on a small humanoid: the limb chain reaching,
// stretching and holding still, the humanoid solve's inputs, and the look-at
// chain's turn by its angle limit, easing and weights.
#include <gtest/gtest.h>

#include <cmath>

#include "core/ListPool.h"
#include "engine/Player.h"
#include "presentation/graph/IKNodes.h"
#include "presentation/graph/LookAtNode.h"
#include "support/HumanoidRig.h"
#include "support/LogCapture.h"
#include "support/VectorNear.h"

namespace kestrel {
namespace {

using engine::Quaternion;
using engine::Vector3;
using testing::HumanoidRig;

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) { testing::ExpectNear(a, b, eps); }

// Nodes work on a small rig through an owner bound to its animator. Two lists track them: made
// owns the nodes, and nodes holds plain pointers to those that still need a teardown.
class IKNodeTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (auto* n : nodes) n->Teardown();
    ListPool::ClearAll();
  }
  // Creates a node from its asset, connects it to the root mixer at full weight and registers it
  // for teardown. Returns null if the asset made another type than asked for.
  template <class N, class A>
  N* Make(const A& asset, GraphOwner& on) {
    std::unique_ptr<GraphNode> node = asset.CreateNode(on, nullptr, true);
    auto* typed = dynamic_cast<N*>(node.get());
    // A node may exist without a valid playable, as for an unknown limb. It is then left off the
    // mixer but is still kept and torn down.
    if (node && node->GetPlayable().IsValid()) on.GetRootMixer().AddInput(node->GetPlayable(), 0, 1.0f);
    if (node) nodes.push_back(node.get());
    made.push_back(std::move(node));
    return typed;
  }
  Vector3 World(const char* bone) { return rig.Bone(bone)->position(); }

  // The order of these members matters: the owner is built from the rig's animator, so the rig
  // must stand above it. Destruction runs the other way, nodes first and player last.
  engine::Player player;
  HumanoidRig rig;
  GraphOwner owner{rig.animator.get()};
  std::vector<GraphNode*> nodes;
  std::vector<std::unique_ptr<GraphNode>> made;
};

TEST_F(IKNodeTest, TheLimbReachesItsTargetStretchesPastItsReachAndHoldsAtWeightZero) {
  // The elbow is bent before the hand's position is read, so the values kept below describe the
  // animated pose that the arm must return to.
  rig.Bone("LeftLowerArm")->SetLocalRotation(Quaternion::AngleAxis(20, Vector3::up()));
  const Vector3 hand = World("LeftHand");
  const Quaternion elbow = rig.Bone("LeftLowerArm")->rotation();
  LimbIKAsset asset;
  asset.Limb = 2;
  asset.PositionWeight = 1.7f;  // clamped to 1
  auto* node = Make<LimbIKNode>(asset, owner);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->GetJobData().PositionWeight, 1.0f);
  ExpectNear(node->GetJobData().TargetPosition, hand);

  // Until a target is set the hand's own position is the target: nothing moves.
  owner.Tick(0.1f);
  ExpectNear(World("LeftHand"), hand);
  EXPECT_TRUE(rig.Bone("LeftLowerArm")->rotation() == elbow);

  // The arguments are the position weight, the rotation weight and then the target itself. With
  // both weights at 1 the hand takes over the position and the rotation.
  node->SetTarget(1, 1, {-0.5f, 1.4f, 0.3f}, Quaternion::AngleAxis(90, Vector3::forward()));
  owner.Tick(0.1f);
  ExpectNear(World("LeftHand"), {-0.5f, 1.4f, 0.3f});
  EXPECT_TRUE(rig.Bone("LeftHand")->rotation() == Quaternion::AngleAxis(90, Vector3::forward()));

  // The target is out of reach. The bones keep their lengths, so the hand stops at x = -0.8 with
  // the arm fully extended.
  node->SetTarget(1, 0, {-3.2f, 1.4f, 0}, Quaternion::identity());
  owner.Tick(0.1f);
  ExpectNear(World("LeftHand"), {-0.8f, 1.4f, 0});  // straight along the way to the target

  // The last tick left the arm stretched out. Finding the hand at its old place shows that each
  // tick starts from the animated pose and not from the previous result.
  node->SetTarget(0, 0, {-3.2f, 1.4f, 0}, Quaternion::identity());
  owner.Tick(0.1f);
  ExpectNear(World("LeftHand"), hand);
  EXPECT_TRUE(rig.Bone("LeftLowerArm")->rotation() == elbow);

  // Switched off the job pauses; the arm goes back to its own pose.
  node->SetTarget(1, 0, {-0.5f, 1.4f, 0.3f}, Quaternion::identity());
  // The target keeps its weight of 1, so the arm's return must come from the pause and not from a
  // lack of weight.
  node->SetActive(false);
  EXPECT_EQ(node->scriptPlayable().GetPlayState(), engine::PlayState::Paused);
  owner.Tick(0.1f);
  ExpectNear(World("LeftHand"), hand);
  node->SetActive(true);
  EXPECT_EQ(node->scriptPlayable().GetPlayState(), engine::PlayState::Playing);
}

TEST_F(IKNodeTest, ABadLimbIsLoggedAndAMissingChainLeavesInvalidHandles) {
  testing::LogCapture log;
  LimbIKAsset bad;
  bad.Limb = 4;
  auto* none = Make<LimbIKNode>(bad, owner);
  // A limb number out of range still gives a node, though one without a valid playable, so callers
  // have to check the playable and not just the pointer.
  ASSERT_NE(none, nullptr);
  EXPECT_FALSE(none->GetPlayable().IsValid());
  EXPECT_EQ(log.Count(engine::LogType::Error, "no limb 4"), 1u);

  // A generic animator has no bones: the job runs on empty handles and moves nothing.
  HumanoidRig generic(false);
  GraphOwner other(generic.animator.get());
  LimbIKAsset foot;
  foot.Limb = 1;
  auto* node = Make<LimbIKNode>(foot, other);
  ASSERT_TRUE(node->GetPlayable().IsValid());
  EXPECT_EQ(log.Count(engine::LogType::Error, "no bone chain for limb 1"), 1u);
  // Full weight and a far target would move the foot if the job had any bones to work on.
  node->SetTarget(1, 1, {5, 5, 5}, Quaternion::identity());
  other.Tick(0.1f);
  ExpectNear(generic.Bone("RightFoot")->position(), {0.1f, 0.1f, 0});
  node->Teardown();
  // The node was torn down by hand, so it leaves the list or the fixture would tear it down a
  // second time. The object itself stays alive in made, which keeps the calls below valid.
  nodes.erase(std::find(nodes.begin(), nodes.end(), node));
  node->SetTarget(1, 1, {1, 1, 1}, Quaternion::identity());  // disposed: ignored
  ExpectNear(node->GetJobData().TargetPosition, {5, 5, 5});
}

TEST_F(IKNodeTest, HumanIKFeedsTheHumanoidSolveWithClampedAssetWeights) {
  HumanIKAsset asset;
  asset.LeftHandPositionWeight = 1.7f;
  asset.RightHandRotationWeight = -0.5f;
  asset.LookAtEyesWeight = 0.25f;
  auto* node = Make<HumanIKNode>(asset, owner);
  // A copy of the job data as it was at creation. The setters below do not change it, so the node
  // is asked again after them.
  HumanIKJob job = node->GetJobData();
  // Weights from the asset are held to the range 0 to 1: 1.7 becomes 1 and -0.5 becomes 0.
  EXPECT_EQ(job.LeftHandPositionWeight, 1.0f);
  EXPECT_EQ(job.RightHandRotationWeight, 0.0f);
  EXPECT_EQ(job.LookAtClampWeight, 0.0f);
  EXPECT_EQ(job.LeftHandRotation.w, 0.0f) << "goal rotations start zeroed";

  node->SetLeftHandGoal(0.5f, 1, {-0.5f, 1.2f, 0.2f}, Quaternion::identity());
  // The weights are head, body and clamp, in that order. There is no argument for the eyes, so
  // theirs stays as the asset set it.
  node->SetLookAt(0.75f, 0.25f, 0.5f, {0, 1.7f, 3});
  EXPECT_EQ(node->GetJobData().LookAtEyesWeight, 0.25f) << "the eyes keep the asset's weight";
  owner.Tick(0.1f);
  engine::HumanIKInputs seen = rig.animator->lastHumanIK();
  // One tick must lead to exactly one solve; a second one would apply the goals twice.
  EXPECT_EQ(seen.solveCount, 1);
  const auto& left = seen.goals[static_cast<int>(engine::AvatarIKGoal::LeftHand)];
  ExpectNear(left.position, {-0.5f, 1.2f, 0.2f});
  EXPECT_EQ(left.positionWeight, 0.5f);
  EXPECT_EQ(seen.lookAtHeadWeight, 0.75f);
  EXPECT_EQ(seen.lookAtBodyWeight, 0.25f);
  EXPECT_EQ(seen.lookAtClampWeight, 0.5f);
  EXPECT_EQ(seen.lookAtEyesWeight, 0.25f);
  ExpectNear(seen.lookAtPosition, {0, 1.7f, 3});

  // A generic stream leaves the job without effect.
  HumanoidRig generic(false);
  GraphOwner other(generic.animator.get());
  Make<HumanIKNode>(asset, other);
  other.Tick(0.1f);
  // On the generic rig the solve must be skipped altogether, not run with zero weights.
  EXPECT_EQ(generic.animator->lastHumanIK().solveCount, 0);
}

class LookAtNodeTest : public IKNodeTest {
 protected:
  /// The asset frees its sampled curve when it goes.
  LookAtNode* MakeLook(LookAtAsset& asset) {
    // Enabling prepares the sampled curve that the spine weights come from, so it has to happen
    // before the node is made from the asset.
    asset.OnEnable();
    return Make<LookAtNode>(asset, owner);
  }
  // The angle in degrees between the bone's world forward and the rig's rest direction. It has no
  // sign, and it includes whatever the bones below have turned.
  float Turned(const char* bone) { return Vector3::Angle(rig.Bone(bone)->forward(), Vector3::forward()); }
};

TEST_F(LookAtNodeTest, TheDefaultChainIsTheHeadAndThreeParentsWithWeightsScaledByTheAssetWeight) {
  LookAtAsset asset;
  asset.Weight = 0.5f;
  auto* node = MakeLook(asset);
  LookAtJob job = node->GetJobData();
  EXPECT_EQ(job.Head.Handle.transform(), rig.Bone("Head"));
  EXPECT_EQ(job.Spine[0].Handle.transform(), rig.Bone("Neck"));
  EXPECT_EQ(job.Spine[1].Handle.transform(), rig.Bone("Chest"));
  EXPECT_EQ(job.Spine[2].Handle.transform(), rig.Bone("Spine"));
  // The asset's weight of 0.5 multiplies the head and spine weights, both 0.5 by default: 0.5 x
  // 0.5 = 0.25.
  EXPECT_FLOAT_EQ(job.HeadWeight, 0.25f);
  EXPECT_FLOAT_EQ(job.SpineWeight, 0.25f);
  EXPECT_FLOAT_EQ(job.EaseIterations, 2.0f);
  ExpectNear(job.Spine[1].LocalForward, Vector3::forward());

  // A named spine bone, then the parent of that one.
  LookAtAsset named;
  named.SpineBones = {static_cast<int>(engine::HumanBodyBones::Chest), LookAtAsset::kParentOfPrevious,
                      LookAtAsset::kParentOfPrevious};
  LookAtJob second = MakeLook(named)->GetJobData();
  EXPECT_EQ(second.Spine[0].Handle.transform(), rig.Bone("Chest"));
  EXPECT_EQ(second.Spine[1].Handle.transform(), rig.Bone("Spine"));
  // The second parent entry starts from the bone found for the first one, Spine, and not from the
  // named Chest, so the entries walk down to Hips.
  EXPECT_EQ(second.Spine[2].Handle.transform(), rig.Bone("Hips"));
}

TEST_F(LookAtNodeTest, TheChainTurnsByItsCurveWithinTheLimitAndNotAtLimitOne) {
  LookAtAsset asset;
  auto* node = MakeLook(asset);
  // 60 degrees to the right, limit 0.5: m = l = 1, each bone by its curve weight.
  const Vector3 target = Vector3{std::sin(1.0471976f), 0, std::cos(1.0471976f)} * 10 + Vector3{0, 1.4f, 0};
  // The arguments are the head weight, the spine weight, the angle limit and the target. A head
  // weight of 0 leaves the spine pass on its own.
  node->SetTarget(0, 1, 0.5f, target);
  owner.Tick(0.1f);
  EXPECT_NEAR(Turned("Spine"), 60, 0.5f);  // the base: curve weight 1
  // The turn must not shrink from the chest up to the neck; the small margin allows for rounding
  // when both are equal.
  EXPECT_GT(Turned("Neck"), Turned("Chest") - 1e-3f);

  // Both weights are full here, so the still chain is the work of the limit: 1 leaves no room to
  // turn, while 0 sets no bound.
  node->SetTarget(1, 1, 1, target);
  owner.Tick(0.1f);
  for (const char* bone : {"Spine", "Chest", "Neck", "Head"}) EXPECT_NEAR(Turned(bone), 0, 1e-3f) << bone;

  // Head only: the spine stays, the head turns.
  node->SetTarget(1, 0, 0, target);
  owner.Tick(0.1f);
  EXPECT_NEAR(Turned("Neck"), 0, 1e-3f);
  EXPECT_GT(Turned("Head"), 10);
  node->Teardown();
  // This node is the sole entry, so clearing the list is enough to keep the fixture from tearing
  // it down again. Targets set after the teardown are ignored, and the old one stays.
  nodes.clear();
  node->SetTarget(0, 0, 0, {});
  ExpectNear(node->GetJobData().Target, target, 1e-4f);
}

TEST_F(LookAtNodeTest, OneSpineBoneTurnsWithoutTheCurveAndAMissingHeadLeavesTheSpinePass) {
  LookAtAsset asset;
  asset.HeadBone = static_cast<int>(engine::HumanBodyBones::Jaw);  // not on the rig
  // Two of the three spine slots cannot be resolved. The chain closes up to the one bone that
  // exists instead of keeping gaps.
  asset.SpineBones = {static_cast<int>(engine::HumanBodyBones::Neck), static_cast<int>(engine::HumanBodyBones::Jaw),
                      static_cast<int>(engine::HumanBodyBones::Jaw)};
  testing::LogCapture log;
  auto* node = MakeLook(asset);
  // The absent bone stands for the head and for two spine slots, and each slot reports it, which
  // makes three errors.
  EXPECT_EQ(log.Count(engine::LogType::Error, "no bone for 23"), 3u);
  const Vector3 target = Vector3{std::sin(1.0471976f), 0, std::cos(1.0471976f)} * 10 + Vector3{0, 1.6f, 0};
  node->SetTarget(1, 1, 0.5f, target);
  owner.Tick(0.1f);
  EXPECT_NEAR(Turned("Neck"), 60, 0.5f);  // n = 1: Slerp(from, to, m x l)
  EXPECT_NEAR(Turned("Chest"), 0, 1e-3f);
}

TEST(LookAtChain, TheAngleLimitAndEasingShapeTheChainDirections) {
  LookAtJob job;
  const Vector3 from = Vector3::forward();
  // A unit direction turned to the right of forward by the given degrees in the horizontal plane,
  // so the angle from forward is exactly the argument.
  auto off = [](float degrees) {
    const float r = degrees * 3.1415927f / 180;
    return Vector3{std::sin(r), 0, std::cos(r)};
  };
  struct Case {
    float ease, degrees, limit, turned;
  };
  // Two easing passes over 0.5: sin(45 degrees) = 0.707, then sin(0.707 x 90 degrees) = 0.896.
  // Easing lifts the middle of the range and leaves 0 and 1 where they are.
  const float eased2 = std::sin(std::sin(0.5f * 3.1415927f / 2) * 3.1415927f / 2);  // 0.896
  // At limit 0.5 a target at 60 degrees is reached in full, while one at 135 is cut to 2/3, or 90
  // degrees, and then scaled by the eased 0.5: 45 without easing and 80.6 with two passes. An ease
  // of 1.5 gives the same as 2, so a started pass counts as a whole one. Limit 0 turns the full
  // 135.
  for (const Case c : {Case{2, 60, 0.5f, 60}, Case{0, 135, 0.5f, 135 * (2.0f / 3) * 0.5f},
                       Case{1.5f, 135, 0.5f, 135 * (2.0f / 3) * eased2}, Case{2, 135, 0.5f, 135 * (2.0f / 3) * eased2},
                       Case{2, 135, 0, 135}}) {
    job.EaseIterations = c.ease;
    Vector3 dirs[1];
    job.ComputeChainDirections(dirs, 1, 1, from, off(c.degrees), c.limit);
    EXPECT_NEAR(Vector3::Angle(from, dirs[0]), c.turned, 0.05f) << c.ease << " " << c.degrees;
  }
  EXPECT_NEAR(eased2, 0.896f, 1e-3f);
  // Limit 1 fills the whole array with the current direction.
  Vector3 all[3] = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
  // The array starts with another direction than the current one, so an entry left unwritten would
  // fail the check below.
  job.ComputeChainDirections(all, 3, 1, from, off(30), 1);
  for (const Vector3& d : all) ExpectNear(d, from);
}

}  // namespace
}  // namespace kestrel
