#include <gtest/gtest.h>

#include "engine/AnimationCurve.h"
#include "engine/Tween.h"
#include "../EngineFixture.h"

namespace kestrel::engine::testing {
namespace {

class TweenTest : public EngineTest {
 protected:
  ~TweenTest() override { Tween::KillAll(); }
  TweenPtr Value(float& v, float end, float duration) {
    return Tween::To([&v] { return v; }, [&v](float x) { v = x; }, end, duration);
  }
};

TEST_F(TweenTest, RunsFromTheValueAtStartToTheEndOverFrames) {
  float v = 0;
  int completed = 0;
  TweenPtr t = Value(v, 1.0f, 1.0f);
  t->SetEase(Ease::Linear)->OnComplete([&] { ++completed; });
  v = 0.5f;  // read when the tween begins, not when it was made
  Frame(0.25);
  EXPECT_FLOAT_EQ(v, 0.625f);
  Frame(0.25);
  EXPECT_FLOAT_EQ(v, 0.75f);
  Frame(0.25);
  Frame(0.25);
  EXPECT_FLOAT_EQ(v, 1.0f);
  EXPECT_TRUE(t->IsComplete());
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, ACurveEasesAndEndlessLoopsRestartFromTheStartValue) {
  float alpha = 1;
  int completed = 0;
  // A curve that reaches its end value at half the duration and stays there.
  auto curve = std::make_shared<AnimationCurve>(AnimationCurve::Linear(0, 0, 0.5f, 1));
  TweenPtr t = Value(alpha, 0, 1);
  t->SetEase(curve)->SetLoops(-1)->OnComplete([&] { ++completed; });
  Tween::Update(0.25f);
  EXPECT_FLOAT_EQ(alpha, 0.5f);
  Tween::Update(0.5f);
  EXPECT_FLOAT_EQ(alpha, 0.0f) << "past the curve's end";
  Tween::Update(0.5f);
  EXPECT_FLOAT_EQ(alpha, 0.5f) << "restarted from 1 at 1.0 s, a quarter into the second cycle";
  EXPECT_EQ(t->completedLoops(), 1);
  for (int i = 0; i < 20; ++i) Tween::Update(0.25f);
  EXPECT_TRUE(t->IsActive()) << "endless";
  EXPECT_EQ(completed, 0);
  t->Kill();

  float v = 0;
  TweenPtr twice = Value(v, 2, 1);
  twice->SetEase(Ease::Linear)->SetLoops(2);
  Tween::Update(0.75f);
  Tween::Update(0.5f);
  EXPECT_FLOAT_EQ(v, 0.5f) << "the second cycle from 0";
  Tween::Update(1.0f);
  EXPECT_FLOAT_EQ(v, 2);
  EXPECT_TRUE(twice->IsComplete());
}

TEST_F(TweenTest, DelayAndZeroDuration) {
  float a = 0, b = 0;
  Value(a, 4, 0.5f)->SetEase(Ease::Linear)->SetDelay(0.25f);
  Value(b, 9, 0);
  Tween::Update(0.25f);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 9);
  Tween::Update(0.25f);
  EXPECT_FLOAT_EQ(a, 2);
}

TEST_F(TweenTest, KillByTargetAndTag) {
  float a = 0, b = 0, c = 0;
  int key = 0, other = 0;
  TweenPtr ta = Value(a, 1, 1);
  ta->SetTarget(&key);
  Value(b, 1, 1)->SetTarget(&key);
  Value(c, 1, 1)->SetTarget(&other)->SetTag("fade");
  EXPECT_EQ(Tween::TweensOf(&key).size(), 2u);
  EXPECT_EQ(Tween::Kill(&key), 2);
  EXPECT_FALSE(ta->IsActive());
  EXPECT_FALSE(ta->IsComplete());
  EXPECT_EQ(a, 0);  // killed without completing
  EXPECT_EQ(Tween::Kill(&key), 0);
  EXPECT_EQ(Tween::KillByTag("fade", true), 1);
  EXPECT_EQ(c, 1);  // completing jumps to the end
  Tween::Update(1);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
}

TEST_F(TweenTest, LinkedObjectDestroyedStopsTheTween) {
  Ref<GameObject> go = GameObject::Create("Faded");
  float v = 0;
  int writes = 0;
  TweenPtr t = Tween::To([&] { return v; }, [&](float x) { v = x; ++writes; }, 1, 1);
  t->SetLink(go);
  Frame(0.25);
  int before = writes;
  Object::DestroyImmediate(go);
  Frame(0.25);
  EXPECT_EQ(writes, before);
  EXPECT_FALSE(t->IsActive());
}

TEST_F(TweenTest, EaseCurvesHitTheirEnds) {
  for (Ease e : {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::OutCubic}) {
    EXPECT_FLOAT_EQ(Tween::Evaluate(e, 0), 0);
    EXPECT_FLOAT_EQ(Tween::Evaluate(e, 1), 1);
  }
  EXPECT_FLOAT_EQ(Tween::Evaluate(Ease::OutQuad, 0.5f), 0.75f);
}

}  // namespace
}  // namespace kestrel::engine::testing
