// State nodes and the parameter-driven state machine on a real playable
// graph: cross-fades into states and transition motions, re-entry, fade
// outs, the rest between parameter changes.
#include <gtest/gtest.h>

#include "core/ListPool.h"
#include "presentation/graph/ClipNode.h"
#include "presentation/graph/StateMachineNode.h"
#include "presentation/graph/StateNode.h"

namespace kestrel {

namespace {

using engine::AnimationClip;

/// An always-active parent that counts the invalidations reaching it.
class CountingParent final : public GraphNode {
 public:
  // Passes true for the activity and no parent of its own, so a child that reports a change finds
  // an active parent at the top.
  explicit CountingParent(GraphOwner& owner) { GraphNode::Init(&owner, nullptr, nullptr, true); }
  // Does not call the base version, so nothing is handled or passed further here; the field is
  // exactly the number of calls that arrived.
  void Invalidate() override { ++invalidated; }
  int invalidated = 0;
};

// Holds the graph owner, the clips and the one node under test. A test hands its node over through
// node, and TearDown then takes it apart in the right order even when an assertion ended the test
// early.
class StateGraphTest : public ::testing::Test {
 protected:
  // The node is torn down and freed while the owner's graph still exists, and the graph goes after
  // it. A test that made no node skips the first step.
  void TearDown() override {
    if (node) node->Teardown();
    node.reset();
    owner.DestroyGraph();
    ListPool::ClearAll();
  }
  // The MotionRef is built from the raw pointer, so clips keeps a shared_ptr to each clip; it is
  // declared before node and therefore outlives it.
  MotionRef Clip(const char* name, float length, bool loop) {
    clips.push_back(AnimationClip::Create(name, length, loop));
    return MotionRef{engine::Ref<engine::Object>(clips.back().get())};
  }
  GraphOwner owner;
  std::vector<std::shared_ptr<AnimationClip>> clips;
  std::unique_ptr<GraphNode> node;
};

TEST_F(StateGraphTest, AStateNodeBlendsItsTransitionMotionIntoTheMainOne) {
  CountingParent parent(owner);
  auto state = std::make_unique<StateNode>();
  StateNode& s = *state;
  s.Init(&owner, Clip("Walk", 1.0f, true).CreateNode(owner, nullptr, true), &parent, 1);
  // Input 1 is the transition motion and input 0 the main one. Turn is 2 s long, and the weights
  // and the time shift below are worked out from that length.
  s.SetTransitionChild(1, Clip("Turn", 2.0f, false).CreateNode(owner, &s, true));
  s.BuildMixer();
  node = std::move(state);
  s.SetEnabled(true);
  auto weights = [&s] {
    return std::pair{s.GetPlayable().GetInputWeight(0), s.GetPlayable().GetInputWeight(1)};
  };
  EXPECT_EQ(weights(), (std::pair{1.0f, 0.0f})) << "the main motion after building";

  // At 1.6 s of Turn's 2 s there are 0.4 s left; over a blend of 0.5 s that gives 0.4 / 0.5 = 0.8,
  // and the main motion gets the remaining 0.2.
  s.SetActiveChild(1, true, 1, 0.5f, 1.6f);
  EXPECT_NEAR(weights().second, 0.8f, 1e-5f) << "0.4 s left of a 0.5 s blend";
  EXPECT_NEAR(weights().first, 0.2f, 1e-5f);
  // With the flag false the 0.5 is a share of the motion instead of seconds: 0.4 s of 2 s is 0.2
  // of it, and 0.2 / 0.5 = 0.4.
  s.SetActiveChild(1, false, 1, 0.5f, 1.6f);
  EXPECT_NEAR(weights().second, 0.4f, 1e-5f) << "a fifth of the motion left, against a blend of half";

  (void)s.GetWeight();  // cached: an unchanged call keeps it
  const int before = parent.invalidated;
  s.SetActiveChild(1, false, 1, 0.5f, 1.6f);
  EXPECT_EQ(parent.invalidated, before) << "same weights: nothing invalidated";
  // Going back to the main motion changes both inputs, from 0.6 and 0.4 to 1 and 0, yet the parent
  // may hear of it just once.
  s.SetActiveChild(0, true, 1, 0.5f, 2.5f);
  EXPECT_EQ(parent.invalidated, before + 1);
  EXPECT_EQ(weights(), (std::pair{1.0f, 0.0f}));

  // The transition takes the first 2 s, so the main motion stands at 2.5 - 2 = 0.5 s while the
  // state itself still reports the unshifted time.
  s.SetTime(2.5f);
  EXPECT_FLOAT_EQ(s.main()->GetTime(), 0.5f) << "shifted by the transition motion's length";
  EXPECT_FLOAT_EQ(s.GetTime(), 2.5f);
  // 1 s is still inside the transition; 1 - 2 would put the main motion at -1 s.
  s.SetTime(1.0f);
  EXPECT_FLOAT_EQ(s.main()->GetTime(), 0.0f) << "never below 0";

  // No main motion, and the one transition slot is never filled. Building must still work and give
  // neutral answers, a length of 0 and a speed of 1.
  StateNode empty;
  empty.Init(&owner, nullptr, &parent, 1);
  empty.BuildMixer();
  EXPECT_EQ(empty.GetDuration(), 0.0f);
  EXPECT_EQ(empty.GetSpeed(), 1.0f);
  // The fixture tears down node alone, so this local one is taken apart here, while the graph
  // exists.
  empty.Teardown();
}

// Five states that differ in one trait each: plain, with a transition, restarting, without a fade,
// and with a transition alone. Their values equal their indices, and the tests read the inputs of
// states 0 to 3 by the same numbers.
class StateMachineTest : public StateGraphTest {
 protected:
  void SetUp() override {
    machine.TimeParameter.Name = "sm.Time";
    machine.StateParameter.Name = "sm.State";
    // A state value that no entry lists fades the machine out over this 0.1 s.
    machine.NoStateFade = FloatValue(0.1f);
    machine.States.resize(5);
    auto& idle = machine.States[0];
    idle.Values = {0};
    idle.Motion = Clip("Idle", 2.0f, true);
    idle.FadeDuration = FloatValue(0.5f);
    auto& walk = machine.States[1];
    walk.Values = {1};
    walk.Motion = Clip("Walk", 2.0f, true);
    walk.FadeDuration = FloatValue(0.5f);
    // Applies when the machine comes from state 0: Turn plays for its 1 s and blends into Walk
    // during the last 0.2 s.
    walk.Transitions = {{.FromState = 0, .Motion = Clip("Turn", 1.0f, false), .BlendDuration = 0.2f}};
    auto& run = machine.States[2];
    run.Values = {2};
    run.Motion = Clip("Run", 2.0f, true);
    run.FadeDuration = FloatValue(0.5f);
    run.RestartOnReentry = true;
    auto& snap = machine.States[3];
    snap.Values = {3};
    snap.Motion = Clip("Snap", 2.0f, true);  // no fade
    auto& wave = machine.States[4];  // only a transition motion
    wave.Values = {4};
    wave.Transitions = {{.FromState = 0, .Motion = Clip("Wave", 0.5f, false)}};
  }
  // Changes to the asset that the node must see from the start, such as FillWeight, go before this
  // call. The parameter ids are read after OnEnable, and the state value is 0 before the node is
  // made.
  StateMachineNode& Build() {
    machine.OnEnable();
    time = machine.TimeParameter.Id;
    state = machine.StateParameter.Id;
    owner.SetInt(state, 0);
    node = machine.CreateNode(owner, nullptr, true);
    owner.GetRootMixer().AddInput(node->GetPlayable(), 0, 1.0f);
    return static_cast<StateMachineNode&>(*node);
  }
  /// One frame at parameter time `now`.
  void At(float now, float dt = 0.1f) {
    // The machine measures its fades by this parameter, while a resting clip advances by the tick.
    // The two are independent: going from 0.5 to 0.9 still plays a clip on by just 0.1 s.
    owner.SetFloat(time, now);
    owner.Tick(dt);
  }
  // The change and the step fall into the same frame, so now is also the time from which the entry
  // is measured.
  void Enter(int value, float now) {
    owner.SetInt(state, value);
    At(now);
  }
  float W(int input) const { return node->GetPlayable().GetInputWeight(input); }
  GraphNode* Child(int input) const { return node->GetChild(input); }

  StateMachineAsset machine;
  int time = -1, state = -1;
};

TEST_F(StateMachineTest, EnteringAStateCrossFadesAndThenRests) {
  StateMachineNode& m = Build();
  At(0.0f);
  EXPECT_EQ(m.currentState(), 0);
  EXPECT_EQ(W(0), 0.0f) << "the fade starts at 0";
  At(0.25f);
  EXPECT_FLOAT_EQ(W(0), 0.5f);
  At(0.5f);
  EXPECT_FLOAT_EQ(W(0), 1.0f);
  EXPECT_FALSE(m.running()) << "full weight and nothing pending: resting";
  // The last running step left the clip at 0.5 s. The resting frame adds the 0.1 s tick and not
  // the 0.4 s by which the parameter moved.
  At(0.9f);
  EXPECT_FLOAT_EQ(Child(0)->GetTime(), 0.6f) << "resting, the clip just plays on";

  Enter(2, 1.0f);
  EXPECT_TRUE(m.running());
  // Run is 0.25 s into its 0.5 s fade, which gives 0.5, and Idle is pushed down from 1 to the
  // other half.
  At(1.25f);
  EXPECT_FLOAT_EQ(W(2), 0.5f);
  EXPECT_FLOAT_EQ(W(0), 0.5f) << "the others scaled so the inputs sum to 1";
  At(1.5f);
  EXPECT_FLOAT_EQ(W(2), 1.0f);
  EXPECT_EQ(W(0), 0.0f);
  EXPECT_FALSE(Child(0)->IsActive()) << "a state at weight 0 is switched off";

  Enter(3, 2.0f);
  EXPECT_EQ(W(3), 1.0f) << "a fade of 0: full weight on the first step";
}

TEST_F(StateMachineTest, ReEnteringContinuesOrRestarts) {
  Build();
  Enter(2, 0.0f);
  At(0.5f);
  At(1.0f);
  ASSERT_EQ(W(2), 1.0f);
  EXPECT_FLOAT_EQ(Child(2)->GetTime(), 0.6f) << "resting since 0.5: the clip plays on by the frame time";
  // The parameter already holds 2; setting it again still counts as an entry, which is what makes
  // a restart possible.
  Enter(2, 1.2f);
  EXPECT_EQ(Child(2)->GetTime(), 0.0f) << "restart on re-entry: the motion time from 0";
  EXPECT_EQ(W(2), 1.0f) << "the weight never drops";

  // The same value again on a state that does not restart keeps its motion time.
  machine.States[2].RestartOnReentry = false;
  At(1.5f);
  const float before = Child(2)->GetTime();
  Enter(2, 1.6f);
  EXPECT_NEAR(Child(2)->GetTime(), before + 0.1f + 0.1f, 1e-4f) << "continued, not restarted";
  EXPECT_EQ(W(2), 1.0f);
}

TEST_F(StateMachineTest, TimeGoingBackClampsTheMotionsAndCutsAFadeOut) {
  StateMachineNode& m = Build();
  Enter(1, 1.0f);  // from the idle state: through the turn motion
  // 0.8 lies before the entry at 1.0, so the elapsed time would be -0.2 s.
  At(0.8f);
  EXPECT_EQ(m.currentState(), 1);
  auto* walk = dynamic_cast<StateNode*>(Child(1));
  ASSERT_NE(walk, nullptr);
  EXPECT_EQ(walk->GetChild(1)->GetTime(), 0.0f) << "a negative elapsed time is 0 for the motions";

  Enter(9, 2.0f);  // no such state and no catch-all: fade out
  // 0.05 s of the 0.1 s fade out have passed. The sum over the five inputs is checked because the
  // weight may be spread over several states.
  At(2.05f);
  float total = 0;
  for (int i = 0; i < 5; ++i) total += W(i);
  EXPECT_NEAR(total, 0.5f, 1e-5f) << "half of the fade out";
  At(1.0f);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(W(i), 0.0f) << "a time before the entry cuts it to 0";
  EXPECT_FALSE(m.running());
}

TEST_F(StateMachineTest, WithFillWeightNoStateFreezesTheWeights) {
  machine.FillWeight = true;
  Build();
  Enter(0, 0.0f);
  At(0.25f);
  // The value is read back and not assumed, since the test is about its staying the same.
  const float w = W(0);
  Enter(9, 0.3f);
  // 0.2 s after the change is twice the fade out's 0.1 s, so without FillWeight nothing would be
  // left of the weight.
  At(0.5f);
  EXPECT_EQ(W(0), w);
}

TEST_F(StateMachineTest, ATransitionMotionPlaysFirstThenTheMainMotionFromZero) {
  StateMachineNode& m = Build();
  // Idle has to be the state the machine comes from, or Walk's transition, which is tied to state
  // 0, would not be chosen.
  Enter(0, 0.0f);
  At(0.5f);
  Enter(1, 1.0f);
  auto* walk = dynamic_cast<StateNode*>(Child(1));
  ASSERT_NE(walk, nullptr);
  At(1.5f);
  EXPECT_EQ(walk->activeIndex(), 1);
  EXPECT_EQ(walk->GetPlayable().GetInputWeight(1), 1.0f) << "0.5 s left, more than the 0.2 s blend";
  // Turn ends at 1.0 + 1.0 = 2.0, so 0.1 s of it is left; against the 0.2 s blend that is a weight
  // of one half.
  At(1.9f);
  EXPECT_NEAR(walk->GetPlayable().GetInputWeight(1), 0.5f, 1e-4f) << "blending into the main motion";
  EXPECT_NEAR(walk->GetPlayable().GetInputWeight(0), 0.5f, 1e-4f);
  // Turn's end. The main motion starts at 0 here and not at the 1 s that has passed since the
  // entry.
  At(2.0f);
  EXPECT_EQ(walk->activeIndex(), 0);
  EXPECT_EQ(walk->main()->GetTime(), 0.0f) << "from the transition motion's end";
  EXPECT_FALSE(m.running()) << "full weight, the transition over: resting";
  At(2.25f);
  EXPECT_FLOAT_EQ(walk->main()->GetTime(), 0.1f) << "playing on by the frame time";
}

TEST_F(StateMachineTest, AStateWithOnlyATransitionMotionSwitchesItselfOff) {
  StateMachineNode& m = Build();
  Enter(0, 0.0f);
  At(0.5f);
  Enter(4, 1.0f);
  // Wave's input is looked up through the asset after Build instead of being taken from the
  // state's index.
  const int input = machine.States[4].ChildIndex;
  ASSERT_GE(input, 0);
  GraphNode* wave = Child(input);
  ASSERT_NE(wave, nullptr);
  At(1.3f);
  EXPECT_TRUE(wave->IsActive());
  EXPECT_GT(W(input), 0.0f);
  At(1.6f);  // past the 0.5 s motion
  EXPECT_FALSE(wave->enabled()) << "over: switched off";
  EXPECT_EQ(W(input), 0.0f);
  At(2.0f);
  EXPECT_FALSE(m.running()) << "and the machine rests";

  // Resting: the time alone does not wake it, a state change does.
  At(3.0f);
  EXPECT_FALSE(m.running());
  Enter(0, 3.1f);
  EXPECT_TRUE(m.running());
}

}  // namespace
}  // namespace kestrel
