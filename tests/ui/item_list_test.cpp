// The grid layout, the item list in template and children modes, its scroll
// form and the timed remover, on real interface objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/ScrollRect.h"
#include "ui/framework/ItemList.h"
#include "UiTestBase.h"

namespace kestrel::ui::testing {
namespace {

using engine::Vector2;

class ItemListTest : public UiTestBase {
 protected:
  // A list object whose first child "Grid" carries the grid.
  engine::Ref<ItemList> MakeList(int perLine, bool withTemplate, int children = 0) {
    // The members are overwritten on each call, so after a second call gridObject is the grid of
    // the newer list. Without a template the list works on the grid's existing children;
    // itemTemplate is not cleared, so that holds only if no earlier call in the test made one.
    listObject = Child("List");
    gridObject = Child("Grid", listObject);
    grid = gridObject->AddComponent<GridLayout>();
    grid->itemsPerLine = perLine;
    for (int i = 0; i < children; ++i) Child("child" + std::to_string(i), gridObject);
    if (withTemplate) {
      itemTemplate = Child("Template");
      engine::RectTransform::Of(itemTemplate)->SetSizeDelta({100, 50});
    }
    auto list = listObject->AddComponent<ItemList>();
    list->itemTemplate = itemTemplate;
    return list;
  }

  std::vector<Vector2> Positions(const ItemList& list) const {
    std::vector<Vector2> out;
    for (const auto& item : list.items()) out.push_back(engine::RectTransform::Of(item->gameObject())->anchoredPosition());
    return out;
  }

  engine::Ref<engine::GameObject> listObject, gridObject, itemTemplate;
  engine::Ref<GridLayout> grid;
};

TEST_F(ItemListTest, FiveItemsTwoPerLineArePlacedRowByRowOrColumnByColumn) {
  auto list = MakeList(2, true);
  int created = 0, refreshed = 0;
  list->Init(5, [&](const auto&) { ++created; }, [&](const auto&) { ++refreshed; });
  ASSERT_EQ(list->Count(), 5);
  EXPECT_EQ(created, 5);
  EXPECT_EQ(refreshed, 5);
  EXPECT_EQ(Positions(*list), (std::vector<Vector2>{{50, -25}, {150, -25}, {50, -75}, {150, -75}, {50, -125}}))
      << "direction 1, the list's own";
  EXPECT_EQ(list->layout()->LineCount(), 3);
  EXPECT_EQ(engine::RectTransform::Of(gridObject)->sizeDelta(), Vector2(200, 150))
      << "two template widths, and the heights of as many items as there are lines";

  grid->direction = 0;
  grid->Layout();
  // Direction 0 makes each line a column: item 2 starts the second one at x = 150.
  EXPECT_EQ(Positions(*list), (std::vector<Vector2>{{50, -25}, {50, -75}, {150, -25}, {150, -75}, {250, -25}}));

  for (int i = 0; i < 5; ++i) EXPECT_EQ(list->items()[static_cast<size_t>(i)]->gameObject()->name(), std::to_string(i));
}

TEST_F(ItemListTest, ObjectsPendingDestructionAreNotLaidOut) {
  auto list = MakeList(1, true);
  list->Init(3, nullptr, nullptr);
  list->DestroyItem(0);  // destroyed at the end of the frame, renamed at once
  // The destroyed object is still a child at this point, so the grid has to skip it when counting;
  // the frame below takes it away for good.
  grid->Layout();
  EXPECT_EQ(grid->Count(), 2);
  list->Rebuild();
  EXPECT_EQ(Positions(*list), (std::vector<Vector2>{{50, -25}, {50, -75}}));
  Frame();
  EXPECT_EQ(gridObject->transform()->childCount(), 2);
}

TEST_F(ItemListTest, SelectionAndRefreshCoverTheActiveRangeOnly) {
  auto list = MakeList(1, true);
  std::vector<int> refreshed;
  list->Init(9, nullptr, [&](const engine::Ref<ItemListEntry>& item) { refreshed.push_back(item->index); });
  for (int i : {0, 1, 2, 8}) list->FindByIndex(i)->gameObject()->SetActive(false);
  // Init has already refreshed all nine items, so the record is emptied before the active range 3
  // to 7 is looked at.
  refreshed.clear();
  list->RefreshVisible();
  EXPECT_EQ(refreshed, (std::vector<int>{3, 4, 5, 6, 7}));

  list->Select(list->FindByIndex(5), false);
  EXPECT_EQ(list->selectedIndex(), 5);
  EXPECT_TRUE(list->GetSelected()->selected);
  refreshed.clear();
  // Null clears the selection. The second argument asks for a refresh, which reaches just the five
  // active items.
  list->Select(nullptr, true);
  EXPECT_EQ(list->selectedIndex(), -1);
  EXPECT_EQ(refreshed.size(), 5u);
  for (const auto& item : list->items()) EXPECT_FALSE(item->selected);

  engine::Ref<ItemListEntry> notified;
  list->onSelect = [&](const engine::Ref<ItemListEntry>& item) { notified = item; };
  list->SelectAndNotify(list->FindByIndex(4));
  EXPECT_EQ(notified, list->FindByIndex(4));
  EXPECT_TRUE(list->FindByIndex(4)->selected);
}

TEST_F(ItemListTest, ChildrenModeReusesChildrenNamedIndicesAndRemovesTheRightEntry) {
  auto list = MakeList(1, false, 4);
  gridObject->transform()->GetChild(0)->gameObject()->SetName("12");
  list->Init(3, nullptr, nullptr);
  ASSERT_EQ(list->Count(), 3);
  EXPECT_FALSE(gridObject->transform()->GetChild(3)->gameObject()->activeSelf()) << "the fourth child is not needed";
  // Built, then reindexed by the rebuild: the name's index lasts until the next reindex.
  EXPECT_EQ(list->items()[0]->index, 0);
  EXPECT_EQ(list->items()[0]->dataPosition, 0);

  auto fresh = MakeList(1, false, 2);
  gridObject->transform()->GetChild(1)->gameObject()->SetName("12");
  fresh->Init(0, nullptr, nullptr);  // binds, builds nothing
  auto a = fresh->CreateItem(0);
  auto b = fresh->CreateItem(1);
  // Nothing has reindexed the list since CreateItem, so the index still comes from the child's
  // name.
  EXPECT_EQ(b->index, 12);
  EXPECT_FALSE(fresh->CreateItem(2)) << "no third child";
  // DestroyItem takes an item's index, not its place in the list; as a position, 12 would be out
  // of range.
  fresh->DestroyItem(12);  // the item with index 12, at list position 1
  ASSERT_EQ(fresh->Count(), 1);
  EXPECT_EQ(fresh->items()[0], a);

  fresh->RemoveItem(0);
  EXPECT_FALSE(a->gameObject()->activeSelf()) << "children are only deactivated";
  // The count stays at 1 after RemoveItem and drops to 0 with Clear, while both child objects
  // remain.
  EXPECT_EQ(fresh->Count(), 1);
  fresh->Clear();
  EXPECT_EQ(fresh->Count(), 0);
  EXPECT_EQ(gridObject->transform()->childCount(), 2);
}

TEST_F(ItemListTest, AListWithoutGridOrContentDegradesQuietlyOrLogs) {
  auto root = Child("Plain");
  // Without a grid the list finds its items under Viewport/Content, and its layout answers -1 for
  // the line figures and 0 for the direction.
  auto content = Child("Content", Child("Viewport", root));
  Child("a", content);
  auto list = root->AddComponent<ItemList>();
  list->Init(1, nullptr, nullptr);
  EXPECT_EQ(list->Count(), 1) << "the content at the fixed path";
  EXPECT_EQ(list->layout()->ItemsPerLine(), -1);
  EXPECT_EQ(list->layout()->LineCount(), -1);
  EXPECT_EQ(list->layout()->Direction(), 0);

  auto lost = Child("Lost")->AddComponent<ItemList>();
  lost->Init(2, nullptr, nullptr);
  EXPECT_EQ(lost->Count(), 0);
}

TEST_F(ItemListTest, TheScrollFormFollowsItsScrollViewAndSettlesAfterChanges) {
  listObject = Child("Scroll");
  auto scroll = listObject->AddComponent<engine::ScrollRect>();
  scroll->vertical = false;
  gridObject = Child("Grid", listObject);
  grid = gridObject->AddComponent<GridLayout>();
  grid->itemsPerLine = 1;
  itemTemplate = Child("Template");
  engine::RectTransform::Of(itemTemplate)->SetSizeDelta({100, 50});
  auto list = listObject->AddComponent<ScrollItemList>();
  list->itemTemplate = itemTemplate;
  // Adding the list sets the pivot to the top left. The direction follows the scroll view, and
  // Init then writes it to the grid.
  EXPECT_EQ(engine::RectTransform::Of(listObject)->pivot(), Vector2(0, 1));
  EXPECT_EQ(list->Direction(), 0) << "horizontal only";
  list->Init(2, nullptr, nullptr);
  EXPECT_EQ(grid->direction, 0);
  // No frame runs between the changes and the checks: adding and removing both settle indices and
  // size at once. The third item lands at x = 2 * 100 + 50 = 250.
  list->AddItem(1, false);
  ASSERT_EQ(list->Count(), 3);
  EXPECT_EQ(list->items().back()->index, 2);
  EXPECT_EQ(Positions(*list).back(), Vector2(250, -25));
  EXPECT_EQ(engine::RectTransform::Of(gridObject)->sizeDelta(), Vector2(300, 50));
  list->RemoveItem(0);
  EXPECT_EQ(list->Count(), 2);
  EXPECT_EQ(list->items()[0]->index, 0);
  EXPECT_EQ(engine::RectTransform::Of(gridObject)->sizeDelta(), Vector2(200, 50));
}

// The least an item needs to be timed. Age and expired mark are kept on the item itself, so items
// created at different times age separately.
class Timed final : public engine::Behaviour, public ITimedItem {
 public:
  float elapsed() const override { return elapsed_; }
  void SetElapsed(float s) override { elapsed_ = s; }
  bool expired() const override { return expired_; }
  void SetExpired(bool e) override { expired_ = e; }
  std::unique_ptr<engine::Component> Clone() const override { return std::unique_ptr<engine::Component>(new Timed(*this)); }

 private:
  float elapsed_ = 0;
  bool expired_ = false;
};

TEST_F(ItemListTest, TheRemoverDropsItemsByTheirOwnAgeHighestIndexFirst) {
  auto list = MakeList(1, true);
  bool timed = true;
  // This callback also serves the later CreateItem calls, and it reads timed by reference, so the
  // flag decides for each new item whether it gets a timer.
  list->Init(3, [&](const engine::Ref<ItemListEntry>& item) {
    if (timed) item->gameObject()->AddComponent<Timed>();
  }, nullptr);
  std::vector<int> removed;
  TimedItemRemover remover(list, [&](int index) { removed.push_back(index); }, 1.0f);
  Frame(0.25);
  remover.Update();
  Frame(0.25);
  remover.Update();
  // A later item, and an item that is not timed.
  list->CreateItem(3);
  timed = false;
  list->CreateItem(4);
  list->Reindex();
  Frame(0.25);
  remover.Update();
  Frame(0.25);
  remover.Update();
  // Four updates of 0.25 make exactly 1.0, without rounding, and reaching the duration is enough.
  // Going from the highest index down keeps the lower indices valid while items are removed.
  EXPECT_EQ(removed, (std::vector<int>{2, 1, 0})) << "three due together, from the top";
  EXPECT_EQ(list->Count(), 2);
  // Item 3 was added after two updates, so it stood at 0.5 when the others went and needs two
  // more.
  for (int i = 0; i < 2; ++i) {
    Frame(0.25);
    remover.Update();
  }
  EXPECT_EQ(removed.size(), 4u) << "the later one a second after its own start";
  EXPECT_EQ(list->Count(), 1) << "the untimed item stays";

  // A null callback is accepted here. The untimed item is still in the list, so a count of 1 means
  // that just the new one went.
  TimedItemRemover now(list, nullptr, 0);
  timed = true;
  list->CreateItem(5);
  list->Reindex();
  Frame(0.25);
  now.Update();
  EXPECT_EQ(list->Count(), 1) << "duration 0: gone at the first update";
}

}  // namespace
}  // namespace kestrel::ui::testing
