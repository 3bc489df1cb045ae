// Node behaviours on clip nodes of a real graph stepped by its owner: speed
// from a parameter, frozen and driven time, and time events.
#include "presentation/graph/NodeBehaviours.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/ListPool.h"
#include "platform/SoundIds.h"
#include "presentation/graph/BlendNodes.h"
#include "presentation/graph/ClipNode.h"
#include "presentation/graph/StateMachineNode.h"
#include "support/LogCapture.h"

namespace kestrel {
namespace {

class NodeBehavioursTest : public ::testing::Test {
 protected:
  void TearDown() override {
    ASSERT_FALSE(node) << "each test tears its node down while its behaviour assets live";
    owner.DestroyGraph();
    ListPool::ClearAll();
  }
  /// A clip node with the given behaviour, fed into the owner's root mixer.
  ClipNode& Build(const NodeBehaviourAsset& behaviour, float length, bool active) {
    asset.Clip = engine::AnimationClip::Create("Clip", length, true);
    asset.events = {&behaviour};
    node.reset(static_cast<ClipNode*>(asset.CreateNode(owner, nullptr, active).release()));
    owner.GetRootMixer().AddInput(node->GetPlayable(), 0, 1.0f);
    return *node;
  }
  void Finish() {
    node->Teardown();
    node.reset();
  }
  double Speed() const { return node->GetPlayable().GetSpeed(); }
  double Time() const { return node->GetPlayable().GetTime(); }

  GraphOwner owner;
  ClipAsset asset;
  std::unique_ptr<ClipNode> node;
};

TEST_F(NodeBehavioursTest, ATimeEventFiresOnceWhenTheClipPassesItsThreshold) {
  TimeEventAsset event;
  event.Threshold = 0.5f;
  event.Target.Name = "behaviours.Step";
  event.Kind = TimeEventAsset::kInt;
  event.IntValue = 7;
  event.OnEnable();
  Build(event, 2.0f, true);
  owner.Tick(0.5f);  // the first update after activation never fires
  EXPECT_EQ(owner.GetInt(event.Target.Id), 0);
  owner.Tick(0.4f);
  EXPECT_EQ(owner.GetInt(event.Target.Id), 0) << "0.9 s of 2 s";
  owner.Tick(0.1f);
  EXPECT_EQ(owner.GetInt(event.Target.Id), 7) << "at 1 s";
  owner.SetInt(event.Target.Id, 0);
  for (int i = 0; i < 5; ++i) owner.Tick(0.5f);
  EXPECT_EQ(owner.GetInt(event.Target.Id), 0) << "once";
  Finish();
}

TEST_F(NodeBehavioursTest, ANodeSwitchedOffBeforeTheThresholdFiresAsItGoes) {
  TimeEventAsset event;
  event.Threshold = 0.75f;
  event.Target.Name = "behaviours.Landed";
  event.SetFloatValue(2.5f);
  event.OnEnable();
  ClipNode& n = Build(event, 2.0f, true);
  owner.Tick(0.5f);
  owner.Tick(0.5f);  // 0.5 of the clip
  n.SetEnabled(false);
  EXPECT_FLOAT_EQ(owner.GetFloat(event.Target.Id), 2.5f);
  Finish();

  // An unknown kind is reported when its asset is enabled and writes nothing.
  TimeEventAsset odd;
  odd.Kind = 5;
  odd.Target.Name = "behaviours.Odd";
  kestrel::testing::LogCapture log;
  odd.OnEnable();
  EXPECT_EQ(log.Count(engine::LogType::Error, "unknown kind 5"), 1u) << log.Dump();
}

// The program unloads its resources before a graph left alive is torn down: the node's
// behaviour must find its asset gone instead of reading freed memory.
TEST_F(NodeBehavioursTest, ATimeEventWhoseAssetIsGoneWritesNothingAsItsNodeGoes) {
  auto event = std::make_unique<TimeEventAsset>();
  event->Threshold = 0.75f;
  event->Target.Name = "behaviours.Gone";
  event->Kind = TimeEventAsset::kInt;
  event->IntValue = 3;
  event->OnEnable();
  const int target = event->Target.Id;
  ClipNode& n = Build(*event, 2.0f, true);
  owner.Tick(0.5f);
  owner.Tick(0.5f);  // below the threshold: switching off would fire
  event.reset();
  n.SetEnabled(false);
  EXPECT_EQ(owner.GetInt(target), 0);
  Finish();
}

TEST_F(NodeBehavioursTest, SpeedFollowsTheParameterAndASetInTheActivationFrameAppliesOnce) {
  MinSpeedParameterAsset speed;
  speed.Parameter.Name = "behaviours.Speed";
  speed.MinSpeed = 0.5f;
  speed.OnEnable();
  const int id = speed.Parameter.Id;
  ClipNode& n = Build(speed, 1.0f, false);
  owner.SetFloat(id, 2.0f);
  n.SetEnabled(true);
  EXPECT_DOUBLE_EQ(Speed(), 1.0) << "set this frame: left to the step";
  owner.Tick(0.0f);
  EXPECT_DOUBLE_EQ(Speed(), 2.0);
  owner.SetFloat(id, 0.1f);
  owner.Tick(0.0f);
  EXPECT_DOUBLE_EQ(Speed(), 0.5) << "never below the minimum";
  n.SetEnabled(false);
  owner.Tick(0.0f);
  owner.SetFloat(id, 3.0f);
  owner.Tick(0.0f);
  EXPECT_DOUBLE_EQ(Speed(), 0.5) << "not followed while off";
  owner.Tick(0.0f);  // the flag is gone
  n.SetEnabled(true);
  EXPECT_DOUBLE_EQ(Speed(), 3.0) << "no change this frame: applied at once";
  Finish();
}

TEST_F(NodeBehavioursTest, RemappedTimePlacesTheClipAndFrozenTimeHoldsIt) {
  RemappedTimeAsset remap;
  remap.Parameter.Name = "behaviours.Progress";
  remap.Min = 10;
  remap.Max = 20;
  remap.OnEnable();
  ClipNode& n = Build(remap, 2.0f, true);
  EXPECT_EQ(n.GetPlayable().GetPlayState(), engine::PlayState::Paused);
  EXPECT_TRUE(n.externallyTimed());
  owner.SetFloat(remap.Parameter.Id, 15);
  owner.Tick(0.25f);
  EXPECT_DOUBLE_EQ(Time(), 1.0) << "the middle of 2 s";
  owner.SetFloat(remap.Parameter.Id, 25);
  owner.Tick(0.25f);
  EXPECT_DOUBLE_EQ(Time(), 2.0) << "clamped to its end";
  n.SetTime(0.5f);
  EXPECT_DOUBLE_EQ(Time(), 2.0) << "externally timed";
  n.SetEnabled(false);
  EXPECT_FALSE(n.externallyTimed());
  Finish();

  FreezeTimeAsset freeze;
  ConstantSpeedAsset constant;
  constant.Speed = 0.25f;
  ClipNode& frozen = Build(freeze, 1.0f, true);
  EXPECT_TRUE(frozen.externallyTimed());
  EXPECT_EQ(frozen.GetPlayable().GetPlayState(), engine::PlayState::Paused);
  owner.Tick(0.5f);
  EXPECT_DOUBLE_EQ(Time(), 0.0);
  frozen.SetEnabled(false);
  EXPECT_FALSE(frozen.externallyTimed());
  EXPECT_EQ(frozen.GetPlayable().GetPlayState(), engine::PlayState::Paused) << "stays paused";
  Finish();
  Build(constant, 1.0f, true);
  EXPECT_DOUBLE_EQ(Speed(), 0.25) << "set when the behaviour is made";
  Finish();
}

}  // namespace
}  // namespace kestrel

namespace kestrel {
namespace {

class ClipSoundEventsTest : public NodeBehavioursTest {
 protected:
  void SetUp() override {
    sounds.GateParameter.Name = "sounds.Gate";
    sounds.WindowEvent = 11;
    sounds.EndEvent = 22;
    sounds.OnEnable();
    ClipSoundEventsAsset::SetPoster([this](uint32_t id, engine::GameObject*) { posted.push_back(id); });
  }
  void TearDown() override {
    ClipSoundEventsAsset::SetPoster(nullptr);
    NodeBehavioursTest::TearDown();
  }
  ClipSoundEventsAsset sounds;
  std::vector<uint32_t> posted;
};

TEST_F(ClipSoundEventsTest, TheWindowAndTheEndSoundOncePerLoop) {
  EXPECT_EQ(ClipSoundEventsAsset().WindowEvent, platform::SoundEventIds::Get(187)) << "the default event";
  Build(sounds, 1.0f, true);
  for (int i = 0; i < 20; ++i) owner.Tick(0.1f);  // two loops of a 1 s clip
  EXPECT_EQ(posted, (std::vector<uint32_t>{11, 22, 11, 22}));

  // A frame that jumps from before the window to past its end: only the end.
  posted.clear();
  owner.Tick(0.2f);   // 2.2: a new loop, before the window
  owner.Tick(0.55f);  // 2.75: past the window's end
  EXPECT_EQ(posted, (std::vector<uint32_t>{22}));

  // Switched off and on again: the first frame starts a new loop.
  node->SetEnabled(false);
  node->SetEnabled(true);
  posted.clear();
  owner.Tick(0.0f);
  EXPECT_EQ(posted, (std::vector<uint32_t>{22})) << "the same position, but the flags were cleared";
  Finish();
}

TEST_F(ClipSoundEventsTest, AGateBelowItsThresholdKeepsItQuiet) {
  sounds.Gated = true;
  Build(sounds, 1.0f, true);
  owner.SetFloat(sounds.GateParameter.Id, 0.05f);
  for (int i = 0; i < 10; ++i) owner.Tick(0.1f);
  EXPECT_TRUE(posted.empty());
  owner.SetFloat(sounds.GateParameter.Id, 0.5f);
  owner.Tick(0.5f);  // 1.5: the window of the second loop
  EXPECT_EQ(posted, (std::vector<uint32_t>{11}));
  Finish();
}

// A walk cycle's footsteps: the clip sits in a line blend that a state of a
// machine plays; the machine rests once the state is in, and the clip plays on.
TEST_F(ClipSoundEventsTest, AClipInABlendOfARestingStateSoundsEveryLoop) {
  ClipAsset walk;
  walk.Clip = engine::AnimationClip::Create("Walk", 1.0f, true);
  walk.events = {&sounds};
  Blend1DAsset blend;
  blend.Parameter.Name = "sounds.Speed";
  blend.Entries = {{0.0f, MotionRef{engine::Ref<engine::Object>(walk.Clip.get())}},
                   {1.0f, MotionRef{engine::Ref<engine::Object>(&walk)}}};
  blend.OnEnable();
  StateMachineAsset machine;
  machine.TimeParameter.Name = "sounds.Time";
  machine.StateParameter.Name = "sounds.State";
  machine.States.resize(1);
  machine.States[0].Values = {0};
  machine.States[0].Motion = MotionRef{engine::Ref<engine::Object>(&blend)};
  machine.States[0].FadeDuration = FloatValue(0.2f);
  machine.OnEnable();
  owner.SetFloat(blend.Parameter.Id, 1.0f);
  owner.SetInt(machine.StateParameter.Id, 0);
  std::unique_ptr<GraphNode> root = machine.CreateNode(owner, nullptr, true);
  owner.GetRootMixer().AddInput(root->GetPlayable(), 0, 1.0f);
  auto& m = static_cast<StateMachineNode&>(*root);

  float now = 0.0f;
  for (int i = 0; i < 21; ++i, now += 0.1f) {
    owner.SetFloat(machine.TimeParameter.Id, now);
    owner.Tick(0.1f);
  }
  EXPECT_FALSE(m.running()) << "the state is in: the machine rests";
  GraphNode* clip = root->GetChild(0) ? root->GetChild(0)->GetChild(1) : nullptr;
  ASSERT_NE(clip, nullptr);
  EXPECT_TRUE(clip->IsActive()) << "a blend's children run whenever the blend does";
  EXPECT_EQ(posted, (std::vector<uint32_t>{11, 22, 11, 22})) << "two loops of a 1 s clip";
  root->Teardown();
}

}  // namespace
}  // namespace kestrel
