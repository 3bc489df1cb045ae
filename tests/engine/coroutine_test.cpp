#include <gtest/gtest.h>

#include <functional>

#include "EngineFixture.h"
#include "engine/Time.h"
#include "support/LogCapture.h"

namespace kestrel::engine::testing {
namespace {

/// Records, per resumption, the frame and game time at which a routine resumed.
struct Trace {
  std::vector<int> frames;
  std::vector<float> times;
  void Mark() {
    frames.push_back(Time::frameCount());
    times.push_back(Time::time());
  }
};

class Host : public Behaviour {};

class CoroutineTest : public EngineTest {
 protected:
  CoroutineTest() {
    player->SetFixedDeltaTime(0.1);
    go = GameObject::Create("host");
    host = go->AddComponent<Host>();
  }

 public:
  Ref<GameObject> go;
  Ref<Host> host;
};

Routine YieldNull(Trace& t) {
  t.Mark();
  co_yield nullptr;
  t.Mark();
  co_yield nullptr;
  t.Mark();
}

TEST_F(CoroutineTest, FirstStepRunsAtOnceThenOneStepPerFrame) {
  Trace t;
  CoroutinePtr co = host->StartCoroutine(YieldNull(t));
  EXPECT_EQ(t.frames, (std::vector<int>{0}));
  Frame();
  Frame();
  EXPECT_EQ(t.frames, (std::vector<int>{0, 1, 2}));
  EXPECT_FALSE(co->isRunning());
  EXPECT_EQ(player->coroutineCount(), 0u);
}

Routine Seconds(Trace& t, float s) {
  co_yield WaitForSeconds(s);
  t.Mark();
}

Routine Realtime(Trace& t, float s) {
  co_yield WaitForSecondsRealtime(s);
  t.Mark();
}

TEST_F(CoroutineTest, WaitForSecondsFollowsScaledTimeAndRealtimeDoesNot) {
  Trace scaled, real;
  player->SetTimeScale(0.5);
  host->StartCoroutine(Seconds(scaled, 0.5f));
  host->StartCoroutine(Realtime(real, 0.5f));
  Frame(0.25);  // game time 0.125
  Frame(0.25);  // 0.25, real 0.5
  EXPECT_EQ(real.frames, (std::vector<int>{2}));
  EXPECT_TRUE(scaled.frames.empty());
  Frame(0.25);
  Frame(0.25);  // game time 0.5
  EXPECT_EQ(scaled.frames, (std::vector<int>{4}));
  EXPECT_FLOAT_EQ(scaled.times[0], 0.5f);
}

TEST_F(CoroutineTest, DecimalWaitOnDecimalFramesDoesNotLoseAFrame) {
  Trace t;
  host->StartCoroutine(Seconds(t, 0.3f));
  Frame(0.1);
  Frame(0.1);
  Frame(0.1);
  EXPECT_EQ(t.frames, (std::vector<int>{3}));
}

TEST_F(CoroutineTest, TimeScaleZeroHoldsScaledWaits) {
  Trace t;
  player->SetTimeScale(0);
  host->StartCoroutine(Seconds(t, 0.25f));
  for (int i = 0; i < 4; ++i) Frame(0.25);
  EXPECT_TRUE(t.frames.empty());
  EXPECT_EQ(Time::time(), 0.0f);
  EXPECT_EQ(Time::unscaledTime(), 1.0f);
}

class Order : public Behaviour {
 public:
  std::vector<std::string>* log = nullptr;

 protected:
  void Update() override { log->push_back("Update"); }
  void LateUpdate() override { log->push_back("LateUpdate"); }
  void FixedUpdate() override { log->push_back("FixedUpdate"); }
};

Routine Kinds(std::vector<std::string>& log) {
  co_yield nullptr;
  log.push_back("null");
  co_yield WaitForEndOfFrame();
  log.push_back("endOfFrame");
  co_yield WaitForFixedUpdate();
  log.push_back("fixed");
}

TEST_F(CoroutineTest, EachWaitResumesAtItsPlaceInTheFrame) {
  std::vector<std::string> log;
  Ref<Order> order = go->AddComponent<Order>();
  order->log = &log;
  host->StartCoroutine(Kinds(log));
  Frame(0.05);  // no fixed step yet
  Frame(0.05);  // one fixed step at 0.1
  EXPECT_EQ(log, (std::vector<std::string>{"Update", "null", "LateUpdate", "endOfFrame", "FixedUpdate", "fixed",
                                           "Update", "LateUpdate"}));
}

Routine UntilFlag(Trace& t, bool& flag) {
  co_yield WaitUntil([&] { return flag; });
  t.Mark();
}

class Countdown : public CustomYieldInstruction {
 public:
  explicit Countdown(int n) : n_(n) {}
  bool keepWaiting() override { return --n_ > 0; }

 private:
  int n_;
};

Routine CustomWait(Trace& t) {
  co_yield Countdown(3);
  t.Mark();
}

TEST_F(CoroutineTest, CustomWaitsArePolledEachFrame) {
  Trace until, custom;
  bool flag = false;
  host->StartCoroutine(UntilFlag(until, flag));
  host->StartCoroutine(CustomWait(custom));
  Frame();
  Frame();
  EXPECT_TRUE(until.frames.empty());
  flag = true;
  Frame();
  EXPECT_EQ(until.frames, (std::vector<int>{3}));
  EXPECT_EQ(custom.frames, (std::vector<int>{3})) << "polled in frames 1, 2 and 3";
}

Routine AwaitOp(Trace& t, std::shared_ptr<AsyncOperation> op) {
  co_yield op;
  t.Mark();
}

TEST_F(CoroutineTest, AsyncOperationResumesInPassAfterCompletion) {
  Trace t;
  auto op = std::make_shared<AsyncOperation>();
  int completed = 0;
  op->AddCompleted([&](AsyncOperation& o) { completed += o.isDone() ? 1 : 100; });
  host->StartCoroutine(AwaitOp(t, op));
  Frame();
  op->SetProgress(0.5f);
  EXPECT_FLOAT_EQ(op->progress(), 0.5f);
  Frame();
  EXPECT_TRUE(t.frames.empty());
  op->Complete();
  EXPECT_EQ(completed, 1);
  op->AddCompleted([&](AsyncOperation&) { completed += 10; });
  EXPECT_EQ(completed, 11) << "a handler added after completion runs at once";
  Frame();
  EXPECT_EQ(t.frames, (std::vector<int>{3}));
}

Routine Child(std::vector<std::string>& log) {
  log.push_back("child 1");
  co_yield nullptr;
  log.push_back("child 2");
}

Routine Empty(std::vector<std::string>& log) {
  log.push_back("empty");
  co_return;
}

Routine Parent(std::vector<std::string>& log) {
  co_yield Child(log);
  log.push_back("parent after child");
  co_yield Empty(log);
  log.push_back("parent after empty");
}

TEST_F(CoroutineTest, NestedEnumeratorRunsAsChildAndParentResumesWhenItEnds) {
  std::vector<std::string> log;
  host->StartCoroutine(Parent(log));
  EXPECT_EQ(log, (std::vector<std::string>{"child 1"}));
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"child 1", "child 2", "parent after child", "empty",
                                           "parent after empty"}));
}

// A child that yields null `nulls` times, nesting `depth` more levels of the same below it.
Routine Nest(int nulls, int depth) {
  if (depth > 0) co_yield Nest(nulls, depth - 1);
  for (int i = 0; i < nulls; ++i) co_yield nullptr;
}

Routine ParentOf(Trace& t, EnumeratorPtr child) {
  co_yield child;
  t.Mark();
}

TEST_F(CoroutineTest, ANestedRoutineCostsTheFramesItsOwnYieldsTakeAndNoMore) {
  struct Case {
    const char* what;
    std::function<EnumeratorPtr()> child;
    int resumeFrame;
  };
  const std::vector<Case> cases = {
      {"a child that ends in its first step", [] { return Nest(0, 0).Share(); }, 0},
      {"a tree of finished children", [] { return Nest(0, 3).Share(); }, 0},
      {"a child yielding null once", [] { return Nest(1, 0).Share(); }, 1},
      {"a child yielding null three times", [] { return Nest(3, 0).Share(); }, 3},
      {"three levels yielding null once each", [] { return Nest(1, 2).Share(); }, 3},
  };
  for (const Case& c : cases) {
    Trace t;
    const int start = Time::frameCount();
    host->StartCoroutine(ParentOf(t, c.child()));
    for (int i = 0; i < 6 && t.frames.empty(); ++i) Frame();
    ASSERT_EQ(t.frames.size(), 1u) << c.what;
    EXPECT_EQ(t.frames[0] - start, c.resumeFrame) << c.what;
  }
}

TEST_F(CoroutineTest, APlainYieldStillCostsOneFrameAfterAFinishedChild) {
  Trace t;
  auto routine = [](Trace& t) -> Routine {
    co_yield Nest(0, 1);
    t.Mark();
    co_yield nullptr;
    t.Mark();
  };
  host->StartCoroutine(routine(t));
  Frame();
  EXPECT_EQ(t.frames, (std::vector<int>{0, 1}));
}

Routine Sleeper(Trace& t) {
  co_yield WaitForSeconds(0.5f);
  t.Mark();
}

Routine AwaitCoroutine(Trace& t, CoroutinePtr other) {
  co_yield other;
  t.Mark();
}

TEST_F(CoroutineTest, YieldingACoroutineWaitsForItsEnd) {
  Trace sleeper, waiter;
  CoroutinePtr s = host->StartCoroutine(Sleeper(sleeper));
  Ref<GameObject> other = GameObject::Create("other");
  Ref<Host> otherHost = other->AddComponent<Host>();
  otherHost->StartCoroutine(AwaitCoroutine(waiter, s));
  Frame();
  Frame();
  EXPECT_EQ(sleeper.frames, (std::vector<int>{2}));
  EXPECT_EQ(waiter.frames, (std::vector<int>{2})) << "resumed the moment the awaited one ended";
}

TEST_F(CoroutineTest, StoppedCoroutineReleasesWaitersNextFrame) {
  Trace sleeper, waiter;
  CoroutinePtr s = host->StartCoroutine(Sleeper(sleeper));
  Ref<GameObject> other = GameObject::Create("other");
  other->AddComponent<Host>()->StartCoroutine(AwaitCoroutine(waiter, s));
  Frame();
  host->StopCoroutine(s);
  EXPECT_FALSE(s->isRunning());
  EXPECT_TRUE(waiter.frames.empty());
  Frame();
  EXPECT_EQ(waiter.frames, (std::vector<int>{2}));
  EXPECT_TRUE(sleeper.frames.empty());
}

struct Alive {
  bool* destroyed;
  ~Alive() { *destroyed = true; }
};

Routine Forever(int& steps, bool& localsDestroyed) {
  Alive a{&localsDestroyed};
  for (;;) {
    ++steps;
    co_yield nullptr;
  }
}

TEST_F(CoroutineTest, CoroutineStopsWithItsBehaviourAndObject) {
  struct Case {
    const char* what;
    std::function<void(CoroutineTest&)> stop;
    bool stops;
  };
  const Case cases[] = {
      {"deactivating the object", [](CoroutineTest& t) { t.go->SetActive(false); }, true},
      {"deactivating a parent",
       [](CoroutineTest& t) {
         Ref<GameObject> p = GameObject::Create("p");
         t.go->transform()->SetParent(p->transform());
         p->SetActive(false);
       },
       true},
      {"destroying the behaviour", [](CoroutineTest& t) { Object::Destroy(t.host); }, true},
      {"destroying the object", [](CoroutineTest& t) { Object::DestroyImmediate(t.go); }, true},
      {"StopAllCoroutines", [](CoroutineTest& t) { t.host->StopAllCoroutines(); }, true},
      {"disabling the behaviour only", [](CoroutineTest& t) { t.host->SetEnabled(false); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    go = GameObject::Create("host");
    host = go->AddComponent<Host>();
    int steps = 0;
    bool localsDestroyed = false;
    host->StartCoroutine(Forever(steps, localsDestroyed));
    Frame();
    c.stop(*this);
    Frame();
    Frame();
    if (c.stops) {
      EXPECT_LE(steps, 3);  // the frame of a deferred destroy still runs
      EXPECT_TRUE(localsDestroyed) << "the routine's frame is released";
    } else {
      EXPECT_EQ(steps, 4);
    }
    if (host) host->StopAllCoroutines();  // the locals above are about to go
  }
}

TEST_F(CoroutineTest, StartOnInactiveObjectIsRefused) {
  kestrel::testing::LogCapture log;
  go->SetActive(false);
  Trace t;
  EXPECT_EQ(host->StartCoroutine(YieldNull(t)), nullptr);
  EXPECT_TRUE(t.frames.empty());
  EXPECT_EQ(log.Count(LogType::Error, "inactive"), 1u);
}

Routine Raises(int& steps) {
  ++steps;
  co_yield nullptr;
  throw std::runtime_error("step failed");
}

Routine AwaitRaiser(Trace& t, int& steps) {
  co_yield Raises(steps);
  t.Mark();
}

TEST_F(CoroutineTest, ExceptionEndsTheCoroutineAndIsLogged) {
  kestrel::testing::LogCapture log;
  int steps = 0;
  Trace t;
  host->StartCoroutine(AwaitRaiser(t, steps));
  Frame();
  Frame();
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(log.Count(LogType::Exception, "step failed"), 1u);
  EXPECT_EQ(t.frames, (std::vector<int>{1})) << "a raised child counts as ended";
  EXPECT_EQ(player->coroutineCount(), 0u);
}

class Stopper : public Behaviour {
 public:
  static Routine StopSelf(Stopper* self, int& after) {
    co_yield nullptr;
    Object::DestroyImmediate(self->gameObject());
    ++after;  // the routine still finishes its step safely
    co_yield nullptr;
    ++after;
  }
};

TEST_F(CoroutineTest, CoroutineDestroyingItsOwnerMidStepIsSafe) {
  Ref<GameObject> g = GameObject::Create("s");
  Ref<Stopper> s = g->AddComponent<Stopper>();
  int after = 0;
  s->StartCoroutine(Stopper::StopSelf(s.get(), after));
  Frame();
  Frame();
  EXPECT_FALSE(g);
  EXPECT_EQ(after, 1);
}

}  // namespace
}  // namespace kestrel::engine::testing
