/*
 * Evaluates animation graphs by hand on a small rig and checks the pose they leave in the scene. A
 * test builds playables, makes one the source of the fixture's output and calls Evaluate; it then
 * reads the bones, a log filled by a job, or the inputs of the animator's last IK solve. The graph
 * is in manual mode, so its time moves by what a test passes to Evaluate. Clips and mixers come
 * first, then jobs writing through stream handles, then the humanoid solve and its callback.
 */
#include "engine/AnimationStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/AvatarMask.h"
#include "engine/EngineFixture.h"
#include "engine/Playable.h"
#include "support/HumanoidRig.h"
#include "support/LogCapture.h"
#include "support/VectorNear.h"

namespace kestrel::engine::testing {
namespace {

using ::kestrel::testing::ExpectNear;
using ::kestrel::testing::HumanoidRig;

// Equal keys with flat tangents give v at every time, so results do not depend on how far the
// graph has advanced.
AnimationCurve Flat(float v) {
  AnimationCurve c;
  c.AddKey({0, v, 0, 0});
  c.AddKey({1, v, 0, 0});
  return c;
}

// Animates x alone; the bone's y and z have no curve and come from the rest pose.
std::shared_ptr<AnimationClip> HipsAt(float x, const std::string& path = "Hips") {
  auto clip = AnimationClip::Create("x" + std::to_string(x), 1, true);
  clip->SetCurve(path, "localPosition.x", Flat(x));
  return clip;
}

class AnimationStreamTest : public EngineTest {
 protected:
  void SetUp() override {
    graph = PlayableGraph::Create("pose");
    graph.SetTimeUpdateMode(DirectorUpdateMode::Manual);
    output = AnimationPlayableOutput::Create(graph, "out", rig.animator.get());
  }
  // Runs before the members are destroyed, so the graph goes while the rig it poses still exists.
  // The check lets a test destroy the graph itself.
  void TearDown() override {
    if (graph.IsValid()) graph.Destroy();
  }
  Vector3 Local(const std::string& bone) { return rig.Bone(bone)->localPosition(); }

  // Built after the base class has made the player and before SetUp, which binds the output to
  // this rig's animator.
  HumanoidRig rig;
  PlayableGraph graph;
  AnimationPlayableOutput output;
};

TEST_F(AnimationStreamTest, ClipsPoseTheirTransformsAndMixersBlendByWeightOverTheRestPose) {
  auto mixer = AnimationMixerPlayable::Create(graph, 2);
  graph.Connect(AnimationClipPlayable::Create(graph, HipsAt(1)), 0, mixer, 0);
  graph.Connect(AnimationClipPlayable::Create(graph, HipsAt(3)), 0, mixer, 1);
  output.SetSourcePlayable(mixer);
  mixer.SetInputWeight(0, 0.25f);
  mixer.SetInputWeight(1, 0.75f);
  // Transforms no curve animates, and the animator's own, are the scene's.
  rig.Bone("Spine")->SetLocalPosition({0, 0.5f, 0});
  rig.root->transform()->SetPosition({4, 0, 0});

  // Weights 0.25 and 0.75 give 0.25 x 1 + 0.75 x 3 = 2.5 for x, while y stays at its rest value of
  // 1.
  graph.Evaluate(0.1f);
  EXPECT_NEAR(Local("Hips").x, 2.5f, 1e-5f);
  EXPECT_NEAR(Local("Hips").y, 1.0f, 1e-5f);
  ExpectNear(Local("Spine"), {0, 0.5f, 0});
  ExpectNear(rig.root->transform()->position(), {4, 0, 0});

  // Below a total of 1 the rest pose fills in; with none, the rest pose.
  mixer.SetInputWeight(1, 0.25f);
  // The inputs give 0.25 x 1 + 0.25 x 3 = 1, and the missing half of the weight goes to the rest
  // pose, whose x is 0.
  graph.Evaluate(0.1f);
  EXPECT_NEAR(Local("Hips").x, 1.0f, 1e-5f);
  mixer.SetInputWeight(0, 0);
  mixer.SetInputWeight(1, 0);
  // Unlike the spine above, the hips are bound by a curve: even at zero weight the evaluation
  // overwrites this scene value with the rest position.
  rig.Bone("Hips")->SetLocalPosition({9, 9, 9});
  graph.Evaluate(0.1f);
  ExpectNear(Local("Hips"), {0, 1, 0});
}

// The hierarchy's change count is the scene's: a change elsewhere keeps the
// animator's list, one in its own tree is seen at the next evaluation.
TEST_F(AnimationStreamTest, CurvesFollowTheAnimatorsTreeAsItChangesAndNotChangesElsewhere) {
  auto clip = AnimationClip::Create("prop", 1, true);
  clip->SetCurve("Hips/Prop", "localPosition.x", Flat(5));
  clip->SetCurve("Hips/Spine/Prop", "localPosition.x", Flat(7));
  output.SetSourcePlayable(AnimationClipPlayable::Create(graph, clip));
  // No Prop exists yet, so both curves go without a target. The curve can take hold later only if
  // the animator looks at its tree again.
  graph.Evaluate(0.1f);

  Ref<GameObject> prop = GameObject::Create("Prop");
  Ref<GameObject> elsewhere = GameObject::Create("Elsewhere");
  prop->transform()->SetParent(elsewhere->transform());
  graph.Evaluate(0.1f);
  EXPECT_EQ(prop->transform()->localPosition().x, 0);

  prop->transform()->SetParent(rig.Bone("Hips"), false);
  graph.Evaluate(0.1f);
  EXPECT_NEAR(prop->transform()->localPosition().x, 5, 1e-5f);
  // Changes the hierarchy outside the rig once more; the prop must keep its curve through it.
  GameObject::Create("Other")->transform()->SetParent(elsewhere->transform());
  graph.Evaluate(0.1f);
  EXPECT_NEAR(prop->transform()->localPosition().x, 5, 1e-5f);

  // Moved one level down its path is another curve's.
  prop->transform()->SetParent(rig.Bone("Spine"), false);
  graph.Evaluate(0.1f);
  EXPECT_NEAR(prop->transform()->localPosition().x, 7, 1e-5f);

  // Taken out of the tree it is the animator's no longer.
  prop->transform()->SetParent(elsewhere->transform(), false);
  // With the animator no longer writing here, this 1 must survive, where a stale binding would put
  // back 7.
  prop->transform()->SetLocalPosition({1, 0, 0});
  graph.Evaluate(0.1f);
  EXPECT_EQ(prop->transform()->localPosition().x, 1);
}

TEST_F(AnimationStreamTest, ClipCurvesSampleAtTheLocalTimeWithRotationsAndEulers) {
  auto clip = AnimationClip::Create("wave", 2, false);
  AnimationCurve ramp;
  // The tangents of 45 degrees per second match the slope of 90 over 2 seconds, so the curve is a
  // straight line and reads 45 after one second.
  ramp.AddKey({0, 0, 45, 45});
  ramp.AddKey({2, 90, 45, 45});
  clip->SetCurve("Hips/Spine", "localEulerAngles.y", ramp);
  clip->SetCurve("Hips", "localScale.z", Flat(2));
  // A path that matches no transform is passed over, and the other curves still apply.
  clip->SetCurve("Nowhere", "localPosition.x", Flat(7));
  auto playable = AnimationClipPlayable::Create(graph, clip);
  output.SetSourcePlayable(playable);
  graph.Evaluate(1.0f);
  EXPECT_NEAR(rig.Bone("Spine")->localEulerAngles().y, 45, 1e-3f);
  EXPECT_NEAR(rig.Bone("Hips")->localScale().z, 2, 1e-5f);
  // Evaluate adds its argument to the time already reached: 1 + 5 = 6 seconds on a 2-second clip.
  graph.Evaluate(5.0f);  // past the end of a clip that does not loop: its last value
  EXPECT_NEAR(rig.Bone("Spine")->localEulerAngles().y, 90, 1e-3f);
}

TEST_F(AnimationStreamTest, LayersBlendMaskedOverTheOnesBeforeAndAdditiveLayersAddTheirChange) {
  auto layers = AnimationLayerMixerPlayable::Create(graph, 3);
  output.SetSourcePlayable(layers);
  graph.Connect(AnimationClipPlayable::Create(graph, HipsAt(1)), 0, layers, 0);
  // Animates both bones, so the mask decides which of them layer 1 may change.
  auto over = AnimationClip::Create("over", 1, true);
  over->SetCurve("Hips", "localPosition.x", Flat(5));
  over->SetCurve("Hips/Spine", "localPosition.x", Flat(5));
  graph.Connect(AnimationClipPlayable::Create(graph, over), 0, layers, 1);
  graph.Connect(AnimationClipPlayable::Create(graph, HipsAt(2)), 0, layers, 2);
  layers.SetInputWeight(0, 1);
  layers.SetInputWeight(1, 0.5f);
  layers.SetInputWeight(2, 0.5f);
  AvatarMask mask;
  // Lets only the spine through; the hips' 5 from this layer is dropped.
  mask.AddTransformPath("Hips/Spine");
  layers.SetLayerMaskFromAvatarMask(1, mask);
  // A flat curve still adds its full value: the change is not measured from the clip's own first
  // key, or layer 2 would add nothing.
  layers.SetLayerAdditive(2, true);

  graph.Evaluate(0.1f);
  EXPECT_NEAR(Local("Hips").x, 2.0f, 1e-5f);   // 1, untouched by the masked layer, + 0.5 x 2
  EXPECT_NEAR(Local("Spine").x, 2.5f, 1e-5f);  // rest 0 halfway to 5
}

// Kept outside the jobs so that the calls of several jobs land in one list, in order. It outlives
// a test, so one that compares it clears it first.
struct Trace {
  static std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
  }
};

struct TurnJob {
  std::string name;
  // Stays unbound in a job built from a name alone; such a job records its calls and turns
  // nothing.
  TransformStreamHandle handle;
  float degrees = 10;
  void ProcessRootMotion(AnimationStream&) { Trace::Calls().push_back(name + ".root"); }
  void ProcessAnimation(AnimationStream& stream) {
    Trace::Calls().push_back(name + ".anim");
    // Reads the rotation before writing it, so a turn left over from the last evaluation would add
    // up and show.
    if (handle.IsValid(stream))
      handle.SetLocalRotation(stream, Quaternion::AngleAxis(degrees, Vector3::up()) * handle.GetLocalRotation(stream));
  }
};

TEST_F(AnimationStreamTest, JobsRunInsideEvaluateInputsFirstEachFromTheRestPose) {
  Trace::Calls().clear();
  TurnJob outer{"outer", rig.animator->BindStreamTransform(*rig.Bone("Spine"))};
  auto top = AnimationScriptPlayable::Create(graph, outer, 1);
  auto inner = AnimationScriptPlayable::Create(graph, TurnJob{"inner"}, 0);
  // The inner job feeds the outer one, which is why its two calls come first in each evaluation.
  graph.Connect(inner, 0, top, 0);
  top.SetInputWeight(0, 1);
  output.SetSourcePlayable(top);

  graph.Evaluate(0.1f);
  graph.Evaluate(0.1f);
  EXPECT_EQ(Trace::Calls(), (std::vector<std::string>{"inner.root", "inner.anim", "outer.root", "outer.anim",
                                                      "inner.root", "inner.anim", "outer.root", "outer.anim"}));
  // A bound transform starts each evaluation at rest: 10 degrees, not 20.
  EXPECT_NEAR(rig.Bone("Spine")->localEulerAngles().y, 10, 1e-3f);

  // A copy: changing it does nothing to the running job until SetJobData hands it back.
  TurnJob data = top.GetJobData<TurnJob>();
  EXPECT_EQ(data.name, "outer");
  data.degrees = 30;
  top.SetJobData(data);
  // The type asked for must be the type of the stored job, and From accepts only script playables;
  // anything else throws PlayableError.
  EXPECT_THROW(top.GetJobData<int>(), PlayableError);
  EXPECT_THROW(AnimationScriptPlayable::From(inner).GetJobData<float>(), PlayableError);
  EXPECT_THROW(AnimationScriptPlayable::From(AnimationMixerPlayable::Create(graph)), PlayableError);
  graph.Evaluate(0.1f);
  EXPECT_NEAR(rig.Bone("Spine")->localEulerAngles().y, 30, 1e-3f);

  // A paused job passes its pose through.
  top.Pause();
  Trace::Calls().clear();
  // The paused job's own calls stop while its input still runs. Nothing turns the spine now, so it
  // is back at 0.
  graph.Evaluate(0.1f);
  EXPECT_EQ(Trace::Calls(), (std::vector<std::string>{"inner.root", "inner.anim"}));
  EXPECT_NEAR(rig.Bone("Spine")->localEulerAngles().y, 0, 1e-3f);
}

struct HandleJob {
  // Three ways to bind: by the stream's own animator, by another animator, and by the right
  // animator to a transform outside its tree. Only the first is valid in the stream.
  TransformStreamHandle hand, foreign, outside;
  TransformSceneHandle scene;
  // A pointer, so that what the job writes inside the graph reaches the test's vector, which must
  // outlive the evaluations.
  std::vector<std::string>* log;
  void ProcessRootMotion(AnimationStream&) {}
  void ProcessAnimation(AnimationStream& stream) {
    auto& out = *log;
    out.push_back(hand.IsValid(stream) ? "hand" : "-");
    out.push_back(foreign.IsValid(stream) ? "foreign" : "-");
    out.push_back(outside.IsValid(stream) ? "outside" : "-");
    out.push_back(stream.isHumanStream() ? "human" : "generic");
    const Vector3 p = hand.GetPosition(stream);
    // Five characters of each number: -0.800000 becomes "-0.80" and 1.400000 becomes "1.400".
    out.push_back(std::to_string(p.x).substr(0, 5) + "," + std::to_string(p.y).substr(0, 5));
    hand.SetPosition(stream, {-0.8f, 2.0f, 5});
    scene.SetPosition(stream, scene.GetPosition(stream) + Vector3{0, 1, 0});
    // Using a handle that is not valid for the stream throws. Catching it here lets the evaluation
    // finish, so the writes above still reach the scene.
    try {
      foreign.GetPosition(stream);
    } catch (const std::invalid_argument&) {
      out.push_back("refused");
    }
  }
};

TEST_F(AnimationStreamTest, StreamHandlesAreValidForTheirAnimatorsStreamsAndReadTheStreamsWorld) {
  HumanoidRig other(false);
  auto loose = GameObject::Create("Loose");
  std::vector<std::string> log;
  HandleJob job{rig.animator->BindStreamTransform(*rig.Bone("LeftHand")),
                other.animator->BindStreamTransform(*other.Bone("LeftHand")),
                rig.animator->BindStreamTransform(*loose->transform()), rig.animator->BindSceneTransform(*loose->transform()),
                &log};
  // Puts the rig at z = 5, the same z the job writes to the hand. In the parent's space only y
  // then changes, by 2.0 - 1.4 = 0.6; a write taken as local would land elsewhere.
  rig.root->transform()->SetPosition({0, 0, 5});
  output.SetSourcePlayable(AnimationScriptPlayable::Create(graph, job));
  graph.Evaluate(0.1f);
  EXPECT_EQ(log, (std::vector<std::string>{"hand", "-", "-", "human", "-0.80,1.400", "refused"}));
  // The world write reached the hand as a local change; the scene handle wrote the scene.
  ExpectNear(Local("LeftHand"), {-0.3f, 0.6f, 0});
  ExpectNear(loose->transform()->position(), {0, 1, 0});
  ExpectNear(rig.Bone("LeftHand")->position(), {-0.8f, 2.0f, 5});
  // Outside an evaluation there is no stream.
  EXPECT_FALSE(job.hand.IsValid(AnimationStream()));
}

struct HumanJob {
  Vector3 goal;
  float weight = 1;
  bool lookAt = false;
  Vector3 lookAtPoint;
  float clamp = 0;
  void ProcessRootMotion(AnimationStream&) {}
  void ProcessAnimation(AnimationStream& stream) {
    AnimationHumanStream human = stream.AsHuman();
    // On a generic animator the job leaves here, before any goal is set or solved.
    if (!human.isValid()) return;
    human.SetGoalPosition(AvatarIKGoal::LeftHand, goal);
    human.SetGoalWeightPosition(AvatarIKGoal::LeftHand, weight);
    human.SetGoalRotation(AvatarIKGoal::LeftHand, Quaternion::AngleAxis(90, Vector3::forward()));
    // Above the range on purpose of the check below, which expects the stored weight to be 1.
    human.SetGoalWeightRotation(AvatarIKGoal::LeftHand, 1.5f);
    if (lookAt) {
      human.SetLookAtPosition(lookAtPoint);
      human.SetLookAtHeadWeight(1);
      human.SetLookAtBodyWeight(0);
      human.SetLookAtClampWeight(clamp);
    }
    // Comes last, because the solve works with the goals and weights set up to this call.
    human.SolveIK();
  }
};

TEST_F(AnimationStreamTest, TheHumanoidSolveReachesHandGoalsAndTurnsTheHeadWithinTheClamp) {
  EXPECT_EQ(rig.animator->GetBoneTransform(HumanBodyBones::LeftHand), rig.Bone("LeftHand"));
  // A bone the rig's avatar does not map comes back as null.
  EXPECT_EQ(rig.animator->GetBoneTransform(HumanBodyBones::Jaw), nullptr);
  // A slightly bent elbow, so the arm has a plane to bend in.
  rig.Bone("LeftLowerArm")->SetLocalRotation(Quaternion::AngleAxis(20, Vector3::up()));
  auto ik = AnimationScriptPlayable::Create(graph, HumanJob{{-0.5f, 1.4f, 0.3f}});
  output.SetSourcePlayable(ik);
  graph.Evaluate(0.1f);
  ExpectNear(rig.Bone("LeftHand")->position(), {-0.5f, 1.4f, 0.3f}, 1e-3f);
  HumanIKInputs seen = rig.animator->lastHumanIK();
  // One job solved once in this evaluation.
  EXPECT_EQ(seen.solveCount, 1);
  ExpectNear(seen.goals[static_cast<int>(AvatarIKGoal::LeftHand)].position, {-0.5f, 1.4f, 0.3f});
  EXPECT_FLOAT_EQ(seen.goals[static_cast<int>(AvatarIKGoal::LeftHand)].rotationWeight, 1);  // clamped
  EXPECT_FLOAT_EQ(seen.goals[static_cast<int>(AvatarIKGoal::RightHand)].positionWeight, 0);
  EXPECT_TRUE(rig.Bone("LeftHand")->rotation() == Quaternion::AngleAxis(90, Vector3::forward()));

  // Out of reach: the arm stretches straight toward the goal.
  ik.SetJobData(HumanJob{{-2.2f, 1.4f, 0}});
  graph.Evaluate(0.1f);
  ExpectNear(rig.Bone("LeftHand")->position(), {-0.8f, 1.4f, 0}, 1e-3f);

  // The head turns toward a point behind it, at most (1 - clamp) x 180 degrees.
  HumanJob look{{}, 0, true, {0, 1.7f, -5}, 0.5f};
  ik.SetJobData(look);
  graph.Evaluate(0.1f);
  const Vector3 facing = rig.Bone("Head")->forward();
  EXPECT_NEAR(Vector3::Angle(facing, Vector3::forward()), 90, 0.5f);
  // Without a clamp the limit is 180 degrees, so the quarter turn to the target at the side is
  // made in full.
  look.clamp = 0;
  look.lookAtPoint = {5, 1.7f, 0};
  ik.SetJobData(look);
  graph.Evaluate(0.1f);
  ExpectNear(rig.Bone("Head")->forward(), {1, 0, 0}, 1e-3f);
}

// The solve finds its bones by the avatar's names each evaluation: a bone
// unmapped, mapped to a new name or renamed in between is seen at once.
TEST_F(AnimationStreamTest, TheHumanoidSolveFollowsBonesRemappedOrRenamedBetweenEvaluations) {
  const Vector3 goal{-0.5f, 1.4f, 0.3f};
  rig.Bone("LeftLowerArm")->SetLocalRotation(Quaternion::AngleAxis(20, Vector3::up()));
  auto ik = AnimationScriptPlayable::Create(graph, HumanJob{goal});
  output.SetSourcePlayable(ik);
  // Holds the transform itself, so the distance is measured on the same bone whatever its name or
  // parent becomes.
  Ref<Transform> hand = rig.Bone("LeftHand");
  // Evaluates before it measures, so each call tests a new solve against the names and the tree as
  // they are now.
  auto reached = [&] {
    graph.Evaluate(0.1f);
    return Vector3::Distance(hand->position(), goal) < 1e-3f;
  };
  ASSERT_TRUE(reached());
  rig.avatar->SetHumanBone(HumanBodyBones::LeftHand, "");
  EXPECT_FALSE(reached()) << "an unmapped hand is not solved";
  hand->SetName("LeftPalm");
  rig.avatar->SetHumanBone(HumanBodyBones::LeftHand, "LeftPalm");
  EXPECT_TRUE(reached()) << "the hand under its new name";
  hand->SetName("Palm");
  EXPECT_FALSE(reached()) << "no transform carries the mapped name any more";
  hand->SetName("LeftPalm");
  EXPECT_TRUE(reached());

  // A change elsewhere in the scene leaves the bones as they are; a bone taken
  // out of the rig is no longer the animator's, and is again once back.
  Ref<GameObject> elsewhere = GameObject::Create("Elsewhere");
  GameObject::Create("Moved")->transform()->SetParent(elsewhere->transform(), false);
  EXPECT_TRUE(reached()) << "a change outside the rig";
  // Saved before the move, since afterwards the hand's parent is the other object.
  Ref<Transform> arm = hand->parent();
  hand->SetParent(elsewhere->transform(), false);
  EXPECT_FALSE(reached()) << "the hand outside the rig";
  hand->SetParent(arm, false);
  EXPECT_TRUE(reached()) << "the hand back in the rig";
}

class IKHook : public Behaviour {
 public:
  std::vector<int> layers;
  Vector3 goal{-0.5f, 1.4f, 0.3f};

 protected:
  void OnAnimatorIK(int layer) override {
    layers.push_back(layer);
    Ref<Animator> animator = gameObject()->GetComponent<Animator>();
    // Layer 0 sets only the hand goal and the other layer only the look-at, so a goal carried over
    // from one layer to the next would show in the recorded inputs.
    if (layer == 0) {
      animator->SetIKPositionWeight(AvatarIKGoal::LeftHand, 1);
      animator->SetIKPosition(AvatarIKGoal::LeftHand, goal);
    } else {
      // The overall weight of 0.5 times the head's 1 gives the head weight of 0.5 read by the
      // test; the last argument is the clamp.
      animator->SetLookAtWeight(0.5f, 0, 1, 0, 0.25f);
      animator->SetLookAtPosition({0, 1.7f, 5});
    }
  }
};

TEST_F(AnimationStreamTest, TheIKPassCallsOnAnimatorIKPerLayerAndSolvesTheGoalsSetThere) {
  rig.Bone("LeftLowerArm")->SetLocalRotation(Quaternion::AngleAxis(20, Vector3::up()));
  Ref<IKHook> hook = rig.root->AddComponent<IKHook>();
  auto controller = AnimatorController::Create("ik");
  controller->AddState(controller->AddLayer("Base"), "Idle");
  controller->AddState(controller->AddLayer("Look"), "Idle");
  // Turned on for layer 1 only. The call for layer 0 comes from the clip playable's own IK pass,
  // as the second half shows by switching that pass off.
  controller->SetLayerIKPass(1, true);
  auto mixer = AnimationMixerPlayable::Create(graph, 2);
  auto clip = AnimationClipPlayable::Create(graph, AnimationClip::Create("idle", 1));
  graph.Connect(clip, 0, mixer, 0);
  graph.Connect(AnimatorControllerPlayable::Create(graph, Ref<RuntimeAnimatorController>(controller.get())), 0, mixer, 1);
  mixer.SetInputWeight(0, 1);
  mixer.SetInputWeight(1, 1);
  output.SetSourcePlayable(mixer);

  graph.Evaluate(0.1f);
  EXPECT_EQ(hook->layers, (std::vector<int>{0, 1}));
  ExpectNear(rig.Bone("LeftHand")->position(), {-0.5f, 1.4f, 0.3f}, 1e-3f);
  // Holds the second solve's inputs, so the hand goal has weight 0 here although the first solve
  // has already put the hand in place.
  HumanIKInputs last = rig.animator->lastHumanIK();  // the layer-1 solve
  EXPECT_EQ(last.solveCount, 2);
  EXPECT_FLOAT_EQ(last.lookAtHeadWeight, 0.5f);
  EXPECT_FLOAT_EQ(last.lookAtClampWeight, 0.25f);
  EXPECT_FLOAT_EQ(last.goals[static_cast<int>(AvatarIKGoal::LeftHand)].positionWeight, 0) << "goals start fresh per layer";

  // Without the playable pass on the clip, only the controller's layer runs; a disabled hook hears nothing.
  clip.SetApplyPlayableIK(false);
  hook->layers.clear();
  graph.Evaluate(0.1f);
  EXPECT_EQ(hook->layers, (std::vector<int>{1}));
  // The list is not cleared this time: the expected {1} is the entry from the evaluation before,
  // with none added.
  hook->SetEnabled(false);
  graph.Evaluate(0.1f);
  EXPECT_EQ(hook->layers, (std::vector<int>{1}));

  // Outside the pass the setters do nothing, logged once.
  ::kestrel::testing::LogCapture log;
  rig.animator->SetIKPosition(AvatarIKGoal::LeftHand, {});
  // A second, different setter, yet the log still holds one message for both.
  rig.animator->SetLookAtPosition({});
  EXPECT_EQ(log.Count("only inside OnAnimatorIK"), 1u);
}

TEST_F(AnimationStreamTest, AGenericAnimatorHasNoBonesAndNoHumanStream) {
  HumanoidRig generic(false);
  EXPECT_EQ(generic.animator->GetBoneTransform(HumanBodyBones::Head), nullptr);
  // The fixture's output drives the fixture's own rig, so this one needs its own graph. TearDown
  // does not know about it, so the test destroys it at the end.
  auto g = PlayableGraph::Create("generic");
  auto out = AnimationPlayableOutput::Create(g, "out", generic.animator.get());
  out.SetSourcePlayable(AnimationScriptPlayable::Create(g, HumanJob{{-0.5f, 1.4f, 0.3f}}));
  g.Evaluate(0.1f);
  // AsHuman gives no valid stream here, so the job never reaches SolveIK and the hand stays at
  // rest.
  EXPECT_EQ(generic.animator->lastHumanIK().solveCount, 0);
  ExpectNear(generic.Bone("LeftHand")->position(), {-0.8f, 1.4f, 0});
  g.Destroy();
}

}  // namespace
}  // namespace kestrel::engine::testing
