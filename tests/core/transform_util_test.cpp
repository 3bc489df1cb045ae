/*
 * Checks the helpers that search, index, change and copy parts of a transform hierarchy. The cases
 * build small named trees with Make, call one helper and compare the result with the exact node
 * expected, since several nodes often share a name. The searches differ in visiting order, in
 * whether the start counts and in whether names match exactly, and the trees are shaped to tell
 * these apart. Child order follows creation order, so reordering the Make calls changes what a
 * test proves. The second suite reuses the same fixture for the HierarchyUtil functions.
 */
#include "core/TransformUtil.h"

#include <gtest/gtest.h>

#include <string>

#include "core/ComponentUtil.h"
#include "core/GameObjectUtil.h"
#include "core/ListPool.h"
#include "engine/ComponentRegistry.h"
#include "engine/EngineFixture.h"
#include "engine/Renderer.h"
#include "engine/SceneManager.h"
#include "support/LogCapture.h"

namespace kestrel {
namespace {

using engine::GameObject;
using engine::Ref;
using engine::Transform;
using engine::Vector3;
using engine::testing::Events;
using engine::testing::Recorder;

// An empty component type, used where only presence and identity matter.
class Tag : public engine::Behaviour {};

class SceneGraphTest : public engine::testing::EngineTest {
 protected:
  // Without a parent the new object stays a root; with one it becomes the last child, so call
  // order sets sibling order.
  Ref<Transform> Make(const std::string& name, const Ref<Transform>& parent = nullptr) {
    Ref<GameObject> go = GameObject::Create(name);
    if (parent) go->transform()->SetParent(parent, false);
    return go->transform();
  }
  Ref<GameObject> Go(const Ref<Transform>& t) { return t->gameObject(); }
};

// root
//   A
//     A1
//       Target      (depth 3, first in a depth-first walk)
//     Hand
//   B
//     Shoulder
//       LeftArm2
//   Target          (depth 1)
TEST_F(SceneGraphTest, SearchesFollowTheirOrders) {
  Ref<Transform> root = Make("root");
  Ref<Transform> a = Make("A", root);
  Ref<Transform> a1 = Make("A1", a);
  Ref<Transform> deep = Make("Target", a1);
  Make("Hand", a);
  Ref<Transform> b = Make("B", root);
  Ref<Transform> arm = Make("LeftArm2", Make("Shoulder", b));
  Ref<Transform> shallow = Make("Target", root);

  // FindDeep looks among a node's direct children before it descends, so the Target at depth 1
  // beats the one at depth 3.
  EXPECT_TRUE(TransformUtil::FindDeep(root, "Target") == shallow);
  EXPECT_TRUE(TransformUtil::FindDeep(root, "root") == root);
  // An empty name gives null instead of matching the start.
  EXPECT_FALSE(TransformUtil::FindDeep(root, ""));
  EXPECT_FALSE(TransformUtil::FindDeep(nullptr, "A"));
  EXPECT_TRUE(TransformUtil::FindDeep(root, "A1/Target") == deep);  // each level's lookup takes paths

  // The same tree and name as for FindDeep, but FindChild finishes A's whole subtree before it
  // reaches the later sibling.
  EXPECT_TRUE(TransformFinder::FindChild(root, "Target") == deep);
  EXPECT_FALSE(TransformFinder::FindChild(root, "root"));  // the start is not tested
  // Matches part of a name: LeftArm2 is the one name here that contains Arm.
  EXPECT_TRUE(TransformUtil::FindContaining(root, "Arm") == arm);
  // A1 and LeftArm2 contain the letter too, but A is visited first.
  EXPECT_TRUE(TransformUtil::FindContaining(root, "A") == a);
  EXPECT_FALSE(TransformUtil::FindContaining(root, "Leg"));

  Go(b)->SetActive(false);  // inactive objects are searched too
  EXPECT_TRUE(TransformUtil::FindContaining(root, "Arm2") == arm);
  EXPECT_TRUE(TransformUtil::FindDeep(root, "LeftArm2") == arm);
}

TEST_F(SceneGraphTest, FindChildPrefersTheSubtreeOfTheEarlierChild) {
  Ref<Transform> root = Make("root");
  Ref<Transform> first = Make("first", root);
  Ref<Transform> nested = Make("x", first);
  // A direct child of root, yet it loses to the nested twin because its branch comes second.
  Make("x", root);
  EXPECT_TRUE(TransformFinder::FindChild(root, "x") == nested);
}

TEST_F(SceneGraphTest, SearchesReturnTheirListsToThePool) {
  Ref<Transform> root = Make("root");
  Make("c", Make("b", root));
  // This first run leaves the lists it needed in the pool, so that the count taken next is a
  // steady baseline. The name matches nothing, which forces a walk over the whole tree.
  TransformUtil::FindDeep(root, "zzz");
  size_t pooled = TypePool<std::vector<Transform*>>::GetInstance().Count();
  TransformUtil::FindDeep(root, "zzz");
  TransformFinder::FindChild(root, "zzz");
  // A list that was kept would lower the count, and one returned twice would raise it.
  EXPECT_EQ(TypePool<std::vector<Transform*>>::GetInstance().Count(), pooled);
}

TEST_F(SceneGraphTest, NameIndexKeepsTheFirstOfTwinsAndLeavesOutSubtrees) {
  Ref<Transform> root = Make("root");
  Ref<Transform> a = Make("A", root);
  Ref<Transform> twinUnderA = Make("twin", a);
  Ref<Transform> twinLast = Make("twin", root);
  Ref<Transform> skipped = Make("skip", root);
  Make("inside", skipped);

  kestrel::testing::LogCapture log;
  TransformUtil::NameIndex index;
  // An entry from earlier use; the size check below shows that building empties the map first.
  index["stale"] = root;
  std::vector<Ref<Transform>> leaveOut{skipped};
  TransformUtil::BuildNameIndex(root, index, &leaveOut);
  // The left-out node is missing as well as its child: neither skip nor inside is counted.
  EXPECT_EQ(index.size(), 3u);  // root, A, one twin
  EXPECT_TRUE(index["root"] == root);
  EXPECT_TRUE(index.at("twin") == twinLast);  // the last child is met first
  EXPECT_FALSE(index.count("inside"));
  // The second twin met, the one under A, is reported once and does not replace the entry.
  EXPECT_EQ(log.Count(engine::LogType::Error, "twin"), 1u) << log.Dump();
  (void)twinUnderA;

  // Without a leave-out list the skipped subtree is indexed too.
  TransformUtil::BuildNameIndex(root, index);
  EXPECT_TRUE(index.count("inside"));
}

TEST_F(SceneGraphTest, LayersAreSetThroughInactiveDescendants) {
  Ref<Transform> root = Make("root");
  Ref<Transform> child = Make("child", root);
  Ref<Transform> grandchild = Make("gc", child);
  // The grandchild now sits below an inactive object, and the layer must still reach it.
  Go(child)->SetActive(false);
  GameObjectUtil::SetLayerRecursively(Go(root), 8);
  EXPECT_EQ(Go(grandchild)->layer(), 8);
  // Layer 8 is bit 1 << 8 = 0x100, while 0xFF covers layers 0 to 7 only.
  EXPECT_TRUE(GameObjectUtil::IsInLayerMask(Go(grandchild), 0x100));
  EXPECT_FALSE(GameObjectUtil::IsInLayerMask(Go(grandchild), 0xFF));
  EXPECT_TRUE(GameObjectUtil::HasLayer(Go(root), 8));
  // A mask of -1 has every bit set, so the false result comes from the null object alone.
  EXPECT_FALSE(GameObjectUtil::IsInLayerMask(nullptr, -1));
}

TEST_F(SceneGraphTest, SetActiveIfChangedRunsNoHooksWhenNothingChanges) {
  Ref<GameObject> go = GameObject::Create("go");
  go->AddComponent<Recorder>();
  // Drops whatever adding the component recorded, leaving only events from the calls under test.
  Events().clear();
  // The object is already active, so this must not reach the enable and disable hooks.
  GameObjectUtil::SetActiveIfChanged(go, true);
  EXPECT_TRUE(Events().empty());
  GameObjectUtil::SetActiveIfChanged(go, false);
  EXPECT_EQ(Events(), std::vector<std::string>{"r.OnDisable"});
}

TEST_F(SceneGraphTest, GetOrAddFindsAddsAndRejects) {
  Ref<GameObject> go = GameObject::Create("go");
  Ref<Tag> tag = GameObjectUtil::GetOrAddComponent<Tag>(go);
  EXPECT_TRUE(GameObjectUtil::GetOrAddComponent<Tag>(go) == tag);
  // The second call found the existing component; had it added another, there would be two.
  EXPECT_EQ(go->GetComponents<Tag>().size(), 1u);
  // The error type depends on the helper: GameObjectUtil raises NullReferenceError here,
  // TransformUtil raises ArgumentNullError below.
  EXPECT_THROW(GameObjectUtil::GetOrAddComponent<Tag>(nullptr), NullReferenceError);

  EXPECT_TRUE(TransformUtil::GetOrAddComponent<Tag>(go->transform()) == tag);
  // The reference is still held, but its component is gone. It must now count as null when passed
  // as an argument, and the next lookup must add a new component instead of finding this one.
  engine::Object::DestroyImmediate(tag);
  EXPECT_THROW(TransformUtil::GetOrAddComponent<Tag>(tag), ArgumentNullError);
  Ref<Tag> fresh = TransformUtil::GetOrAddComponent<Tag>(go->transform());
  EXPECT_TRUE(fresh && !(fresh == tag));

  // Lookups by type name go through the registry, so the name has to be registered before it is
  // used; an unregistered one raises invalid_argument.
  engine::ComponentRegistry::Register<Recorder>("Recorder");
  Ref<engine::Component> byName = TransformUtil::GetOrAddComponent(go->transform(), "Recorder");
  // The first call added the component and this one has to find it, which shows that both helpers
  // agree on the name.
  EXPECT_TRUE(byName && byName == GameObjectUtil::GetOrAddComponent(go, "Recorder"));
  EXPECT_THROW(TransformUtil::GetOrAddComponent(go->transform(), "NoSuchType"), std::invalid_argument);
}

TEST_F(SceneGraphTest, ChildComponentsByNameAndTypeName) {
  engine::ComponentRegistry::Register<Recorder>("Recorder");
  Ref<Transform> root = Make("root");
  Ref<Transform> panel = Make("Panel", Make("Body", root));
  panel->gameObject()->AddComponent<Recorder>();
  EXPECT_TRUE(TransformUtil::FindChildComponent(root, "Body/Panel", "Recorder"));
  // Body exists but has no Recorder of its own; the one on its child does not count.
  EXPECT_FALSE(TransformUtil::FindChildComponent(root, "Body", "Recorder"));
  EXPECT_FALSE(TransformUtil::FindChildComponent(root, "Nope", "Recorder"));
  // A missing child gives null, but a null start is an error.
  EXPECT_THROW(TransformUtil::FindChildComponent(nullptr, "Body", "Recorder"), ArgumentNullError);

  Ref<engine::RectTransform> required = ComponentUtil::GetRequiredChild(root, "Body/Panel");
  ASSERT_TRUE(required);
  EXPECT_TRUE(required->gameObject() == panel->gameObject());
  EXPECT_TRUE(required == engine::RectTransform::Of(panel->gameObject())) << "the part's own rect transform";
  EXPECT_TRUE(ComponentUtil::FindChildObject(root, "Body/Panel") == panel->gameObject());
  EXPECT_FALSE(ComponentUtil::FindChildObject(root, "Body/Missing"));
  // Caught by hand because the message is checked too: it must name both the start and the missing
  // path.
  try {
    ComponentUtil::GetRequiredChild(root, "Body/Missing");
    FAIL() << "no error";
  } catch (const NullReferenceError& e) {
    EXPECT_NE(std::string(e.what()).find("root"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("Body/Missing"), std::string::npos);
  }
}

TEST_F(SceneGraphTest, HierarchySearchByNameReachesInactiveObjects) {
  Ref<Transform> root = Make("root");
  Ref<Transform> hidden = Make("Hidden", root);
  Ref<Tag> tag = hidden->gameObject()->AddComponent<Tag>();
  // A second object with the same component, so that the type alone cannot pick the right answer.
  Make("Other", root)->gameObject()->AddComponent<Tag>();
  hidden->gameObject()->SetActive(false);
  EXPECT_TRUE(HierarchyUtil::FindComponentInChildrenByName<Tag>(Go(root), "Hidden") == tag);
  // Names are compared with case.
  EXPECT_FALSE(HierarchyUtil::FindComponentInChildrenByName<Tag>(Go(root), "hidden"));
}

TEST_F(SceneGraphTest, InstantiationUnderAParent) {
  Ref<Transform> parent = Make("parent");
  // A parent that is scaled and moved makes local and world values differ, so each check below
  // tells which of the two was kept.
  parent->SetLocalScale(Vector3(2, 2, 2));
  parent->SetPosition(Vector3(10, 0, 0));
  Ref<Transform> prefab = Make("prefab");
  prefab->SetPosition(Vector3(1, 2, 3));

  Ref<GameObject> plain = GameObjectUtil::InstantiateUnder(Go(prefab), parent);
  EXPECT_TRUE(plain->transform()->parent() == parent);
  // The prefab's own position (1, 2, 3) is dropped: the copy sits at the parent's origin.
  EXPECT_EQ(plain->transform()->localPosition(), Vector3(0, 0, 0));
  EXPECT_EQ(plain->transform()->localScale(), Vector3(0.5f, 0.5f, 0.5f));  // world scale kept

  // With explicit values, position and scale are taken as local to the parent: the scale stays 3,
  // and x in the world is 10 + 2 * 1 = 12.
  Ref<GameObject> placed = GameObjectUtil::InstantiateUnder(Go(prefab), parent, Vector3(1, 0, 0), Vector3(3, 3, 3),
                                                            engine::Quaternion::identity());
  EXPECT_EQ(placed->transform()->localScale(), Vector3(3, 3, 3));
  EXPECT_EQ(placed->transform()->position(), Vector3(12, 0, 0));

  Ref<Transform> named = TransformUtil::InstantiateNamed(prefab, parent, "copy");
  EXPECT_EQ(named->name(), "copy");
  // Unlike the plain copy above, the local scale is kept at 1, so the copy appears at the parent's
  // doubled size.
  EXPECT_EQ(named->localScale(), Vector3(1, 1, 1));
  EXPECT_EQ(named->localPosition(), Vector3(0, 0, 0));
}

}  // namespace
}  // namespace kestrel

namespace kestrel {
namespace {

// Adds nothing to the fixture; it gives these tests their own suite name while sharing Make and
// Go.
class HierarchyUtilTest : public SceneGraphTest {};

TEST_F(HierarchyUtilTest, RecursiveSearchIsDepthFirstAndSkipsSelfUnlessAsked) {
  auto root = Make("Item");
  auto a = Make("A", root);
  auto deep = Make("Item", Make("A1", a));
  auto b = Make("Item", root);  // later in child order, nearer the root
  EXPECT_EQ(HierarchyUtil::FindChildRecursive(root, "Item", true), root);
  // The match lies three levels down, under A, and still comes before the direct child created
  // later.
  EXPECT_EQ(HierarchyUtil::FindChildRecursive(root, "Item", false), deep) << "depth first, pre-order";
  // A1 only begins with A, so with the start left out nothing matches exactly.
  EXPECT_EQ(HierarchyUtil::FindChildRecursive(a, "A", false), nullptr);
  EXPECT_EQ(HierarchyUtil::FindChildRecursive(root, "item", false), nullptr) << "exact names";
  EXPECT_EQ(HierarchyUtil::FindChildRecursive(nullptr, "Item", true), nullptr);
  (void)b;
  engine::Scene scene = engine::SceneManager::GetActiveScene();
  // The scene search also looks below the root objects: A1 is a grandchild of Item.
  EXPECT_EQ(HierarchyUtil::FindInScene(scene, "A1"), Go(deep->parent()));
  EXPECT_EQ(HierarchyUtil::FindInScene(scene, "none"), nullptr);
}

TEST_F(HierarchyUtilTest, RendererSortingSkipsInactiveObjectsAndDropdownOptionsCount) {
  auto root = Make("Root");
  auto on = Make("On", root);
  auto off = Make("Off", root);
  Go(off)->SetActive(false);
  auto r1 = Go(root)->AddComponent<engine::Renderer>();
  auto r2 = Go(on)->AddComponent<engine::Renderer>();
  auto r3 = Go(off)->AddComponent<engine::Renderer>();
  HierarchyUtil::SetRendererSorting(Go(root), "Front", 7);
  EXPECT_EQ(r1->sortingLayerName, "Front");
  EXPECT_EQ(r2->sortingOrder, 7);
  EXPECT_EQ(r3->sortingLayerName, "Default") << "renderers under inactive children keep theirs";
  // Here the starting object itself is inactive, and even its own renderer is left alone.
  HierarchyUtil::SetRendererSorting(Go(off), "Back", 1);
  EXPECT_EQ(r3->sortingOrder, 0) << "an inactive object changes nothing";

  auto dropdown = Go(root)->AddComponent<engine::Dropdown>();
  HierarchyUtil::AddDropdownTextOption(dropdown.get(), "a");
  HierarchyUtil::AddDropdownSpriteOption(dropdown.get(), nullptr);
  // Repeats the text of the first option; duplicates are kept, so the count reaches 4.
  HierarchyUtil::AddDropdownOption(dropdown.get(), {"a", nullptr});
  HierarchyUtil::AddDropdownTextOption(dropdown.get(), "b");
  EXPECT_EQ(HierarchyUtil::GetDropdownOptionCount(dropdown.get()), 4);
  EXPECT_EQ(HierarchyUtil::GetDropdownOption(dropdown.get(), 3).text, "b");
  // Valid indexes run from 0 to 3, so an index equal to the count is already out of range.
  EXPECT_THROW(HierarchyUtil::GetDropdownOption(dropdown.get(), 4), IndexOutOfRangeError);
  // Removes each option with this text, not just the first, and returns how many went; the sprite
  // option and b remain.
  EXPECT_EQ(HierarchyUtil::RemoveDropdownOptions(dropdown.get(), "a"), 2);
  EXPECT_EQ(HierarchyUtil::RemoveDropdownOptions(dropdown.get(), "zzz"), 0);
  EXPECT_EQ(HierarchyUtil::GetDropdownOptionCount(dropdown.get()), 2);
  EXPECT_THROW(HierarchyUtil::AddDropdownTextOption(nullptr, "x"), NullReferenceError);
}

}  // namespace
}  // namespace kestrel
