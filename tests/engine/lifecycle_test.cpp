/*
 * Drives game objects through creation, activation, frames and destruction, and compares the hooks
 * that ran with the expected order. Recorder components append their hook calls to one shared
 * event list, and Frame() advances the player by one step, in which Start, the updates and
 * deferred destruction take place. Since the list is shared, a test clears it once its setup is
 * done, so that only the hooks of the step being checked are compared.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "support/LogCapture.h"

namespace kestrel::engine::testing {
namespace {

using Strings = std::vector<std::string>;

class LifecycleTest : public EngineTest {
 protected:
  // Emptying the list here keeps entries recorded earlier out of the sequences a test expects.
  LifecycleTest() {
    Events().clear();
    player->SetFixedDeltaTime(1.0);  // no fixed steps in 0.25 s frames unless asked
  }
  // Hooks that run after the add are recorded under the given label, so that one list can hold and
  // tell apart the events of several objects.
  Ref<Recorder> Add(const Ref<GameObject>& go, std::string label) {
    Ref<Recorder> r = go->AddComponent<Recorder>();
    r->label = label;
    return r;
  }
};

TEST_F(LifecycleTest, HooksRunInEngineOrder) {
  Ref<GameObject> go = GameObject::Create("a");
  // Awake and OnEnable run inside AddComponent, before the label is set.
  Ref<Recorder> r = Add(go, "a");
  EXPECT_EQ(Events(), (Strings{"r.Awake", "r.OnEnable"}));
  Events().clear();

  // Two frames, because Start must show up in the first only.
  Frame();
  Frame();
  EXPECT_EQ(Events(), (Strings{"a.Start", "a.Update", "a.LateUpdate", "a.Update", "a.LateUpdate"}));
  Events().clear();

  Object::Destroy(go);
  EXPECT_TRUE(go) << "destroy waits for the end of the frame";
  EXPECT_TRUE(Events().empty());
  Frame();
  // The pending object still gets its full frame of updates before it is torn down, and OnDisable
  // comes before OnDestroy.
  EXPECT_EQ(Events(), (Strings{"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
  EXPECT_FALSE(go);
  EXPECT_FALSE(r);
  EXPECT_EQ(r, nullptr);
  // get() is asked first because following a dead handle with -> throws, as the next test shows
  // for r->label.
  Ref<Transform> t = go.get() ? go->transform() : Ref<Transform>();
  EXPECT_FALSE(t);
}

TEST_F(LifecycleTest, EveryHandleReadsNullAfterDestroyImmediate) {
  Ref<GameObject> parent = GameObject::Create("p");
  Ref<GameObject> child = GameObject::Create("c");
  child->transform()->SetParent(parent->transform());
  Ref<Recorder> r = Add(child, "c");
  Ref<Transform> childTransform = child->transform();
  Ref<Component> asComponent = r;
  Ref<Object> asObject = r;

  // Only the parent is named, yet the child, its transform and its recorder must go too, whatever
  // type of handle they are held by.
  Object::DestroyImmediate(parent);
  EXPECT_FALSE(parent);
  EXPECT_FALSE(child);
  EXPECT_FALSE(r);
  EXPECT_FALSE(childTransform);
  EXPECT_FALSE(asComponent);
  EXPECT_FALSE(asObject);
  EXPECT_THROW((void)r->label, MissingReferenceError);
  EXPECT_EQ(Events().back(), "c.OnDestroy");
  // A new object reusing the slot is not reached through the old handle.
  Ref<GameObject> fresh = GameObject::Create("fresh");
  EXPECT_FALSE(parent);
  EXPECT_FALSE(parent == fresh);
  // After the frame the count covers the fresh object alone, so the destroyed pair no longer takes
  // part in it.
  Frame();
  EXPECT_EQ(player->objectCount(), 1u);
}

TEST_F(LifecycleTest, ObjectsMovedUpByTheFramesCompactionAreStillDestroyedWhereTheyNowAre) {
  const size_t before = player->objectCount();
  std::vector<Ref<GameObject>> objects;
  for (const char* name : {"a", "b", "c", "d", "e"}) objects.push_back(GameObject::Create(name));
  // Each step destroys some and runs a frame; the count and the handles show each went.
  size_t left = objects.size();
  // The numbers index the original handle list, which never shrinks. The objects left go 5, 4, 3,
  // 3, 2, 0; the empty step runs a frame with nothing to destroy between two that do.
  for (const std::vector<int>& step : std::vector<std::vector<int>>{{2}, {3}, {}, {0}, {1, 4}}) {
    for (int i : step) Object::Destroy(objects[static_cast<size_t>(i)]);
    Frame();
    left -= step.size();
    for (int i : step) EXPECT_FALSE(objects[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(player->objectCount(), before + left) << "its slot was found and emptied";
  }
  EXPECT_EQ(player->objectCount(), before);
  // Once all five are gone, a new object must still survive one frame and be found again when it
  // is destroyed.
  Ref<GameObject> fresh = GameObject::Create("fresh");
  Frame();
  Object::Destroy(fresh);
  Frame();
  EXPECT_FALSE(fresh);
  EXPECT_EQ(player->objectCount(), before);
}

TEST_F(LifecycleTest, StartRunsOnceBeforeFirstUpdateAndOnlyWhenEnabled) {
  Ref<GameObject> go = GameObject::Create("a");
  Ref<Recorder> r = Add(go, "a");
  r->SetEnabled(false);
  Events().clear();
  Frame();
  EXPECT_TRUE(Events().empty()) << "a disabled behaviour neither starts nor updates";
  r->SetEnabled(true);
  Frame();
  // Switching off and on between frames records both hooks at once, but must not bring a second
  // Start.
  r->SetEnabled(false);
  r->SetEnabled(true);
  Frame();
  EXPECT_EQ(Events(), (Strings{"a.OnEnable", "a.Start", "a.Update", "a.LateUpdate", "a.OnDisable", "a.OnEnable",
                               "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, ActivationCascadesThroughHierarchy) {
  Ref<GameObject> root = GameObject::Create("root");
  Ref<GameObject> mid = GameObject::Create("mid");
  Ref<GameObject> leaf = GameObject::Create("leaf");
  mid->transform()->SetParent(root->transform());
  leaf->transform()->SetParent(mid->transform());
  Add(root, "root");
  Add(mid, "mid");
  Add(leaf, "leaf");
  Events().clear();

  // The hooks run from the parent down. Each child keeps its own activeSelf flag and only its
  // state in the hierarchy changes.
  root->SetActive(false);
  EXPECT_FALSE(leaf->activeInHierarchy());
  EXPECT_TRUE(leaf->activeSelf());
  EXPECT_EQ(Events(), (Strings{"root.OnDisable", "mid.OnDisable", "leaf.OnDisable"}));
  Events().clear();

  // An inactive self keeps its subtree off when an ancestor comes back.
  mid->SetActive(false);
  // The middle object was already off through its parent, so clearing its own flag changes nothing
  // that a hook would report.
  EXPECT_TRUE(Events().empty());
  root->SetActive(true);
  EXPECT_EQ(Events(), (Strings{"root.OnEnable"}));
  EXPECT_FALSE(leaf->activeInHierarchy());
  Events().clear();
  Frame();
  EXPECT_EQ(Events(), (Strings{"root.Start", "root.Update", "root.LateUpdate"}));
  Events().clear();

  mid->SetActive(true);
  EXPECT_EQ(Events(), (Strings{"mid.OnEnable", "leaf.OnEnable"}));
}

TEST_F(LifecycleTest, AwakeWaitsForFirstActivation) {
  Ref<GameObject> parent = GameObject::Create("p");
  parent->SetActive(false);
  Ref<GameObject> child = GameObject::Create("c");
  child->transform()->SetParent(parent->transform());
  EXPECT_FALSE(child->activeInHierarchy());
  Ref<Recorder> r = child->AddComponent<Recorder>();
  r->label = "c";
  // Disabled before it was ever awake, so the activation below must bring Awake without OnEnable.
  r->SetEnabled(false);
  EXPECT_TRUE(Events().empty());
  parent->SetActive(true);
  EXPECT_EQ(Events(), (Strings{"c.Awake"})) << "Awake runs even for a disabled behaviour";
  Events().clear();
  // Destroying something never woken runs no hooks at all.
  Ref<GameObject> sleeper = GameObject::Create("s");
  sleeper->SetActive(false);
  Add(sleeper, "s");
  Object::DestroyImmediate(sleeper);
  EXPECT_TRUE(Events().empty());
}

// Counts before it throws, so the count proves that a later frame calls Update again in spite of
// the exception.
class Thrower : public Behaviour {
 public:
  int updates = 0;

 protected:
  void Update() override {
    ++updates;
    throw std::runtime_error("update failed");
  }
};

TEST_F(LifecycleTest, ExceptionInHookIsLoggedAndFrameGoesOn) {
  kestrel::testing::LogCapture log;
  Ref<GameObject> go = GameObject::Create("a");
  Ref<Thrower> t = go->AddComponent<Thrower>();
  Add(go, "a");
  Frame();
  Frame();
  EXPECT_EQ(t->updates, 2);
  EXPECT_EQ(log.Count(LogType::Exception, "update failed"), 2u);
  // The recorder sits on the same object as the thrower and must still be updated in both frames.
  EXPECT_EQ(std::count(Events().begin(), Events().end(), "a.Update"), 2);
}

// Destroys its own object in the middle of its own hook, then writes to a member to use the memory
// after the destroy.
class SelfDestroyer : public Behaviour {
 protected:
  void Update() override {
    Object::DestroyImmediate(gameObject());
    touched = true;  // memory stays valid until the end of the frame
  }

 public:
  bool touched = false;
};

TEST_F(LifecycleTest, DestroyImmediateFromOwnUpdateIsSafe) {
  Ref<GameObject> a = GameObject::Create("a");
  a->AddComponent<SelfDestroyer>();
  // The second object shows that the update loop carries on past the one that vanished during it.
  Ref<GameObject> b = GameObject::Create("b");
  Add(b, "b");
  Events().clear();
  Frame();
  EXPECT_FALSE(a);
  EXPECT_EQ(Events(), (Strings{"b.Start", "b.Update", "b.LateUpdate"}));
}

TEST_F(LifecycleTest, ComponentDestroyKeepsGameObject) {
  kestrel::testing::LogCapture log;
  Ref<GameObject> go = GameObject::Create("a");
  Ref<Recorder> r = Add(go, "a");
  Object::Destroy(r);
  // A transform cannot be taken from its object: the request is refused with one logged error,
  // while the recorder destroyed beside it does go.
  Object::Destroy(go->transform());
  Frame();
  EXPECT_FALSE(r);
  EXPECT_TRUE(go);
  EXPECT_FALSE(go->GetComponent<Recorder>());
  EXPECT_TRUE(go->transform());
  EXPECT_EQ(log.Count(LogType::Error, "Transform"), 1u);
}

TEST_F(LifecycleTest, DelayedDestroyUsesGameTime) {
  Ref<GameObject> go = GameObject::Create("a");
  Object::Destroy(go, 0.5f);
  // Two frames of 0.25 s add up to exactly 0.5, with no rounding in binary, so the delay is
  // reached in the second frame and not before.
  Frame(0.25);
  EXPECT_TRUE(go);
  Frame(0.25);
  EXPECT_FALSE(go);
}

TEST_F(LifecycleTest, ApplicationPauseReachesActiveBehaviours) {
  Ref<GameObject> on = GameObject::Create("on");
  Add(on, "on");
  Ref<GameObject> off = GameObject::Create("off");
  Add(off, "off");
  off->SetActive(false);
  Events().clear();
  // Both calls reach the hooks directly, with no frame in between, and the inactive object hears
  // neither.
  player->SetApplicationPaused(true);
  player->SetApplicationPaused(false);
  EXPECT_EQ(Events(), (Strings{"on.Pause", "on.Resume"}));
}

TEST_F(LifecycleTest, PlayerShutdownDestroysEverything) {
  Ref<GameObject> go = GameObject::Create("a");
  Add(go, "a");
  Events().clear();
  // Destroying the player tears down what it still holds, and the handle can be tested after the
  // player itself is gone.
  player.reset();
  EXPECT_EQ(Events(), (Strings{"a.OnDisable", "a.OnDestroy"}));
  EXPECT_FALSE(go);
}

}  // namespace
}  // namespace kestrel::engine::testing
