/*
 * Checks lookups that go from a starting transform to a component, by child name, by path or
 * through the game object. SetUp builds a small tree with two objects named Panel, of which only
 * the deeper one carries a Label, so a result shows which Panel was reached. Failed lookups give
 * null; the logged variant also writes one error, which LogCapture counts.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/ComponentQuery.h"
#include "core/TransformUtil.h"
#include "engine/EngineFixture.h"
#include "support/LogCapture.h"

namespace kestrel {
namespace {

using engine::GameObject;
using engine::Ref;
using engine::Transform;

class Label : public engine::Behaviour {};
// Not attached to any object here, so a lookup for it fails on the component even where the name
// or path matches.
class Icon : public engine::Behaviour {};

// root
//   Body
//     Panel   (Label)
//   Panel     (no Label)
class TransformFinderTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    root = GameObject::Create("root")->transform();
    body = Child("Body", root);
    deep = Child("Panel", body);
    deep->gameObject()->AddComponent<Label>();
    // Added after Body, which makes it the later sibling; the depth-first expectation rests on
    // this order.
    shallow = Child("Panel", root);
  }
  Ref<Transform> Child(const std::string& name, const Ref<Transform>& parent) {
    Ref<Transform> t = GameObject::Create(name)->transform();
    t->SetParent(parent, false);
    return t;
  }
  Ref<Transform> root, body, deep, shallow;
};

TEST_F(TransformFinderTest, ChildAndPathLookupsGiveNullForWhatIsMissing) {
  // Depth first: the Panel under Body comes before the later sibling.
  EXPECT_EQ(TransformFinder::FindChildComponent<Label>(root, "Panel").get(), deep->GetComponent<Label>().get());
  EXPECT_FALSE(TransformFinder::FindChildComponent<Icon>(root, "Panel"));
  EXPECT_FALSE(TransformFinder::FindChildComponent<Label>(root, "Nope"));
  // A null start is accepted and gives null, as a missing name does.
  EXPECT_FALSE(TransformFinder::FindChildComponent<Label>(nullptr, "Panel"));

  EXPECT_TRUE(TransformFinder::FindPathComponent<Label>(root, "Body/Panel"));
  EXPECT_FALSE(TransformFinder::FindPathComponent<Label>(root, "Panel"));  // the direct child has none
  EXPECT_FALSE(TransformFinder::FindPathComponent<Label>(root, "Body/Nope"));
  EXPECT_FALSE(TransformFinder::FindPathComponent<Label>(nullptr, "Body"));
}

TEST_F(TransformFinderTest, LoggedPathLookupNamesWhatIsMissing) {
  testing::LogCapture log;
  EXPECT_TRUE(TransformFinder::FindPathComponentLogged<Label>(root, "Body/Panel"));
  EXPECT_EQ(log.Errors(), 0u);

  EXPECT_FALSE(TransformFinder::FindPathComponentLogged<Label>(root, "Body/Nope"));
  // Exactly one error for each failed lookup, naming both the path and the object the search began
  // at.
  ASSERT_EQ(log.Errors(), 1u);
  EXPECT_TRUE(log.Contains("Body/Nope"));
  EXPECT_TRUE(log.Contains("root"));

  // Emptied so that the next count covers only the call that follows.
  log.Clear();
  EXPECT_FALSE(TransformFinder::FindPathComponentLogged<Icon>(root, "Body/Panel"));
  ASSERT_EQ(log.Errors(), 1u);
  // Here the object exists but the component does not, so the message has to name the type as well
  // as the path.
  EXPECT_TRUE(log.Contains("Icon")) << log.Dump();
  EXPECT_TRUE(log.Contains("Body/Panel"));

  log.Clear();
  EXPECT_FALSE(TransformFinder::FindPathComponentLogged<Icon>(nullptr, "Body"));
  EXPECT_EQ(log.Errors(), 1u);
}

TEST_F(TransformFinderTest, QueryOnTheGameObjectReachesInactiveChildrenOnRequest) {
  Ref<engine::Component> from = root->GetComponent<Transform>();
  // Switching Body off also makes the Panel below it inactive in the hierarchy, so the Label is
  // found only when inactive objects are asked for.
  body->gameObject()->SetActive(false);
  EXPECT_FALSE(ComponentQuery::OnGameObject<Label>(from, false));
  EXPECT_EQ(ComponentQuery::OnGameObject<Label>(from, true).get(), deep->GetComponent<Label>().get());
  EXPECT_FALSE(ComponentQuery::OnGameObject<Label>(nullptr, true));
}

}  // namespace
}  // namespace kestrel
