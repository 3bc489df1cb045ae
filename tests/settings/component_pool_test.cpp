/*
 * Checks how pools of components make, lend and take back their items. ComponentPool keeps its
 * free items on one static stack per component type, so the fixture empties it before and after
 * each test, while FixedComponentPool makes its items up front and chooses by IsInUse. New objects
 * come from the ModelLoader instantiator, which the fixture replaces with a function that counts
 * its calls; that count tells a reused item from a new one.
 */
#include "settings/ComponentPool.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Behaviour.h"
#include "engine/Clock.h"
#include "engine/Player.h"
#include "support/LogCapture.h"

namespace kestrel::settings {
namespace {

using engine::GameObject;
using engine::Ref;

// Pooled component that keeps the last state code it was given. The state starts at -1, so an item
// no pool has touched differs from a released one, whose code is 0.
class Gear : public engine::Behaviour, public IPooledItem {
 public:
  bool IsInUse() const override { return inUse; }
  void SetStateCode(int code) override {
    state = code;
    ++stateCalls;
  }
  const void* GetKey() const override { return key; }

  bool inUse = false;
  int state = -1;
  int stateCalls = 0;
  const void* key = nullptr;
};

class Definition : public IItemDefinition {
 public:
  Definition(std::string path, int size) : path_(std::move(path)), size_(size) {}
  // The prefix sets the name apart from the model path, so a log check can tell which of the two
  // was printed.
  std::string GetName() const override { return "def:" + path_; }
  std::string GetModelPath() const override { return path_; }
  int GetPoolSize() const override { return size_; }

 private:
  std::string path_;
  int size_;
};

class ComponentPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Models: "gear" carries a Gear, "bare" has none, anything else is missing.
    render::ModelLoader::SetInstantiator([this](const std::string& path, int variant) -> Ref<GameObject> {
      ++instantiated;
      lastVariant = variant;
      if (path != "gear" && path != "bare") return nullptr;
      Ref<GameObject> go = GameObject::Create("Model");
      if (path == "gear") go->AddComponent<Gear>();
      return go;
    });
    ComponentPool<Gear>::ClearFree();
  }
  void TearDown() override {
    ComponentPool<Gear>::ClearFree();
    // The instantiator captures this fixture, so it must be removed before the fixture is
    // destroyed.
    render::ModelLoader::SetInstantiator(nullptr);
  }

  // Declared before player, because members are built in this order and player takes the clock.
  std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
  engine::Player player{clock};
  int instantiated = 0;
  int lastVariant = -1;
};

TEST_F(ComponentPoolTest, NewObjectsAreNamedInCreationOrderWithVariantZero) {
  ComponentPool<Gear> pool(std::make_shared<Definition>("gear", 0));
  Ref<Gear> a = pool.Get();
  Ref<Gear> b = pool.Get();
  Ref<Gear> c = pool.Get();
  ASSERT_TRUE(a && b && c);
  // The number added to the model's name is how many objects the pool had made before: 0, 1, then
  // 2.
  EXPECT_EQ(a->gameObject()->name(), "Model0");
  EXPECT_EQ(b->gameObject()->name(), "Model1");
  EXPECT_EQ(c->gameObject()->name(), "Model2");
  EXPECT_EQ(pool.GetCreatedCount(), 3);
  EXPECT_EQ(lastVariant, 0);
}

TEST_F(ComponentPoolTest, PoolsOfOneTypeShareTheFreeStack) {
  ComponentPool<Gear> first(std::make_shared<Definition>("gear", 0));
  ComponentPool<Gear> second(std::make_shared<Definition>("gear", 0));
  Ref<Gear> item = first.Get();
  item->state = 7;
  first.Release(item);
  EXPECT_EQ(item->state, 0);
  EXPECT_EQ(ComponentPool<Gear>::FreeCount(), 1u);

  // The item released to the first pool comes out of the second, and the count of 1 below shows
  // that nothing new was made for it.
  EXPECT_EQ(second.Get(), item);
  EXPECT_EQ(instantiated, 1);
  EXPECT_EQ(ComponentPool<Gear>::FreeCount(), 0u);
}

TEST_F(ComponentPoolTest, DestroyedFreeItemsAreDroppedAndANewOneMade) {
  ComponentPool<Gear> pool(std::make_shared<Definition>("gear", 0));
  Ref<Gear> a = pool.Get();
  Ref<Gear> b = pool.Get();
  pool.Push(a);
  pool.Push(b);
  // Both objects are destroyed while their items lie on the stack. Get throws the dead items away
  // until the stack is empty and then makes a third object. The created count does not go down for
  // lost objects, hence the name Model2.
  engine::Object::DestroyImmediate(a->gameObject());
  engine::Object::DestroyImmediate(b->gameObject());

  Ref<Gear> fresh = pool.Get();
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->gameObject()->name(), "Model2");
  EXPECT_EQ(ComponentPool<Gear>::FreeCount(), 0u);
}

TEST_F(ComponentPoolTest, ReleaseRecycleAndPushSetTheirStatesAndTreatMissingItemsAsTheirOwn) {
  ComponentPool<Gear> pool(std::make_shared<Definition>("gear", 0));
  Ref<Gear> item = pool.Get();
  pool.Recycle(item);
  EXPECT_EQ(item->state, IPooledItem::kRecycled);
  // The recycled item comes back from the stack here, so the stack is empty again before the push
  // below.
  item = pool.Get();
  item->state = 9;
  pool.Push(item);
  // Push stores the item as it is, unlike Release and Recycle, which set a state code.
  EXPECT_EQ(item->state, 9);
  EXPECT_EQ(ComponentPool<Gear>::FreeCount(), 1u);

  testing::LogCapture log;
  // Release and Push ignore a null quietly, while Recycle logs an error that names the definition.
  // None of them puts the null on the stack, so the count stays at the one item pushed above.
  pool.Release(nullptr);
  pool.Push(nullptr);
  EXPECT_EQ(log.Errors(), 0u);
  pool.Recycle(nullptr);
  EXPECT_EQ(log.Errors(), 1u);
  EXPECT_TRUE(log.Contains("def:gear"));
  EXPECT_EQ(ComponentPool<Gear>::FreeCount(), 1u);

  // Return is a release; Adopt pushes as it is and hands the item back.
  Ref<Gear> returned = pool.Get();
  returned->state = 9;
  pool.Return(returned);
  EXPECT_EQ(returned->state, IPooledItem::kReleased);
  EXPECT_EQ(pool.Get(), returned) << "back on the free stack";
  // The check above took the returned item, so the stack is empty and this makes a second object.
  Ref<Gear> adopted = pool.Get();
  adopted->state = 7;
  EXPECT_EQ(pool.Adopt(adopted), adopted);
  EXPECT_EQ(adopted->state, 7);
  EXPECT_EQ(pool.Get(), adopted);
}

TEST_F(ComponentPoolTest, KeyAndEitherTests) {
  ComponentPool<Gear> pool(std::make_shared<Definition>("gear", 0));
  Ref<Gear> item = pool.Get();
  int key = 0, other = 0;
  item->key = &key;
  EXPECT_TRUE(ItemKeyTest<Gear>{&key}(item));
  EXPECT_FALSE(ItemKeyTest<Gear>{&other}(item));
  EXPECT_FALSE(ItemKeyTest<Gear>{&key}(Ref<Gear>())) << "a missing item passes no test";

  // 11 passes by the first test alone, 4 by the second alone, and 3 fails both.
  EitherTest<int> test{[](const int& v) { return v > 10; }, [](const int& v) { return v % 2 == 0; }};
  for (auto [value, passes] : std::vector<std::pair<int, bool>>{{11, true}, {4, true}, {3, false}})
    EXPECT_EQ(test(value), passes) << value;
  // Both tests are empty here, and an empty test counts as a failed one.
  EXPECT_FALSE(EitherTest<int>{}(1)) << "no tests accept nothing";
}

TEST_F(ComponentPoolTest, GetByKeyTakesTheMatchOnceAndOtherwiseGets) {
  ComponentPool<Gear> pool(std::make_shared<Definition>("gear", 0));
  int keyA = 0, keyB = 0;
  Ref<Gear> a = pool.Get();
  Ref<Gear> b = pool.Get();
  a->key = &keyA;
  b->key = &keyB;
  pool.Push(a);
  pool.Push(b);

  // The item a was pushed first and lies under b, so a lookup by key can take an item from below
  // the top of the stack.
  EXPECT_EQ(pool.GetByKey(&keyA), a);
  EXPECT_EQ(ComponentPool<Gear>::FreeCount(), 1u);
  // No free item has the key any more: the plain Get hands out b.
  EXPECT_EQ(pool.GetByKey(&keyA), b);
  // Both lookups were met from the stack; the two objects made are the ones from the start of the
  // test.
  EXPECT_EQ(instantiated, 2);
}

TEST_F(ComponentPoolTest, PrewarmCreatesInactiveObjectsOffTheStack) {
  ComponentPool<Gear> pool(std::make_shared<Definition>("gear", 0));
  pool.Prewarm(2);
  EXPECT_EQ(pool.GetCreatedCount(), 2);
  // Prewarmed objects count as created but are not put on the free stack, so a Get that follows
  // does not find them there.
  EXPECT_EQ(ComponentPool<Gear>::FreeCount(), 0u);
  EXPECT_FALSE(GameObject::Find("Model0"));  // Find sees active objects only
}

TEST_F(ComponentPoolTest, ModelsWithoutTheComponentOrWithoutAnAssetAreLoggedAsNull) {
  testing::LogCapture log;
  ComponentPool<Gear> bare(std::make_shared<Definition>("bare", 0));
  EXPECT_FALSE(bare.Get());
  EXPECT_EQ(log.Errors(), 1u);
  // The object already has its numbered name when the missing component is noticed, so the error
  // can name it.
  EXPECT_TRUE(log.Contains("Model0"));
  EXPECT_TRUE(GameObject::Find("Model0"));  // the object stays in the scene

  ComponentPool<Gear> missing(std::make_shared<Definition>("nothing", 0));
  EXPECT_FALSE(missing.Get());
  ComponentPool<Gear> undefined;
  EXPECT_FALSE(undefined.Get());
  // One error for each cause: a model without the component, a path with no model, and a pool
  // without a definition.
  EXPECT_EQ(log.Errors(), 3u);
}

TEST_F(ComponentPoolTest, FixedPoolHandsOutTheFirstFreeItemAndNothingWhenAllAreInUse) {
  FixedComponentPool<Gear> pool;
  pool.Fill(std::make_shared<Definition>("gear", 3));
  ASSERT_EQ(pool.GetItems().size(), 3u);
  EXPECT_EQ(pool.GetItems()[2]->gameObject()->name(), "Model2");
  // Get only looks for an item and does not reserve it. The same item would come again until its
  // own IsInUse turns true, which the test does by hand below.
  EXPECT_EQ(pool.Get(), pool.GetItems()[0]);

  pool.GetItems()[0]->inUse = true;
  EXPECT_EQ(pool.Get(), pool.GetItems()[1]);
  for (const Ref<Gear>& g : pool.GetItems()) g->inUse = true;
  EXPECT_FALSE(pool.Get());
  // A full pool answers with null and makes nothing, so the count stays at the three from Fill.
  EXPECT_EQ(instantiated, 3);

  Ref<Gear> item = pool.GetItems()[1];
  pool.MarkTaken(item);
  // MarkTaken, Recycle and Release just set the item's state code here; the item stays in the
  // pool's list throughout.
  EXPECT_EQ(item->state, IPooledItem::kTaken);
  pool.Recycle(item);
  EXPECT_EQ(item->state, IPooledItem::kRecycled);
  pool.Release(item);
  EXPECT_EQ(item->state, IPooledItem::kReleased);
  // The fixed pool does not support adding an item or searching by key and throws, so code written
  // for ComponentPool cannot use these two calls on it.
  EXPECT_THROW(pool.Push(item), UnsupportedOperationError);
  EXPECT_THROW(pool.GetByKey(nullptr), UnsupportedOperationError);
  EXPECT_EQ(pool.Adopt(item), item);
  EXPECT_EQ(pool.GetItems().size(), 3u) << "adopting adds nothing to a filled pool";
}

}  // namespace
}  // namespace kestrel::settings
