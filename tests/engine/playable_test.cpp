/*
 * Exercises playable graphs through their public handles, from creation and linking to evaluation
 * and destruction. A graph owns nodes that feed one another through numbered output and input
 * ports, and an output names the node where evaluation starts. Evaluation walks from that node
 * down through the inputs, moving node times and calling script hooks with weights and speeds
 * gathered on the way. Handles are plain copies that share one underlying node or graph, so
 * destroying it through one copy is seen by the others. Graphs advance either by a direct call or
 * by the static frame step, which needs them to be playing.
 */
#include "engine/Playable.h"

#include <gtest/gtest.h>

#include "engine/Animator.h"
#include "engine/EngineFixture.h"
#include "support/LogCapture.h"

namespace kestrel::engine {
namespace {

class PlayableTest : public ::testing::Test {
 protected:
  void SetUp() override { graph = PlayableGraph::Create("test"); }
  void TearDown() override {
    // Some tests destroy the graph themselves, so only a graph that is still valid is destroyed
    // here.
    if (graph.IsValid()) graph.Destroy();
  }
  PlayableGraph graph;
};

TEST_F(PlayableTest, DestroyedGraphsAndPlayablesReadInvalidThroughEveryHandle) {
  EXPECT_FALSE(PlayableGraph().IsValid());
  EXPECT_FALSE(Playable().IsValid());
  AnimationMixerPlayable mixer = AnimationMixerPlayable::Create(graph, 2);
  // The copy loses the mixer type but names the same node, so the count stays at 1 and destroying
  // through the mixer must reach the copy too.
  Playable copy = mixer;
  EXPECT_TRUE(copy.IsValid());
  EXPECT_EQ(graph.GetPlayableCount(), 1);

  mixer.Destroy();
  EXPECT_FALSE(copy.IsValid());
  EXPECT_THROW(copy.GetInputCount(), PlayableError);
  Playable reused = Playable::Create(graph);  // takes the freed slot, new generation
  EXPECT_TRUE(reused.IsValid());
  EXPECT_FALSE(copy.IsValid());

  // Graph handles share their graph in the same way: destroying it through one copy invalidates
  // the other copy and the playables still inside.
  PlayableGraph same = graph;
  graph.Destroy();
  EXPECT_FALSE(same.IsValid());
  EXPECT_FALSE(reused.IsValid());
  EXPECT_THROW(same.Evaluate(0.1f), PlayableError);
  EXPECT_THROW(reused.SetTime(1), PlayableError);
}

TEST_F(PlayableTest, MixerInputsConnectAndCarryWeights) {
  AnimationMixerPlayable mixer = AnimationMixerPlayable::Create(graph, 3);
  auto a = AnimationClipPlayable::Create(graph, AnimationClip::Create("a", 1.5f));
  auto b = AnimationClipPlayable::Create(graph, AnimationClip::Create("b", 1.0f));
  EXPECT_EQ(mixer.GetInputCount(), 3);
  // Connect takes the source and its output port, then the receiver and its input port. Input 1 is
  // skipped on purpose, to show that an empty input reads as a null playable with weight 0.
  EXPECT_TRUE(graph.Connect(a, 0, mixer, 0));
  EXPECT_TRUE(graph.Connect(b, 0, mixer, 2));
  mixer.SetInputWeight(0, 0.25f);
  mixer.SetInputWeight(2, 0.75f);
  EXPECT_EQ(mixer.GetInputWeight(0), 0.25f);
  EXPECT_EQ(mixer.GetInputWeight(1), 0.0f);
  EXPECT_TRUE(mixer.GetInput(0) == a);
  EXPECT_TRUE(mixer.GetInput(1).IsNull());
  EXPECT_TRUE(a.GetOutput(0) == mixer);
  EXPECT_DOUBLE_EQ(a.GetDuration(), 1.5);
  // Three playables exist, but both clips feed the mixer, so only the mixer counts as a root.
  EXPECT_EQ(graph.GetRootPlayableCount(), 1);
  EXPECT_THROW(mixer.GetInputWeight(3), std::out_of_range);
  EXPECT_THROW(mixer.SetInputWeight(-1, 1.0f), std::out_of_range);

  mixer.SetInputCount(1);  // drops the link of input 2
  EXPECT_TRUE(b.GetOutput(0).IsNull());
  // AddInput appends: the mixer was cut to one input, so the new index is 1. It can link b only
  // because shrinking freed b's output.
  EXPECT_EQ(mixer.AddInput(b, 0, 0.5f), 1);
  EXPECT_EQ(mixer.GetInputWeight(1), 0.5f);
}

TEST_F(PlayableTest, ConnectRefusesTakenPortsBadPortsAndCycles) {
  auto m1 = AnimationMixerPlayable::Create(graph, 1);
  auto m2 = AnimationMixerPlayable::Create(graph, 2);
  auto clip = AnimationClipPlayable::Create(graph, nullptr);
  // This link takes m1's output 0 and m2's input 0, while m2's output and m1's input stay free.
  // The m2 to m1 attempt below can therefore fail only because it closes a loop.
  ASSERT_TRUE(graph.Connect(m1, 0, m2, 0));
  kestrel::testing::LogCapture log;
  EXPECT_FALSE(graph.Connect(clip, 0, m2, 0));  // input taken
  EXPECT_FALSE(graph.Connect(m1, 0, m2, 1));    // output taken
  EXPECT_FALSE(graph.Connect(clip, 0, m2, 5));  // no such input
  EXPECT_FALSE(graph.Connect(m2, 0, m1, 0));    // m1 already feeds m2
  EXPECT_EQ(log.Count(LogType::Error), 4u) << log.Dump();
  // Disconnect names the receiver and its input. The clip's own output was never taken by the
  // refused attempts, so it can now fill the freed input.
  graph.Disconnect(m2, 0);
  EXPECT_TRUE(graph.Connect(clip, 0, m2, 0));
}

TEST_F(PlayableTest, EvaluateAdvancesPlayingPlayablesReachableFromOutputs) {
  auto mixer = AnimationMixerPlayable::Create(graph, 2);
  auto fast = Playable::Create(graph);
  auto paused = Playable::Create(graph);
  auto loose = Playable::Create(graph);
  graph.Connect(fast, 0, mixer, 0);
  graph.Connect(paused, 0, mixer, 1);
  fast.SetSpeed(2.0);
  paused.Pause();
  auto output = AnimationPlayableOutput::Create(graph, "anim", nullptr);
  output.SetSourcePlayable(mixer);
  EXPECT_TRUE(output.GetSourcePlayable() == mixer);

  // One step of 0.5 gives the mixer 0.5 at speed 1 and fast 0.5 * 2 = 1.0. The loose node stays at
  // 0 because no output leads to it, not because it is paused. The graph itself was never played:
  // Evaluate does not need that.
  graph.Evaluate(0.5f);
  EXPECT_DOUBLE_EQ(mixer.GetTime(), 0.5);
  EXPECT_DOUBLE_EQ(fast.GetTime(), 1.0);
  EXPECT_DOUBLE_EQ(paused.GetTime(), 0.0);
  EXPECT_DOUBLE_EQ(loose.GetTime(), 0.0);
  EXPECT_EQ(paused.GetPlayState(), PlayState::Paused);
}

TEST_F(PlayableTest, DestroyingDisconnectsAndSubgraphsGoWhole) {
  auto root = AnimationMixerPlayable::Create(graph, 1);
  auto mid = AnimationMixerPlayable::Create(graph, 1);
  auto leaf = Playable::Create(graph);
  graph.Connect(mid, 0, root, 0);
  graph.Connect(leaf, 0, mid, 0);
  // Removing the middle node frees the ports on both sides but leaves its neighbours alive, so 3
  // playables become 2.
  mid.Destroy();
  EXPECT_TRUE(root.GetInput(0).IsNull());
  EXPECT_TRUE(leaf.GetOutput(0).IsNull());
  EXPECT_EQ(graph.GetPlayableCount(), 2);

  auto mid2 = AnimationMixerPlayable::Create(graph, 1);
  graph.Connect(mid2, 0, root, 0);
  graph.Connect(leaf, 0, mid2, 0);
  // DestroySubgraph follows the inputs down from root, so mid2 and leaf go as well.
  graph.DestroySubgraph(root);
  EXPECT_EQ(graph.GetPlayableCount(), 0);
  EXPECT_FALSE(leaf.IsValid());
}

TEST_F(PlayableTest, TypedHandlesCheckTheirKind) {
  // Kept as a plain Playable, so From has to check the node's real kind at run time rather than
  // the static type.
  Playable plain = AnimationMixerPlayable::Create(graph, 1);
  EXPECT_EQ(AnimationMixerPlayable::From(plain).GetInputCount(), 1);
  EXPECT_THROW(AnimationClipPlayable::From(plain), PlayableError);
  auto clip = AnimationClip::Create("c", 0.75f);
  EXPECT_EQ(AnimationClipPlayable::From(AnimationClipPlayable::Create(graph, clip)).GetAnimationClip(), clip);
}

TEST_F(PlayableTest, FrameStepEvaluatesPlayingGraphsByTheirTimeMode) {
  auto scaled = Playable::Create(graph);
  AnimationPlayableOutput::Create(graph, "o", nullptr).SetSourcePlayable(scaled);
  PlayableGraph manual = PlayableGraph::Create("manual");
  auto held = Playable::Create(manual);
  AnimationPlayableOutput::Create(manual, "o", nullptr).SetSourcePlayable(held);
  manual.SetTimeUpdateMode(DirectorUpdateMode::Manual);
  manual.Play();

  // The first argument is the scaled delta and the second the unscaled one. After the switch to
  // UnscaledGameTime the node therefore moves by 1.0 and not 0.5, while the Manual graph is passed
  // over although it is playing.
  PlayableGraph::UpdateGraphs(0.5f, 1.0f);
  EXPECT_DOUBLE_EQ(scaled.GetTime(), 0.0);  // not playing
  graph.Play();
  graph.SetTimeUpdateMode(DirectorUpdateMode::UnscaledGameTime);
  PlayableGraph::UpdateGraphs(0.5f, 1.0f);
  EXPECT_DOUBLE_EQ(scaled.GetTime(), 1.0);
  EXPECT_DOUBLE_EQ(held.GetTime(), 0.0);
  // TearDown only looks after the fixture's graph, so this second one must be destroyed here.
  manual.Destroy();
}

// An output does not keep its animator alive: once the game object is destroyed the target reads
// null, while the output lasts until its graph goes.
TEST(PlayableOutputTest, AnimationOutputsKnowTheirAnimator) {
  Player player(std::make_shared<ManualClock>());
  Ref<GameObject> go = GameObject::Create("a");
  Ref<Animator> animator = go->AddComponent<Animator>();
  PlayableGraph g = PlayableGraph::Create();
  auto out = AnimationPlayableOutput::Create(g, "anim", animator.get());
  EXPECT_EQ(out.GetTarget(), animator.get());
  EXPECT_EQ(out.GetName(), "anim");
  Object::DestroyImmediate(go);
  EXPECT_EQ(out.GetTarget(), nullptr);
  g.Destroy();
  EXPECT_FALSE(out.IsOutputValid());
}


// Records which hooks ran and with what data, so tests can check order, frame values and lifetime.
class Probe : public PlayableBehaviour {
 public:
  std::string name;
  // Not owned, and shared by several probes so that one list shows the order across nodes. Null
  // turns logging off.
  std::vector<std::string>* log = nullptr;
  std::vector<FrameData> frames;
  bool throws = false;
  void OnPlayableCreate(Playable) override { created = true; }
  void OnPlayableDestroy(Playable p) override {
    destroyed = true;
    destroyedValid = p.IsValid();
  }
  void PrepareFrame(Playable, const FrameData& info) override {
    frames.push_back(info);
    // Logged before the throw, so a failing probe still shows up in the order.
    if (log) log->push_back("prepare " + name);
    if (throws) throw std::runtime_error("probe failed");
  }
  void ProcessFrame(Playable, const FrameData&) override {
    if (log) log->push_back("process " + name);
  }
  bool created = false, destroyed = false, destroyedValid = false;
};

TEST_F(PlayableTest, ScriptPlayablesArePreparedInGraphOrderThenProcessed) {
  std::vector<std::string> log;
  auto make = [&](const char* name, int inputs) {
    auto p = ScriptPlayable<Probe>::Create(graph, inputs);
    p.GetBehaviour()->name = name;
    p.GetBehaviour()->log = &log;
    return p;
  };
  auto a = make("a", 2), b = make("b", 1), c = make("c", 0), d = make("d", 0);
  EXPECT_TRUE(a.GetBehaviour()->created);
  graph.Connect(b, 0, a, 0);
  graph.Connect(c, 0, a, 1);
  graph.Connect(d, 0, b, 0);
  a.SetInputWeight(0, 0.5f);
  b.SetInputWeight(0, 0.25f);
  b.SetSpeed(2);
  AnimationPlayableOutput::Create(graph, "o", nullptr).SetSourcePlayable(a);

  // The walk is depth first in input order: a, its input b, b's input d, then c. The whole tree is
  // prepared before the first node is processed.
  graph.Evaluate(0.1f);
  std::vector<std::string> want = {"prepare a", "prepare b", "prepare d", "prepare c",
                                   "process a", "process b", "process d", "process c"};
  EXPECT_EQ(log, want);
  const FrameData& fd = d.GetBehaviour()->frames.at(0);
  EXPECT_FLOAT_EQ(fd.deltaTime, 0.1f);
  EXPECT_FLOAT_EQ(fd.weight, 0.25f);
  // Weights multiply down the path: 0.5 on a's input times 0.25 on b's input gives 0.125. Speed 2
  // on b also reaches d as effective speed, yet d's delta and own time still move by 0.1; only b's
  // time doubles to 0.2.
  EXPECT_FLOAT_EQ(fd.effectiveWeight, 0.125f);
  EXPECT_DOUBLE_EQ(fd.effectiveSpeed, 2);
  EXPECT_EQ(fd.evaluationType, FrameData::EvaluationType::Evaluate);
  EXPECT_NEAR(d.GetTime(), 0.1, 1e-6);
  EXPECT_NEAR(b.GetTime(), 0.2, 1e-6);

  // A paused playable is not prepared; a throwing one is logged and the rest go on.
  log.clear();
  // Pausing b drops b from both passes but not the nodes below it: d is still prepared and
  // processed.
  b.Pause();
  a.GetBehaviour()->throws = true;
  {
    ::kestrel::testing::LogCapture capture;
    graph.Evaluate(0.1f);
    EXPECT_EQ(capture.Count(LogType::Exception), 1u);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"prepare a", "prepare d", "prepare c", "process a", "process d", "process c"}));

  EXPECT_THROW(ScriptPlayable<Probe>::From(Playable::Create(graph)), PlayableError);
  EXPECT_EQ(ScriptPlayable<Probe>::From(Playable(c)).GetBehaviour(), c.GetBehaviour());
  // Holding the behaviour itself keeps its flags readable after the node and its handle are gone.
  std::shared_ptr<Probe> probe = c.GetBehaviour();
  c.Destroy();
  EXPECT_TRUE(probe->destroyed);
  // The destroy hook runs while the handle still works, so a behaviour can use its playable there.
  EXPECT_TRUE(probe->destroyedValid);
  std::shared_ptr<Probe> root = a.GetBehaviour();
  graph.Destroy();
  EXPECT_TRUE(root->destroyed);
}

TEST_F(PlayableTest, TheFrameStepPreparesScriptPlayablesWithItsDeltaTime) {
  auto p = ScriptPlayable<Probe>::Create(graph);
  AnimationPlayableOutput::Create(graph, "o", nullptr).SetSourcePlayable(p);
  graph.Play();
  // No time mode is set, so the delta is the first argument, 0.5. Frames driven this way are
  // marked Playback, where a direct Evaluate call marks them Evaluate.
  PlayableGraph::UpdateGraphs(0.5f, 1.0f);
  ASSERT_EQ(p.GetBehaviour()->frames.size(), 1u);
  EXPECT_FLOAT_EQ(p.GetBehaviour()->frames[0].deltaTime, 0.5f);
  EXPECT_EQ(p.GetBehaviour()->frames[0].evaluationType, FrameData::EvaluationType::Playback);
}

}  // namespace
}  // namespace kestrel::engine
