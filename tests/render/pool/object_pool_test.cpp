/*
 * Exercises the prefab pool through calls on a pool object and through the static calls that use
 * the current one, along with the registry that names prefabs and the spawner that looks those
 * names up. An instance is either parked, asleep under the pool's object, or spawned and out with
 * a caller, and both groups are counted per prefab. The current pool is shared state: asking for
 * it creates one on demand, and a pool that wakes takes its place. Pooled destruction and a
 * component's start happen later than the call that causes them, so tests run a frame before
 * checking either.
 */
#include "render/pool/ObjectPool.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Clock.h"
#include "engine/ComponentRegistry.h"
#include "engine/Player.h"
#include "engine/Resources.h"
#include "engine/SerializedAsset.h"
#include "render/PrefabSpawner.h"
#include "render/pool/PrefabRegistry.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestrel::render {
namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Ref;
using engine::Vector3;

// Its counter tells a parked instance that never woke (0) from one that has been spawned, and each
// trip out of the pool adds one.
class Projectile : public engine::Behaviour {
 public:
  Projectile() = default;
  // Only the base is copied, so enables falls back to its initialiser 0; an implicit copy would
  // carry over the prefab's own count.
  Projectile(const Projectile& o) : Behaviour(o) {}  // a clone counts its own wake-ups
  int enables = 0;

 protected:
  void OnEnable() override { ++enables; }
};
// A second component type for prefabs that must not mix with the first. The Bolt prefab never
// carries it, so asking for it there has to fail.
class Marker : public engine::Behaviour {};

// The leading colons are needed: inside kestrel, plain testing finds kestrel::testing, where the
// log and directory helpers live, and not gtest's namespace.
class ObjectPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registered under the name by which the prefab text in the scene test refers to the
    // component.
    engine::ComponentRegistry::Register<Projectile>("Projectile");
    engine::ComponentRegistry::Register<Marker>("Marker");
    prefabObject = GameObject::Create("Bolt");
    // A local position other than zero lets tests tell the prefab's own pose from a given or a
    // zeroed one.
    prefabObject->transform()->SetLocalPosition({1, 2, 3});
    prefab = prefabObject->AddComponent<Projectile>();
    parent = GameObject::Create("Parent");
  }
  // One step of 0.02 seconds. Deferred destruction and component starts show their effect only
  // after it.
  void Frame() {
    clock->AdvanceSeconds(0.02);
    player.Tick();
  }

  std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
  engine::Player player{clock};
  Ref<GameObject> prefabObject;
  // The component on prefabObject. Either handle leads to the same pool, so tests fill it through
  // one and count through the other.
  Ref<Projectile> prefab;
  Ref<GameObject> parent;
};

TEST_F(ObjectPoolTest, SingletonLivesOnAnInactiveRootAndParksThere) {
  Ref<ObjectPool> pool = ObjectPool::GetInstance();
  ASSERT_TRUE(pool);
  EXPECT_EQ(ObjectPool::GetInstance(), pool);
  EXPECT_FALSE(pool->gameObject()->activeSelf());

  ObjectPool::EnsurePoolStatic(prefab, 3);
  EXPECT_EQ(ObjectPool::CountPooledStatic(prefab), 3);
  ObjectPool::EnsurePoolStatic(prefab, 5);  // a second call does not refill
  EXPECT_EQ(ObjectPool::CountPooledStatic(prefab), 3);
  for (const auto& p : ObjectPool::CollectPooledStatic(prefab)) {
    ASSERT_TRUE(p);
    EXPECT_EQ(p->transform()->parent(), pool->transform());
    // Inactive through the pool's root: created beneath it, the instances had no active moment in
    // which OnEnable could run.
    EXPECT_FALSE(p->gameObject()->activeInHierarchy());
    EXPECT_EQ(p->enables, 0) << "parked instances never woke";
  }
}

// A pool made on demand wakes like a placed one before its root goes inactive: its awake spends the
// once-only start-up preload (a new pool has no start-up pools), so start-up pools set on it later
// are never preloaded by themselves.
TEST_F(ObjectPoolTest, APoolMadeOnDemandWakesBeforeItsRootGoesInactive) {
  Ref<ObjectPool> pool = ObjectPool::GetInstance();
  ASSERT_TRUE(pool);
  EXPECT_FALSE(pool->gameObject()->activeSelf());
  pool->startupPools = {StartupPool{2, prefabObject}};
  pool->PreloadStartupPools();
  EXPECT_EQ(pool->CountPooled(prefabObject), 0) << "its awake ran the preload already";
  EXPECT_FALSE(pool->HasPool(prefabObject));
}

TEST_F(ObjectPoolTest, SpawnReusesTheLastParkedInstanceThenMakesNewOnes) {
  ObjectPool::EnsurePoolStatic(prefab, 2);
  // Listed before the spawns because they take instances off the end: parked[1] goes first, then
  // parked[0], and the third spawn finds none left and makes a new one.
  auto parked = ObjectPool::CollectPooledStatic(prefab);
  Ref<Projectile> a = ObjectPool::SpawnStatic(prefab, Vector3{5, 0, 0}, Quaternion::identity(), parent->transform(), true);
  EXPECT_EQ(a, parked[1]);
  EXPECT_TRUE(a->gameObject()->activeInHierarchy());
  EXPECT_EQ(a->enables, 1);
  EXPECT_EQ(a->transform()->parent(), parent->transform());
  EXPECT_EQ(a->transform()->position(), (Vector3{5, 0, 0}));
  Ref<Projectile> b = ObjectPool::SpawnStatic(prefab, parent->transform(), false);
  EXPECT_EQ(b, parked[0]);
  EXPECT_EQ(b->transform()->localPosition(), (Vector3{1, 2, 3})) << "the prefab's own local pose";
  Ref<Projectile> c = ObjectPool::SpawnStatic(prefab, Vector3{}, Quaternion::identity(), nullptr, false);
  ASSERT_TRUE(c);
  EXPECT_NE(c, a);
  EXPECT_NE(c, b);
  EXPECT_EQ(ObjectPool::CountPooledStatic(prefab), 0);
  EXPECT_EQ(ObjectPool::CountSpawnedStatic(prefab), 3);
}

TEST_F(ObjectPoolTest, DespawnParksSpawnedInstancesAndDestroysStrangers) {
  Ref<ObjectPool> pool = ObjectPool::GetInstance();
  Ref<Projectile> a = pool->Spawn(prefab, Vector3{}, Quaternion::identity(), parent->transform(), false);
  pool->Despawn(a);
  EXPECT_EQ(a->transform()->parent(), pool->transform());
  EXPECT_FALSE(a->gameObject()->activeInHierarchy());
  EXPECT_EQ(pool->CountPooled(prefab), 1);
  EXPECT_EQ(pool->CountSpawned(prefab), 0);
  pool->Despawn(a);  // a second despawn leaves the parked instance alone
  // Without this frame the check below would pass even if the second despawn had queued the
  // instance for destruction.
  Frame();
  EXPECT_TRUE(a);
  EXPECT_EQ(pool->CountPooled(prefab), 1);

  // This object never came out of the pool, so there is no list to park it in and despawning
  // destroys it.
  Ref<Marker> stranger = GameObject::Create("Stranger")->AddComponent<Marker>();
  pool->Despawn(stranger);
  Frame();
  EXPECT_FALSE(stranger);

  Ref<Projectile> again = pool->Spawn(prefab, Vector3{}, Quaternion::identity(), nullptr, false);
  EXPECT_EQ(again, a) << "the parked instance is spawned again";
  // One wake-up for each of the two spawns; the time spent parked adds none.
  EXPECT_EQ(again->enables, 2);
  ObjectPoolUtil::Release(again);  // the typed release parks it the same way
  EXPECT_EQ(pool->CountPooled(prefab), 1);
  EXPECT_FALSE(again->gameObject()->activeInHierarchy());
}

TEST_F(ObjectPoolTest, ListsClearOrAppendAndFollowSpawnOrder) {
  Ref<ObjectPool> pool = ObjectPool::GetInstance();
  Ref<Marker> otherPrefab = GameObject::Create("Other")->AddComponent<Marker>();
  // Starts with one null element, so the check that it ends up empty proves the call cleared it.
  ObjectPool::List<Projectile> list{Ref<Projectile>()};
  EXPECT_TRUE(pool->CollectPooled(prefab, list, false).empty());
  EXPECT_TRUE(list.empty()) << "a prefab without a pool gives an empty list";
  EXPECT_EQ(pool->CountPooled(prefab), 0);

  Ref<Projectile> first = pool->Spawn(prefab, Vector3{}, Quaternion::identity(), nullptr, false);
  pool->Spawn(otherPrefab, Vector3{}, Quaternion::identity(), nullptr, false);
  Ref<Projectile> second = pool->Spawn(prefab, Vector3{}, Quaternion::identity(), nullptr, false);

  ObjectPool::List<Projectile> spawned{Ref<Projectile>()};  // one earlier element
  // With true the results are appended: one earlier element plus two projectiles makes 3, and the
  // Marker spawned between them is left out. With false the list is cleared first, which gives 2.
  pool->CollectSpawned(prefab, spawned, true);
  ASSERT_EQ(spawned.size(), 3u);
  EXPECT_FALSE(spawned[0]);
  EXPECT_EQ(spawned[1], first);
  EXPECT_EQ(spawned[2], second);
  pool->CollectSpawned(prefab, spawned, false);
  EXPECT_EQ(spawned.size(), 2u);

  // Destroyed elsewhere: forgotten by the counts and lists.
  engine::Object::DestroyImmediate(first->gameObject());
  EXPECT_EQ(pool->CountSpawned(prefab), 1);
  EXPECT_EQ(ObjectPool::CollectSpawnedStatic(prefab).size(), 1u);
}

TEST_F(ObjectPoolTest, DespawnAllOfAndDestroyAllTouchOnlyTheirPrefab) {
  Ref<ObjectPool> pool = ObjectPool::GetInstance();
  Ref<Marker> otherPrefab = GameObject::Create("Other")->AddComponent<Marker>();
  for (int i = 0; i < 3; ++i) pool->Spawn(prefab, Vector3{}, Quaternion::identity(), nullptr, false);
  Ref<Marker> other = pool->Spawn(otherPrefab, Vector3{}, Quaternion::identity(), nullptr, false);
  pool->DespawnAllOf(prefab);
  EXPECT_EQ(pool->CountSpawned(prefab), 0);
  EXPECT_EQ(pool->CountPooled(prefab), 3);
  EXPECT_EQ(pool->CountSpawned(otherPrefab), 1);

  // Takes one of the three parked instances out again, so DestroyAll meets both kinds: two parked
  // and one spawned.
  pool->Spawn(prefab, Vector3{}, Quaternion::identity(), nullptr, false);
  ObjectPool::List<Projectile> parked;
  // The handles have to be collected before DestroyAll, which empties the list they come from. The
  // counts drop at once, while the objects are checked a frame later.
  pool->CollectPooled(prefab, parked, false);
  pool->DestroyAll(prefab);
  EXPECT_EQ(pool->CountPooled(prefab), 0);
  EXPECT_EQ(pool->CountSpawned(prefab), 0);
  Frame();
  for (const auto& p : parked) EXPECT_FALSE(p);
  EXPECT_TRUE(other);
  EXPECT_TRUE(pool->HasPool(prefabObject)) << "the emptied list stays";
}

TEST_F(ObjectPoolTest, MissingPrefabRaisesNullReference) {
  Ref<ObjectPool> pool = ObjectPool::GetInstance();
  Ref<Projectile> none;
  ObjectPool::List<Projectile> list;
  // These calls take a component handle and throw when it is missing. Spawning from a missing
  // GameObject handle is different: it logs an error and returns null.
  EXPECT_THROW(pool->EnsurePool(none, 1), NullReferenceError);
  EXPECT_THROW(pool->Spawn(none, Vector3{}, Quaternion::identity(), nullptr, false), NullReferenceError);
  EXPECT_THROW(pool->Despawn(none), NullReferenceError);
  EXPECT_THROW(pool->CountPooled(none), NullReferenceError);
  EXPECT_THROW(pool->CollectSpawned(none, list, true), NullReferenceError);
  EXPECT_THROW(ObjectPool::SpawnStatic(none, nullptr, false), NullReferenceError);
  // Destroying the object takes its component along, so the typed handle now counts as missing
  // too.
  engine::Object::DestroyImmediate(prefabObject);
  EXPECT_THROW(ObjectPool::DestroyAllStatic(prefab), NullReferenceError) << "a destroyed prefab counts as missing";
}

TEST_F(ObjectPoolTest, PrefabSpawnerLooksNamesUp) {
  PrefabRegistry::Register("Bolt", prefabObject, 0);
  Ref<GameObject> gone = GameObject::Create("Gone");
  // The name stays registered after its object is destroyed below, which gives a known name with a
  // dead prefab, a different case from an unknown name.
  PrefabRegistry::Register("Gone", gone, 0);
  engine::Object::DestroyImmediate(gone);

  testing::LogCapture log;
  Ref<Projectile> p = PrefabSpawner::Spawn<Projectile>("Bolt", parent->transform());
  ASSERT_TRUE(p);
  EXPECT_EQ(p->transform()->parent(), parent->transform());
  // The spawner places the instance at its parent's origin and does not keep the prefab's own {1,
  // 2, 3}.
  EXPECT_EQ(p->transform()->localPosition(), (Vector3{0, 0, 0}));
  EXPECT_EQ(ObjectPool::CountSpawnedStatic(prefab), 1);
  // The component is looked up after the spawn, so the caller gets null although an instance is
  // out, and the count rises to 2.
  EXPECT_FALSE(PrefabSpawner::Spawn<Marker>("Bolt", nullptr)) << "spawned, but it has no Marker";
  EXPECT_EQ(ObjectPool::CountSpawnedStatic(prefab), 2);
  EXPECT_EQ(log.Errors(), 0u);

  EXPECT_FALSE(PrefabSpawner::Spawn<Projectile>("Gone", nullptr));
  EXPECT_EQ(log.Errors(), 0u) << "a destroyed prefab gives null quietly";

  EXPECT_FALSE(PrefabSpawner::Spawn<Projectile>("Nope", nullptr, Vector3{1, 1, 1}, Quaternion::identity(), true));
  EXPECT_EQ(log.Errors(), 1u);
  EXPECT_TRUE(log.Contains("Nope"));
  EXPECT_EQ(ObjectPool::CountSpawnedStatic(prefab), 2) << "nothing spawned for an unknown name";
}

TEST_F(ObjectPoolTest, InstantiateByTypeUsesItsLivePrefabOrMakesAFreshObject) {
  Ref<Projectile> fresh = PrefabRegistry::Instantiate<Projectile>();
  ASSERT_TRUE(fresh);
  EXPECT_NE(fresh->gameObject(), prefabObject) << "no prefab yet: a new object";
  // With the prefab inactive, an active instance can only come from Instantiate switching it on.
  prefabObject->SetActive(false);
  PrefabRegistry::RegisterType<Projectile>(prefabObject);
  Ref<Projectile> made = PrefabRegistry::Instantiate<Projectile>();
  ASSERT_TRUE(made);
  EXPECT_TRUE(made->gameObject()->activeSelf()) << "the instance is activated";
  EXPECT_FALSE(prefabObject->activeSelf());
  // The object registered for this type has no Marker, so Instantiate throws and does not fall
  // back to a fresh object.
  PrefabRegistry::RegisterType<Marker>(prefabObject);
  EXPECT_THROW(PrefabRegistry::Instantiate<Marker>(), InvalidCastError);
  engine::Object::DestroyImmediate(prefabObject);
  EXPECT_TRUE(PrefabRegistry::Instantiate<Projectile>()) << "a destroyed prefab: a new object again";
}

TEST_F(ObjectPoolTest, AFirstSpawnMakesAPoolOfOneAndHandsItOut) {
  // Holds only if no pool is left over from an earlier test.
  EXPECT_FALSE(ObjectPool::HasInstance());
  ObjectPool::DespawnStatic(prefabObject);
  EXPECT_FALSE(ObjectPool::HasInstance()) << "the static despawn makes no pool";
  Ref<Projectile> a = ObjectPool::SpawnStatic(prefab, parent->transform(), false);
  ASSERT_TRUE(a);
  EXPECT_TRUE(ObjectPool::HasInstance());
  // The first spawn fills a new pool with one instance and hands that one out, leaving 0 parked
  // and 1 spawned.
  EXPECT_EQ(ObjectPool::CountPooledStatic(prefab), 0);
  EXPECT_EQ(ObjectPool::CountSpawnedStatic(prefab), 1);
  EXPECT_TRUE(ObjectPool::GetInstance()->IsSpawned(a));
  EXPECT_EQ(a->enables, 1) << "made under the inactive root, it woke once where it was placed";
}

TEST_F(ObjectPoolTest, EmptyPoolsDeadFreeInstancesAndPoses) {
  Ref<ObjectPool> pool = ObjectPool::GetInstance();
  pool->EnsurePool(prefabObject, 0);
  EXPECT_TRUE(pool->HasPool(prefabObject));
  EXPECT_EQ(pool->CountPooled(prefabObject), 0);
  // A pool entry exists from the first call on, even with no instances in it, and an existing
  // entry is never topped up.
  pool->EnsurePool(prefabObject, 10);
  EXPECT_EQ(pool->CountPooled(prefabObject), 0) << "the pool exists: the count is ignored";

  Ref<Projectile> a = pool->Spawn(prefab, Vector3{}, Quaternion::identity(), nullptr, false);
  Ref<Projectile> b = pool->Spawn(prefab, Vector3{}, Quaternion::identity(), nullptr, false);
  pool->Despawn(a);
  pool->Despawn(b);
  EXPECT_EQ(pool->CountAllPooled(), 2);
  // The free list holds a, then b. The next spawn tries b first, finds it destroyed, drops it and
  // goes on to a.
  engine::Object::DestroyImmediate(b->gameObject());  // the last free one dies outside the pool

  Ref<GameObject> place = GameObject::Create("Place");
  place->transform()->SetPosition({10, 0, 0});
  // With false as the last argument the position is read in the parent's space: the parent at x =
  // 10 plus 1 gives 11.
  Ref<Projectile> c = pool->Spawn(prefab, Vector3{1, 0, 0}, Quaternion::identity(), place->transform(), false);
  EXPECT_EQ(c, a) << "the destroyed one is dropped";
  EXPECT_EQ(c->transform()->position(), (Vector3{11, 0, 0}));
  EXPECT_EQ(pool->CountAllPooled(), 0);
}

TEST_F(ObjectPoolTest, DespawnAllReturnsEveryPrefabsInstances) {
  Ref<ObjectPool> pool = ObjectPool::GetInstance();
  Ref<Marker> otherPrefab = GameObject::Create("Other")->AddComponent<Marker>();
  Ref<Projectile> a = pool->Spawn(prefab, Vector3{}, Quaternion::identity(), parent->transform(), false);
  Ref<Marker> b = pool->Spawn(otherPrefab, Vector3{}, Quaternion::identity(), parent->transform(), false);
  pool->DespawnAll();
  EXPECT_FALSE(pool->IsSpawned(a));
  EXPECT_FALSE(pool->IsSpawned(b));
  EXPECT_EQ(pool->CountAllPooled(), 2);
  // Both instances were spawned under this parent, so no children left means they were really
  // moved back and not just recounted.
  EXPECT_EQ(parent->transform()->childCount(), 0);

  testing::LogCapture log;
  EXPECT_FALSE(pool->Spawn(Ref<GameObject>(), Vector3{}, Quaternion::identity(), nullptr, false));
  EXPECT_EQ(log.Errors(), 1u) << "a spawn without a prefab is logged and gives null";
  // A negative count is logged as an error as well, which brings the total in this capture to 2.
  pool->EnsurePool(GameObject::Create("Negative"), -1);
  EXPECT_EQ(log.Errors(), 2u);
}

TEST_F(ObjectPoolTest, ScenePoolsPreloadTheirStartupPoolsByMode) {
  auto makePool = [&](int mode) {
    Ref<GameObject> host = GameObject::Create("ScenePool");
    // The host stays inactive while the component is added and set up. On an active host the pool
    // would wake inside AddComponent, before its mode and start-up list were filled in.
    host->SetActive(false);
    Ref<ObjectPool> pool = host->AddComponent<ObjectPool>();
    pool->startupMode = mode;
    pool->startupPools = {StartupPool{2, prefabObject}};
    host->SetActive(true);
    return pool;
  };
  Ref<ObjectPool> onAwake = makePool(ObjectPool::kPreloadOnAwake);
  EXPECT_EQ(ObjectPool::GetInstance(), onAwake) << "the last pool to wake is current";
  EXPECT_EQ(onAwake->CountPooled(prefabObject), 2);
  // The preload runs once per pool, so this explicit call leaves the count at 2.
  onAwake->PreloadStartupPools();
  EXPECT_EQ(onAwake->CountPooled(prefabObject), 2);

  Ref<ObjectPool> onStart = makePool(ObjectPool::kPreloadOnStart);
  // Mode 2 matches neither the awake nor the start mode, so this pool preloads nothing even after
  // a frame.
  Ref<ObjectPool> never = makePool(2);
  EXPECT_EQ(onStart->CountPooled(prefabObject), 0);
  Frame();
  EXPECT_EQ(onStart->CountPooled(prefabObject), 2);
  EXPECT_EQ(never->CountPooled(prefabObject), 0);
  EXPECT_TRUE(never->gameObject()->activeSelf()) << "only GetInstance deactivates";
}

TEST_F(ObjectPoolTest, TheRegistryNamesPrefabsOnceAndClearEmptiesTheirPools) {
  EXPECT_EQ(PrefabRegistry::Register("Bolt", prefabObject, 3), prefabObject);
  EXPECT_TRUE(PrefabRegistry::Contains("Bolt"));
  EXPECT_FALSE(PrefabRegistry::Contains("bolt"));
  EXPECT_EQ(ObjectPool::CountPooledStatic(prefab), 3);
  Ref<GameObject> other = GameObject::Create("Other");
  // Written out instead of using EXPECT_THROW because the message is checked too; the failure line
  // is reached only when nothing was thrown.
  try {
    PrefabRegistry::Register("Bolt", other, 1);
    ADD_FAILURE() << "a taken name is refused";
  } catch (const InvalidOperationError& e) {
    EXPECT_EQ(std::string(e.what()), std::string("Bolt") + PrefabRegistry::kDuplicateSuffix);
  }
  Ref<GameObject> kept;
  ASSERT_TRUE(PrefabRegistry::GetInstance()->TryGet("Bolt", kept));
  EXPECT_EQ(kept, prefabObject);
  // A refused registration must leave nothing behind, not even a pool for the prefab it was given.
  EXPECT_FALSE(ObjectPool::GetInstance()->HasPool(other));
  EXPECT_THROW(PrefabRegistry::Register("None", Ref<GameObject>(), 1), ArgumentNullError);
  EXPECT_FALSE(PrefabRegistry::Contains("None"));

  // The prefab's pool exists from its first name, so the 9 is ignored and 3 instances stay parked.
  EXPECT_EQ(PrefabRegistry::Register("Alias", prefabObject, 9), prefabObject) << "a second name for one prefab";
  EXPECT_EQ(ObjectPool::CountPooledStatic(prefab), 3);
  PrefabRegistry::Register("Empty", other, 0);
  EXPECT_TRUE(ObjectPool::GetInstance()->HasPool(other));
  EXPECT_EQ(ObjectPool::GetInstance()->CountPooled(other), 0);

  // Leaves one instance out and two parked, so Clear has to deal with both kinds.
  Ref<Projectile> out = PrefabSpawner::Spawn<Projectile>("Bolt", parent->transform());
  PrefabRegistry::Clear();
  EXPECT_FALSE(PrefabRegistry::Contains("Bolt"));
  EXPECT_FALSE(PrefabRegistry::Contains("Alias"));
  EXPECT_EQ(ObjectPool::CountPooledStatic(prefab), 0);
  EXPECT_EQ(ObjectPool::CountSpawnedStatic(prefab), 0);
  Frame();
  EXPECT_FALSE(out) << "handed-out instances went back and were destroyed";

  PrefabRegistry::Register("Bolt", prefabObject, 4);
  EXPECT_EQ(ObjectPool::CountPooledStatic(prefab), 0) << "the empty pool entry stays, nothing is preloaded";
}


// A pool placed in a scene file preloads on start and keeps its free instances asleep, though its own object
// stays active; a bad start-up entry is named and skipped.
TEST_F(ObjectPoolTest, APoolPlacedInASceneFileParksItsStartupInstancesAsleep) {
  kestrel::testing::TempDir dir;
  // The resource root is shared by the whole program, so it is kept here and put back at the end.
  const auto root = engine::Resources::Root();
  engine::Resources::SetRoot(dir.path());
  dir.Write("pool/bolt.prefab",
            R"({"kind": "prefab", "name": "Bolt", "root": {"name": "Bolt", "components": [{"type": "Projectile"}]}})");
  // The scene text below names the ObjectPool component, so its type has to be registered before
  // the scene is built.
  ObjectPool::Register();
  // Of the three start-up entries only the first is usable: the second names a prefab that isn't
  // there and the third has no count. Each of those two is logged, and one entry remains.
  auto scene = engine::SerializedAsset::Parse(R"({"kind": "scene", "name": "Pools", "objects": [
    {"name": "ScenePool", "components": [{"type": "ObjectPool", "fields": {"StartupMode": 1, "StartupPools": [
      {"PreloadCount": 2, "Prefab": "pool/bolt"}, {"PreloadCount": 1, "Prefab": "pool/none"}, {"Prefab": "pool/bolt"}]}}]}]})");
  ASSERT_TRUE(scene);
  // The tally runs on across pools and tests, so only the difference from this reading is
  // compared.
  const ObjectPool::Tally before = ObjectPool::GetTally();
  std::vector<Ref<GameObject>> roots;
  {
    kestrel::testing::LogCapture log;
    roots = scene->Instantiate();
    EXPECT_TRUE(log.Contains("no prefab at 'pool/none'")) << log.Dump();
    EXPECT_TRUE(log.Contains("needs a count and a prefab path")) << log.Dump();
  }
  ASSERT_EQ(roots.size(), 1u);
  Ref<ObjectPool> pool = roots[0]->GetComponent<ObjectPool>();
  ASSERT_TRUE(pool);
  ASSERT_EQ(pool->startupPools.size(), 1u);
  Ref<GameObject> bolt = pool->startupPools[0].Prefab;
  EXPECT_EQ(ObjectPool::GetInstance(), pool);
  EXPECT_EQ(pool->CountPooled(bolt), 0) << "mode 1 waits for its start";
  Frame();
  ASSERT_EQ(pool->CountPooled(bolt), 2);
  EXPECT_TRUE(roots[0]->activeSelf());
  ObjectPool::List<GameObject> parked;
  for (const Ref<GameObject>& p : pool->CollectPooled(bolt, parked, false)) {
    // The pool's own object is active here, so parking beneath it isn't enough; the free instances
    // have to be kept asleep in another way.
    EXPECT_FALSE(p->activeInHierarchy());
    EXPECT_EQ(p->GetComponent<Projectile>()->enables, 0) << "a free instance never wakes";
  }
  EXPECT_EQ(ObjectPool::GetTally().startupPreloads, before.startupPreloads + 1);
  EXPECT_EQ(ObjectPool::GetTally().preloaded, before.preloaded + 2);

  // The static call reaches the scene's pool because that pool was the last to wake. It takes a
  // parked instance, which is why the tally counts a reuse.
  Ref<GameObject> out = ObjectPool::SpawnStatic(bolt, {1, 0, 0}, Quaternion::identity(), parent->transform(), false);
  ASSERT_TRUE(out);
  EXPECT_TRUE(out->activeInHierarchy());
  EXPECT_EQ(out->GetComponent<Projectile>()->enables, 1);
  EXPECT_EQ(ObjectPool::GetTally().reused, before.reused + 1);
  ObjectPool::DespawnStatic(out);
  EXPECT_FALSE(out->activeInHierarchy()) << "parked asleep again";
  EXPECT_EQ(pool->CountPooled(bolt), 2);

  for (Ref<GameObject>& r : roots) engine::Object::DestroyImmediate(r);
  engine::Resources::UnloadAll();
  engine::Resources::SetRoot(root);
}

}  // namespace
}  // namespace kestrel::render
