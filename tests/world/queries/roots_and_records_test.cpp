/*
 * Checks that scene roots and cached prefab instances are made once, reused while alive and
 * renewed after destruction, and that the pose and half-edge records keep their links. The caches
 * hang their instances under the scene roots, so a cache test also exercises the root getters.
 * PrefabCacheA is read back through StateRegistry, by key and component class, while the other two
 * caches hand out their instances themselves. This state is static and outlives a test, so the
 * fixture clears it at the end.
 */
#include "core/CollectionErrors.h"
#include "core/StateRegistry.h"
#include "world/WorldFixture.h"
#include "world/queries/HalfEdgeMesh.h"
#include "world/queries/PhysicsQuery.h"
#include "world/queries/PoseRecord.h"
#include "world/queries/PrefabCaches.h"

namespace kestrel::world::testing {
namespace {

class RootsTest : public WorldTest {
 protected:
  // Without this a key left by one test would still be filled in the next, and a preload under it
  // could keep the old instance. What PrefabCacheA filed goes with the registry.
  ~RootsTest() override {
    PrefabCache::Clear();
    PrefabCacheB::Clear();
    StateRegistry::Clear();
  }
  // Two components on one object let a test tell the class that was filed under a key from one
  // that merely sits beside it.
  static Ref<GameObject> Prefab() {
    Ref<GameObject> prefab = GameObject::Create("prefab");
    prefab->AddComponent<PoseMarker>();
    prefab->AddComponent<PoseHooks>();
    return prefab;
  }
};

TEST_F(RootsTest, RootsAreMadeOnceUnderRootZeroAndRenewedAfterDestruction) {
  Ref<GameObject> root = PhysicsQuery::GetSceneRoot();
  Ref<GameObject> r3 = PhysicsQuery::GetSceneRoot3();
  EXPECT_EQ(PhysicsQuery::GetSceneRoot(), root);
  EXPECT_EQ(PhysicsQuery::GetSceneRoot3(), r3);
  EXPECT_EQ(r3->transform()->parent(), root->transform());
  EXPECT_NE(PhysicsQuery::GetSceneRoot5(), r3);

  // Only the child root goes; root zero stays alive, so the new child must come back under the
  // same parent.
  Object::DestroyImmediate(r3);
  Ref<GameObject> again = PhysicsQuery::GetSceneRoot3();
  ASSERT_TRUE(again);
  EXPECT_NE(again, r3);
  EXPECT_EQ(again->transform()->parent(), root->transform());
}

TEST_F(RootsTest, ARootTheSceneAlreadyHoldsIsUsedAsFound) {
  // The object has to be there before the getter first runs, since the getter takes an existing
  // object of the name instead of making one.
  Ref<GameObject> authored = GameObject::Create(PhysicsQuery::kRootNames[2]);
  EXPECT_EQ(PhysicsQuery::GetSceneRoot2(), authored);
  EXPECT_FALSE(authored->transform()->parent()) << "not re-parented";

  Ref<SceneRootComponent> component = PhysicsQuery::GetOrCreateRootComponent();
  EXPECT_EQ(PhysicsQuery::GetOrCreateRootComponent(), component);
  // Made while the real root still lives; once that is destroyed below, this is the object a
  // search by name alone would find.
  Ref<GameObject> bare = GameObject::Create(PhysicsQuery::kComponentRootName);
  Object::DestroyImmediate(component->gameObject());
  Ref<SceneRootComponent> fresh = PhysicsQuery::GetOrCreateRootComponent();
  EXPECT_NE(fresh->gameObject(), bare) << "an object of the name without the component gets a new object";
}

TEST_F(RootsTest, CachesKeepOneInactiveInstancePerKey) {
  Ref<GameObject> prefab = Prefab();
  prefab->transform()->SetPosition({1, 2, 3});
  PrefabCache::Preload(7, prefab);
  Ref<GameObject> first = PrefabCache::Get(7);
  PrefabCache::Preload(7, prefab);
  ASSERT_TRUE(first);
  EXPECT_EQ(PrefabCache::Get(7), first) << "one instance per key";
  EXPECT_FALSE(first->activeSelf());
  EXPECT_EQ(first->transform()->parent(), PhysicsQuery::GetSceneRoot4()->transform());
  // world placement kept.
  EXPECT_VEC_NEAR(first->transform()->position(), Vector3(1, 2, 3), 1e-5f);
  EXPECT_FALSE(PrefabCache::Get(8));

  // The key outlives its instance, so the next preload must test whether the instance is alive,
  // not just whether the key is present.
  Object::DestroyImmediate(first);
  EXPECT_FALSE(PrefabCache::Get(7)) << "a destroyed instance reads as none";
  PrefabCache::Preload(7, prefab);
  EXPECT_TRUE(PrefabCache::Get(7));
  // The renewed instance took over the entry of key 7, and the failed lookup of key 8 added none.
  EXPECT_EQ(PrefabCache::Count(), 1);

  PrefabCache::Get(7)->SetActive(true);
  PrefabCache::DeactivateAll();
  EXPECT_FALSE(PrefabCache::Get(7)->activeSelf());

  PrefabCacheB::Preload(7, prefab);
  EXPECT_NE(PrefabCacheB::Get(7), PrefabCache::Get(7)) << "the caches are apart";
  // Key 9 holds nothing yet, so no live instance can spare the preload from using the empty
  // prefab.
  EXPECT_THROW(PrefabCacheB::Preload(9, Ref<GameObject>()), kestrel::NullReferenceError);
}

TEST_F(RootsTest, EachKeyHasItsOwnInstanceAndAnInactivePrefabOrAnotherPrefabChangesNothing) {
  Ref<GameObject> prefab = Prefab();
  PrefabCache::Preload(21, prefab);
  PrefabCache::Preload(22, prefab);
  ASSERT_TRUE(PrefabCache::Get(21) && PrefabCache::Get(22));
  EXPECT_NE(PrefabCache::Get(21), PrefabCache::Get(22)) << "two keys, two instances";
  const Ref<GameObject> kept = PrefabCache::Get(21);
  PrefabCache::Preload(21, Prefab());
  EXPECT_EQ(PrefabCache::Get(21), kept) << "a live key keeps its instance, whatever prefab comes";
  Ref<GameObject> hidden = Prefab();
  hidden->SetActive(false);
  PrefabCache::Preload(23, hidden);
  ASSERT_TRUE(PrefabCache::Get(23));
  EXPECT_FALSE(PrefabCache::Get(23)->activeSelf()) << "inactive whatever the prefab's flag";
}

TEST_F(RootsTest, ComponentCacheFilesTheInstancesComponentInTheStateRegistry) {
  Ref<GameObject> prefab = Prefab();
  // The cache is given a component but instantiates the whole object, then files the copy's
  // component, not the prefab's.
  PrefabCacheA::Preload(14, prefab->GetComponent<PoseHooks>());
  Ref<PoseHooks> hooks = StateRegistry::Get<PoseHooks>(14);
  ASSERT_TRUE(hooks);
  EXPECT_NE(hooks->gameObject(), prefab);
  EXPECT_EQ(hooks->transform()->parent(), PhysicsQuery::GetSceneRoot3()->transform());
  EXPECT_FALSE(StateRegistry::Get<PoseMarker>(14)) << "an entry of another class reads as none";
  EXPECT_FALSE(StateRegistry::Get<PoseHooks>(15));

  PrefabCacheA::Preload(14, prefab->GetComponent<PoseHooks>());
  EXPECT_EQ(StateRegistry::Get<PoseHooks>(14), hooks);
  // The registry entry for 14 now refers to a destroyed object, which reads as none, so the check
  // after the next preload passes only with a new instance.
  Object::DestroyImmediate(hooks->gameObject());
  PrefabCacheA::Preload(14, prefab->GetComponent<PoseHooks>());
  EXPECT_TRUE(StateRegistry::Get<PoseHooks>(14)) << "renewed";
}

TEST(PoseRecordTest, PointingDownAndClonesShareOnlyTheirList) {
  PoseRecord record;
  EXPECT_FALSE(record.IsPointingDown());
  EXPECT_EQ(record.GetRotation(), Quaternion::identity());
  EXPECT_FALSE(record.GetLinkedId());
  // A pitch of 90 degrees turns the forward axis straight down; at 60 it still lies 30 degrees
  // short of that.
  record.SetRotation(Quaternion::Euler(90, 0, 0));
  EXPECT_TRUE(record.IsPointingDown());
  record.SetRotation(Quaternion::Euler(60, 0, 0));
  EXPECT_FALSE(record.IsPointingDown()) << "30 degrees off the vertical";

  record.SetPosition({1, 2, 3});
  record.SetLinkedId(ecs::PackedId{42});
  PoseRecord copy = record.Clone();
  copy.SetPosition({4, 5, 6});
  // Added through the copy and counted through the original, while the position set just before
  // stays the copy's own.
  copy.GetObjects().push_back(Ref<Object>());
  EXPECT_VEC_NEAR(record.GetPosition(), Vector3(1, 2, 3), 0);
  EXPECT_EQ(record.GetObjects().size(), 1u) << "the list is shared";
  EXPECT_EQ(copy.GetLinkedId(), record.GetLinkedId());
}

TEST(HalfEdgeRecords, LinkIntoATriangle) {
  MeshVertex v[3];
  HalfEdge e[3];
  MeshFace face;
  for (int i = 0; i < 3; ++i) {
    v[i].SetIndex(i);
    e[i].SetOrigin(&v[i]);
    e[i].SetFace(&face);
    // The modulo closes the ring: edge 2 goes on to edge 0, and edge 0 has edge 2 before it. The
    // links are plain pointers into these local arrays, which must outlive their use.
    e[i].SetNext(&e[(i + 1) % 3]);
    e[i].SetPrevious(&e[(i + 2) % 3]);
    v[i].SetHalfEdge(&e[i]);
  }
  face.SetHalfEdge(&e[0]);
  EXPECT_EQ(face.GetHalfEdge()->GetNext()->GetNext()->GetNext(), &e[0]);
  EXPECT_EQ(e[0].GetPrevious()->GetOrigin()->GetIndex(), 2);
  // Linking next and previous sets no twin; an edge without a neighbouring face keeps a null one.
  EXPECT_EQ(e[1].GetTwin(), nullptr);
  EXPECT_EQ(MarkerConstants::Layer, 13);
}

}  // namespace
}  // namespace kestrel::world::testing
