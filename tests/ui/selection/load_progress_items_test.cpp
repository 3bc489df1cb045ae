// The loading list's player items over the load progress table.
#include <gtest/gtest.h>

#include "PrepChildren.h"

#include <memory>

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "session/LoadProgressTable.h"
#include "ui/UIHelper.h"
#include "ui/panels/widgets/DisplayWidgets.h"
#include "ui/selection/prep/LoadProgressItems.h"

namespace kestrel::ui {
namespace {

using testing::Under;

class LoadItems : public ::testing::Test {
 protected:
  // The progress table is shared by the whole process, so it is cleared before and after each
  // test. The children are made here because Init is given this finished tree.
  LoadItems() {
    session::LoadProgressTable::GetInstance().Clear();
    for (const char* name : {"Done", "Second", "Flag", "Icon"}) Under(root, name);
    Under(root, "Percent")->AddComponent<engine::Text>();
  }
  ~LoadItems() override {
    session::LoadProgressTable::GetInstance().Clear();
    engine::Object::DestroyImmediate(root.get());
  }
  static std::shared_ptr<LoadPlayerEntry> Entry(int id, bool flag = false) {
    auto e = std::make_shared<LoadPlayerEntry>();
    e->id = id;
    e->flag = flag;
    return e;
  }
  // The items hide things by scaling them, so the active flag would tell nothing.
  static bool Shown(const engine::Ref<engine::Transform>& t) { return UIHelper::IsShownByScale(t); }
  engine::Ref<engine::GameObject> root = Under(nullptr, "Item");
};

TEST_F(LoadItems, ThePercentShowsUntilDoneAndIsWrittenOnlyWhenItChanges) {
  LoadProgressItem item;
  item.Init(root->transform());
  item.SetEntry(Entry(4));
  EXPECT_EQ(item.text()->text(), "0%") << "no value reads 0";
  // The percent is cut off, not rounded: 0.999 gives 99, so 100% is never claimed before the
  // player is done.
  session::LoadProgressTable::GetInstance().SetProgress(4, 0.999f);
  item.Refresh();
  EXPECT_EQ(item.text()->text(), "99%");
  EXPECT_FALSE(Shown(item.doneMark()));
  // The marker text survives as long as nothing is written. Entry 5 at 0.995 also gives 99, so
  // even the change of entry leaves the text alone.
  item.text()->SetText("kept");
  item.Refresh();
  session::LoadProgressTable::GetInstance().SetProgress(5, 0.995f);
  item.SetEntry(Entry(5));
  EXPECT_EQ(item.text()->text(), "kept") << "the same percent, also for a new entry";
  session::LoadProgressTable::GetInstance().SetProgress(5, 1.0f);
  item.Refresh();
  EXPECT_TRUE(Shown(item.doneMark()));
  EXPECT_FALSE(Shown(item.text()->transform()));
  EXPECT_FALSE(Shown(root->transform()->Find("Second")));

  item.SetEntry(nullptr);
  EXPECT_FALSE(Shown(root->transform()));
  // The item is made visible from outside. As its entry is already null, the second
  // SetEntry(nullptr) returns without hiding it again.
  root->transform()->SetLocalScale({1, 1, 1});
  item.SetEntry(nullptr);
  EXPECT_TRUE(Shown(root->transform())) << "already hidden: nothing changes";
  // NaN has no defined conversion to an integer, so PercentOf has to catch it and give 0.
  session::LoadProgressTable::GetInstance().SetProgress(6, std::nanf(""));
  EXPECT_EQ(LoadProgressItem::PercentOf(6), 0);
}

TEST_F(LoadItems, TheIconItemShowsTheFlagAndTheDoneMark) {
  LoadProgressIconItem item;
  item.Init(root->transform());
  auto entry = Entry(8, true);
  entry->iconId = 0;
  item.SetEntry(entry);
  EXPECT_TRUE(Shown(root->transform()->Find("Flag")));
  EXPECT_FALSE(Shown(root->transform()->Find("Done")));
  session::LoadProgressTable::GetInstance().SetProgress(8, 1.0f);
  item.Refresh();
  EXPECT_TRUE(Shown(root->transform()->Find("Done")));
  // Player 9 has neither flag nor progress, so both marks left over from player 8 must be cleared.
  item.SetEntry(Entry(9));
  EXPECT_FALSE(Shown(root->transform()->Find("Flag")));
  EXPECT_FALSE(Shown(root->transform()->Find("Done")));
  // Hiding by hand lasts only until the next entry is set.
  item.SetShown(false);
  EXPECT_FALSE(Shown(root->transform()));
  item.SetEntry(Entry(8));
  EXPECT_TRUE(Shown(root->transform())) << "an entry shows a hidden item";
}

}  // namespace
}  // namespace kestrel::ui
