// The graph owner component on a manual clock: motion-set switches and
// cross-fades on the set mixer, the tick order inside graph evaluation, a
// walk cycle's phase across a set switch, and the rag-doll node's absence.
#include "presentation/graph/AnimGraph.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ListPool.h"
#include "engine/GameObject.h"
#include "presentation/graph/ClipNode.h"
#include "support/FrameDriver.h"
#include "support/LogCapture.h"

namespace kestrel {
namespace {

using engine::Ref;

// Each test gets a hero with an animator and a graph owner. Changes asked of the owner show after
// the next Frame(), which advances the clock by 0.1 s.
class AnimGraphTest : public ::testing::Test, public kestrel::testing::FrameDriver {
 protected:
  AnimGraphTest() : FrameDriver({.frameSeconds = 0.1}) {}
  void SetUp() override {
    NewPlayer();
    Ref<engine::GameObject> go = engine::GameObject::Create("Hero");
    go->AddComponent<engine::Animator>();
    graph = go->AddComponent<AnimGraph>();
  }
  // The player goes before the pooled lists are cleared, so nothing it runs is still using them.
  void TearDown() override {
    player.reset();
    ListPool::ClearAll();
  }
  /// A set whose root plays one looping clip, parking its phase in "anim.Walk".
  std::unique_ptr<MotionSet> Set(const std::string& clip, float length, float fade) {
    auto asset = std::make_unique<ClipAsset>();
    asset->Clip = engine::AnimationClip::Create(clip, length, true);
    asset->TimeSlot.Name = "anim.Walk";
    // The slot's name is turned into an id here, so the name has to be set first. Without the id
    // the clip would have nowhere to park its phase.
    asset->OnEnable();
    auto set = std::make_unique<MotionSet>();
    set->FadeDuration = fade;
    // The set refers to the asset through a Ref, while the fixture's list owns it. The asset
    // therefore outlives the local sets of a test.
    set->Root = Ref<GraphNodeAsset>(asset.get());
    assets.push_back(std::move(asset));
    return set;
  }
  float Weight(int input) { return graph->GetSetMixer().GetInputWeight(input); }
  bool Connected(int input) { return graph->GetSetMixer().GetInput(input).IsValid(); }

  Ref<AnimGraph> graph;
  std::vector<std::unique_ptr<ClipAsset>> assets;
};

TEST_F(AnimGraphTest, TheFirstSetIsFullAtOnceAndALaterOneFadesIn) {
  auto walk = Set("Walk", 1.0f, 0.25f);
  auto run = Set("Run", 1.0f, 0.25f);
  EXPECT_FALSE(graph->HasRagdollNode()) << "a fresh owner has none, though its graph exists";
  EXPECT_TRUE(graph->HasGraph());
  graph->SetActiveMotionSet(Ref<MotionSet>(walk.get()));
  Frame();
  EXPECT_FLOAT_EQ(Weight(0), 1.0f) << "nothing else holds weight: full in the first update";
  EXPECT_TRUE(Connected(0));

  graph->SetActiveMotionSet(Ref<MotionSet>(run.get()));
  graph->SetActiveMotionSet(Ref<MotionSet>(run.get()));  // the same set: nothing
  // One frame is 0.1 s of a 0.25 s fade, so the weight moves by 0.4 a frame: 0.4, 0.8, then 1.2
  // held at 1. The outgoing weight is the rest up to 1.
  const float in[] = {0.4f, 0.8f, 1.0f, 1.0f};
  const float out[] = {0.6f, 0.2f, 0.0f, 0.0f};
  for (int step = 0; step < 4; ++step) {
    Frame();
    EXPECT_NEAR(Weight(1), in[step], 1e-5f) << step;
    EXPECT_NEAR(Weight(0), out[step], 1e-5f) << step;
    // The old input is cut in the same update in which its weight reaches 0, not one frame later.
    EXPECT_EQ(Connected(0), step < 2) << "disconnected in the third update";
  }
  EXPECT_EQ(graph->GetActiveNode(), graph->GetSetNode(Ref<MotionSet>(run.get())).first);
}

TEST_F(AnimGraphTest, AZeroFadeJumpsAndNoSetDisconnectsAll) {
  auto a = Set("A", 1.0f, 0.0f);
  auto b = Set("B", 1.0f, 0.0f);
  // Registering b first gives it mixer input 0, so a takes input 1 when it is made active below.
  // The indices follow the order of registration, not of activation.
  graph->AddMotionSet(Ref<MotionSet>(b.get()));
  graph->AddMotionSet(Ref<MotionSet>(b.get()));  // registered once
  EXPECT_EQ(graph->GetSetMixer().GetInputCount(), 1);
  EXPECT_FALSE(Connected(0)) << "only registered: disconnected, weight 0";
  graph->SetActiveMotionSet(Ref<MotionSet>(a.get()));
  Frame();
  graph->SetActiveMotionSet(Ref<MotionSet>(b.get()));
  Frame();
  EXPECT_FLOAT_EQ(Weight(0), 1.0f);
  EXPECT_FLOAT_EQ(Weight(1), 0.0f);
  EXPECT_FALSE(Connected(1)) << "the other input goes in the same update";

  // Having no active set is a valid state: the inputs stay on the mixer, but are disconnected and
  // weigh 0.
  graph->SetActiveMotionSet(nullptr);
  Frame();
  EXPECT_EQ(graph->GetActiveNode(), nullptr);
  EXPECT_FALSE(Connected(0));
  EXPECT_FLOAT_EQ(Weight(0), 0.0f);
}

TEST_F(AnimGraphTest, TheTickRunsInGraphEvaluationInItsOrder) {
  auto walk = Set("Walk", 1.0f, 0.0f);
  const int speed = ParamName::ToId("anim.Speed");
  std::vector<std::string> order;
  // Records whether a node is active and whether the parameter counts as changed at this moment.
  // Both must be 1, which shows that the set switch has already happened and that the change flag
  // is not yet cleared.
  graph->AddUpdated([&] {
    order.push_back("updated " + std::to_string(graph->GetActiveNode() != nullptr) + " " +
                    std::to_string(graph->HasChanged(speed)));
  });
  // The callbacks are registered by address, so they are named variables that live until they are
  // removed at the end of the test.
  GraphUpdateCallback update = [&](float dt) { order.push_back("update " + std::to_string(dt)); };
  GraphUpdateCallback late = [&](float) { order.push_back("late"); };
  graph->AddUpdateCallback(&update);
  graph->AddLateUpdateCallback(&late);
  graph->SetActiveMotionSet(Ref<MotionSet>(walk.get()));
  graph->SetFloat(speed, 2.0f);
  Frame();
  EXPECT_EQ(order, (std::vector<std::string>{"updated 1 1", "update 0.100000", "late"}))
      << "the switch comes first; the flag holds through the tick";
  // The flag lasts for one tick: it was still up in the callbacks and is down once the frame is
  // over.
  EXPECT_FALSE(graph->HasChanged(speed));
  graph->RemoveUpdateCallback(&update);
  graph->RemoveLateUpdateCallback(&late);
}

TEST_F(AnimGraphTest, AWalkCycleKeepsItsPhaseAcrossASetSwitch) {
  auto walk = Set("Walk", 2.0f, 0.0f);
  auto crouchWalk = Set("CrouchWalk", 1.0f, 0.0f);
  graph->SetActiveMotionSet(Ref<MotionSet>(walk.get()));
  // The set comes on in the first frame's tick, after that frame's time step.
  for (int i = 0; i < 5; ++i) Frame();
  auto* before = static_cast<ClipNode*>(graph->GetActiveNode());
  // Five frames move the clip by four steps, 4 x 0.1 s = 0.4 s, because the first frame's time
  // step came before the set was on.
  EXPECT_NEAR(before->GetTime(), 0.4f, 1e-4f);
  graph->SetActiveMotionSet(Ref<MotionSet>(crouchWalk.get()));
  Frame();  // the walk reaches 0.5 s of 2 s, a quarter, and parks it
  auto* after = static_cast<ClipNode*>(graph->GetActiveNode());
  ASSERT_NE(after, before);
  EXPECT_NEAR(after->GetTime(), 0.25f, 1e-4f) << "a quarter of the 1 s clip";
  Frame();
  // The phase is restored once, at the switch. After that the new clip runs on its own time, 0.25
  // + 0.1 s, and is not pulled back to the slot.
  EXPECT_NEAR(after->GetTime(), 0.35f, 1e-4f) << "and on from there";
  EXPECT_FALSE(before->IsActive());
}

TEST_F(AnimGraphTest, NoRagdollAssetGivesNoNode) {
  kestrel::testing::LogCapture log;
  // Asking for the node without an asset gives null and logs one error. HasRagdollNode() answers
  // the same question without adding to the log.
  EXPECT_EQ(graph->GetRagdollNode(), nullptr);
  EXPECT_FALSE(graph->HasRagdollNode());
  EXPECT_EQ(log.Count(engine::LogType::Error, "rag-doll"), 1u) << log.Dump();
}

}  // namespace
}  // namespace kestrel
