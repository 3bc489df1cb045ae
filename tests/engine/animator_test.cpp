#include "engine/Animator.h"
#include "engine/AnimatorController.h"
#include "engine/AnimatorControllerFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/EngineFixture.h"
#include "support/LogCapture.h"

namespace kestrel::engine {
namespace {

using testing::EngineTest;

std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

class Probe : public StateMachineBehaviour {
 public:
  explicit Probe(std::string label) : label_(std::move(label)) {}
  void OnStateEnter(Animator&, const AnimatorStateInfo& i, int layer) override { Log("enter", i, layer); }
  void OnStateUpdate(Animator&, const AnimatorStateInfo& i, int layer) override { Log("update", i, layer); }
  void OnStateExit(Animator&, const AnimatorStateInfo& i, int layer) override { Log("exit", i, layer); }

 private:
  void Log(const char* what, const AnimatorStateInfo& i, int layer) {
    Calls().push_back(label_ + "." + what + "@" + std::to_string(layer) + (i.IsName(label_) ? "" : "?"));
  }
  std::string label_;
};

class AnimatorTest : public EngineTest {
 protected:
  void SetUp() override {
    Calls().clear();
    idleClip = AnimationClip::Create("idle", 2.0f, true);
    runClip = AnimationClip::Create("run", 0.5f, true);
    controller = AnimatorController::Create("hero");
    controller->AddParameter("Speed", AnimatorControllerParameterType::Float);
    controller->AddParameter("Jump", AnimatorControllerParameterType::Trigger);
    controller->AddParameter("Grounded", AnimatorControllerParameterType::Bool, 1);
    controller->AddParameter("Count", AnimatorControllerParameterType::Int, 3);
    base = controller->AddLayer("Base");
    upper = controller->AddLayer("Upper", 0.25f);
    idle = controller->AddState(base, "Idle", idleClip);
    run = controller->AddState(base, "Run", runClip);
    jump = controller->AddState(base, "Jump", AnimationClip::Create("jump", 1.0f));
    controller->AddState(upper, "Aim");
    controller->AddTransition(base, idle, run, 0.5f).AddCondition(AnimatorConditionMode::Greater, 0.1f, "Speed");
    controller->AddTransition(base, -1, jump, 0.0f).AddCondition(AnimatorConditionMode::If, 0, "Jump");
    controller->AddStateBehaviour<Probe>(base, idle, std::string("Idle"));
    controller->AddStateBehaviour<Probe>(base, run, std::string("Run"));
    go = GameObject::Create("hero");
    animator = go->AddComponent<Animator>();
    animator->SetRuntimeAnimatorController(Ref<RuntimeAnimatorController>(controller.get()));
  }

  std::shared_ptr<AnimationClip> idleClip, runClip;
  std::shared_ptr<AnimatorController> controller;
  int base = 0, upper = 0, idle = 0, run = 0, jump = 0;
  Ref<GameObject> go;
  Ref<Animator> animator;
};

TEST_F(AnimatorTest, DisablingForgetsTheControllerStateUnlessAskedToKeepIt) {
  animator->SetFloat("Speed", 1.0f);
  animator->Update(0.1f);
  ASSERT_TRUE(animator->IsInTransition(0));
  go->SetActive(false);
  go->SetActive(true);
  EXPECT_EQ(animator->GetFloat("Speed"), 0.0f);
  animator->Update(0);
  EXPECT_FALSE(animator->IsInTransition(0));
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));

  animator->SetKeepAnimatorControllerStateOnDisable(true);
  animator->SetFloat("Speed", 1.0f);
  animator->Update(0.1f);
  animator->SetEnabled(false);
  animator->SetEnabled(true);
  EXPECT_EQ(animator->GetFloat("Speed"), 1.0f);
  EXPECT_TRUE(animator->IsInTransition(0));
}

TEST_F(AnimatorTest, ParametersByNameAndHashWithDefaults) {
  EXPECT_EQ(animator->parameterCount(), 4);
  EXPECT_TRUE(animator->GetBool("Grounded"));
  EXPECT_EQ(animator->GetInteger(Animator::StringToHash("Count")), 3);
  animator->SetFloat(Animator::StringToHash("Speed"), 2.5f);
  EXPECT_EQ(animator->GetFloat("Speed"), 2.5f);
  // The int range ends read back as themselves, not as an overflowed cast.
  for (int v : {INT_MAX, INT_MIN, -7}) {
    animator->SetInteger("Count", v);
    EXPECT_EQ(animator->GetInteger("Count"), v);
  }

  kestrel::testing::LogCapture log;
  EXPECT_EQ(animator->GetFloat("Missing"), 0.0f);
  animator->SetInteger("Speed", 4);  // a float parameter: refused
  EXPECT_EQ(animator->GetFloat("Speed"), 2.5f);
  EXPECT_EQ(log.Count(LogType::Warning), 2u) << log.Dump();
}

TEST_F(AnimatorTest, StringToHashIsCrc32) {
  // The check value of CRC-32 ("123456789" -> 0xCBF43926).
  EXPECT_EQ(static_cast<uint32_t>(Animator::StringToHash("123456789")), 0xCBF43926u);
  EXPECT_EQ(Animator::StringToHash(""), 0);
}

TEST_F(AnimatorTest, LayersHaveWeightsAndBadIndicesAreNeutral) {
  EXPECT_EQ(animator->layerCount(), 2);
  EXPECT_EQ(animator->GetLayerWeight(base), 1.0f);
  EXPECT_EQ(animator->GetLayerWeight(upper), 0.25f);
  animator->SetLayerWeight(upper, 0.75f);
  EXPECT_EQ(animator->GetLayerWeight(upper), 0.75f);
  EXPECT_EQ(animator->GetLayerIndex("Upper"), upper);
  EXPECT_EQ(animator->GetLayerName(upper), "Upper");

  kestrel::testing::LogCapture log;
  EXPECT_EQ(animator->GetLayerWeight(7), 0.0f);
  EXPECT_FALSE(animator->IsInTransition(-1));
  EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(9).fullPathHash, 0);
  EXPECT_EQ(log.Count(LogType::Error, "invalid layer index"), 3u) << log.Dump();
}

TEST_F(AnimatorTest, TimeAdvancesByClipLengthAndPlayAppliesAtNextEvaluation) {
  animator->Update(0.5f);
  AnimatorStateInfo s = animator->GetCurrentAnimatorStateInfo(base);
  EXPECT_TRUE(s.IsName("Idle"));
  EXPECT_TRUE(s.IsName("Base.Idle"));
  EXPECT_FLOAT_EQ(s.normalizedTime, 0.25f);  // 0.5 s of a 2 s clip
  EXPECT_FLOAT_EQ(s.length, 2.0f);
  EXPECT_TRUE(s.loop);

  animator->Play("Run", base, 0.5f);
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(base).IsName("Idle"));  // not yet
  animator->Update(0.0f);
  s = animator->GetCurrentAnimatorStateInfo(base);
  EXPECT_TRUE(s.IsName("Run"));
  EXPECT_FLOAT_EQ(s.normalizedTime, 0.5f);
  animator->Update(0.75f);  // 1.5 loops of a 0.5 s clip: the time grows past 1
  EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(base).normalizedTime, 2.0f);

  animator->SetSpeed(2.0f);
  animator->Update(0.125f);
  EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(base).normalizedTime, 2.5f);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Idle.enter@0", "Idle.exit@0", "Run.enter@0", "Run.update@0",
                                               "Run.update@0"}));
}

TEST_F(AnimatorTest, PlayWithLayerMinusOneSearchesEveryLayerAndUnknownStatesAreLogged) {
  animator->Play("Aim");
  animator->Update(0);
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(upper).IsName("Aim"));
  EXPECT_TRUE(animator->HasState(base, Animator::StringToHash("Base.Run")));
  EXPECT_FALSE(animator->HasState(base, Animator::StringToHash("Aim")));

  kestrel::testing::LogCapture log;
  animator->Play("Nowhere", base);
  EXPECT_EQ(log.Count(LogType::Warning, "could not be found"), 1u);
}

TEST_F(AnimatorTest, ConditionTransitionBlendsAndReportsItsProgress) {
  animator->Update(0.0f);
  animator->SetFloat("Speed", 1.0f);
  animator->Update(0.0f);  // the transition starts
  ASSERT_TRUE(animator->IsInTransition(base));
  EXPECT_TRUE(animator->GetNextAnimatorStateInfo(base).IsName("Run"));

  animator->Update(0.25f);
  AnimatorTransitionInfo t = animator->GetAnimatorTransitionInfo(base);
  EXPECT_FLOAT_EQ(t.normalizedTime, 0.5f);
  EXPECT_FLOAT_EQ(t.duration, 0.5f);
  EXPECT_EQ(t.durationUnit, DurationUnit::Fixed);
  std::vector<AnimatorClipInfo> clips;
  animator->GetNextAnimatorClipInfo(base, clips);
  ASSERT_EQ(clips.size(), 1u);
  EXPECT_EQ(clips[0].clip, runClip);
  EXPECT_FLOAT_EQ(clips[0].weight, 0.5f);
  animator->GetCurrentAnimatorClipInfo(base, clips);
  ASSERT_EQ(clips.size(), 1u);
  EXPECT_EQ(clips[0].clip, idleClip);
  EXPECT_FLOAT_EQ(clips[0].weight, 0.5f);

  animator->Update(0.25f);  // done
  EXPECT_FALSE(animator->IsInTransition(base));
  EXPECT_EQ(animator->GetNextAnimatorStateInfo(base).fullPathHash, 0);
  AnimatorStateInfo s = animator->GetCurrentAnimatorStateInfo(base);
  EXPECT_TRUE(s.IsName("Run"));
  EXPECT_FLOAT_EQ(s.normalizedTime, 1.0f);  // 0.5 s of a 0.5 s clip
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Idle.enter@0", "Idle.update@0", "Run.enter@0", "Idle.update@0",
                                               "Run.update@0", "Idle.exit@0", "Run.update@0"}));
}

TEST_F(AnimatorTest, TriggersAreConsumedByTheTransitionTheyFire) {
  animator->Update(0.0f);
  animator->SetTrigger("Jump");
  animator->Update(0.0f);
  EXPECT_FALSE(animator->GetBool("Jump"));
  animator->Update(0.0f);  // zero-length transition completes at once
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(base).IsName("Jump"));
}

TEST_F(AnimatorTest, ExitTimeOfALoopingStateIsReachedOncePerLoop) {
  auto& t = controller->AddTransition(base, run, idle, 0.0f);
  t.hasExitTime = true;
  t.exitTime = 0.75f;
  animator->Play("Run", base, 0.0f);
  animator->Update(0.0f);
  animator->Update(0.25f);  // 0.5
  EXPECT_FALSE(animator->IsInTransition(base));
  animator->Update(0.25f);  // 1.0: crossed 0.75
  animator->Update(0.0f);
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(base).IsName("Idle"));
}

TEST_F(AnimatorTest, CrossFadeDurationIsAFractionOfTheDestinationLength) {
  animator->Update(0.0f);
  animator->CrossFade("Run", 0.5f, base, 0.2f, 0.25f);  // 0.5 of 0.5 s = 0.25 s, a quarter done
  animator->Update(0.0f);
  ASSERT_TRUE(animator->IsInTransition(base));
  AnimatorTransitionInfo t = animator->GetAnimatorTransitionInfo(base);
  EXPECT_EQ(t.durationUnit, DurationUnit::Normalized);
  EXPECT_FLOAT_EQ(t.normalizedTime, 0.25f);
  EXPECT_FLOAT_EQ(animator->GetNextAnimatorStateInfo(base).normalizedTime, 0.2f);
  animator->Update(0.125f);  // half of the 0.25 s
  EXPECT_FLOAT_EQ(animator->GetAnimatorTransitionInfo(base).normalizedTime, 0.75f);
  animator->Update(0.0625f);
  EXPECT_FALSE(animator->IsInTransition(base));
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(base).IsName("Run"));
}

class Rewinder : public StateMachineBehaviour {
 public:
  void OnStateUpdate(Animator& a, const AnimatorStateInfo& info, int layer) override {
    if (busy) return;
    busy = true;
    a.Play(info.fullPathHash, layer, 0.5f);
    a.Update(0.0f);  // calls this behaviour again
    busy = false;
    ++calls;
  }
  bool busy = false;
  int calls = 0;
};

TEST_F(AnimatorTest, BehavioursMayReenterTheAnimator) {
  controller->AddStateBehaviour<Rewinder>(base, idle);
  animator->SetRuntimeAnimatorController(Ref<RuntimeAnimatorController>(controller.get()));  // new instances
  animator->Update(0.0f);
  animator->Update(1.0f);
  EXPECT_EQ(animator->GetBehaviour<Rewinder>()->calls, 1);
  EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(base).normalizedTime, 0.5f);
}

TEST_F(AnimatorTest, ADestroyedControllerLeavesTheAnimatorWithout) {
  Object::Destroy(controller.get());
  EXPECT_FALSE(animator->runtimeAnimatorController());
  EXPECT_FALSE(animator->hasController());
  EXPECT_EQ(animator->layerCount(), 0);
  EXPECT_EQ(animator->GetFloat("Speed"), 0.0f);
  animator->Update(1.0f);
  EXPECT_EQ(animator->evaluationCount(), 0);
}

TEST_F(AnimatorTest, FramesEvaluateEnabledAnimatorsWithTheFrameTime) {
  Frame(0.25);
  EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(base).normalizedTime, 0.125f);
  animator->SetEnabled(false);
  Frame(0.25);
  EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(base).normalizedTime, 0.125f);
}

TEST_F(AnimatorTest, InstantiatedAnimatorsShareTheControllerButNotTheState) {
  animator->SetFloat("Speed", 3.0f);
  Ref<GameObject> copy = Object::Instantiate(go);
  Ref<Animator> other = copy->GetComponent<Animator>();
  ASSERT_TRUE(other);
  EXPECT_TRUE(other->runtimeAnimatorController() == animator->runtimeAnimatorController());
  EXPECT_EQ(other->GetFloat("Speed"), 0.0f);
}

TEST(AnimatorControllerFileTest, LayersReadTheirIKPassAndRefuseANonFlag) {
  const auto controller = AnimatorControllerFile::Parse(
      R"({"kind": "animator-controller", "layers": [{"name": "Base Layer", "states": [{"name": "A"}]},
          {"name": "Look", "ikPass": true, "states": [{"name": "B"}]}]})",
      "ik.controller");
  ASSERT_TRUE(controller);
  ASSERT_EQ(controller->layers().size(), 2u);
  EXPECT_FALSE(controller->layers()[0].iKPass);
  EXPECT_TRUE(controller->layers()[1].iKPass);

  kestrel::testing::LogCapture log;
  EXPECT_FALSE(AnimatorControllerFile::Parse(
      R"({"kind": "animator-controller", "layers": [{"ikPass": 1, "states": [{"name": "A"}]}]})", "bad.controller"));
  EXPECT_EQ(log.Count(LogType::Error, "\"ikPass\" is not true or false"), 1u) << log.Dump();
}

}  // namespace
}  // namespace kestrel::engine
