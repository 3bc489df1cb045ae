/*
 * Grows and shrinks a list of pooled row objects under a container and checks their order, scale,
 * reuse and click reports. The fixture wires the list by hand: it assigns the container and the
 * pool and then subscribes to the click event, so these must be in place before SetCount is
 * called. Items given back are parked in a static object pool under their prefab, and a later
 * growth takes them from there again. The tests therefore compare object identity as well as
 * counts.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "battle/PrefabInstancePool.h"
#include "battle/SpawnedItemList.h"
#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/ui/EventSystem.h"
#include "render/pool/ObjectPool.h"
#include "support/LogCapture.h"

namespace kestrel::battle {
namespace {

using engine::GameObject;
using engine::Ref;
using engine::Transform;

class SpawnedItemListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prefab = GameObject::Create("Row");
    // Neither the prefab's scale of 2 nor the container's 0.5 yields a local scale of 1, so the
    // list has to set it on the item.
    prefab->transform()->SetLocalScale({2, 2, 2});
    container = GameObject::Create("Content")->transform();
    container->SetLocalScale({0.5f, 0.5f, 0.5f});
    list = GameObject::Create("List")->AddComponent<SpawnedItemList>();
    list->container = container;
    list->pool = std::make_shared<PrefabInstancePool>(prefab);
    list->GetItemClickedEvent().AddListener([this](int i) { clicks.push_back(i); });
  }

  // The pool is static, but each test creates its own prefab, so items parked by another test do
  // not appear here.
  std::vector<Ref<GameObject>> Parked() { return render::ObjectPool::CollectPooledStatic(prefab); }

  // Declared before the player, which is constructed with it.
  std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
  engine::Player player{clock};
  testing::LogCapture log;
  Ref<GameObject> prefab;
  Ref<Transform> container;
  Ref<SpawnedItemList> list;
  std::vector<int> clicks;
};

TEST_F(SpawnedItemListTest, GrowsUnderTheContainerAndShrinksFromTheEnd) {
  list->SetCount(3);
  ASSERT_EQ(list->GetCount(), 3);
  std::vector<Ref<Transform>> items = {list->GetItem(0), list->GetItem(1), list->GetItem(2)};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(items[i]);
    EXPECT_EQ(items[i]->parent(), container);
    EXPECT_EQ(items[i]->localScale(), engine::Vector3::one()) << "scale one under a scaled container";
    EXPECT_EQ(items[i]->GetSiblingIndex(), i);
  }
  // An index below zero or at the count gives an empty reference, not an error.
  EXPECT_FALSE(list->GetItem(-1));
  EXPECT_FALSE(list->GetItem(3));

  list->SetCount(1);
  EXPECT_EQ(list->GetCount(), 1);
  EXPECT_EQ(list->GetItem(0), items[0]);
  EXPECT_EQ(Parked(), (std::vector<Ref<GameObject>>{items[2]->gameObject(), items[1]->gameObject()}))
      << "the third item goes back first, then the second";

  list->SetCount(2);
  EXPECT_EQ(list->GetItem(1), items[1]) << "the last item given back is reused first";
  // Items 0 and 1 are in use; the third is still parked and is not counted.
  EXPECT_EQ(render::ObjectPool::CountSpawnedStatic(prefab), 2);
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();
}

TEST_F(SpawnedItemListTest, ClicksReportTheSiblingIndexAndReusedItemsReportOnce) {
  list->SetCount(3);
  // Parks two items, so the next growth reuses them. If reuse subscribed to the click a second
  // time, item 2 would report twice.
  list->SetCount(1);
  list->SetCount(3);  // items come back from the pool with their item component
  engine::EventSystem::Click(list->GetItem(2)->gameObject());
  engine::EventSystem::Click(list->GetItem(0)->gameObject());
  EXPECT_EQ(clicks, (std::vector<int>{2, 0})) << "one report per click, also for a reused item";

  list->RemoveAllClickListeners();
  engine::EventSystem::Click(list->GetItem(1)->gameObject());
  EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(SpawnedItemListTest, ItemsDestroyedElsewhereAndAMissingPoolAreHandled) {
  list->SetCount(2);
  // The list is not told about this. It must notice the dead item itself, both in GetItem and when
  // it shrinks.
  engine::Object::DestroyImmediate(list->GetItem(1)->gameObject());
  EXPECT_FALSE(list->GetItem(1));
  list->SetCount(0);
  EXPECT_EQ(list->GetCount(), 0);
  EXPECT_EQ(Parked().size(), 1u) << "only the live item goes back";

  list->pool = nullptr;
  list->SetCount(2);
  // The count stays at 0 although 2 was asked for, and the failure is logged once, not once per
  // item.
  EXPECT_EQ(list->GetCount(), 0);
  EXPECT_EQ(log.Count(engine::LogType::Error, "no pool"), 1u) << log.Dump();
}

}  // namespace
}  // namespace kestrel::battle
