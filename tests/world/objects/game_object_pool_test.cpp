// The keyed pool of instantiated objects that scene items take their view models from.
#include <gtest/gtest.h>

#include "engine/EngineFixture.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "support/LogCapture.h"
#include "world/objects/GameObjectPool.h"

namespace kestrel::world {
namespace {

class GameObjectPoolTest : public engine::testing::EngineTest {
 protected:
  engine::Ref<engine::GameObject> prefab = engine::GameObject::Create("Model");
  int made = 0;
  GameObjectPool::Factory factory = [this] {
    ++made;
    return prefab;
  };
};

TEST_F(GameObjectPoolTest, HandsOutCopiesThenReturnsReleasedOnesInReverseOrder) {
  engine::Ref<engine::GameObject> a = GameObjectPool::Get(3, factory);
  engine::Ref<engine::GameObject> b = GameObjectPool::Get(3, factory);
  EXPECT_EQ(made, 2);
  EXPECT_NE(a, b);
  EXPECT_NE(a, prefab);
  a->transform()->SetPosition({1, 2, 3});
  GameObjectPool::Release(3, a);
  GameObjectPool::Release(3, b);
  ASSERT_TRUE(GameObjectPool::Instance());
  EXPECT_EQ(a->transform()->parent(), GameObjectPool::Instance()->transform());
  EXPECT_FALSE(a->activeInHierarchy()) << "hidden under the inactive pool object";
  EXPECT_TRUE(a->activeSelf()) << "its own flag is kept";
  EXPECT_EQ(GameObjectPool::Get(3, factory), b);
  EXPECT_EQ(GameObjectPool::Get(3, factory), a);
  EXPECT_EQ(made, 2);
  EXPECT_FALSE(a->transform()->parent()) << "detached again";
  EXPECT_EQ(a->transform()->position(), engine::Vector3(1, 2, 3)) << "world position kept both ways";
  EXPECT_TRUE(a->activeInHierarchy());
}

TEST_F(GameObjectPoolTest, ReleasesBeforeThePoolAndFactoriesWithNothingAreHarmless) {
  // Before any get there is no pool: a release is ignored and makes none.
  engine::Ref<engine::GameObject> loose = engine::GameObject::Create("Loose");
  GameObjectPool::Release(3, loose);
  EXPECT_FALSE(GameObjectPool::Instance());
  EXPECT_FALSE(loose->transform()->parent());

  engine::Ref<engine::GameObject> a = GameObjectPool::Get(3, factory);
  // A key never asked for hides the object and keeps it: the first get of that key hands it back.
  GameObjectPool::Release(9, a);
  EXPECT_FALSE(a->activeInHierarchy());
  EXPECT_EQ(GameObjectPool::Get(9, factory), a);
  EXPECT_EQ(made, 1);

  // A parked object destroyed meanwhile is skipped.
  engine::Ref<engine::GameObject> b = GameObjectPool::Get(3, factory);
  GameObjectPool::Release(3, b);
  engine::Object::DestroyImmediate(b.get());
  engine::Ref<engine::GameObject> c = GameObjectPool::Get(3, factory);
  EXPECT_TRUE(c);
  EXPECT_EQ(made, 3);

  kestrel::testing::LogCapture log;
  EXPECT_FALSE(GameObjectPool::Get(4, [] { return engine::Ref<engine::GameObject>(); }));
  EXPECT_FALSE(GameObjectPool::Get(4, nullptr));
  EXPECT_EQ(log.Errors(), 2u) << log.Dump();
}

}  // namespace
}  // namespace kestrel::world
