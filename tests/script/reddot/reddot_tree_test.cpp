// The red-dot tree: aggregates from leaves to the root, the order listeners
// hear writes in, refusals, removal, silent resets, and the script surface.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/LuaEnv.h"
#include "script/reddot/RedDotBinding.h"
#include "script/reddot/RedDotTree.h"
#include "support/LogCapture.h"

namespace kestrel::script {
namespace {

// The tree is a singleton that outlives each test, so it is reset on both sides. The listeners
// made by Record point into the fixture and have to be gone before its members are destroyed.
class RedDotTreeTest : public ::testing::Test {
 protected:
  void SetUp() override { tree.Reset(); }
  void TearDown() override { tree.Reset(); }
  // The path must already have a node, since the result of Find is used unchecked.
  RedDotState StateOf(const char* path) { return tree.Find(path)->GetState(); }
  /// Records "path:marked:count" for each write heard on the path.
  void Record(const std::string& path) {
    tree.AddListener(path, RedDotTree::Listener([this, path](const RedDotState& s) {
      heard.push_back(path + ":" + (s.Marked ? "1" : "0") + ":" + std::to_string(s.Count));
    }));
  }
  // Creating the two leaves also creates their parent A, which never gets a state of its own.
  void Leaves() {
    tree.GetOrCreate("A.B");
    tree.GetOrCreate("A.C");
  }
  RedDotTree& tree = RedDotTree::GetInstance();
  std::vector<std::string> heard;
  testing::LogCapture log;
};

TEST_F(RedDotTreeTest, LeafWritesAggregateUpwardAndListenersHearLeafFirst) {
  Leaves();
  Record("A");
  Record("A.B");
  tree.SetState("A.B", true, 3);
  EXPECT_EQ(StateOf("A"), (RedDotState{true, 3}));
  EXPECT_EQ(heard, (std::vector<std::string>{"A.B:1:3", "A:1:3"}));

  tree.SetState("A.C", true, 2);
  tree.SetState("A.B", false, 0);
  // A's count is the sum over its children, now 0 + 2, and it stays marked as long as one child is
  // marked.
  EXPECT_EQ(StateOf("A"), (RedDotState{true, 2}));
  tree.SetState("A.C", false, 0);
  EXPECT_EQ(StateOf("A"), (RedDotState{false, 0}));
  EXPECT_EQ(log.Errors(), 0u);
}

TEST_F(RedDotTreeTest, WritesToInnerNodesAreRefusedAndMissingPathsIgnored) {
  Leaves();
  Record("A");
  // A has children, so its state is derived from them. A direct write is refused with one error,
  // changes nothing and reaches no listener.
  tree.SetState("A", true, 5);
  EXPECT_EQ(log.Errors(), 1u);
  EXPECT_TRUE(log.Contains("A"));
  EXPECT_EQ(StateOf("A"), RedDotState{});
  EXPECT_TRUE(heard.empty());

  log.Clear();
  // SetState doesn't create nodes. A path without a node is skipped silently, so producers may
  // write before anything has been set up.
  tree.SetState("X.Y", true, 1);
  tree.SetState("", true, 1);
  EXPECT_EQ(tree.Find("X"), nullptr);
  EXPECT_EQ(log.Count(), 0u);
}

TEST_F(RedDotTreeTest, PathsSkipEmptySegmentsAndKeepTheirOwnText) {
  RedDotNode* b = tree.GetOrCreate("A..B");
  ASSERT_NE(b, nullptr);
  // The node keeps the text it was created with, while lookup compares segments, so "A.B" finds it
  // as well.
  EXPECT_EQ(b->Path(), "A..B");
  EXPECT_EQ(b->Name(), "B");
  EXPECT_EQ(tree.Find("A.B"), b);
  EXPECT_EQ(tree.Find("A")->Path(), "A");
  // A path made only of separators has no segments to follow and ends at the root. The empty
  // string is treated differently and gives null.
  EXPECT_EQ(tree.Find("."), &tree.Root());
  EXPECT_EQ(tree.GetOrCreate(""), nullptr);
  EXPECT_EQ(tree.Find(""), nullptr);
  EXPECT_EQ(tree.Find("A.B.C"), nullptr);
  // Paths compare as exact text.
  EXPECT_EQ(tree.Find("a.b"), nullptr);
  // A listener hears the path it subscribed to, the text written by the producer.
  Record("A..B");
  // Listeners are matched by the node's own path "A..B", not by the "A.B" passed here.
  tree.SetState("A.B", true, 1);
  EXPECT_EQ(heard, (std::vector<std::string>{"A..B:1:1"}));
}

TEST_F(RedDotTreeTest, ListenerBeforeItsNodeHearsTheFirstWriteAndRemovesOneOccurrence) {
  int calls = 0;
  RedDotTree::Listener once([&](const RedDotState&) { ++calls; });
  tree.AddListener("N.M", once);
  tree.AddListener("N.M", once);
  tree.GetOrCreate("N.M");
  tree.SetState("N.M", true, 1);
  // Adding the same listener twice registers it twice, and each RemoveListener takes away one
  // registration.
  EXPECT_EQ(calls, 2);
  tree.RemoveListener("N.M", once);
  tree.SetState("N.M", true, 1);  // written again even unchanged
  EXPECT_EQ(calls, 3);
  tree.RemoveListener("N.M", once);
  tree.SetState("N.M", true, 1);
  EXPECT_EQ(calls, 3);
  // Listeners outlive their node.
  tree.Remove("N.M");
  tree.AddListener("N.M", once);
  tree.GetOrCreate("N.M");
  tree.SetState("N.M", false, 0);
  // The listener was added while N.M had no node, so it is kept by path and picks up the node
  // created afterwards.
  EXPECT_EQ(calls, 4);
}

TEST_F(RedDotTreeTest, ResetStatesIsSilentAndTheNextWriteRecomputesFromZero) {
  Leaves();
  tree.SetState("A.B", true, 3);
  tree.SetState("A.C", true, 2);
  Record("A");
  Record("A.B");
  tree.ResetStates();
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(StateOf("A"), RedDotState{});
  EXPECT_EQ(StateOf("A.C"), RedDotState{});
  tree.SetState("A.B", true, 1);
  // A.C was cleared too, so the sum is 1 + 0. A stale count there would give 3.
  EXPECT_EQ(StateOf("A"), (RedDotState{true, 1}));
}

TEST_F(RedDotTreeTest, RemovedSubtreeNoLongerCountsInItsFormerParent) {
  Leaves();
  // This turns A.B from a leaf into an inner node, so the count is written to D and passes through
  // A.B up to A: 4 + 2 = 6.
  tree.GetOrCreate("A.B.D");
  tree.SetState("A.B.D", true, 4);
  tree.SetState("A.C", true, 2);
  EXPECT_EQ(StateOf("A"), (RedDotState{true, 6}));
  Record("A");
  tree.Remove("A.B");
  EXPECT_EQ(tree.Find("A.B"), nullptr);
  EXPECT_EQ(StateOf("A"), (RedDotState{true, 2}));
  // Removal recomputes the former parent, 6 - 4 = 2, and tells its listeners once.
  EXPECT_EQ(heard, (std::vector<std::string>{"A:1:2"}));

  // Removing the last child leaves an empty, unmarked node.
  tree.Remove("A.C");
  EXPECT_EQ(StateOf("A"), RedDotState{});
  // RemoveChildren keeps the node itself.
  tree.GetOrCreate("P.Q");
  tree.RemoveChildren("P");
  ASSERT_NE(tree.Find("P"), nullptr);
  EXPECT_EQ(tree.Find("P")->ChildCount(), 0u);
}

TEST_F(RedDotTreeTest, CountsWrapAndResetDropsListenersAndNodes) {
  Leaves();
  tree.SetState("A.B", true, INT32_MAX);
  tree.SetState("A.C", true, 1);
  // INT32_MAX + 1 is expected to wrap to INT32_MIN. Plain signed addition would be undefined here,
  // so a change to the summing has to keep the wrap well defined.
  EXPECT_EQ(StateOf("A").Count, INT32_MIN);
  Record("A");
  tree.Reset();
  EXPECT_EQ(tree.Find("A"), nullptr);
  EXPECT_EQ(tree.ListenerCount("A"), 0u);
}

TEST_F(RedDotTreeTest, ListenerMayRemoveNodesWhileBeingTold) {
  Leaves();
  // Removes the parent of the node being reported, while A's own update would still follow on the
  // way up. SetState must not rely on its nodes being alive after a listener has run.
  tree.AddListener("A.B", RedDotTree::Listener([&](const RedDotState&) { tree.Remove("A"); }));
  tree.SetState("A.B", true, 1);
  EXPECT_EQ(tree.Find("A"), nullptr);
}

TEST_F(RedDotTreeTest, ChildLinksRefuseNullUnnamedAndDuplicateNodes) {
  RedDotNode& root = tree.Root();
  root.AddChild(nullptr);
  auto unnamed = std::make_shared<RedDotNode>(&tree, "", "");
  root.AddChild(unnamed.get());
  root.RemoveChild(nullptr);
  root.RemoveChild(unnamed.get());
  // Null and unnamed nodes are refused both when adding and when removing, with one error for each
  // of the four calls.
  EXPECT_EQ(log.Errors(), 4u);
  tree.GetOrCreate("A");
  auto twin = std::make_shared<RedDotNode>(&tree, "A", "A");
  root.AddChild(twin.get());
  EXPECT_EQ(log.Errors(), 5u);
  // A second child with the same name is refused, and the node already in the tree stays in place.
  EXPECT_NE(tree.Find("A"), twin.get());
}

TEST_F(RedDotTreeTest, ScriptsReachEveryOperation) {
  LuaEnv env;
  OpenRedDotBinding(env.State());
  LuaArgs r = env.DoString(R"(
    local t = RedDotTree.GetInstance()
    local heard = {}
    local function f(marked, count) heard[#heard + 1] = tostring(marked) .. count end
    t:AddListener("S", f)
    assert(t:GetOrCreate("S.X") and t:GetOrCreate("S.Y"))
    assert(not t:Find("S.Z"))
    t:SetState("S.X", true, 2)
    t:SetState("S.Y", true, 5)
    assert(t:IsMarked("S") and t:GetCount("S") == 7)
    t:RemoveListener("S", f)
    t:SetState("S.Y", false, 0)
    t:Notify("S", true, 9)
    t:ResetStates()
    assert(t:GetCount("S") == 0 and not t:IsMarked("S.X"))
    t:RemoveChildren("S")
    assert(t:Find("S") and not t:Find("S.X"))
    t:Remove("S")
    assert(not t:Find("S"))
    t:GetOrCreate("K")
    t:Clear()
    assert(not t:Find("K"))
    t:Reset()
    return table.concat(heard, ",")
  )",
                           "=reddot");
  ASSERT_EQ(r.size(), 1u);
  // S reports 2 after the write to X and 2 + 5 = 7 after Y. The listener is removed before the
  // later writes and the Notify, so none of those are recorded.
  EXPECT_EQ(r[0].AsString(), "true2,true7");
}

}  // namespace
}  // namespace kestrel::script
