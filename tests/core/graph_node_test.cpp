/*
 * Drives animation graph nodes through creation, enabling, ticking, disabling and teardown, with
 * small test assets standing for a real graph. An asset's CreateNode builds its node; a BlendNode
 * builds its children from its asset's list and, when the owner ticks, may send weights to its
 * engine mixer. Leaves write their enables and disables to a journal, which the tests compare with
 * the expected order. The later tests cover pooled objects, which must come back reset, and the
 * owner's callback list, which may change while it is being run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/animgraph/GraphNode.h"
#include "core/animgraph/GraphNodeBases.h"
#include "support/LogCapture.h"

namespace kestrel {
namespace {

using engine::Playable;

// --- a leaf node and a weight-driven mixer, as the concrete graph builds them

struct LeafAsset;

struct LeafNode : AssetGraphNode<LeafNode, LeafAsset> {
  std::vector<std::string>* journal = nullptr;
  void InitLeaf(GraphOwner& owner, const LeafAsset* a, GraphNode* parent, bool active, std::vector<std::string>* j);
  void OnStart() override;
  void OnDisable() override;
};

struct LeafAsset : GraphNodeAsset {
  explicit LeafAsset(std::string n) { SetName(std::move(n)); }
  std::vector<std::string>* journal = nullptr;
  std::unique_ptr<GraphNode> CreateNode(GraphOwner& owner, GraphNode* parent, bool active) const override {
    auto node = LeafNode::Create();
    node->InitLeaf(owner, this, parent, active, journal);
    return node;
  }
};

// The journal and the playable are set before Init, which is handed the active flag, so both are
// in place by the time OnStart can run.
void LeafNode::InitLeaf(GraphOwner& owner, const LeafAsset* a, GraphNode* parent, bool active,
                        std::vector<std::string>* j) {
  journal = j;
  SetPlayable(Playable::Create(owner.GetGraph(), 0));
  Init(&owner, a, parent, active);
}

// LeafAsset was only declared when LeafNode was defined. Bodies that call asset()->name() need the
// complete type, so they stand below it.
void LeafNode::OnStart() {
  if (journal) journal->push_back("enable " + asset()->name());
}
void LeafNode::OnDisable() {
  if (journal) journal->push_back("disable " + asset()->name());
}

struct BlendAsset : GraphNodeAsset {
  BlendAsset() { SetName("blend"); }
  std::vector<const GraphNodeAsset*> children;
  std::vector<float> target;  // weights ApplyWeights sends
  std::unique_ptr<GraphNode> CreateNode(GraphOwner& owner, GraphNode* parent, bool active) const override;
};

// A mixer whose answers the test controls: parameterChanged is what it replies when asked for an
// update, and the two counters tell "was asked" apart from "did apply".
struct BlendNode : MixerGraphNode<BlendNode, BlendAsset> {
  bool parameterChanged = false;
  int asked = 0;
  int applied = 0;
  const GraphNodeAsset* GetChildAsset(const BlendAsset& a, int index) const override {
    return a.children[static_cast<size_t>(index)];
  }
  bool NeedsWeightUpdate() override {
    ++asked;
    return parameterChanged;
  }
  void ApplyWeights() override {
    ++applied;
    // Goes through the node's own SetInputWeight, so a weight equal to the cached one is not sent
    // to the engine again.
    for (int i = 0; i < GetChildCount(); ++i) SetInputWeight(i, asset()->target[static_cast<size_t>(i)]);
  }
};

std::unique_ptr<GraphNode> BlendAsset::CreateNode(GraphOwner& owner, GraphNode* parent, bool active) const {
  auto node = BlendNode::Create();
  // The input count comes from the child list, null entries included, so a child's index in the
  // asset is also its mixer input.
  node->Init(&owner, this, static_cast<int>(children.size()), parent, active);
  return node;
}

class GraphNodeTest : public ::testing::Test {
 protected:
  // The pools are shared by the whole process. Clearing them first makes the pool counts checked
  // below independent of earlier tests.
  void SetUp() override {
    ListPool::ClearAll();
    ArrayPool::ClearAll();
    for (auto* leaf : {&a, &b, &c}) leaf->journal = &journal;
  }
  // A test's node is a local of the test body and is already gone here, so the graph outlives the
  // nodes that use it.
  void TearDown() override {
    owner.DestroyGraph();
    ListPool::ClearAll();
    ArrayPool::ClearAll();
  }
  std::unique_ptr<BlendNode> Build(bool active) {
    // One zero per child, because ApplyWeights reads target at each child's index. This overwrites
    // target, so tests set their own weights after Build.
    blend.target.assign(blend.children.size(), 0.0f);
    auto node = GraphNodeFactory::CreateNode(&blend, owner, nullptr, active);
    // The factory hands back a GraphNode, but blend's CreateNode makes a BlendNode, so the
    // downcast holds. release() passes the ownership on to the new pointer.
    return std::unique_ptr<BlendNode>(static_cast<BlendNode*>(node.release()));
  }

  std::vector<std::string> journal;
  LeafAsset a{"a"}, b{"b"}, c{"c"};
  BlendAsset blend;
  GraphOwner owner;
};

TEST_F(GraphNodeTest, MissingChildAssetLeavesItsInputUnconnectedAndLogsOnce) {
  blend.children = {&a, nullptr, &c};
  testing::LogCapture log;
  auto node = Build(true);

  Playable mixer = node->GetPlayable();
  ASSERT_EQ(mixer.GetInputCount(), 3);
  EXPECT_TRUE(mixer.GetInput(0) == node->GetChildren()[0]->GetPlayable());
  // The null entry keeps its place: input 1 stays empty and c remains on input 2 rather than
  // moving down.
  EXPECT_TRUE(mixer.GetInput(1).IsNull());
  EXPECT_TRUE(mixer.GetInput(2) == node->GetChildren()[2]->GetPlayable());
  EXPECT_EQ(node->GetChildren()[1], nullptr);
  EXPECT_EQ(log.Errors(), 1u) << log.Dump();
  EXPECT_TRUE(log.Contains("blend"));
  EXPECT_EQ(node->asset(), &blend);

  // The children are enabled after their parent, with the parent's flag.
  EXPECT_EQ(journal, (std::vector<std::string>{"enable a", "enable c"}));
  EXPECT_TRUE(node->GetChildren()[0]->IsActive());
}

TEST_F(GraphNodeTest, EnableReadsEngineWeightsAndUnchangedWeightsAreNotSent) {
  blend.children = {&a, &b};
  auto node = Build(false);
  Playable mixer = node->GetPlayable();
  // Set on the engine's mixer directly while the node is disabled, so the cached values checked
  // below can only come from the read on enable.
  mixer.SetInputWeight(0, 0.25f);
  mixer.SetInputWeight(1, 0.75f);

  node->SetActive(true);
  EXPECT_FLOAT_EQ(node->GetCachedWeight(0), 0.25f);
  EXPECT_FLOAT_EQ(node->GetCachedWeight(1), 0.75f);

  // Someone else moves the engine's weight; the node believes it sent 0.25
  // already, so the same value costs no engine call and the engine keeps 0.9.
  mixer.SetInputWeight(0, 0.9f);
  node->SetInputWeight(0, 0.25f);
  EXPECT_FLOAT_EQ(mixer.GetInputWeight(0), 0.9f);
  // 0.5 differs from the cached 0.25, so this one does reach the engine and replaces 0.9.
  node->SetInputWeight(0, 0.5f);
  EXPECT_FLOAT_EQ(mixer.GetInputWeight(0), 0.5f);
}

TEST_F(GraphNodeTest, FirstUpdateAfterEnableAppliesThenOnlyWhenAsked) {
  blend.children = {&a, &b};
  auto node = Build(true);
  blend.target = {1.0f, 0.0f};

  owner.Tick(0.1f);  // dirty from the enable: applied without asking
  EXPECT_EQ(node->applied, 1);
  EXPECT_EQ(node->asked, 0);
  EXPECT_FLOAT_EQ(node->GetPlayable().GetInputWeight(0), 1.0f);

  owner.Tick(0.1f);  // clean: asks, is told no
  EXPECT_EQ(node->applied, 1);
  EXPECT_EQ(node->asked, 1);

  node->parameterChanged = true;
  blend.target = {0.3f, 0.7f};
  // The dirty mark is used up, so this apply happens because NeedsWeightUpdate now returns true.
  owner.Tick(0.1f);
  EXPECT_EQ(node->applied, 2);
  EXPECT_FLOAT_EQ(node->GetPlayable().GetInputWeight(1), 0.7f);

  // Re-enabling marks dirty again.
  node->parameterChanged = false;
  // parameterChanged is false again, so a third apply can only come from the dirty mark.
  node->SetActive(false);
  node->SetActive(true);
  owner.Tick(0.1f);
  EXPECT_EQ(node->applied, 3);
}

TEST_F(GraphNodeTest, DisabledMixerLeavesTheUpdateListAndRefusesWeights) {
  blend.children = {&a};
  auto node = Build(true);
  EXPECT_EQ(owner.UpdateCallbackCount(), 1u);
  node->SetActive(false);
  EXPECT_EQ(owner.UpdateCallbackCount(), 0u);
  EXPECT_EQ(ArrayPoolOf<float>::GetInstance().Count(), 1u);  // weights returned

  owner.Tick(0.1f);
  EXPECT_EQ(node->applied, 0);
  testing::LogCapture log;
  // Two refusals, one error each: this call comes while the node is disabled, and the later one
  // names input 5 on a mixer with a single child.
  node->SetInputWeight(0, 1.0f);
  node->SetActive(true);
  node->SetInputWeight(5, 1.0f);
  EXPECT_EQ(log.Errors(), 2u) << log.Dump();
  EXPECT_FLOAT_EQ(node->GetPlayable().GetInputWeight(0), 0.0f);
}

TEST_F(GraphNodeTest, DisablingTheParentDisablesChildrenFirst) {
  blend.children = {&a, &b};
  auto node = Build(true);
  journal.clear();
  node->SetActive(false);
  EXPECT_EQ(journal, (std::vector<std::string>{"disable a", "disable b"}));
  EXPECT_FALSE(node->GetChildren()[0]->IsActive());
  // Disabling the parent does not touch the child's own flag. IsActive also depends on the parent,
  // which is how the child can come back with it.
  EXPECT_TRUE(node->GetChildren()[0]->activeSelf());
}

TEST_F(GraphNodeTest, TeardownReleasesTheSubtreeAndItsPlayables) {
  BlendAsset inner;
  inner.SetName("inner");
  inner.children = {&b, &c};
  inner.target = {0, 0};
  blend.children = {&a, &inner};
  auto node = Build(true);
  engine::PlayableGraph graph = owner.GetGraph();
  const int before = graph.GetPlayableCount();
  // One callback per mixer, blend and inner. The leaves add none.
  EXPECT_EQ(owner.UpdateCallbackCount(), 2u);

  node->Teardown();
  EXPECT_EQ(graph.GetPlayableCount(), before - 5);  // two mixers, three leaves
  EXPECT_TRUE(node->GetChildren().empty());
  EXPECT_EQ(node->asset(), nullptr);
  EXPECT_EQ(node->owner(), nullptr);
  EXPECT_FALSE(node->IsActive());
  EXPECT_EQ(owner.UpdateCallbackCount(), 0u);
  // Nothing is left on the update list, so this tick must pass without reaching the torn-down
  // nodes.
  owner.Tick(0.1f);
}

// --- pooled graph objects

struct ParamRef : PooledGraphObject<ParamRef> {
  int id = 0;
  // Static, so it outlives the pooled objects and carries over between tests. The test that checks
  // it sets it to 0 first.
  static inline int disposed = 0;
  // A pooled object is handed out again as it was left, so the subclass has to clear its own
  // fields here; otherwise the next user would see the old id.
  void OnDispose() override {
    id = 0;
    ++disposed;
  }
};
struct EventRecord : PooledGraphObject<EventRecord> {};

struct RecordingEventAsset : GraphEventAsset {
  std::unique_ptr<PooledGraphObjectBase> CreateRuntimeEvent(GraphNode& node) const override {
    auto ref = ParamRef::Create();
    // The reference and the id 7 give teardown something to clear: both must be gone when the
    // object is next handed out.
    ref->SetReference(&node);
    ref->id = 7;
    return ref;
  }
};

TEST_F(GraphNodeTest, PooledObjectsComeBackFromTheirOwnPool) {
  int target = 0;
  auto first = ParamRef::Create();
  first->SetReference(&target);
  // Kept to compare addresses: the next Create must return this very object.
  ParamRef* raw = first.get();
  ParamRef::Release(std::unique_ptr<PooledGraphObjectBase>(std::move(first)));

  auto again = ParamRef::Create();
  EXPECT_EQ(again.get(), raw);
  EXPECT_EQ(again->reference(), nullptr);

  // Another type's object is refused, not pooled as this one.
  testing::LogCapture log;
  ParamRef::Release(std::unique_ptr<PooledGraphObjectBase>(EventRecord::Create()));
  EXPECT_EQ(log.Errors(), 1u);
  // again took the one pooled object, so the pool is empty. A count of 1 would mean the
  // EventRecord had been accepted.
  EXPECT_EQ(TypePool<ParamRef>::GetInstance().Count(), 0u);
}

TEST_F(GraphNodeTest, NodeEventObjectsAreDisposedOnTeardown) {
  RecordingEventAsset event;
  // The null entry is logged and skipped, which leaves one runtime event out of two entries.
  a.events = {&event, nullptr};
  blend.children = {&a};
  testing::LogCapture log;
  ParamRef::disposed = 0;
  auto node = Build(true);
  EXPECT_EQ(log.Errors(), 1u);  // the missing event asset
  ASSERT_EQ(node->GetChildren()[0]->EventCount(), 1u);

  node->Teardown();
  EXPECT_EQ(ParamRef::disposed, 1);
  auto reused = ParamRef::Create();
  EXPECT_EQ(reused->id, 0);
  EXPECT_EQ(reused->reference(), nullptr);
}

TEST(GraphOwnerTest, CallbacksMayRemoveThemselvesWhileRunning) {
  GraphOwner owner;
  int ran = 0;
  GraphUpdateCallback second = [&](float) { ++ran; };
  GraphUpdateCallback first = [&](float) {
    ++ran;
    // second stands behind first in the list and is removed before its turn, so it must not run in
    // this tick: ran is 1, not 2.
    owner.RemoveUpdateCallback(&second);
  };
  owner.AddUpdateCallback(&first);
  // Adding the same callback twice, or a null one, changes nothing. Otherwise first would run
  // twice and ran would be off.
  owner.AddUpdateCallback(&first);
  owner.AddUpdateCallback(nullptr);
  owner.AddUpdateCallback(&second);
  owner.Tick(0.0f);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(owner.UpdateCallbackCount(), 1u);
  owner.RemoveUpdateCallback(&second);  // absent: nothing
  owner.Tick(0.0f);
  EXPECT_EQ(ran, 2);
}

}  // namespace
}  // namespace kestrel
