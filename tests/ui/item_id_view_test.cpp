// The item view over the packed sample tables (constant 2021 is 3) and the
// real script host's item table.

#include <gtest/gtest.h>

#include "config/ConfigTables.h"
#include "engine/GameObject.h"
#include "script/LuaCallbacks.h"
#include "script/LuaHost.h"
#include "support/LogCapture.h"
#include "ui/ItemIdView.h"
#include "UiTestBase.h"

namespace kestrel::ui {
namespace {

class ItemIdViewTest : public testing::UiTestBase {
 protected:
  void SetUp() override {
    config::ConfigTables::SetTableFolder(KESTREL_PACKED_TABLES_DIR);
    config::ConfigTables::LoadAllTables();
    auto init = script::LuaHost::GetInstance().Init();
    init->MoveNext();
    // QueryValue gives nil for an unknown row instead of raising an error, and it ignores its
    // first argument, so each table name leads to Items.
    script::LuaHost::GetInstance().DoString(R"(
      Items = { [2] = { Name = 501 }, [12] = { Name = 502 } }
      function QueryValue(t, row, field) local r = Items[row] return r and r[field] end
    )", "=items");
    script::LuaCallbacks::Init();
    engine::Ref<engine::GameObject> go = Child("ItemView");
    view = go->AddComponent<ItemIdView>();
    view->LevelLabel = Child("Level", go)->AddComponent<ItemLevelLabel>();
    view->LevelLabel->LevelText = view->LevelLabel->gameObject()->AddComponent<engine::Text>();
    view->NameText = Child("Name", go)->AddComponent<LocalizedText>();
  }
  // The host is shared by the whole process; releasing it keeps Items and QueryValue from reaching
  // the next test.
  void TearDown() override { script::LuaHost::GetInstance().Release(); }
  bool LabelShown() const { return view->LevelLabel->gameObject()->activeSelf(); }
  engine::Ref<ItemIdView> view;
};

TEST_F(ItemIdViewTest, RowsBelowTheConstantShowNoLevel) {
  // An id is the row times 1000 plus the level: 2004 belongs to row 2, below the constant 3, so no
  // level shows, while 12003 is row 12 with level 3.
  view->SetId(2004);
  EXPECT_FALSE(LabelShown());
  EXPECT_EQ(view->NameText->GetTextId(), 501);
  view->SetId(12003);
  EXPECT_TRUE(LabelShown());
  EXPECT_EQ(view->LevelLabel->LevelText->text(), std::string(ItemLevelLabel::kPrefix) + "3");
  EXPECT_EQ(view->NameText->GetTextId(), 502);
  EXPECT_FALSE(view->Display);  // no icon parent, no display

  kestrel::testing::LogCapture log;
  // Row 40 is absent from Items, so the lookup gives nil: one message is logged and the name text
  // keeps 502 from the call before.
  view->SetId(40001);  // a row without a name text
  EXPECT_EQ(log.Count("40"), 1u);
  EXPECT_EQ(view->NameText->GetTextId(), 502);
}

}  // namespace
}  // namespace kestrel::ui
