// Config rows copied and written column by column through their accessors.

#include <gtest/gtest.h>

#include "config/ReflectionUtil.h"
#include "config/tables/item_use_tables.gen.h"
#include "support/LogCapture.h"

namespace kestrel::config {
namespace {

// Writes two columns of a row by name, tries two writes that must be refused, then copies the row,
// so the final checks hold only if the refused writes left the lifetime of 2.5 untouched.
TEST(ReflectionUtilTest, FieldsByExactNameAndWholeCopies) {
  EffectRow row;
  EXPECT_TRUE(ReflectionUtil::SetField(row, "lifetime", CellValue(2.5f)));
  EXPECT_TRUE(ReflectionUtil::SetField(row, "prefab_default", CellValue(std::string("fx/a"))));
  EXPECT_FLOAT_EQ(row.GetLifetime(), 2.5f);

  kestrel::testing::LogCapture log;
  EXPECT_FALSE(ReflectionUtil::SetField(row, "Lifetime", CellValue(9.0f))) << "letter case counts";
  EXPECT_FALSE(ReflectionUtil::SetField(row, "lifetime", CellValue(std::string("long")))) << "wrong type";
  EXPECT_EQ(log.Errors(), 2u);
  EXPECT_FLOAT_EQ(row.GetLifetime(), 2.5f);

  EffectRow copy;
  ReflectionUtil::CopyFields(row, copy);
  EXPECT_FLOAT_EQ(copy.GetLifetime(), 2.5f);
  // The column is written as prefab_default but read through GetPrefabPathDefault, so accessor
  // names can't be derived from column names.
  EXPECT_EQ(copy.GetPrefabPathDefault(), "fx/a");
}

}  // namespace
}  // namespace kestrel::config
