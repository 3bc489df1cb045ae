// The graph's mixing nodes on a real playable graph: blends by parameters,
// side motions, layers and sequences, with their weights as the engine's
// mixers hold them after each update.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/ListPool.h"
#include "presentation/graph/BlendNodes.h"
#include "presentation/graph/LayerMixerNode.h"
#include "presentation/graph/SequenceNode.h"
#include "presentation/graph/SideMotionNode.h"
#include "support/LogCapture.h"

namespace kestrel {
namespace {

using engine::AnimationClip;
using engine::Vector2;

/// A leaf whose weight a test sets; setting it invalidates up the tree.
class WeightNode final : public GraphNode {
 public:
  // The playable has no inputs, since a leaf has no children to mix, and it is handed to the base
  // before the base Init runs.
  void Init(GraphOwner& owner, GraphNode* parent) {
    SetPlayable(engine::Playable::Create(owner.GetGraph(), 0));
    GraphNode::Init(&owner, nullptr, parent, true);
  }
  float GetWeight() const override { return weight; }
  // The new value is stored before Invalidate runs, so whatever reads GetWeight in response sees
  // the new weight and not the old one.
  void Set(float w) {
    weight = w;
    Invalidate();
  }
  float weight = 1.0f;
};

struct WeightAsset final : GraphNodeAsset {
  // Lets a test reach the node that a parent's build made. It does not own the node: the
  // unique_ptr returned by CreateNode does, so the pointer is good only while the tree holding the
  // node exists. It is mutable because CreateNode is const, and a second CreateNode overwrites it.
  mutable WeightNode* made = nullptr;
  std::unique_ptr<GraphNode> CreateNode(GraphOwner& owner, GraphNode* parent, bool) const override {
    auto node = std::make_unique<WeightNode>();
    node->Init(owner, parent);
    made = node.get();
    return node;
  }
};

class MixerNodesTest : public ::testing::Test {
 protected:
  // Runs from the top of the tree down to what it rests on: the node is torn down while the graph
  // that holds its playables still exists, then freed, then the graph goes, and the pooled lists
  // are cleared last. The null check covers a test that ends before its first Build.
  void TearDown() override {
    if (node) node->Teardown();
    node.reset();
    owner.DestroyGraph();
    ListPool::ClearAll();
  }
  // The fixture keeps a share of each clip because Of builds its reference from a raw pointer.
  // Without that share, a temporary as in Of(Clip("A")) would free its clip at the end of the
  // statement.
  std::shared_ptr<AnimationClip> Clip(const char* name, float length = 1.0f, bool loop = true) {
    clips.push_back(AnimationClip::Create(name, length, loop));
    return clips.back();
  }
  MotionRef Of(const std::shared_ptr<AnimationClip>& clip) { return MotionRef{engine::Ref<engine::Object>(clip.get())}; }
  // Lets a node asset serve as a motion, which is how a WeightAsset gets under a mixer. The cast
  // is there because the reference takes a non-const pointer. The asset stays the caller's and has
  // to outlive its use.
  MotionRef Of(const engine::Object& asset) {
    return MotionRef{engine::Ref<engine::Object>(const_cast<engine::Object*>(&asset))};
  }
  // Makes the node under test and plays it at full weight through the owner's root mixer. The
  // assignment destroys the node of an earlier Build, so a test that builds twice calls
  // node->Teardown() first, and references returned earlier are dead afterwards.
  template <class N>
  N& Build(const GraphNodeAsset& asset) {
    node = asset.CreateNode(owner, nullptr, true);
    owner.GetRootMixer().AddInput(node->GetPlayable(), 0, 1.0f);
    N* typed = dynamic_cast<N*>(node.get());
    EXPECT_NE(typed, nullptr);
    return *typed;
  }
  float W(int input) const { return node->GetPlayable().GetInputWeight(input); }
  // Checks as many inputs as values are listed; further inputs go unchecked. The index has already
  // moved on when the message is put together, hence the i - 1 there.
  void ExpectWeights(std::initializer_list<float> expected, const char* what) {
    int i = 0;
    for (float w : expected) EXPECT_NEAR(W(i++), w, 1e-5f) << what << ", input " << i - 1;
  }

  // One owner serves every Build of a test, so a parameter set for one tree keeps its value for
  // the next. Tests that build again set back the parameters they depend on.
  GraphOwner owner;
  std::vector<std::shared_ptr<AnimationClip>> clips;
  std::unique_ptr<GraphNode> node;
};

TEST_F(MixerNodesTest, OneDimensionalBlendWeighsTheEntriesAroundTheParameter) {
  Blend1DAsset blend;
  blend.Parameter.Name = "mix.Speed";
  blend.Entries = {{0.0f, Of(Clip("A"))}, {1.0f, Of(Clip("B"))}, {2.0f, Of(Clip("C"))}};
  blend.OnEnable();
  Build<Blend1DNode>(blend);
  // Read after OnEnable, which resolves the Id from the name.
  const int speed = blend.Parameter.Id;
  struct Case {
    float v, a, b, c;
  };
  // 1.25 lies a quarter of the way from B at 1 to C at 2, which gives 0.75 and 0.25. The values -5
  // and 7 lie outside the thresholds and give the first or last entry full weight, with no
  // extrapolation.
  for (Case k : {Case{1.25f, 0, 0.75f, 0.25f}, {-5, 1, 0, 0}, {7, 0, 0, 1}, {0.5f, 0.5f, 0.5f, 0}}) {
    owner.SetFloat(speed, k.v);
    owner.Tick(0.1f);
    ExpectWeights({k.a, k.b, k.c}, "1D");
  }
}

TEST_F(MixerNodesTest, OneDimensionalBlendTakesTheFirstPairHoldingTheValue) {
  Blend1DAsset blend;
  blend.Parameter.Name = "mix.Speed";
  // The value 1 is held by the pairs 0 to 1, 1 to 1 and 1 to 2. The first pair gives its upper
  // entry (1 - 0) / (1 - 0) = 1, so B plays alone. The last pair would have chosen C, and the
  // middle one has no width to divide by.
  blend.Entries = {{0, Of(Clip("A"))}, {1, Of(Clip("B"))}, {1, Of(Clip("C"))}, {2, Of(Clip("D"))}};
  blend.OnEnable();
  Build<Blend1DNode>(blend);
  owner.SetFloat(blend.Parameter.Id, 1.0f);
  owner.Tick(0.1f);
  ExpectWeights({0, 1, 0, 0}, "thresholds 0, 1, 1, 2 at 1");

  Blend1DAsset single, empty;
  single.Entries = {{3, Of(Clip("Only"))}};
  single.OnEnable();
  empty.OnEnable();
  node->Teardown();
  Build<Blend1DNode>(single);
  owner.Tick(0.1f);
  EXPECT_EQ(W(0), 1.0f) << "one child: full weight, the parameter unread";
  node->Teardown();
  Build<Blend1DNode>(empty);
  owner.Tick(0.1f);
  EXPECT_EQ(node->GetPlayable().GetInputCount(), 0) << "no entries: nothing to play";
}

TEST_F(MixerNodesTest, TwoDimensionalBlendUsesGradientBands) {
  Blend2DAsset blend;
  blend.ParameterX.Name = "mix.X";
  blend.ParameterY.Name = "mix.Y";
  blend.Entries = {{Vector2(0, 0), Of(Clip("Idle"))}, {Vector2(1, 0), Of(Clip("Right"))},
                   {Vector2(0, 1), Of(Clip("Forward"))}};
  blend.OnEnable();
  Build<Blend2DNode>(blend);
  // At (0.5, 0) Idle and Right each reach half way along the band between them, so both get 0.5.
  // Forward gets 0, because seen from Idle the point has not moved towards it at all.
  owner.SetFloat(blend.ParameterX.Id, 0.5f);
  owner.Tick(0.1f);
  ExpectWeights({0.5f, 0.5f, 0}, "(0.5, 0)");
  // Both parameters change before the one Tick, so the update sees (0, 0.5) and no point in
  // between.
  owner.SetFloat(blend.ParameterY.Id, 0.5f);
  owner.SetFloat(blend.ParameterX.Id, 0.0f);
  owner.Tick(0.1f);
  ExpectWeights({0.5f, 0, 0.5f}, "(0, 0.5)");

  // Two entries at one position: no band between them, they share.
  Blend2DAsset twice;
  twice.ParameterX.Name = "mix.X";
  // A and B are a squared distance of 0 apart, which cannot be divided by. At (0, 0) each is
  // limited only by its band to C and comes to 1, C comes to 0, and dividing by the sum of 2
  // leaves 0.5, 0.5 and 0.
  twice.Entries = {{Vector2(0, 0), Of(Clip("A"))}, {Vector2(0, 0), Of(Clip("B"))}, {Vector2(1, 0), Of(Clip("C"))}};
  twice.OnEnable();
  node->Teardown();
  Build<Blend2DNode>(twice);
  owner.SetFloat(twice.ParameterX.Id, 0.0f);
  // The Y value of 0.5 from the first half is still in the owner. It is cleared through the first
  // blend's Id because this blend names no Y parameter.
  owner.SetFloat(blend.ParameterY.Id, 0.0f);
  owner.Tick(0.1f);
  ExpectWeights({0.5f, 0.5f, 0}, "at the shared position");
}

TEST_F(MixerNodesTest, DirectionalBlendSplitsBetweenNeighboursAndTheCentre) {
  DirectionalBlendAsset withCentre;
  withCentre.ParameterX.Name = "mix.X";
  withCentre.ParameterY.Name = "mix.Y";
  withCentre.Entries = {{Vector2(0, 0), Of(Clip("Stand"))}, {Vector2(1, 0), Of(Clip("Right"))},
                        {Vector2(0, 1), Of(Clip("Forward"))}};
  withCentre.OnEnable();
  Build<DirectionalBlendNode>(withCentre);
  const int x = withCentre.ParameterX.Id, y = withCentre.ParameterY.Id;
  // The direction is exactly that of Right and the length is 0.5, so Right gets 0.5 and the centre
  // takes the remaining 0.5.
  owner.SetFloat(x, 0.5f);
  owner.Tick(0.1f);
  ExpectWeights({0.5f, 0.5f, 0}, "exact match at half length");
  owner.SetFloat(x, 1.0f);
  owner.SetFloat(y, 1.0f);
  owner.Tick(0.1f);
  ExpectWeights({0, 0.5f, 0.5f}, "pi/4 between two neighbours, normalised");
  owner.SetFloat(x, 0.0f);
  owner.SetFloat(y, 0.0f);
  owner.Tick(0.1f);
  ExpectWeights({1, 0, 0}, "at rest: the centre");

  struct Case {
    const char* what;
    std::vector<Vector2> positions;
    Vector2 p;
    std::vector<float> weights;
  };
  // Traced by hand: (-1, -1) is pi/4 away from both (-1, 0) and (0, -1), so each gets half. (1,
  // -1) lies in the half turn between (-1, 0) and (1, 0), pi/4 from the latter and 3 pi/4 from the
  // former, so (1, 0) takes everything. (0.5, 0) matches the first entry at half length: 0.5 for
  // it, and the other 0.5 is split into 0.25 for each of the two entries, giving 0.75 and 0.25.
  const Case cases[] = {
      // Every entry's angle is below the parameter's: the last and the first are neighbours.
      {"wrap-around", {Vector2(0, 1), Vector2(-1, 0), Vector2(0, -1)}, Vector2(-1, -1), {0, 0.5f, 0.5f}},
      // Opposite neighbours: the nearer direction takes the weight as an exact match would.
      {"collinear", {Vector2(1, 0), Vector2(0, 1), Vector2(-1, 0)}, Vector2(1, -1), {1, 0, 0}},
      // No centre: the rest is spread over every entry.
      {"no centre", {Vector2(1, 0), Vector2(0, 1)}, Vector2(0.5f, 0), {0.75f, 0.25f}},
  };
  for (const Case& c : cases) {
    DirectionalBlendAsset blend;
    blend.ParameterX.Name = "mix.X";
    blend.ParameterY.Name = "mix.Y";
    // Every entry gets a clip of its own, though the names are equal. One shared clip would become
    // one shared child, and input i would no longer stand for entry i.
    for (size_t i = 0; i < c.positions.size(); ++i) blend.Entries.push_back({c.positions[i], Of(Clip("E"))});
    blend.OnEnable();
    node->Teardown();
    Build<DirectionalBlendNode>(blend);
    // The Ids taken from the first blend still fit, because an Id follows from the name and the
    // names are the same.
    owner.SetFloat(x, c.p.x);
    owner.SetFloat(y, c.p.y);
    owner.Tick(0.1f);
    for (size_t i = 0; i < c.weights.size(); ++i) EXPECT_NEAR(W(static_cast<int>(i)), c.weights[i], 1e-5f) << c.what << " " << i;
  }
}

class SideMotionTest : public MixerNodesTest {
 protected:
  // The side motions do not loop, so they have an end to reach, while the main motion does. With
  // ticks of 0.1 s, the 0.2 s side fade takes two updates and the 0.3 s main fade takes three.
  // Threshold keeps its default of 50.
  void SetUp() override {
    side.TriggerParameter.Name = "side.Trigger";
    side.CancelParameter.Name = "side.Cancel";
    side.SideFade = 0.2f;
    side.MainFade = 0.3f;
    side.MainMotion = Of(Clip("Main"));
    side.LowMotion = Of(Clip("Low", 1.0f, false));
    side.HighMotion = Of(Clip("High", 1.0f, false));
    side.OnEnable();
  }
  SideMotionAsset side;
};

TEST_F(SideMotionTest, ATriggerPastTheThresholdRestartsAndFadesInASideMotion) {
  SideMotionNode& n = Build<SideMotionNode>(side);
  const int trigger = side.TriggerParameter.Id;
  owner.Tick(0.1f);
  ExpectWeights({0, 1, 0}, "the main motion at rest");
  owner.SetFloat(trigger, -50.0f);
  owner.Tick(0.1f);
  EXPECT_EQ(n.selected(), SideMotionNode::kMain) << "exactly -Threshold selects nothing";
  owner.SetFloat(trigger, 50.0f);
  owner.Tick(0.1f);
  EXPECT_EQ(n.selected(), SideMotionNode::kMain) << "nor +Threshold";

  // Moves the low motion away from 0 first, so that a time of 0 after the trigger proves a
  // restart. The copied handle still drives the node's own playable.
  engine::Playable(n.GetChild(SideMotionNode::kLow)->GetPlayable()).SetTime(0.7);
  owner.SetFloat(trigger, -60.0f);
  owner.Tick(0.1f);
  EXPECT_EQ(n.selected(), SideMotionNode::kLow);
  ExpectWeights({0.5f, 0.5f, 0}, "half of the side fade");
  EXPECT_EQ(n.GetChild(SideMotionNode::kLow)->GetTime(), 0.0f) << "restarted from 0";
  owner.Tick(0.1f);
  ExpectWeights({1, 0, 0}, "faded in");
  EXPECT_FALSE(n.fading());
  owner.Tick(0.1f);
  ExpectWeights({1, 0, 0}, "nothing set, nothing done");

  // Near its end with the trigger still out of the band, the side motion plays on.
  for (int i = 0; i < 5; ++i) owner.Tick(0.1f);  // 0.8 s into a 1 s clip
  EXPECT_EQ(n.selected(), SideMotionNode::kLow);
  owner.SetFloat(trigger, 0.0f);
  // The clip has now run about 0.8 s since its restart, which leaves 0.2 s, less than the main
  // fade of 0.3 s. With the trigger back at 0, that is enough to start the return before the clip
  // ends.
  owner.Tick(0.1f);
  EXPECT_EQ(n.selected(), SideMotionNode::kMain) << "in the band within the main fade of the end";
  EXPECT_NEAR(W(SideMotionNode::kMain), 0.1f / 0.3f, 1e-5f);
}

TEST_F(SideMotionTest, CancelOrTheSideMotionsEndReturnsToTheMainMotion) {
  SideMotionNode& n = Build<SideMotionNode>(side);
  const int trigger = side.TriggerParameter.Id, cancel = side.CancelParameter.Id;
  owner.SetFloat(trigger, 60.0f);
  owner.Tick(0.1f);
  ASSERT_EQ(n.selected(), SideMotionNode::kHigh);
  owner.SetFloat(cancel, 0.2f);
  owner.Tick(0.1f);
  EXPECT_EQ(n.selected(), SideMotionNode::kMain) << "in the same update";
  // The side motion had one update of its 0.2 s fade, which left the main motion at 0.5. One
  // update of the 0.3 s main fade adds a third, so the fade goes on from the current weight, to
  // about 0.833.
  EXPECT_NEAR(W(SideMotionNode::kMain), 0.5f + 0.1f / 0.3f, 1e-5f) << "fading in over the main fade";
  for (int i = 0; i < 5; ++i) owner.Tick(0.1f);
  EXPECT_EQ(W(SideMotionNode::kMain), 1.0f);
  EXPECT_EQ(n.selected(), SideMotionNode::kMain) << "the trigger stays out, but cancel holds the main motion";

  owner.SetFloat(cancel, 0.0f);
  owner.SetFloat(trigger, 60.0f);
  owner.Tick(0.1f);
  ASSERT_EQ(n.selected(), SideMotionNode::kHigh);
  // The update that selected the motion left it at 0, so nine more bring it to 0.9 s and the tenth
  // to its full length of 1 s. With the trigger still out, being within the main fade of the end
  // does not return it early.
  for (int i = 0; i < 9; ++i) owner.Tick(0.1f);
  EXPECT_NEAR(n.GetChild(SideMotionNode::kHigh)->GetTime(), 0.9f, 1e-5f);
  owner.Tick(0.1f);
  // Done at its end, it hands back to the main motion, and a trigger still
  // out of the band starts it over in the same update.
  EXPECT_EQ(n.selected(), SideMotionNode::kHigh);
  EXPECT_EQ(n.GetChild(SideMotionNode::kHigh)->GetTime(), 0.0f);
}

TEST_F(MixerNodesTest, LayersFollowTheirChildrensWeightInTheLatePass) {
  kestrel::testing::LogCapture log;
  WeightAsset upper;
  GraphNodeAsset* missing = nullptr;
  auto mask = std::make_shared<engine::AvatarMask>("Upper");
  auto gone = std::make_shared<engine::AvatarMask>("Gone");
  LayerMixerAsset layers;
  layers.Layers = {{Of(Clip("Base")), false, nullptr},
                   {MotionRef{engine::Ref<engine::Object>(missing)}, false, nullptr},
                   {Of(upper), true, engine::Ref<engine::AvatarMask>(mask.get())},
                   {Of(Clip("Wave")), false, engine::Ref<engine::AvatarMask>(gone.get())}};
  // Destroyed after the layer has taken its reference, so the build meets a reference whose object
  // is gone, which is a different case from the null masks of the other layers.
  engine::Object::DestroyImmediate(gone.get());
  layers.OnEnable();
  LayerMixerNode& n = Build<LayerMixerNode>(layers);
  EXPECT_EQ(log.Count(engine::LogType::Error, "input 1"), 1u) << log.Dump();
  // The child without a motion is kept as a null entry, so a child's index, its mixer input and
  // its layer number stay the same number.
  ASSERT_EQ(n.GetChildCount(), 4);
  EXPECT_EQ(n.GetChild(1), nullptr);
  EXPECT_EQ(n.GetChild(2), upper.made) << "the missing layer keeps its place";
  auto mixer = n.layerMixer();
  EXPECT_TRUE(mixer.IsLayerAdditive(2));
  EXPECT_FALSE(mixer.IsLayerAdditive(0));
  EXPECT_EQ(mixer.GetLayerMask(2), mask.get());
  EXPECT_EQ(mixer.GetLayerMask(3), nullptr) << "a destroyed mask is not applied";
  EXPECT_EQ(n.GetWeight(), 1.0f);

  owner.Tick(0.1f);
  // Changing the leaf does not write to the mixer by itself. The mixer input keeps 1 until the
  // next update copies the child's weight into it.
  upper.made->Set(0.25f);
  EXPECT_EQ(W(2), 1.0f) << "not at once";
  owner.Tick(0.1f);
  EXPECT_EQ(W(2), 0.25f) << "in the late pass of the next update";
  EXPECT_EQ(W(0), 1.0f);

  LayerMixerAsset none;
  node->Teardown();
  LayerMixerNode& empty = Build<LayerMixerNode>(none);
  EXPECT_EQ(empty.GetPlayable().GetInputCount(), 0);
  // With no layers the mixer reports weight 0, where the one with layers above reported 1.
  EXPECT_EQ(empty.GetWeight(), 0.0f);
}

TEST_F(MixerNodesTest, SequencesPickTheMotionTheTimeFallsInto) {
  SequenceAsset sequence;
  sequence.Motions = {Of(Clip("One", 1.0f, false)), Of(Clip("Two", 2.0f, false)), Of(Clip("Three", 1.0f, false))};
  SequenceNode& n = Build<SequenceNode>(sequence);
  EXPECT_EQ(n.index(), 0) << "activation selects the first motion";
  EXPECT_EQ(n.GetWeight(), 1.0f);
  EXPECT_FLOAT_EQ(n.GetDuration(), 4.0f);

  // The lengths 1, 2 and 1 put the starts at 0, 1 and 3, and a start belongs to the motion that
  // begins there. For 10 the last motion gets 10 - 3 = 7.
  n.SetTime(1.0f);
  EXPECT_EQ(n.index(), 1) << "exactly the first length: the second at 0";
  EXPECT_FLOAT_EQ(n.GetChild(1)->GetTime(), 0.0f);
  ExpectWeights({0, 1, 0}, "one at a time");
  n.SetTime(10.0f);
  EXPECT_EQ(n.index(), 2);
  EXPECT_FLOAT_EQ(n.GetChild(2)->GetTime(), 7.0f) << "past the end stays on the last, past its own end";
  EXPECT_FLOAT_EQ(n.GetTime(), 10.0f);

  engine::Playable(n.GetPlayable()).SetSpeed(2.0);
  // 0.75 s at speed 2 is 1.5 s of motion; less the first length of 1, that is 0.5 s into the
  // second.
  n.SetTime(0.75f);
  EXPECT_EQ(n.index(), 1) << "at speed 2, 0.75 s is 1.5 s of motion";
  EXPECT_FLOAT_EQ(n.GetChild(1)->GetTime(), 0.5f);
  // Back to normal speed, so the ticks below count in plain seconds.
  engine::Playable(n.GetPlayable()).SetSpeed(1.0);

  n.SetActive(false);
  n.SetActive(true);
  EXPECT_EQ(n.index(), 0) << "a new activation restarts";
  EXPECT_FLOAT_EQ(n.GetChild(0)->GetTime(), 0.0f);
  n.SetActive(false);
  n.SetActive(true);
  EXPECT_EQ(n.index(), 0);

  owner.Tick(0.5f);
  EXPECT_EQ(n.index(), 0);
  owner.Tick(0.5f);
  EXPECT_EQ(n.index(), 1) << "the first motion reached its end";
  // Read from the playable itself, which shows that the motion left behind was rewound in the
  // engine.
  EXPECT_FLOAT_EQ(n.GetChild(0)->GetPlayable().GetTime(), 0.0f) << "and was set back";
  // Ten seconds, far more than the 3 s left in the second and third motions, so running past the
  // end is covered too.
  for (int i = 0; i < 20; ++i) owner.Tick(0.5f);
  EXPECT_EQ(n.index(), 2) << "the last motion stays";

  SequenceAsset empty;
  node->Teardown();
  SequenceNode& none = Build<SequenceNode>(empty);
  owner.Tick(0.1f);
  EXPECT_EQ(none.index(), -1) << "no motions: nothing plays";
}

}  // namespace
}  // namespace kestrel
