#include "app/boot/ViewIdTable.h"

#include <gtest/gtest.h>

#include <set>

#include "ui/ViewCommands.h"
#include "ui/ViewIds.h"

namespace kestrel::app {
namespace {

TEST(ViewIdTableTest, EveryIdHasAClassOfItsOwnAndTheConstantsCountFromNone) {
  for (size_t k = 0; k < ui::ViewIds::All.size(); ++k) EXPECT_EQ(ui::ViewIds::All[k], static_cast<int>(k) - 1);
  EXPECT_EQ(ui::ViewIds::All.front(), ui::ViewIds::None);

  ui::ViewTypeMap::Clear();
  ViewIdTable::Install();
  ViewIdTable::Install();  // again as it is: nothing changes
  std::set<std::type_index> classes;
  for (int id = 0; id <= 47; ++id) {
    auto type = ui::ViewTypeMap::GetType(id);
    ASSERT_TRUE(type) << id;
    classes.insert(*type);
    EXPECT_EQ(ui::ViewTypeMap::GetId(*type), id);
  }
  EXPECT_EQ(classes.size(), 48u);
  EXPECT_FALSE(ui::ViewTypeMap::GetType(-1));
  EXPECT_FALSE(ui::ViewTypeMap::GetType(48));
  EXPECT_EQ(ui::ViewTypeMap::GetId(typeid(ui::BaseView)), ui::ViewTypeMap::kAbsent);
  EXPECT_TRUE(ViewIdTable::IsPending(typeid(PendingView<5>)));
  EXPECT_FALSE(ViewIdTable::IsPending(typeid(ui::BaseView)));
  ui::ViewTypeMap::Clear();
}

}  // namespace
}  // namespace kestrel::app
