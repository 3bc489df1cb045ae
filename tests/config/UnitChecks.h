#pragma once
// Checks every loaded unit shares: rows in ascending id order, and the
// lookup finds the first, a middle and the last row and misses an absent id.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace kestrel::config::testing {

template <class Table>
void ExpectLookups(const std::shared_ptr<Table>& table, std::int32_t missing) {
  ASSERT_NE(table, nullptr) << Table::kName;
  ASSERT_GE(table->Count(), 3) << Table::kName << ": the sample needs a first, a middle and a last row";
  for (int i = 1; i < table->Count(); ++i) {
    EXPECT_LT(table->At(i - 1).GetId(), table->At(i).GetId()) << Table::kName << " row " << i;
  }
  for (int i : {0, table->Count() / 2, table->Count() - 1}) {
    EXPECT_EQ(table->GetRow(table->At(i).GetId()), &table->At(i)) << Table::kName << " row " << i;
  }
  EXPECT_EQ(table->GetRow(missing), nullptr) << Table::kName << " id " << missing;
}

}  // namespace kestrel::config::testing
