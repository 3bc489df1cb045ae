/*
 * Tests small helpers on real engine objects, with a player created for each test. The sleeper is
 * mostly ticked by hand and once through whole frames; object references are checked before and
 * after their target is destroyed; the relay is driven by evaluating a playable graph. The split
 * list is judged by the names and texts it leaves on the container's children, also when it fails
 * halfway.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "core/CollectionErrors.h"
#include "engine-helpers/EngineHelpers.h"
#include "engine-helpers/EngineObjectRef.h"
#include "engine-helpers/FrameDeltaRelay.h"
#include "engine-helpers/RigidbodySleeper.h"
#include "engine-helpers/SplitTextList.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Graphic.h"
#include "support/FrameDriver.h"

namespace kestrel {
namespace {

using engine::GameObject;
using engine::Ref;
using engine::Transform;

class HelpersTest : public ::testing::Test, public testing::FrameDriver {
 protected:
  // Base constructors run first, so the player exists before the derived fixtures create their
  // objects.
  HelpersTest() { NewPlayer(); }
};

// ---- RigidbodySleeper ----

class SleeperTest : public HelpersTest {
 protected:
  SleeperTest() {
    // With automatic simulation and gravity off, physics does not alter the velocities the tests
    // set, and only the sleeper can put the body to sleep.
    engine::Physics::SetAutoSimulation(false);
    Ref<GameObject> go = GameObject::Create("body");
    go->AddComponent<engine::SphereCollider>();
    body = go->AddComponent<engine::Rigidbody>();
    body->SetUseGravity(false);
    sleeper = go->AddComponent<RigidbodySleeper>();
  }
  Ref<engine::Rigidbody> body;
  Ref<RigidbodySleeper> sleeper;
};

TEST_F(SleeperTest, ABodyRestingOnTwoUpdatesInARowSleepsOnTheSecond) {
  ASSERT_EQ(sleeper->body(), body);
  body->SetVelocity({0.1f, 0, 0});  // exactly the threshold: resting
  sleeper->Tick();
  EXPECT_FALSE(body->IsSleeping());
  // The counter holds the resting updates in a row. The second one puts the body to sleep and sets
  // it back to 0.
  EXPECT_EQ(sleeper->counter(), 1);
  sleeper->Tick();
  EXPECT_TRUE(body->IsSleeping());
  EXPECT_EQ(sleeper->counter(), 0);
  sleeper->Tick();  // asleep: nothing
  EXPECT_EQ(sleeper->counter(), 0);
}

TEST_F(SleeperTest, AFastUpdateBetweenRestingOnesRestartsTheCount) {
  body->SetVelocity({0, 0.05f, 0});
  sleeper->Tick();
  // 0.11 is over the 0.1 threshold and wipes out the first resting update, so two more are needed
  // before the body sleeps.
  body->SetVelocity({0, 0.11f, 0});
  sleeper->Tick();
  EXPECT_EQ(sleeper->counter(), 0);
  body->SetVelocity({0, 0.05f, 0});
  sleeper->Tick();
  EXPECT_FALSE(body->IsSleeping());
  sleeper->Tick();
  EXPECT_TRUE(body->IsSleeping());
}

TEST_F(SleeperTest, ItTicksInTheFixedStepAndNeedsABody) {
  player->SetFixedDeltaTime(0.05);
  body->SetVelocity({0.01f, 0, 0});
  // 0.1 of frame time at 0.05 per step gives just the two resting updates that sleep requires.
  Frame(0.1);  // two fixed steps
  EXPECT_TRUE(body->IsSleeping());

  Ref<RigidbodySleeper> lone = GameObject::Create("lone")->AddComponent<RigidbodySleeper>();
  EXPECT_FALSE(lone->body());
  // Without a Rigidbody on its object, a tick does nothing and counts nothing.
  lone->Tick();
  EXPECT_EQ(lone->counter(), 0);
}

// ---- EngineObjectRef ----

TEST_F(HelpersTest, EngineObjectRefsCompareByTheEnginesIdentity) {
  Ref<GameObject> a = GameObject::Create("a");
  Ref<GameObject> b = GameObject::Create("b");
  EngineObjectRef ra(a), rb(b);
  EXPECT_TRUE(ra.Equals(a.get()));
  EXPECT_FALSE(ra.Equals(rb));
  EXPECT_EQ(ra, EngineObjectRef(a));
  EXPECT_EQ(ra.GetHashCode(), a->GetInstanceID());
  EXPECT_EQ(EngineObjectRef::Empty.GetHashCode(), 0);
  EXPECT_TRUE(EngineObjectRef::Empty.Equals(nullptr));

  std::unordered_set<EngineObjectRef> set{ra, rb};
  // A second reference to the same object finds the first one, since both equality and hash come
  // from the object and not from the wrapper.
  EXPECT_EQ(set.count(EngineObjectRef(a)), 1u);

  engine::Object::DestroyImmediate(a);
  // Once its object is destroyed, a reference equals Empty and its hash drops to 0. A reference
  // used as a key in a hash container therefore changes its hash when the object dies.
  EXPECT_EQ(ra, EngineObjectRef::Empty);
  EXPECT_EQ(ra.GetHashCode(), 0);
  EXPECT_EQ(static_cast<engine::Object*>(ra), nullptr);
}

// ---- FrameDeltaRelay ----

TEST_F(HelpersTest, FrameDeltaRelayHandsTheFrameTimeToItsListeners) {
  engine::PlayableGraph graph = engine::PlayableGraph::Create("relay");
  auto playable = engine::ScriptPlayable<FrameDeltaRelay>::Create(graph);
  engine::AnimationPlayableOutput::Create(graph, "o", nullptr).SetSourcePlayable(playable);
  std::shared_ptr<FrameDeltaRelay> relay = playable.GetBehaviour();
  EXPECT_FALSE(relay->HasListeners());
  graph.Evaluate(0.1f);  // without listeners: nothing

  std::vector<float> seen;
  // Kept in a variable because removal has to name the same callback that was added.
  Callback<float> listener([&seen](float dt) { seen.push_back(dt); });
  relay->AddFrameAdvanced(listener);
  graph.Evaluate(0.25f);
  EXPECT_EQ(seen, std::vector<float>{0.25f});
  relay->RemoveFrameAdvanced(listener);
  graph.Evaluate(0.5f);
  EXPECT_EQ(seen.size(), 1u);
  relay->AddFrameAdvanced(listener);
  relay->ClearListeners();
  EXPECT_FALSE(relay->HasListeners());
  graph.Destroy();
}

// ---- SplitTextList ----

class SplitTest : public HelpersTest {
 protected:
  SplitTest() {
    list = GameObject::Create("list")->AddComponent<SplitTextList>();
    box = GameObject::Create("box")->transform();
    // Away from the world origin, so a copy placed by world position would show a local position
    // of (-5, -5, -5) instead of zero.
    box->transform()->SetPosition({5, 5, 5});
    list->container = box;
  }
  void AddChildren(int n) {
    for (int i = 0; i < n; ++i) {
      Ref<GameObject> c = GameObject::Create("item" + std::to_string(i));
      c->AddComponent<engine::Text>()->SetText("old" + std::to_string(i));
      c->transform()->SetParent(box, false);
      // Each child gets its own offset, so one whose position was reset can be told from one left
      // alone.
      c->transform()->SetLocalPosition({float(i), 0, 0});
    }
  }
  std::string TextOf(int i) { return box->GetChild(i)->GetComponent<engine::Text>()->text(); }
  std::string NameOf(int i) { return box->GetChild(i)->gameObject()->name(); }
  Ref<SplitTextList> list;
  Ref<Transform> box;
};

TEST_F(SplitTest, MorePartsThanChildrenAddCopiesOfTheFirstChild) {
  AddChildren(3);
  // The template is scaled to 2 so that the unit scale expected of the copies shows a reset and
  // not an inherited value.
  box->GetChild(0)->SetLocalScale({2, 2, 2});
  list->SetText("a|b|c|d|e");
  // Five parts on three children make two copies, at positions 3 and 4.
  ASSERT_EQ(box->childCount(), 5);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(NameOf(i), std::to_string(i));
    EXPECT_EQ(TextOf(i), std::string(1, static_cast<char>('a' + i)));
  }
  // The copies sit at the container's origin with unit scale.
  EXPECT_EQ(box->GetChild(3)->localPosition(), engine::Vector3());
  EXPECT_EQ(box->GetChild(4)->localScale(), engine::Vector3(1, 1, 1));
  EXPECT_EQ(box->GetChild(0)->localPosition(), engine::Vector3());
}

TEST_F(SplitTest, FewerPartsRenameTheRestAndLeaveTheirTexts) {
  AddChildren(5);
  list->SetText("x|y");
  EXPECT_EQ(TextOf(0), "x");
  EXPECT_EQ(TextOf(1), "y");
  for (int i = 2; i < 5; ++i) {
    // Every child is renamed to its position, but only those with a part get a new text.
    EXPECT_EQ(NameOf(i), std::to_string(i));
    EXPECT_EQ(TextOf(i), "old" + std::to_string(i));
  }
}

TEST_F(SplitTest, SeparatorEdgeCases) {
  AddChildren(1);
  list->SetText("no separator here");
  EXPECT_EQ(TextOf(0), "no separator here");
  EXPECT_EQ(box->childCount(), 1);
  list->SetText("");
  // An empty string still counts as one empty part, so the first child is cleared and not skipped.
  EXPECT_EQ(TextOf(0), "");
  list->SetText("|after");
  EXPECT_EQ(TextOf(0), "");
  EXPECT_EQ(TextOf(1), "after");
  // Three separators give four parts; empty ones are kept in the middle and at the end.
  EXPECT_EQ(SplitTextList::Split("a||b|"), (std::vector<std::string_view>{"a", "", "b", ""}));
}

TEST_F(SplitTest, ASecondCallWithFewerPartsKeepsTheCopiesOfTheFirst) {
  AddChildren(1);
  list->SetText("1|2|3|4");
  list->SetText("9|8");
  // Children are added when needed but never removed, so the third and fourth keep the texts of
  // the first call.
  ASSERT_EQ(box->childCount(), 4);
  EXPECT_EQ(TextOf(0), "9");
  EXPECT_EQ(TextOf(1), "8");
  EXPECT_EQ(TextOf(2), "3");
  EXPECT_EQ(TextOf(3), "4");
}

TEST_F(SplitTest, ErrorsStopItWithWhatWasDoneKept) {
  // New children are copied from the first one, so an empty container has nothing to start from.
  EXPECT_THROW(list->SetText("a"), IndexOutOfRangeError);  // no child to copy
  list->container = nullptr;
  EXPECT_THROW(list->SetText("a"), NullReferenceError);
  list->container = box;
  AddChildren(2);
  box->GetChild(1)->GetComponent<engine::Text>()->SetText("kept");
  engine::Object::DestroyImmediate(box->GetChild(1)->GetComponent<engine::Text>());
  // Child 0 gets "p". Child 1 is renamed to "1" before its missing Text is noticed, so the name
  // change stays when the call throws.
  EXPECT_THROW(list->SetText("p|q|r"), NullReferenceError);
  EXPECT_EQ(TextOf(0), "p");
  EXPECT_EQ(NameOf(1), "1");
  EXPECT_EQ(box->childCount(), 2);  // stopped before the copy for part 2
}

TEST_F(SplitTest, TheContainerComesFromSceneFiles) {
  // Registration ties the type names to their classes; the string form of AddComponent below finds
  // them by those names.
  RegisterEngineHelpers();
  Ref<engine::Component> c = GameObject::Create("made")->AddComponent("SplitTextList");
  EXPECT_TRUE(c.As<SplitTextList>());
  EXPECT_TRUE(GameObject::Create("s")->AddComponent("RigidbodySleeper").As<RigidbodySleeper>());
}

}  // namespace
}  // namespace kestrel
