// Node assets: the tables enabling builds (distinct child motions, pair and
// angle tables, the state machine's maps), their release, defaults, copies,
// behaviours, the placeholder, and every kind read from settings files.
#include "presentation/graph/NodeAssets.h"

#include <gtest/gtest.h>

#include <numbers>
#include <typeinfo>

#include "core/ListPool.h"
#include "engine/Resources.h"
#include "presentation/graph/ClipNode.h"
#include "presentation/graph/GraphAssets.h"
#include "presentation/graph/NodeBehaviours.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestrel {
namespace {

using engine::AnimationClip;
using engine::Vector2;

// Both overloads wrap a raw pointer and leave ownership with the caller, so the clip or asset has
// to outlive the settings that name it.
MotionRef Of(const std::shared_ptr<AnimationClip>& clip) { return MotionRef{engine::Ref<engine::Object>(clip.get())}; }
MotionRef Of(const engine::Object& asset) { return MotionRef{engine::Ref<engine::Object>(const_cast<engine::Object*>(&asset))}; }

class NodeAssetsTest : public ::testing::Test {
 protected:
  void TearDown() override { ListPool::ClearAll(); }
  // Two different clips are enough for the tests to tell motions that share a child from motions
  // that do not.
  std::shared_ptr<AnimationClip> a = AnimationClip::Create("A", 1.0f, true);
  std::shared_ptr<AnimationClip> b = AnimationClip::Create("B", 1.0f, true);
};

TEST_F(NodeAssetsTest, BlendEntriesShareChildrenByMotionAndAreSortedByThreshold) {
  Blend1DAsset blend;
  // The Id starts as -1, so a correct Id afterwards can only come from OnEnable resolving the
  // name.
  blend.Parameter = ParamName{"assets.Speed", -1};
  // Sorting gives B at 0, A at 1 and A at 2, and it reorders Entries itself. Children are numbered
  // in that sorted order, so B is child 0 and A is child 1; numbering before the sort would have
  // made A child 0.
  blend.Entries = {{2.0f, Of(a)}, {0.0f, Of(b)}, {1.0f, Of(a)}};
  blend.OnEnable();
  EXPECT_EQ(blend.Parameter.Id, ParamName::ToId("assets.Speed"));
  ASSERT_EQ(blend.Entries.size(), 3u);
  EXPECT_EQ(blend.Entries[0].Threshold, 0.0f) << "sorted";
  EXPECT_EQ(blend.Entries[0].Motion, Of(b));
  ASSERT_EQ(blend.ChildMotions.Count(), 2);
  EXPECT_EQ(blend.ChildMotions.At(0), Of(b));
  EXPECT_EQ(blend.ChildMotions.At(1), Of(a));
  EXPECT_EQ(blend.Entries[0].ChildIndex, 0);
  EXPECT_EQ(blend.Entries[1].ChildIndex, 1);
  EXPECT_EQ(blend.Entries[2].ChildIndex, 1) << "A again: the same child";
  // An index past the end yields an empty motion instead of failing.
  EXPECT_FALSE(blend.ChildMotions.At(5).HasMotion());

  blend.OnDisable();
  EXPECT_FALSE(blend.ChildMotions.IsBuilt());
  EXPECT_EQ(blend.ChildMotions.Count(), 0);

  Blend1DAsset empty;
  empty.OnEnable();
  EXPECT_FALSE(empty.ChildMotions.IsBuilt()) << "no entries: nothing built";
}

TEST_F(NodeAssetsTest, PairTableHoldsTheVectorsBetweenEntries) {
  Blend2DAsset blend;
  blend.Entries = {{Vector2(0, 0), Of(a)}, {Vector2(1, 0), Of(b)}, {Vector2(0, 2), Of(a)}};
  blend.OnEnable();
  ASSERT_EQ(blend.PairTable.size(), 3u);
  // PairTable[i][j] holds position j minus position i, so [0][1] is (1, 0) and [1][2] is (0 - 1, 2
  // - 0) = (-1, 2) with squared length 1 + 4 = 5. The references point into the table and are dead
  // once OnDisable empties it.
  const BlendPairVector& zeroToOne = blend.PairTable[0][1];
  EXPECT_EQ(zeroToOne.dx, 1.0f);
  EXPECT_EQ(zeroToOne.dy, 0.0f);
  EXPECT_EQ(zeroToOne.lengthSquared, 1.0f);
  const BlendPairVector& oneToTwo = blend.PairTable[1][2];
  EXPECT_EQ(oneToTwo.dx, -1.0f);
  EXPECT_EQ(oneToTwo.dy, 2.0f);
  EXPECT_EQ(oneToTwo.lengthSquared, 5.0f);
  // An entry paired with itself has squared length 0, the same as two entries at one position, so
  // a user of the table has to check for 0 before dividing.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(blend.PairTable[i][i].lengthSquared, 0.0f);
  // Three entries but two children, because the first and the last both play A.
  EXPECT_EQ(blend.ChildMotions.Count(), 2);
  blend.OnDisable();
  EXPECT_TRUE(blend.PairTable.empty());
}

TEST_F(NodeAssetsTest, DirectionalTableSortsByAngleAroundOneCentre) {
  constexpr float pi = std::numbers::pi_v<float>;
  DirectionalBlendAsset blend;
  EXPECT_EQ(blend.CenterEntry, -1);
  // The entry at (0, 0) has no direction, so it becomes the centre and is left out of the angle
  // table, which leaves three rows for four entries. The rows are sorted by angle in radians: (1,
  // 0) at 0, (0, 1) at pi / 2 and (-1, 0) at pi. Entries keeps its own order, and each row's Entry
  // is an index into it.
  blend.Entries = {{Vector2(-1, 0), Of(a)}, {Vector2(0, 0), Of(b)}, {Vector2(1, 0), Of(a)}, {Vector2(0, 1), Of(b)}};
  blend.OnEnable();
  EXPECT_EQ(blend.CenterEntry, 1);
  ASSERT_EQ(blend.AngleTable.size(), 3u);
  EXPECT_EQ(blend.AngleTable[0].Entry, 2);
  EXPECT_FLOAT_EQ(blend.AngleTable[0].Angle, 0.0f);
  EXPECT_EQ(blend.AngleTable[1].Entry, 3);
  EXPECT_FLOAT_EQ(blend.AngleTable[1].Angle, pi / 2);
  EXPECT_EQ(blend.AngleTable[2].Entry, 0);
  EXPECT_FLOAT_EQ(blend.AngleTable[2].Angle, pi);

  // A second entry at (0, 0) is logged and stays an ordinary entry at angle 0.
  kestrel::testing::LogCapture log;
  DirectionalBlendAsset twice;
  // The first entry at (0, 0) becomes the centre. The second goes into the table with angle 0,
  // ahead of (0, 1) at pi / 2, so it is blended as if it pointed along positive X.
  twice.Entries = {{Vector2(0, 0), Of(a)}, {Vector2(0, 0), Of(b)}, {Vector2(0, 1), Of(a)}};
  twice.OnEnable();
  EXPECT_EQ(twice.CenterEntry, 0);
  ASSERT_EQ(twice.AngleTable.size(), 2u);
  EXPECT_EQ(twice.AngleTable[0].Entry, 1);
  EXPECT_EQ(twice.AngleTable[0].Angle, 0.0f);
  EXPECT_EQ(log.Count(engine::LogType::Error, "second centre"), 1u) << log.Dump();
  twice.OnDisable();
  EXPECT_TRUE(twice.AngleTable.empty());
}

TEST_F(NodeAssetsTest, StateValuesPickTheLaterStateAndFallBackToTheDefault) {
  kestrel::testing::LogCapture log;
  StateMachineAsset machine;
  machine.States.resize(3);
  // The value -1 marks the default state, the one used for values that no state lists.
  machine.States[0].Values = {-1, 1};
  machine.States[0].Motion = Of(a);
  machine.States[1].Values = {2};
  machine.States[1].Motion = Of(b);
  // The value 2 is already taken by state 1. The clash is logged once, and the value then leads to
  // state 2.
  machine.States[2].Values = {2, 3};
  machine.States[2].Motion = Of(a);
  machine.OnEnable();
  EXPECT_EQ(log.Count(engine::LogType::Error, "value 2"), 1u) << log.Dump();

  struct Case {
    int value, state;
  };
  // 7 is listed nowhere and falls back to state 0, which holds -1. The fallback does not reach -2,
  // which yields -1, meaning no state.
  for (Case c : {Case{1, 0}, {2, 2}, {3, 2}, {7, 0}, {-1, 0}, {-2, -1}})
    EXPECT_EQ(machine.StateIndexForValue(c.value), c.state) << "value " << c.value;
  // States 0 and 2 both play A, so they point at the same child.
  EXPECT_EQ(machine.States[2].ChildIndex, machine.States[0].ChildIndex) << "one motion, one child";

  StateMachineAsset noDefault;
  noDefault.States.resize(1);
  noDefault.States[0].Values = {4};
  noDefault.OnEnable();
  EXPECT_EQ(noDefault.StateIndexForValue(4), 0);
  // Without a state that lists -1 there is nothing to fall back to, so an unlisted value yields
  // -1.
  EXPECT_EQ(noDefault.StateIndexForValue(5), -1);
  EXPECT_EQ(noDefault.States[0].ChildIndex, -1) << "nothing to play";

  StateMachineAsset none;
  none.OnEnable();
  EXPECT_EQ(none.StateIndexForValue(0), -1);
}

TEST_F(NodeAssetsTest, TransitionMotionsAreListedPerChild) {
  auto t1 = AnimationClip::Create("T1", 0.5f, false);
  auto t2 = AnimationClip::Create("T2", 0.5f, false);
  StateMachineAsset machine;
  machine.States.resize(4);
  machine.States[0].Motion = Of(a);
  // T1 is used twice here but listed once for the child. The first and third transitions both
  // start from state 1, which sets up the check that the later one counts.
  machine.States[0].Transitions = {{.FromState = 1, .Motion = Of(t1)}, {.FromState = 2, .Motion = Of(t2)},
                                   {.FromState = 1, .Motion = Of(t1), .FadeDuration = 0.3f}};
  // Two states with only transition motions share the empty motion's child.
  machine.States[1].Transitions = {{.FromState = 0, .Motion = Of(t2)}};
  // The second transition names no motion, so it gets MotionIndex -1 and adds nothing to the
  // child's list.
  machine.States[2].Transitions = {{.FromState = 0, .Motion = Of(t1)}, {.FromState = 3}};
  machine.States[3].Transitions = {{.FromState = 0}};  // nothing to play at all
  machine.OnEnable();

  // Child 0 is A. Child 1 is the empty motion, made because states 1 and 2 have transition motions
  // to play even though they have no motion of their own. State 3 has neither and gets no child.
  ASSERT_EQ(machine.ChildMotions.Count(), 2);
  EXPECT_EQ(machine.States[0].ChildIndex, 0);
  EXPECT_EQ(machine.States[1].ChildIndex, 1);
  EXPECT_EQ(machine.States[2].ChildIndex, 1);
  EXPECT_EQ(machine.States[3].ChildIndex, -1);
  EXPECT_FALSE(machine.ChildMotions.At(1).HasMotion());
  ASSERT_EQ(machine.TransitionMotions.size(), 2u);
  ASSERT_TRUE(machine.TransitionMotions[0]);
  EXPECT_EQ(machine.TransitionMotions[0]->size(), 2u) << "T1 once";
  ASSERT_TRUE(machine.TransitionMotions[1]);
  // The two states that share the child add to one list in state order: T2 from state 1, then T1
  // from state 2.
  EXPECT_EQ(*machine.TransitionMotions[1], (std::vector<MotionRef>{Of(t2), Of(t1)}));
  // MotionIndex is one more than the motion's place in its child's list: T2 is at place 1 for
  // child 0, and T1 is at place 1 for child 1, so both transitions get 2.
  EXPECT_EQ(machine.States[0].Transitions[1].MotionIndex, 2);
  EXPECT_EQ(machine.States[2].Transitions[0].MotionIndex, 2);
  EXPECT_EQ(machine.States[2].Transitions[1].MotionIndex, -1);

  const StateTransition* fromOne = machine.States[0].TransitionFrom(1);
  ASSERT_NE(fromOne, nullptr);
  EXPECT_EQ(fromOne->FadeDuration, 0.3f) << "the later transition from one state replaces the earlier";
  EXPECT_EQ(machine.States[0].TransitionFrom(3), nullptr);

  // Disabling takes back what enabling derived, down to the indices stored in each state, so
  // nothing is left pointing into tables that are gone.
  machine.OnDisable();
  for (const MachineState& state : machine.States) {
    EXPECT_EQ(state.ChildIndex, -1);
    EXPECT_EQ(state.TransitionFrom(0), nullptr);
  }
  EXPECT_TRUE(machine.TransitionMotions.empty());
  EXPECT_EQ(machine.StateIndexForValue(-1), -1);
}

TEST_F(NodeAssetsTest, DefaultsAndValidation) {
  SideMotionAsset side;
  // Defaults are read before any OnEnable, so they are the values a new asset starts with.
  // Validation belongs to OnEnable: assigning -3 is accepted as it is, and enabling raises it to
  // 0.
  EXPECT_EQ(side.Threshold, 50.0f);
  side.Threshold = -3.0f;
  side.OnEnable();
  EXPECT_EQ(side.Threshold, 0.0f);

  LookAtAsset look;
  EXPECT_EQ(look.HeadBone, 10);
  EXPECT_EQ(look.SpineBones, (std::array<int, 3>{55, 55, 55}));
  EXPECT_EQ(look.EaseIterations, 2);
  EXPECT_FLOAT_EQ(look.SpineWeightCurve.Evaluate(0.0f), 0.3f);
  StateMachineAsset machine;
  EXPECT_FLOAT_EQ(machine.NoStateFade.Value, 0.1f);
  // The fade can be a fixed value or come from a parameter; the default is the fixed 0.1.
  EXPECT_FALSE(machine.NoStateFade.UseParameter);
  RagdollAsset ragdoll;
  EXPECT_EQ(ragdoll.Threshold, 0.85f);
  HumanIKAsset ik;
  EXPECT_EQ(ik.LookAtEyesWeight, 1.0f);
}

TEST_F(NodeAssetsTest, SampledCurvesBelongToTheirAssetAndFollowEnabling) {
  LookAtAsset look;
  look.OnEnable();
  ASSERT_TRUE(look.SampledSpineWeightCurve.IsCreated());
  EXPECT_EQ(look.SampledSpineWeightCurve.mSampledFloat.Length(), LookAtAsset::kCurveSamples);
  EXPECT_FLOAT_EQ(look.SampledSpineWeightCurve.Evaluate(0.0f), 0.3f);
  EXPECT_FLOAT_EQ(look.SampledSpineWeightCurve.Evaluate(1.0f), 1.0f);

  LookAtAsset copy;
  // The source is enabled at this point, so there are samples that could have been copied. Each
  // asset releases its own samples when disabled; shared ones would vanish from the copy as soon
  // as the source was disabled.
  copy.CopyFrom(look);
  EXPECT_FALSE(copy.SampledSpineWeightCurve.IsCreated()) << "never copied";
  copy.OnEnable();
  EXPECT_TRUE(copy.SampledSpineWeightCurve.IsCreated());
  look.OnDisable();
  EXPECT_FALSE(look.SampledSpineWeightCurve.IsCreated());
  EXPECT_FLOAT_EQ(copy.SampledSpineWeightCurve.Evaluate(0.0f), 0.3f) << "the copy has its own samples";

  RagdollAsset ragdoll;
  ragdoll.WeightCurve = engine::AnimationCurve::Linear(0, 0, 1, 1);
  ragdoll.OnEnable();
  EXPECT_FLOAT_EQ(ragdoll.SampledWeightCurve.Evaluate(0.5f), 0.5f);
  ragdoll.OnDisable();
  EXPECT_FALSE(ragdoll.SampledWeightCurve.IsCreated());
  // Enable, disable and enable again has to work on one asset, so releasing must leave the curve
  // ready to be sampled anew.
  ragdoll.OnEnable();
  EXPECT_TRUE(ragdoll.SampledWeightCurve.IsCreated()) << "a later enable creates it again";
}

TEST_F(NodeAssetsTest, CopiesTakeTheSettingsAndRefuseAnotherClass) {
  SpeedParameterAsset speed;
  LimbIKAsset limb;
  limb.events = {&speed};
  limb.Limb = 3;
  limb.PositionWeight = 0.25f;
  LimbIKAsset limbCopy;
  limbCopy.CopyFrom(limb);
  EXPECT_EQ(limbCopy.Limb, 3);
  EXPECT_EQ(limbCopy.PositionWeight, 0.25f);
  EXPECT_EQ(limbCopy.events.size(), 1u);

  HumanIKAsset ik;
  ik.events = {&speed};
  // Set away from the default of 1, so the check below can tell a copied value from an untouched
  // one. For this class the copy carries the behaviours over and leaves the weights alone.
  ik.LookAtHeadWeight = 0.1f;
  HumanIKAsset ikCopy;
  ikCopy.CopyFrom(ik);
  EXPECT_EQ(ikCopy.events.size(), 1u);
  EXPECT_EQ(ikCopy.LookAtHeadWeight, 1.0f) << "only the base part";

  StateMachineAsset machine;
  machine.StateParameter = ParamName{"assets.State", -1};
  machine.FillWeight = true;
  machine.States.resize(1);
  machine.States[0].Values = {1};
  machine.States[0].Motion = Of(a);
  // Enabled before the copy is taken, so the source has its tables and their absence in the copy
  // means something.
  machine.OnEnable();
  StateMachineAsset machineCopy;
  machineCopy.CopyFrom(machine);
  EXPECT_EQ(machineCopy.StateParameter.Name, "assets.State");
  EXPECT_TRUE(machineCopy.FillWeight);
  ASSERT_EQ(machineCopy.States.size(), 1u);
  EXPECT_EQ(machineCopy.States[0].Motion, Of(a));
  EXPECT_EQ(machineCopy.StateIndexForValue(1), -1) << "tables are built by the copy's own enable";
  machineCopy.OnEnable();
  EXPECT_EQ(machineCopy.StateIndexForValue(1), 0);

  SequenceAsset other;
  // Two behaviours, one of them null, against none in the target: a size of 2 after the throw can
  // only have come from here.
  other.events = {&speed, nullptr};
  LimbIKAsset refused;
  // The wrong class is noticed only after the base part has been written, so a refused copy is not
  // undone: the target keeps its own settings but now has the other asset's behaviours.
  EXPECT_THROW(refused.CopyFrom(other), std::bad_cast);
  EXPECT_EQ(refused.events.size(), 2u) << "the base part was copied first";
}

TEST_F(NodeAssetsTest, EmptyBehaviourEntriesAreLoggedAndSkipped) {
  kestrel::testing::LogCapture log;
  ConstantSpeedAsset constant;
  constant.Speed = 2.0f;
  ClipAsset clip;
  clip.Clip = a;
  clip.events = {nullptr, &constant};
  GraphOwner owner;
  std::unique_ptr<GraphNode> node = clip.CreateNode(owner, nullptr, true);
  ASSERT_NE(node, nullptr);
  // The null entry is dropped and not stored, so the count is 1. The remaining behaviour has
  // already set the playable's speed to 2 by the time CreateNode returns, with no update needed.
  EXPECT_EQ(node->EventCount(), 1u);
  EXPECT_DOUBLE_EQ(node->GetPlayable().GetSpeed(), 2.0);
  EXPECT_EQ(log.Count(engine::LogType::Error, "missing behaviour"), 1u) << log.Dump();
  // Torn down by hand while the owner and its graph are still there.
  node->Teardown();
}

TEST_F(NodeAssetsTest, APlaceholderRaisesForEverything) {
  PlaceholderAsset placeholder;
  GraphOwner owner;
  // When a placeholder comes from a file, the loader turns this throw into a logged error and an
  // empty reference, as the test of bad files shows.
  EXPECT_THROW(placeholder.OnEnable(), NotSupportedError);
  EXPECT_THROW(placeholder.OnDisable(), NotSupportedError);
  EXPECT_THROW(placeholder.CreateNode(owner, nullptr, true), NotSupportedError);
}

class NodeAssetFilesTest : public NodeAssetsTest {
 protected:
  void SetUp() override {
    RegisterGraphAssets();
    engine::Resources::SetRoot(dir.path());
  }
  // Unloading disables the loaded assets and gives their tables back, so it comes before the base
  // clears the list pool.
  void TearDown() override {
    engine::Resources::UnloadAll();
    NodeAssetsTest::TearDown();
  }
  // Writes the text as path plus ".asset" and loads it by the path alone. The result is empty when
  // no asset could be made. A file that names another by path needs that one to be written first,
  // which sets the order of the loads in the tests.
  template <class T>
  engine::Ref<T> Load(const char* path, std::string text) {
    dir.Write(std::string(path) + ".asset", std::move(text));
    return engine::Resources::Load<engine::ScriptableObject>(path).As<T>();
  }
  kestrel::testing::TempDir dir;
};

TEST_F(NodeAssetFilesTest, EveryKindReadsItsSettings) {
  kestrel::testing::LogCapture log;
  auto walk = Load<ClipAsset>("g/Walk", R"({"kind": "settings", "type": "ClipAsset", "fields": {
      "Clip": {"name": "Walk", "length": 1, "loop": true}}})");
  ASSERT_TRUE(walk) << log.Dump();
  // Sorted by threshold, the entries become Walk at 0, Walk at 1 and Run at 3. Walk is child 0 and
  // Run is child 1, so entry 2 points at child 1.
  auto blend = Load<Blend1DAsset>("g/Blend", R"({"kind": "settings", "type": "Blend1DAsset", "fields": {
      "Parameter": "files.Speed", "Entries": [
        {"Threshold": 3, "Motion": {"name": "Run", "length": 0.8, "loop": true}},
        {"Threshold": 0, "Motion": "g/Walk"}, {"Threshold": 1, "Motion": "g/Walk"}]}})");
  ASSERT_TRUE(blend) << log.Dump();
  EXPECT_EQ(blend->Parameter.Id, ParamName::ToId("files.Speed"));
  ASSERT_EQ(blend->Entries.size(), 3u);
  EXPECT_EQ(blend->Entries[0].Motion, walk.get()) << "sorted on load";
  EXPECT_EQ(blend->ChildMotions.Count(), 2);
  EXPECT_EQ(blend->Entries[2].ChildIndex, 1);
  EXPECT_EQ(blend->Entries[2].Motion.Motion->name(), "Run") << "a clip in place lives with its asset";

  auto directional = Load<DirectionalBlendAsset>("g/Dir", R"({"kind": "settings", "type": "DirectionalBlendAsset",
      "fields": {"ParameterX": "files.X", "ParameterY": "files.Y", "Entries": [
        {"Position": [0, 0], "Motion": "g/Walk"}, {"Position": [0, 1], "Motion": "g/Blend"}]}})");
  ASSERT_TRUE(directional) << log.Dump();
  EXPECT_EQ(directional->CenterEntry, 0);
  // The entry at [0, 0] is the centre, which leaves one row for [0, 1]. That entry's motion is
  // itself a blend asset, so files can nest.
  EXPECT_EQ(directional->AngleTable.size(), 1u);

  auto machine = Load<StateMachineAsset>("g/Machine", R"({"kind": "settings", "type": "StateMachineAsset",
      "fields": {"StateParameter": "files.State", "NoStateFade": "files.Fade", "FillWeight": true, "States": [
        {"Values": [-1, 0], "Motion": "g/Walk", "WeightSlot": "files.W0", "FadeDuration": 0.3},
        {"Values": [1], "Motion": "g/Dir", "RestartOnReentry": true,
         "Transitions": [{"FromState": 0, "Motion": {"name": "Turn", "length": 0.5}, "BlendDuration": 0.4}]}]}})");
  ASSERT_TRUE(machine) << log.Dump();
  // The form in the file decides: the string "files.Fade" makes the fade follow a parameter, while
  // the number 0.3 on state 0 is kept as a fixed value.
  EXPECT_TRUE(machine->NoStateFade.UseParameter);
  EXPECT_EQ(machine->NoStateFade.Parameter.Id, ParamName::ToId("files.Fade"));
  EXPECT_FLOAT_EQ(machine->States[0].FadeDuration.Value, 0.3f);
  EXPECT_EQ(machine->StateIndexForValue(1), 1);
  // 9 is not listed, and state 0 lists -1, so state 0 is the answer.
  EXPECT_EQ(machine->StateIndexForValue(9), 0);
  EXPECT_EQ(machine->States[1].Transitions[0].MotionIndex, 1);
  EXPECT_FLOAT_EQ(machine->States[1].Transitions[0].BlendDuration, 0.4f);

  auto layers = Load<LayerMixerAsset>("g/Layers", R"({"kind": "settings", "type": "LayerMixerAsset", "fields": {
      "Layers": [{"Motion": "g/Machine"}, {"Motion": "g/Walk", "Additive": true,
                  "Mask": {"name": "Upper", "Paths": ["Hips/Spine"]}}]}})");
  ASSERT_TRUE(layers) << log.Dump();
  ASSERT_EQ(layers->Layers.size(), 2u);
  EXPECT_TRUE(layers->Layers[1].Additive);
  ASSERT_TRUE(layers->Layers[1].Mask);
  EXPECT_TRUE(layers->Layers[1].Mask->IsActive("Hips/Spine"));
  EXPECT_FALSE(layers->Layers[0].Mask);

  auto side = Load<SideMotionAsset>("g/Side", R"({"kind": "settings", "type": "SideMotionAsset", "fields": {
      "TriggerParameter": "files.Trigger", "Threshold": -1, "MainMotion": "g/Walk", "LowMotion": "g/Blend"}})");
  ASSERT_TRUE(side) << log.Dump();
  EXPECT_EQ(side->TriggerParameter.Id, ParamName::ToId("files.Trigger"));
  // The file says -1; loading enables the asset, and enabling raises a negative threshold to 0.
  EXPECT_EQ(side->Threshold, 0.0f);
  EXPECT_EQ(side->LowMotion, blend.get());

  auto look = Load<LookAtAsset>("g/Look", R"({"kind": "settings", "type": "LookAtAsset", "fields": {
      "SpineBones": [7, 8, 55], "EaseIterations": 3, "SpineWeightCurve": {"Keys": [[0, 0, 0, 0], [1, 0.5, 0, 0]]}}})");
  ASSERT_TRUE(look) << log.Dump();
  EXPECT_EQ(look->SpineBones[1], 8);
  // The second key puts 0.5 at time 1. Reading it through the sampled curve shows that the samples
  // were taken from the file's keys and not from the default curve, which ends at 1.
  EXPECT_FLOAT_EQ(look->SampledSpineWeightCurve.Evaluate(1.0f), 0.5f);

  auto sequence = Load<SequenceAsset>("g/Seq", R"({"kind": "settings", "type": "SequenceAsset", "fields": {
      "Motions": ["g/Walk", null, {"name": "Wave", "length": 2}]}})");
  ASSERT_TRUE(sequence) << log.Dump();
  ASSERT_EQ(sequence->Motions.size(), 3u);
  // A null in the list keeps its place as an empty motion, so the motions after it are not
  // renumbered, and the error count below shows that it is not reported either.
  EXPECT_FALSE(sequence->Motions[1].HasMotion());
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();

  // Unloading is the disable step: the tables go back.
  engine::Resources::UnloadAll();
  // The variable is still in scope, yet it tests false: holding a reference does not keep an
  // unloaded asset alive.
  EXPECT_FALSE(machine);
}

TEST_F(NodeAssetFilesTest, BadFilesAreLoggedAndMakeNoAsset) {
  kestrel::testing::LogCapture log;
  // Of the three files here, this is the one that yields no asset, because enabling it throws. A
  // bad field or an unknown path is logged too, but the asset still loads.
  EXPECT_FALSE((Load<PlaceholderAsset>("g/Hole", R"({"kind": "settings", "type": "PlaceholderAsset"})")));
  EXPECT_EQ(log.Count(engine::LogType::Error, "could not be enabled"), 1u) << log.Dump();

  // A threshold that is not a number rejects the whole Entries field, not just the one entry, so
  // the list stays empty as in a new asset.
  auto blend = Load<Blend1DAsset>("g/Odd", R"({"kind": "settings", "type": "Blend1DAsset", "fields": {
      "Entries": [{"Threshold": "high"}], "Parameter": "files.P"}})");
  ASSERT_TRUE(blend);
  EXPECT_TRUE(blend->Entries.empty()) << "a bad entry leaves the field as it was";
  EXPECT_GE(log.Count(engine::LogType::Error, "Entries"), 1u) << log.Dump();
  auto missing = Load<SequenceAsset>("g/Gap", R"({"kind": "settings", "type": "SequenceAsset", "fields": {
      "Motions": ["g/Nothing"]}})");
  ASSERT_TRUE(missing);
  // The slot for the unknown path exists but is empty, so the list still has the length the file
  // gave it.
  EXPECT_FALSE(missing->Motions[0].HasMotion());
  EXPECT_EQ(log.Count(engine::LogType::Error, "g/Nothing"), 1u) << log.Dump();
}

}  // namespace
}  // namespace kestrel
