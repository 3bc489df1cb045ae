// Graph assets from settings files in a resource folder: a motion set naming
// its root clip asset, which names its behaviours, all resolved and built
// into a graph that runs; bad references are logged and left empty.
#include "presentation/graph/GraphAssets.h"

#include <gtest/gtest.h>

#include "core/ListPool.h"
#include "engine/Resources.h"
#include "presentation/graph/AnimGraph.h"
#include "presentation/graph/ClipNode.h"
#include "presentation/graph/NodeBehaviours.h"
#include "support/FrameDriver.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestrel {
namespace {

using engine::Ref;

class GraphAssetsTest : public ::testing::Test, public kestrel::testing::FrameDriver {
 protected:
  GraphAssetsTest() : FrameDriver({.frameSeconds = 0.1}) {}
  // The asset types are registered and the files written before a test loads anything, since
  // loading needs both the type names and the resource root.
  void SetUp() override {
    NewPlayer();
    RegisterGraphAssets();
    // The order of the behaviours matters to the test: Step is the second, so it is looked up at
    // index 1 of the loaded events.
    dir.Write("graph/Walk.asset", R"({"kind": "settings", "type": "ClipAsset", "fields": {
        "Clip": {"name": "Walk", "length": 2, "loop": true}, "TimeSlot": "files.WalkPhase",
        "Behaviours": ["graph/WalkSpeed", "graph/Step"]}})");
    dir.Write("graph/WalkSpeed.asset", R"({"kind": "settings", "type": "MinSpeedParameterAsset",
        "fields": {"Parameter": "files.Speed", "MinSpeed": 0.5}})");
    // Value stands before Kind, although Kind decides how Value is read. The loader therefore
    // cannot settle the value while it walks through the fields.
    dir.Write("graph/Step.asset", R"({"kind": "settings", "type": "TimeEventAsset",
        "fields": {"Threshold": 0.5, "Target": "files.Steps", "Value": 3, "Kind": 2}})");
    dir.Write("graph/Locomotion.asset", R"({"kind": "settings", "type": "MotionSet",
        "fields": {"FadeDuration": 0.25, "Root": "graph/Walk"}})");
    // The root names a file that is not written here, which gives a set that loads with a
    // reference that cannot.
    dir.Write("graph/Broken.asset", R"({"kind": "settings", "type": "MotionSet",
        "fields": {"Root": "graph/Missing"}})");
    engine::Resources::SetRoot(dir.path());
  }
  // The player goes first, because the graphs it runs were built from the loaded assets. Only then
  // are the assets unloaded and the pools cleared.
  void TearDown() override {
    player.reset();
    engine::Resources::UnloadAll();
    ListPool::ClearAll();
  }
  kestrel::testing::TempDir dir;
};

TEST_F(GraphAssetsTest, AMotionSetFromFilesBuildsARunningTree) {
  kestrel::testing::LogCapture log;
  // Loaded by its path below the root without the extension, as the general settings type, and
  // then narrowed. If the file held another type the result would be empty, which the next line
  // catches.
  Ref<MotionSet> set = engine::Resources::Load<engine::ScriptableObject>("graph/Locomotion").As<MotionSet>();
  ASSERT_TRUE(set) << log.Dump();
  EXPECT_FLOAT_EQ(set->FadeDuration, 0.25f);
  auto* walk = dynamic_cast<ClipAsset*>(set->Root.get());
  ASSERT_NE(walk, nullptr);
  EXPECT_EQ(walk->Clip->length(), 2.0f);
  EXPECT_TRUE(walk->Clip->isLooping());
  EXPECT_EQ(walk->TimeSlot.Id, ParamName::ToId("files.WalkPhase")) << "resolved when enabled";
  ASSERT_EQ(walk->events.size(), 2u);
  auto* step = dynamic_cast<const TimeEventAsset*>(walk->events[1]);
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(step->IntValue, 3) << "the value read as an int by its kind, whatever the field order";

  Ref<engine::GameObject> go = engine::GameObject::Create("Hero");
  go->AddComponent<engine::Animator>();
  Ref<AnimGraph> graph = go->AddComponent<AnimGraph>();
  // 2.0 is above the behaviour's minimum of 0.5, so it is used as the clip's speed unchanged.
  graph->SetFloat(ParamName::ToId("files.Speed"), 2.0f);
  graph->SetActiveMotionSet(set);
  // The set comes on in the first frame, which leaves seven steps: 7 x 0.1 s x 2 = 1.4 s. That is
  // 0.7 of the 2 s clip, past the event's threshold of 0.5 and still in the first cycle.
  for (int i = 0; i < 8; ++i) Frame();  // 1.4 s of clip time at speed 2
  auto* node = dynamic_cast<ClipNode*>(graph->GetActiveNode());
  ASSERT_NE(node, nullptr);
  EXPECT_DOUBLE_EQ(node->GetPlayable().GetSpeed(), 2.0) << "the speed behaviour";
  EXPECT_EQ(graph->GetInt(ParamName::ToId("files.Steps")), 3) << "the clip passed half way";
  // Checked at the end so that it covers loading, building and running alike.
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();
}

TEST_F(GraphAssetsTest, ReferencesToNothingAreLoggedAndLeftEmpty) {
  kestrel::testing::LogCapture log;
  Ref<MotionSet> broken = engine::Resources::Load<engine::ScriptableObject>("graph/Broken").As<MotionSet>();
  // A bad reference costs the field and not the asset: the set itself still loads.
  ASSERT_TRUE(broken);
  EXPECT_FALSE(broken->Root);
  EXPECT_EQ(log.Count(engine::LogType::Error, "graph/Missing"), 1u) << log.Dump();

  Ref<engine::GameObject> go = engine::GameObject::Create("Hero");
  Ref<AnimGraph> graph = go->AddComponent<AnimGraph>();
  graph->AddMotionSet(broken);  // without a root: skipped
  // A set without a root takes no mixer input, so the indices of sets added later are not shifted
  // by it.
  EXPECT_EQ(graph->GetSetMixer().GetInputCount(), 0);
}

}  // namespace
}  // namespace kestrel
