/*
 * Exercises a pool that keeps the instances of a prefab either parked under an inactive root
 * object or spawned in the scene. Spawning takes a parked instance if there is one and clones the
 * prefab otherwise; recycling moves the instance back under the root, whose inactive state keeps
 * it asleep. The static calls work on the same singleton that GetInstance returns, so tests mix
 * both forms. The last test reaches that pool by name, through PrefabRegistry and PrefabSpawner.
 * Destruction through the pool is checked after a frame has run.
 */
#include "render/ObjectPool.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/Clock.h"
#include "engine/ComponentRegistry.h"
#include "engine/Player.h"
#include "render/PrefabSpawner.h"
#include "support/LogCapture.h"

namespace kestrel::render {
namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Ref;
using engine::Vector3;

// Counts OnEnable calls, which shows whether an instance has woken and how often it left the pool.
class Projectile : public engine::Behaviour {
 public:
  Projectile() = default;
  // Only the base is copied, so enables starts from its initializer, 0. A defaulted copy would
  // carry over the count of the prefab, which is itself active in the scene.
  Projectile(const Projectile& o) : Behaviour(o) {}  // a clone counts its own wake-ups
  int enables = 0;

 protected:
  void OnEnable() override { ++enables; }
};
// A second component type without state, used for another prefab's pool, for an object the pool
// never made, and for a component that the spawned object lacks.
class Marker : public engine::Behaviour {};

class ObjectPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::ComponentRegistry::Register<Projectile>("Projectile");
    engine::ComponentRegistry::Register<Marker>("Marker");
    prefabObject = GameObject::Create("Bolt");
    // The odd position lets a test tell the prefab's own local pose from a zero default.
    prefabObject->transform()->SetLocalPosition({1, 2, 3});
    prefab = prefabObject->AddComponent<Projectile>();
    parent = GameObject::Create("Parent");
  }
  // The clock moves before the tick, so the player sees 0.02 seconds pass. Tests call this to let
  // pending destruction finish before they look at a Ref.
  void Frame() {
    clock->AdvanceSeconds(0.02);
    player.Tick();
  }

  // Must stay declared before player, whose initializer reads it; members are initialized in the
  // order of declaration.
  std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
  engine::Player player{clock};
  Ref<GameObject> prefabObject;
  Ref<Projectile> prefab;
  Ref<GameObject> parent;
};

TEST_F(ObjectPoolTest, SingletonLivesOnAnInactiveRootAndParksThere) {
  Ref<ObjectPool> pool = ObjectPool::GetInstance();
  ASSERT_TRUE(pool);
  EXPECT_EQ(ObjectPool::GetInstance(), pool);
  EXPECT_FALSE(pool->gameObject()->activeSelf());

  ObjectPool::CreatePoolStatic(prefab, 3);
  EXPECT_EQ(ObjectPool::CountPooledStatic(prefab), 3);
  ObjectPool::CreatePoolStatic(prefab, 5);  // a second call does not refill
  EXPECT_EQ(ObjectPool::CountPooledStatic(prefab), 3);
  for (const auto& p : ObjectPool::GetPooledStatic(prefab)) {
    ASSERT_TRUE(p);
    EXPECT_EQ(p->transform()->parent(), pool->transform());
    EXPECT_FALSE(p->gameObject()->activeInHierarchy());
    EXPECT_EQ(p->enables, 0) << "parked instances never woke";
  }
}

TEST_F(ObjectPoolTest, SpawnReusesTheLastParkedInstanceThenMakesNewOnes) {
  ObjectPool::CreatePoolStatic(prefab, 2);
  auto parked = ObjectPool::GetPooledStatic(prefab);
  // The pool works from the back of its list: of two parked instances, index 1 goes out first and
  // index 0 next.
  Ref<Projectile> a = ObjectPool::SpawnStatic(prefab, Vector3{5, 0, 0}, Quaternion::identity(), parent->transform(), true);
  EXPECT_EQ(a, parked[1]);
  EXPECT_TRUE(a->gameObject()->activeInHierarchy());
  EXPECT_EQ(a->enables, 1);
  EXPECT_EQ(a->transform()->parent(), parent->transform());
  EXPECT_EQ(a->transform()->position(), (Vector3{5, 0, 0}));
  Ref<Projectile> b = ObjectPool::SpawnStatic(prefab, parent->transform(), false);
  EXPECT_EQ(b, parked[0]);
  EXPECT_EQ(b->transform()->localPosition(), (Vector3{1, 2, 3})) << "the prefab's own local pose";
  // Both parked instances are out by now, so this call has to clone. The spawned count of 3 covers
  // reused and new instances alike.
  Ref<Projectile> c = ObjectPool::SpawnStatic(prefab, Vector3{}, Quaternion::identity(), nullptr, false);
  ASSERT_TRUE(c);
  EXPECT_NE(c, a);
  EXPECT_NE(c, b);
  EXPECT_EQ(ObjectPool::CountPooledStatic(prefab), 0);
  EXPECT_EQ(ObjectPool::CountSpawnedStatic(prefab), 3);
}

TEST_F(ObjectPoolTest, RecycleParksSpawnedInstancesAndDestroysStrangers) {
  Ref<ObjectPool> pool = ObjectPool::GetInstance();
  Ref<Projectile> a = pool->Spawn(prefab, Vector3{}, Quaternion::identity(), parent->transform(), false);
  pool->Recycle(a);
  EXPECT_EQ(a->transform()->parent(), pool->transform());
  EXPECT_FALSE(a->gameObject()->activeInHierarchy());
  EXPECT_EQ(pool->CountPooled(prefab), 1);
  EXPECT_EQ(pool->CountSpawned(prefab), 0);
  // The instance is no longer in the spawned list, but it must not be taken for a stranger and
  // destroyed. The frame that follows would bring such a destruction to light, and the count of 1
  // rules out a double entry.
  pool->Recycle(a);  // a second recycle leaves the parked instance alone
  Frame();
  EXPECT_TRUE(a);
  EXPECT_EQ(pool->CountPooled(prefab), 1);

  Ref<Marker> stranger = GameObject::Create("Stranger")->AddComponent<Marker>();
  // The pool did not spawn this object and has no prefab to park it under, so it destroys it
  // instead.
  pool->Recycle(stranger);
  Frame();
  EXPECT_FALSE(stranger);

  Ref<Projectile> again = pool->Spawn(prefab, Vector3{}, Quaternion::identity(), nullptr, false);
  EXPECT_EQ(again, a) << "the parked instance is spawned again";
  // One wake-up from the first spawn and one from leaving the inactive root again.
  EXPECT_EQ(again->enables, 2);
}

TEST_F(ObjectPoolTest, ListsClearOrAppendAndFollowSpawnOrder) {
  Ref<ObjectPool> pool = ObjectPool::GetInstance();
  Ref<Marker> otherPrefab = GameObject::Create("Other")->AddComponent<Marker>();
  // The list starts with one null element, so the test can see that it is cleared even when the
  // prefab has no pool yet.
  ObjectPool::List<Projectile> list{Ref<Projectile>()};
  EXPECT_TRUE(pool->GetPooled(prefab, list, false).empty());
  EXPECT_TRUE(list.empty()) << "a prefab without a pool gives an empty list";
  EXPECT_EQ(pool->CountPooled(prefab), 0);

  Ref<Projectile> first = pool->Spawn(prefab, Vector3{}, Quaternion::identity(), nullptr, false);
  // An instance of another prefab is spawned between the two, and it must not turn up in the list
  // for the first prefab.
  pool->Spawn(otherPrefab, Vector3{}, Quaternion::identity(), nullptr, false);
  Ref<Projectile> second = pool->Spawn(prefab, Vector3{}, Quaternion::identity(), nullptr, false);

  ObjectPool::List<Projectile> spawned{Ref<Projectile>()};  // one earlier element
  // With true the earlier null stays in front and two instances are appended, giving 3. With false
  // the list is cleared first, giving 2.
  pool->GetSpawned(prefab, spawned, true);
  ASSERT_EQ(spawned.size(), 3u);
  EXPECT_FALSE(spawned[0]);
  EXPECT_EQ(spawned[1], first);
  EXPECT_EQ(spawned[2], second);
  pool->GetSpawned(prefab, spawned, false);
  EXPECT_EQ(spawned.size(), 2u);

  // Destroyed elsewhere: forgotten by the counts and lists.
  engine::Object::DestroyImmediate(first->gameObject());
  EXPECT_EQ(pool->CountSpawned(prefab), 1);
  EXPECT_EQ(ObjectPool::GetSpawnedStatic(prefab).size(), 1u);
}

TEST_F(ObjectPoolTest, RecycleAllAndDestroyAllTouchOnlyTheirPrefab) {
  Ref<ObjectPool> pool = ObjectPool::GetInstance();
  Ref<Marker> otherPrefab = GameObject::Create("Other")->AddComponent<Marker>();
  for (int i = 0; i < 3; ++i) pool->Spawn(prefab, Vector3{}, Quaternion::identity(), nullptr, false);
  Ref<Marker> other = pool->Spawn(otherPrefab, Vector3{}, Quaternion::identity(), nullptr, false);
  pool->RecycleAll(prefab);
  EXPECT_EQ(pool->CountSpawned(prefab), 0);
  EXPECT_EQ(pool->CountPooled(prefab), 3);
  EXPECT_EQ(pool->CountSpawned(otherPrefab), 1);

  // Takes one of the three parked instances out again, so DestroyAll meets two parked and one
  // spawned and has to deal with both states.
  pool->Spawn(prefab, Vector3{}, Quaternion::identity(), nullptr, false);
  ObjectPool::List<Projectile> parked;
  pool->GetPooled(prefab, parked, false);
  pool->DestroyAll(prefab);
  EXPECT_EQ(pool->CountPooled(prefab), 0);
  EXPECT_EQ(pool->CountSpawned(prefab), 0);
  Frame();
  for (const auto& p : parked) EXPECT_FALSE(p);
  EXPECT_TRUE(other);
  // HasPool is asked with the prefab's GameObject, not its component. An emptied pool is still
  // known, unlike one that was never created.
  EXPECT_TRUE(pool->HasPool(prefabObject)) << "the emptied list stays";
}

TEST_F(ObjectPoolTest, MissingPrefabRaisesNullReference) {
  Ref<ObjectPool> pool = ObjectPool::GetInstance();
  Ref<Projectile> none;
  ObjectPool::List<Projectile> list;
  EXPECT_THROW(pool->CreatePool(none, 1), NullReferenceError);
  EXPECT_THROW(pool->Spawn(none, Vector3{}, Quaternion::identity(), nullptr, false), NullReferenceError);
  EXPECT_THROW(pool->Recycle(none), NullReferenceError);
  EXPECT_THROW(pool->CountPooled(none), NullReferenceError);
  EXPECT_THROW(pool->GetSpawned(none, list, true), NullReferenceError);
  EXPECT_THROW(ObjectPool::SpawnStatic(none, nullptr, false), NullReferenceError);
  // The Ref still exists but its object is gone, so it tests false and is refused in the same way
  // as an empty one.
  engine::Object::DestroyImmediate(prefabObject);
  EXPECT_THROW(ObjectPool::DestroyAllStatic(prefab), NullReferenceError) << "a destroyed prefab counts as missing";
}

TEST_F(ObjectPoolTest, PrefabSpawnerLooksNamesUp) {
  PrefabRegistry::GetInstance()->Register("Bolt", prefabObject);
  Ref<GameObject> gone = GameObject::Create("Gone");
  // Registered while alive and destroyed afterwards: the name is still found, but its object is
  // dead. This differs from a name that was never registered, which is logged as an error.
  PrefabRegistry::GetInstance()->Register("Gone", gone);
  engine::Object::DestroyImmediate(gone);

  // Inside namespace kestrel the plain name testing means kestrel::testing, which is why the
  // fixture writes ::testing::Test with leading colons to reach GoogleTest.
  testing::LogCapture log;
  Ref<Projectile> p = PrefabSpawner::Spawn<Projectile>("Bolt", parent->transform());
  ASSERT_TRUE(p);
  EXPECT_EQ(p->transform()->parent(), parent->transform());
  // Without a given position the spawner uses zero, not the prefab's own pose of 1, 2, 3.
  EXPECT_EQ(p->transform()->localPosition(), (Vector3{0, 0, 0}));
  EXPECT_EQ(ObjectPool::CountSpawnedStatic(prefab), 1);
  // The component is looked up after the spawn, so a null result here does not mean that nothing
  // happened: the instance stays out and the count rises to 2.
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

}  // namespace
}  // namespace kestrel::render
