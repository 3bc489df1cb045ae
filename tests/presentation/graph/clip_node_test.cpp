// Clip nodes and motion references on a real playable graph: durations,
// the time slot kept across a tree switch, the node base's activation, time
// and weight rules, and what a reference turns into.
#include <gtest/gtest.h>

#include <optional>

#include "core/ArrayPool.h"
#include "core/ListPool.h"
#include "engine/Animator.h"
#include "engine/Material.h"
#include "presentation/graph/ClipNode.h"
#include "presentation/graph/MotionRef.h"
#include "presentation/graph/NodeAssets.h"
#include "support/LogCapture.h"

namespace kestrel {
namespace {

using engine::AnimationClip;

/// A container of two motions on a two-input mixer whose weight is cached.
class PairNode final : public GraphNode {
 public:
  // Builds the mixer before the children, since they are connected to its inputs, and runs the
  // base Init last, when the tree below is complete. Both children are made enabled; whether they
  // are active depends on this node.
  void Init(GraphOwner& owner, const MotionRef& a, const MotionRef& b, GraphNode* parent, bool active) {
    ResetFlags();
    engine::PlayableGraph graph = owner.GetGraph();
    auto mixer = engine::AnimationMixerPlayable::Create(graph, 2);
    SetPlayable(mixer);
    children_[0] = a.CreateNode(owner, this, true);
    children_[1] = b.CreateNode(owner, this, true);
    for (int i = 0; i < 2; ++i)
      if (children_[i]) graph.Connect(children_[i]->GetPlayable(), 0, mixer, i);
    GraphNode::Init(&owner, nullptr, parent, active);
  }
  // Counts the slots, not the children. GetChild() returns null for a slot whose reference was
  // empty, so callers have to check.
  int GetChildCount() const override { return 2; }
  GraphNode* GetChild(int i) const override { return children_[static_cast<size_t>(i)].get(); }
  float GetWeight() const override {
    // Counts calls, including those answered from the cache.
    ++computed;
    return ComputeWeight(cache_);
  }
  // Drops this node's cached weight, then lets the base pass the call up to the parent. Without
  // the base call the parents would keep a weight computed from the old value.
  void Invalidate() override {
    cache_.reset();
    GraphNode::Invalidate();
  }
  // The children are torn down before the base releases this node's own playable, so no child
  // outlives the mixer it feeds.
  void Release() override {
    for (auto& c : children_)
      if (c) c->Teardown();
    GraphNode::Release();
  }
  mutable int computed = 0;

 private:
  std::unique_ptr<GraphNode> children_[2];
  mutable std::optional<float> cache_;
};

class ClipNodeTest : public ::testing::Test {
 protected:
  // The tests tear down their nodes themselves, before this destroys the graph that holds the
  // nodes' playables.
  void TearDown() override {
    owner.DestroyGraph();
    ListPool::ClearAll();
  }
  // Moves ownership from the base pointer to a ClipNode pointer. The cast is unchecked and relies
  // on a ClipAsset making a ClipNode.
  std::unique_ptr<ClipNode> FromAsset(const ClipAsset& asset, bool active) {
    auto node = asset.CreateNode(owner, nullptr, active);
    return std::unique_ptr<ClipNode>(static_cast<ClipNode*>(node.release()));
  }
  // Inside this class the name Ref means this helper, which is why the engine's template is
  // written out as engine::Ref.
  static MotionRef Ref(const std::shared_ptr<AnimationClip>& clip) { return MotionRef{engine::Ref<engine::Object>(clip.get())}; }
  GraphOwner owner;
};

TEST_F(ClipNodeTest, OnlyClipsThatDoNotLoopEndAndIkIsOff) {
  ClipAsset once, loop;
  once.Clip = AnimationClip::Create("Jump", 2.0f, false);
  loop.Clip = AnimationClip::Create("Run", 2.0f, true);
  auto a = FromAsset(once, true);
  auto b = FromAsset(loop, true);
  EXPECT_DOUBLE_EQ(a->clipPlayable().GetDuration(), 2.0);
  EXPECT_TRUE(std::isinf(b->clipPlayable().GetDuration())) << "a looping clip has no duration";
  EXPECT_FALSE(a->clipPlayable().GetApplyFootIK());
  EXPECT_FALSE(a->clipPlayable().GetApplyPlayableIK());
  engine::AnimationMixerPlayable root = owner.GetRootMixer();
  root.AddInput(a->GetPlayable(), 0, 0.5f);
  root.AddInput(b->GetPlayable(), 0, 0.5f);
  // Two ticks of 1 s bring the 2 s clip exactly to its end, so it is not done after the first and
  // done after the second.
  owner.Tick(1.0f);
  EXPECT_FALSE(a->clipPlayable().IsDone());
  owner.Tick(1.0f);
  EXPECT_TRUE(a->clipPlayable().IsDone()) << "done at its end";
  EXPECT_FALSE(b->clipPlayable().IsDone());
  b->clipPlayable().SetSpeed(2.0);
  // Double speed halves the time the clip takes to play, but the node still reports the clip's own
  // 2 s.
  EXPECT_FLOAT_EQ(b->GetDuration(), 2.0f) << "the clip's length whatever the speed";
  a->Teardown();
  b->Teardown();
}

TEST_F(ClipNodeTest, TheTimeSlotCarriesThePhaseToAnotherTree) {
  ClipAsset walk, slowWalk, plain;
  walk.Clip = AnimationClip::Create("Walk", 2.0f, true);
  walk.TimeSlot.Name = "clip.WalkPhase";
  walk.OnEnable();
  slowWalk.Clip = AnimationClip::Create("SlowWalk", 1.0f, true);
  slowWalk.TimeSlot.Name = "clip.WalkPhase";
  slowWalk.OnEnable();
  plain.Clip = AnimationClip::Create("Idle", 4.0f, true);
  ASSERT_GE(walk.TimeSlot.Id, 0);

  auto outgoing = FromAsset(walk, true);
  auto incoming = FromAsset(slowWalk, false);
  auto untimed = FromAsset(plain, false);
  EXPECT_EQ(incoming->GetTime(), 0.0f) << "a slot never written restores 0";
  // 3 s is past the end of the 2 s clip, so the phase to be saved is 3 / 2 = 1.5, more than one
  // whole cycle.
  outgoing->clipPlayable().SetTime(3.0);
  // The owner's switch: slots cleared, the outgoing tree saved and switched off, the incoming one on.
  owner.ClearSlots();
  outgoing->SaveTree();
  EXPECT_FLOAT_EQ(owner.GetSlotFloat(walk.TimeSlot.Id, -1), 1.5f) << "3 s of a 2 s clip";
  outgoing->SetEnabled(false);
  incoming->SetEnabled(true);
  // The slot holds a share of the clip's length and not seconds: 1.5 x 1 s = 1.5 s. The whole
  // cycles are kept, so the time is not folded back to 0.5.
  EXPECT_DOUBLE_EQ(incoming->clipPlayable().GetTime(), 1.5) << "restored into a 1 s clip";
  untimed->SetEnabled(true);
  EXPECT_EQ(untimed->GetTime(), 0.0f) << "no slot: nothing restored";

  // A clip without length parks 0 rather than dividing by it.
  ClipAsset still;
  still.Clip = AnimationClip::Create("Pose", 0.0f, false);
  still.TimeSlot = walk.TimeSlot;
  auto pose = FromAsset(still, true);
  pose->SaveTree();
  // The slot held 1.5 from the walk and an unwritten slot would give the default -1, so 0 shows
  // that the pose really wrote its phase.
  EXPECT_EQ(owner.GetSlotFloat(walk.TimeSlot.Id, -1), 0.0f);
  for (auto* n : {outgoing.get(), incoming.get(), untimed.get(), pose.get()}) n->Teardown();
}

TEST_F(ClipNodeTest, NodesActivateWithTheirParentAndTakeTimeAndWeight) {
  auto clipA = AnimationClip::Create("A", 10.0f, true);
  auto clipB = AnimationClip::Create("B", 10.0f, true);
  PairNode pair;
  // The pair starts inactive while its children are enabled, which separates a node's own switch
  // from its effective state: active means enabled and under an active parent.
  pair.Init(owner, Ref(clipA), Ref(clipB), nullptr, false);
  GraphNode* a = pair.GetChild(0);
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->enabled());
  EXPECT_FALSE(a->IsActive()) << "an enabled child of an inactive parent";
  a->SetEnabled(false);
  pair.SetEnabled(true);
  EXPECT_FALSE(a->IsActive()) << "a disabled child stays off";
  a->SetEnabled(true);
  EXPECT_TRUE(a->IsActive());

  // Time: the parent's speed scales what it passes on; an externally timed node keeps its own.
  engine::Playable mixer = pair.GetPlayable();
  mixer.SetSpeed(2.0);
  auto* b = static_cast<ClipNode*>(pair.GetChild(1));
  b->clipPlayable().SetSpeed(0.5);
  // From here on a time set on the parent must pass this child by.
  a->SetExternallyTimed(true);
  // 1.5 is scaled by the mixer's speed 2 to 3.0, and that is what goes on to the children. Child b
  // scales it again by 0.5 and lands on 1.5.
  pair.SetTime(1.5f);
  EXPECT_DOUBLE_EQ(mixer.GetTime(), 3.0);
  EXPECT_DOUBLE_EQ(b->clipPlayable().GetTime(), 1.5) << "3 at the child's own speed 0.5";
  EXPECT_DOUBLE_EQ(static_cast<ClipNode*>(a)->clipPlayable().GetTime(), 0.0);

  // Weight: 0.25 x 1 + 0.75 x 1, cached until invalidated.
  mixer.SetInputWeight(0, 0.25f);
  mixer.SetInputWeight(1, 0.75f);
  // The test passes its own cache instead of the one inside the node, so that it can look into it
  // and reset it.
  std::optional<float> cache;
  EXPECT_FLOAT_EQ(pair.ComputeWeight(cache), 1.0f);
  EXPECT_FLOAT_EQ(*cache, 1.0f);
  // Changing an input weight on the mixer does not reach the cache. Whoever changes weights has to
  // invalidate, or the old sum of 1.0 stays.
  mixer.SetInputWeight(1, 0.0f);
  EXPECT_FLOAT_EQ(pair.ComputeWeight(cache), 1.0f) << "cached";
  cache.reset();
  EXPECT_FLOAT_EQ(pair.ComputeWeight(cache), 0.25f) << "a zero input counts nothing";
  pair.Teardown();
}

TEST_F(ClipNodeTest, NestedWeightsMultiplyAndAChildInvalidatesItsParent) {
  auto clip = AnimationClip::Create("A", 1.0f, true);
  PairNode inner;
  PairNode outer;
  inner.Init(owner, Ref(clip), Ref(clip), nullptr, true);
  // The second reference is empty, so this mixer has one child and a free input.
  outer.Init(owner, Ref(clip), MotionRef{}, nullptr, true);
  // This sets the parent link only. The inner node is not connected to the outer mixer, which is
  // why the weighted sum is worked out by hand below.
  inner.SetParent(&outer);
  EXPECT_TRUE(inner.IsActive());
  engine::Playable in = inner.GetPlayable();
  in.SetInputWeight(0, 0.5f);
  in.SetInputWeight(1, 0.0f);
  EXPECT_FLOAT_EQ(inner.GetWeight(), 0.5f);
  // Weights 0.25 and 0.75 over children of weight 1 and 0.5.
  const float sum = 0.25f * outer.GetChild(0)->GetWeight() + 0.75f * inner.GetWeight();
  EXPECT_FLOAT_EQ(sum, 0.625f);
  const int before = inner.computed;
  EXPECT_FLOAT_EQ(inner.GetWeight(), 0.5f);
  EXPECT_EQ(inner.computed, before + 1);
  inner.GetChild(0)->Invalidate();  // reaches inner's cache
  in.SetInputWeight(1, 1.0f);
  // 0.5 x 1 + 1.0 x 1 = 1.5. The sum of the inputs is neither normalised nor held to 1.
  EXPECT_FLOAT_EQ(inner.GetWeight(), 1.5f);
  inner.Teardown();
  outer.Teardown();
}

TEST_F(ClipNodeTest, MotionReferencesMakeClipNodesOrTheAssetsNodeOrNothing) {
  auto clip = AnimationClip::Create("Wave", 1.0f, false);
  auto node = Ref(clip).CreateNode(owner, nullptr, true);
  auto* clipNode = dynamic_cast<ClipNode*>(node.get());
  ASSERT_NE(clipNode, nullptr);
  EXPECT_EQ(clipNode->clip(), clip);
  EXPECT_EQ(clipNode->asset(), nullptr) << "a bare clip has no asset";
  EXPECT_EQ(clipNode->EventCount(), 0u);
  node->Teardown();

  auto asset = std::make_unique<ClipAsset>();
  asset->Clip = clip;
  MotionRef toAsset{engine::Ref<engine::Object>(asset.get())};
  auto fromAsset = toAsset.CreateNode(owner, nullptr, false);
  ASSERT_NE(dynamic_cast<ClipNode*>(fromAsset.get()), nullptr);
  EXPECT_EQ(static_cast<ClipNode*>(fromAsset.get())->asset(), asset.get());
  fromAsset->Teardown();

  MotionRef same{engine::Ref<engine::Object>(asset.get())};
  EXPECT_TRUE(same == toAsset);
  EXPECT_FALSE(same == Ref(clip));
  EXPECT_NE(toAsset.GetHashCode(), 0u);
  // The unique_ptr still holds the memory, so the raw pointer is not null. The reference has to
  // notice that the object was destroyed.
  engine::Object::DestroyImmediate(asset.get());
  EXPECT_FALSE(toAsset.HasMotion()) << "a destroyed asset is no motion";
  EXPECT_TRUE(toAsset == MotionRef{});
  EXPECT_TRUE(toAsset == nullptr);
  // A dead reference equals an empty one, so both must have the same hash, here 0, to work as keys
  // in a hashed container.
  EXPECT_EQ(toAsset.GetHashCode(), 0u);
  EXPECT_EQ(toAsset.CreateNode(owner, nullptr, true), nullptr);

  // Anything else is a fault of the data, raised to whoever builds the graph.
  engine::Ref<engine::Material> material = engine::Material::Create(engine::Ref<engine::Shader>());
  EXPECT_THROW(MotionRef{material}.CreateNode(owner, nullptr, true), InvalidMotionError);
}

TEST_F(ClipNodeTest, AControllerNodeStepsItsControllerOnGraphTime) {
  auto walk = AnimationClip::Create("Walk", 2.0f, true);
  auto controller = engine::AnimatorController::Create("Hero");
  controller->AddParameter("Speed", engine::AnimatorControllerParameterType::Float);
  const int base = controller->AddLayer("Base Layer");
  const int idle = controller->AddState(base, "Idle", AnimationClip::Create("Idle", 1.0f, true));
  const int run = controller->AddState(base, "Run", walk);
  // The move from Idle to Run has no blend time and fires once Speed is above 0.1, so with Speed
  // at its initial value the controller stays in Idle.
  controller->AddTransition(base, idle, run, 0.0f).AddCondition(engine::AnimatorConditionMode::Greater, 0.1f, "Speed");
  ControllerAsset asset;
  asset.Controller = engine::Ref<engine::RuntimeAnimatorController>(controller.get());
  std::unique_ptr<GraphNode> node = asset.CreateNode(owner, nullptr, true);
  auto* typed = dynamic_cast<ControllerNode*>(node.get());
  ASSERT_NE(typed, nullptr);
  owner.GetRootMixer().AddInput(node->GetPlayable(), 0, 1.0f);
  engine::Animator& runtime = typed->controllerPlayable().runtime();
  owner.Tick(0.5f);
  EXPECT_TRUE(runtime.GetCurrentAnimatorStateInfo(0).IsName("Idle"));
  // Idle is 1 s long, so half a second of graph time is a normalised time of 0.5. A different
  // value would mean that the controller was stepped twice or not at all.
  EXPECT_NEAR(runtime.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-4f) << "stepped by the graph";
  runtime.SetFloat("Speed", 1.0f);
  owner.Tick(0.5f);
  owner.Tick(0.5f);
  EXPECT_TRUE(runtime.GetCurrentAnimatorStateInfo(0).IsName("Run"));
  EXPECT_FLOAT_EQ(typed->GetWeight(), 1.0f);
  // A Playable is a handle, so pausing this temporary one pauses the playable in the graph.
  engine::Playable(node->GetPlayable()).Pause();
  const int evaluations = runtime.evaluationCount();
  owner.Tick(0.5f);
  EXPECT_EQ(runtime.evaluationCount(), evaluations) << "a paused playable steps nothing";
  node->Teardown();

  kestrel::testing::LogCapture log;
  ControllerAsset none;
  // A missing controller still gives a node that can be connected and ticked. The fault shows as
  // one error in the log and not as a null node.
  std::unique_ptr<GraphNode> empty = none.CreateNode(owner, nullptr, true);
  ASSERT_NE(empty, nullptr);
  owner.GetRootMixer().AddInput(empty->GetPlayable(), 0, 1.0f);
  owner.Tick(0.1f);
  EXPECT_EQ(log.Count(engine::LogType::Error, "has no controller"), 1u) << log.Dump();
  empty->Teardown();
}

}  // namespace
}  // namespace kestrel
