/*
 * Checks the animator helpers: assigning a controller, fading layer groups, blending four layers,
 * posting sounds from states and holding a state at the time a parameter dictates. Every fixture
 * test starts with a fresh controller of five layers and an active object with an Animator on it.
 * Time moves only when a test steps a frame, updates the animator or writes normalizedTime itself,
 * so the expected weights and times can be worked out by hand. The sound poster is shared by all
 * triggers, so a test that installs one takes it out again before its captured locals go out of
 * scope.
 */
#include "core/AnimatorUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/StateBehaviours.h"
#include "engine/AnimatorControllerFile.h"
#include "engine/EngineFixture.h"
#include "support/LogCapture.h"

namespace kestrel {
namespace {

using engine::AnimationClip;
using engine::Animator;
using engine::AnimatorController;
using engine::AnimatorControllerParameterType;
using engine::GameObject;
using engine::Ref;
using engine::RuntimeAnimatorController;

// Global because the animator makes its own behaviour instances from the type, leaving the test no
// instance to read a counter from. SetUp clears it for each test.
int gEnters = 0;
// Counts state entries, which shows that a controller was really evaluated and not merely
// assigned.
class EnterCounter : public engine::StateMachineBehaviour {
 public:
  void OnStateEnter(Animator&, const engine::AnimatorStateInfo&, int) override { ++gEnters; }
};

// The shared pointer keeps the controller alive for the whole test, while ControllerRef wraps its
// raw pointer for the calls that take a Ref.
class AnimatorHelpersTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    gEnters = 0;
    controller = AnimatorController::Create("c");
    controller->AddParameter("Blend", AnimatorControllerParameterType::Float);
    // Five layers give the fader and the blend the indices 1 to 4 they write to. Layer 0 is left
    // for the entry counter, so one evaluation from the start adds exactly one to gEnters.
    for (int i = 0; i < 5; ++i) controller->AddState(controller->AddLayer("L" + std::to_string(i)), "S");
    controller->AddStateBehaviour<EnterCounter>(0, 0);
    go = GameObject::Create("animated");
    animator = go->AddComponent<Animator>();
  }
  Ref<RuntimeAnimatorController> ControllerRef() { return Ref<RuntimeAnimatorController>(controller.get()); }

  std::shared_ptr<AnimatorController> controller;
  Ref<GameObject> go;
  Ref<Animator> animator;
};

// An active animator evaluates the new controller inside the call, so its state is entered before
// the next frame. An inactive one takes the controller but is not evaluated.
TEST_F(AnimatorHelpersTest, SetControllerAppliesAtOnceOnlyOnActiveAnimators) {
  AnimatorUtil::SetController(animator, ControllerRef());
  EXPECT_TRUE(animator->runtimeAnimatorController() == ControllerRef());
  EXPECT_EQ(animator->evaluationCount(), 1);
  EXPECT_EQ(gEnters, 1);

  auto other = AnimatorController::Create("other");
  Ref<RuntimeAnimatorController> otherRef(other.get());
  // Destroy marks the engine object as gone while the shared pointer still holds its memory, so
  // otherRef tests as destroyed without pointing at freed storage.
  engine::Object::Destroy(other.get());
  AnimatorUtil::SetController(animator, otherRef);  // destroyed: nothing happens
  EXPECT_TRUE(animator->runtimeAnimatorController() == ControllerRef());
  EXPECT_EQ(animator->evaluationCount(), 1);

  go->SetActive(false);
  auto third = AnimatorController::Create("third");
  AnimatorUtil::SetController(animator, Ref<RuntimeAnimatorController>(third.get()));
  EXPECT_TRUE(animator->runtimeAnimatorController() == Ref<RuntimeAnimatorController>(third.get()));
  // The count is still 1 from the first assignment: the third controller is in place but has not
  // run.
  EXPECT_EQ(animator->evaluationCount(), 1);
}

// The fader moves whole groups: the target group rises to 1 while the other falls to 0, and the
// layers of one group share one weight.
TEST_F(AnimatorHelpersTest, FaderReachesItsWeightInTheStatedTimeThenStops) {
  animator->SetRuntimeAnimatorController(ControllerRef());
  auto groups = std::make_shared<AnimatorLayerGroupList>();
  groups->push_back(std::make_shared<AnimatorLayerGroup1>(1));     // group A
  groups->push_back(std::make_shared<AnimatorLayerGroup2>(2, 3));  // group B
  AnimatorLayerFader fader(animator, groups);

  // With a duration of 0 the weights are written inside SetTarget, with no Update needed, and no
  // fade stays open.
  fader.SetTarget(2, 0.0f);  // instant switch to B
  EXPECT_EQ(animator->GetLayerWeight(1), 0.0f);
  EXPECT_EQ(animator->GetLayerWeight(2), 1.0f);
  EXPECT_EQ(animator->GetLayerWeight(3), 1.0f);
  EXPECT_FALSE(fader.fading());

  fader.SetTarget(1, 0.5f);  // back to A over half a second
  EXPECT_TRUE(fader.fading());
  // One frame of 0.125 s is a quarter of the half second, so A stands at 0.25 and both layers of B
  // at 0.75. Three more frames complete the 0.5 s. These steps are exact in binary, and the end
  // weights are compared for exact equality because a finished fade must not stop just short of 0
  // or 1.
  Frame(0.125);
  fader.Update();
  EXPECT_FLOAT_EQ(animator->GetLayerWeight(1), 0.25f);
  EXPECT_FLOAT_EQ(animator->GetLayerWeight(3), 0.75f);
  for (int i = 0; i < 3; ++i) {
    Frame(0.125);
    fader.Update();
  }
  EXPECT_EQ(animator->GetLayerWeight(1), 1.0f);
  EXPECT_EQ(animator->GetLayerWeight(2), 0.0f);
  EXPECT_EQ(animator->GetLayerWeight(3), 0.0f);
  EXPECT_FALSE(fader.fading());

  animator->SetLayerWeight(2, 0.5f);  // stopped: Update leaves the weights alone
  Frame(0.125);
  fader.Update();
  EXPECT_EQ(animator->GetLayerWeight(2), 0.5f);
}

// The first input is clamped to -1..1; its sign picks the negative or positive layer and its size
// is that layer's weight. The second input splits what is left between the neutral and the
// secondary layer, so the four weights add up to 1.
TEST_F(AnimatorHelpersTest, FourLayerBlendSumsToOne) {
  animator->SetRuntimeAnimatorController(ControllerRef());
  AnimatorLayerBlend4 blend(animator, 1, 2, 3, 4);
  struct Case {
    float a, b, neutral, negative, positive, secondary;
  } cases[] = {{0.5f, 1, 0, 0, 0.5f, 0.5f}, {-2, 0.3f, 0, 1, 0, 0}, {-0.25f, 0.5f, 0.375f, 0.25f, 0, 0.375f}};
  for (const Case& c : cases) {
    blend.Set(c.a, c.b);
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(1), c.neutral) << c.a << "," << c.b;
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(2), c.negative) << c.a << "," << c.b;
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(3), c.positive) << c.a << "," << c.b;
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(4), c.secondary) << c.a << "," << c.b;
  }
  // A weight the blend would never choose for these inputs: if it survives the next Set, the
  // repeated call wrote nothing.
  animator->SetLayerWeight(1, 0.9f);
  blend.Set(-0.25f, 0.5f);  // same inputs: nothing written
  EXPECT_EQ(animator->GetLayerWeight(1), 0.9f);
  // NaN must not reach the layer weights; the blend ends up fully neutral instead.
  blend.Set(std::numeric_limits<float>::quiet_NaN(), 0);
  EXPECT_EQ(animator->GetLayerWeight(1), 1.0f);
}

// One call of the sound poster. Both names are copied into strings, since the view passed to the
// poster need not outlive the call.
struct Posted {
  std::string sound;
  std::string target;
};

// The trigger looks at the fraction of normalizedTime, the place within the current loop, and
// posts a sound once that has passed the sound's mark. A new loop makes both sounds due again.
TEST_F(AnimatorHelpersTest, SoundTriggerPlaysEachSoundOncePerLoop) {
  std::vector<Posted> posted;
  // The poster writes into a local vector by reference, so it has to be removed before the test
  // returns.
  StateSoundTrigger::SetSoundPoster(
      [&](std::string_view s, GameObject& target) { posted.push_back({std::string(s), target.name()}); });
  StateSoundTrigger trigger("step", "scuff");
  engine::AnimatorStateInfo info;
  trigger.OnStateEnter(*animator, info, 0);
  std::vector<std::pair<float, std::string>> fired;
  // At 1.1 the fraction 0.1 is before the first mark, at 1.3 it has passed 0.25 and "step" plays.
  // 1.5 brings nothing new and 1.8 plays "scuff". 2.2 opens the next loop but is again too early,
  // and 2.4 plays "step" a second time.
  for (float t : {1.1f, 1.3f, 1.5f, 1.8f, 2.2f, 2.4f}) {
    size_t before = posted.size();
    info.normalizedTime = t;
    trigger.OnStateUpdate(*animator, info, 0);
    if (posted.size() > before) fired.push_back({t, posted.back().sound});
  }
  EXPECT_EQ(fired, (std::vector<std::pair<float, std::string>>{{1.3f, "step"}, {1.8f, "scuff"}, {2.4f, "step"}}));
  EXPECT_EQ(posted[0].target, "animated");

  posted.clear();
  trigger.OnStateEnter(*animator, info, 0);
  // 1.25 and 0.25 are exact in binary, so this tests the comparison itself and not rounding.
  info.normalizedTime = 1.25f;  // exactly at the first mark: not past it
  trigger.OnStateUpdate(*animator, info, 0);
  EXPECT_TRUE(posted.empty());
  StateSoundTrigger::SetSoundPoster(nullptr);
}

TEST_F(AnimatorHelpersTest, ControllerFilesGiveEachAnimatorItsOwnSoundTriggerFromTheirFields) {
  // The file names its behaviour by a string, so the type has to be registered before Parse can
  // create it.
  StateSoundTrigger::RegisterType();
  // The fields set both sounds and secondAfter but leave out firstAfter, which shows that defaults
  // survive a partial list.
  auto c = engine::AnimatorControllerFile::Parse(R"({"kind": "animator-controller", "layers": [{"name": "Base",
      "states": [{"name": "Walk", "clip": {"name": "walk", "length": 1, "loop": true},
                  "behaviours": [{"type": "StateSoundTrigger",
                                  "fields": {"firstSound": "left", "secondSound": "right", "secondAfter": 0.6}}]}]}]})",
                                                 "walk.controller");
  ASSERT_TRUE(c);
  animator->SetRuntimeAnimatorController(Ref<RuntimeAnimatorController>(c.get()));
  Ref<Animator> second = GameObject::Create("second")->AddComponent<Animator>();
  second->SetRuntimeAnimatorController(Ref<RuntimeAnimatorController>(c.get()));
  auto* mine = animator->GetBehaviour<StateSoundTrigger>();
  ASSERT_TRUE(mine);
  EXPECT_NE(mine, second->GetBehaviour<StateSoundTrigger>()) << "one instance per animator";
  EXPECT_EQ(mine->firstSound, "left");
  EXPECT_EQ(mine->secondSound, "right");
  EXPECT_FLOAT_EQ(mine->firstAfter, 0.25f) << "an unnamed field keeps its default";
  EXPECT_FLOAT_EQ(mine->secondAfter, 0.6f);

  // The running animator posts them on its own object, once each per loop.
  std::vector<std::string> posted;
  StateSoundTrigger::SetSoundPoster([&](std::string_view s, GameObject& target) {
    posted.push_back(std::string(s) + "@" + target.name());
  });
  // Eight steps of 0.125 s cover one loop of the one-second clip. The marks 0.25 and 0.6 are
  // passed at 0.375 and 0.625, so both sounds play once. The second animator is not updated here
  // and posts nothing.
  for (int i = 0; i < 8; ++i) animator->Update(0.125f);
  EXPECT_EQ(posted, (std::vector<std::string>{"left@animated", "right@animated"}));
  StateSoundTrigger::SetSoundPoster(nullptr);

  kestrel::testing::LogCapture log;
  // Two files that parse as JSON but cannot be built: a field value of the wrong type and a
  // behaviour nobody registered. Either one rejects the whole file with a null result and one
  // error, so no half-built controller gets out.
  for (const char* bad : {R"({"kind": "animator-controller", "layers": [{"states": [{"name": "W",
                              "behaviours": [{"type": "StateSoundTrigger", "fields": {"firstAfter": "soon"}}]}]}]})",
                          R"({"kind": "animator-controller", "layers": [{"states": [{"name": "W",
                              "behaviours": [{"type": "NoSuchBehaviour"}]}]}]})"}) {
    EXPECT_FALSE(engine::AnimatorControllerFile::Parse(bad, "bad.controller")) << bad;
  }
  EXPECT_EQ(log.Count(engine::LogType::Error, "\"firstAfter\" has the wrong shape"), 1u) << log.Dump();
  EXPECT_EQ(log.Count(engine::LogType::Error, "unknown type \"NoSuchBehaviour\""), 1u) << log.Dump();
}

TEST_F(AnimatorHelpersTest, SoundTriggerGateSilencesAStillCharacter) {
  auto c = AnimatorController::Create("gated");
  // The gate reads these two parameters from the animator, so the controller has to declare them.
  c->AddParameter(StateSoundTrigger::kGateParameterA, AnimatorControllerParameterType::Float);
  c->AddParameter(StateSoundTrigger::kGateParameterB, AnimatorControllerParameterType::Float);
  c->AddState(c->AddLayer("Base"), "Walk");
  animator->SetRuntimeAnimatorController(Ref<RuntimeAnimatorController>(c.get()));
  int count = 0;
  StateSoundTrigger::SetSoundPoster([&](std::string_view, GameObject&) { ++count; });
  StateSoundTrigger trigger("a", "b", true);
  engine::AnimatorStateInfo info;
  // Past the first mark, so the closed gate is the sole reason for silence.
  info.normalizedTime = 0.5f;
  trigger.OnStateUpdate(*animator, info, 0);
  EXPECT_EQ(count, 0);
  // One parameter away from zero is enough to open the gate. The sound still plays at the
  // unchanged time, so the silenced update did not use it up.
  animator->SetFloat(StateSoundTrigger::kGateParameterB, 0.1f);
  trigger.OnStateUpdate(*animator, info, 0);
  EXPECT_EQ(count, 1);
  StateSoundTrigger::SetSoundPoster(nullptr);
}

// The state's time follows the parameter's place within its bounds: 5 in 0..10 holds it at 0.5,
// however many frames pass.
TEST_F(AnimatorHelpersTest, ParameterHoldsTheStateAtItsPosition) {
  auto c = AnimatorController::Create("driven");
  c->AddParameter("Aim", AnimatorControllerParameterType::Float, 5.0f);
  int layer = c->AddLayer("Base");
  int s = c->AddState(layer, "Pose", AnimationClip::Create("pose", 2.0f));
  int other = c->AddState(layer, "Other", AnimationClip::Create("o", 1.0f));
  // With the other state as default, the driven one is entered just where the test asks for it.
  c->SetDefaultState(layer, other);
  c->AddStateBehaviour<ParameterDrivenStateTime>(layer, s, std::string("Aim"), 0.0f, 10.0f);
  animator->SetRuntimeAnimatorController(Ref<RuntimeAnimatorController>(c.get()));

  animator->Play("Pose", 0);
  Frame(0.25);
  EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
  Frame(0.25);
  EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
  // 12 is cut to the bound of 10, which is position 1.0.
  animator->SetFloat("Aim", 12.0f);  // clamped to the upper bound
  Frame(0.25);
  EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.0f);

  // Cross-fading into the driven state: the transition is stepped by the behaviour itself.
  animator->Play("Other", 0, 0.0f);
  // A zero-length update applies the Play first, so the cross-fade starts from "Other" and not
  // from the driven state.
  animator->Update(0);
  animator->SetFloat("Aim", 2.5f);
  animator->CrossFadeInFixedTime(Animator::StringToHash("Pose"), 1.0f, 0);
  animator->Update(0);
  ASSERT_TRUE(animator->IsInTransition(0));
  // During the fade the driven state is the next one, not the current one. 2.5 in 0..10 puts it at
  // 0.25.
  EXPECT_FLOAT_EQ(animator->GetNextAnimatorStateInfo(0).normalizedTime, 0.25f);
}

// A driven state whose clip has no length (or a transition without a duration)
// cannot be stepped: it is held at the parameter's position, never at NaN.
TEST_F(AnimatorHelpersTest, AZeroLengthDrivenStateIsHeldAtItsPositionDuringACrossFade) {
  for (float transitionSeconds : {1.0f, 0.0f}) {
    SCOPED_TRACE(transitionSeconds);
    auto c = AnimatorController::Create("driven");
    c->AddParameter("Aim", AnimatorControllerParameterType::Float, 0.0f);
    int layer = c->AddLayer("Base");
    // The two runs each zero one length: a one-second fade into a clip of length 0, then an
    // instant fade into a two-second clip.
    int s = c->AddState(layer, "Pose", AnimationClip::Create("pose", transitionSeconds > 0 ? 0.0f : 2.0f));
    int other = c->AddState(layer, "Other", AnimationClip::Create("o", 1.0f));
    c->SetDefaultState(layer, other);
    c->AddStateBehaviour<ParameterDrivenStateTime>(layer, s, std::string("Aim"), 0.0f, 10.0f);
    animator->SetRuntimeAnimatorController(Ref<RuntimeAnimatorController>(c.get()));
    animator->Play("Other", 0, 0.0f);
    animator->Update(0);
    animator->SetFloat("Aim", 7.5f);
    animator->CrossFadeInFixedTime(Animator::StringToHash("Pose"), transitionSeconds, 0);
    animator->Update(0);
    Frame(0.25);
    // A fade without duration may already be over, so the time is read from whichever slot the
    // driven state now occupies. 7.5 in 0..10 is 0.75 in both runs.
    const float t = animator->IsInTransition(0) ? animator->GetNextAnimatorStateInfo(0).normalizedTime
                                                : animator->GetCurrentAnimatorStateInfo(0).normalizedTime;
    EXPECT_FALSE(std::isnan(t));
    EXPECT_FLOAT_EQ(t, 0.75f);
  }
}

}  // namespace
}  // namespace kestrel
