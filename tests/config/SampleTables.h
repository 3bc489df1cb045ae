#pragma once
// Loads the packed sample tables into the registry (the build packs them into
// KESTREL_PACKED_TABLES_DIR of the test target), without their log lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

#include "config/ConfigTables.h"
#include "config/tables/setup_tables.gen.h"
#include "support/LogCapture.h"

namespace kestrel::config::testing {

inline void LoadSampleTables() {
  ConfigTables::SetTableFolder(KESTREL_PACKED_TABLES_DIR);
  kestrel::testing::LogCapture quiet;
  ConfigTables::LoadAllTables();
}

/// Hint rows under the given ids, each a copy of sample row 1, kept in key
/// order (an id the tables already hold is left as it is).
inline void AddHintCopies(std::initializer_list<int> ids) {
  auto& rows = ConfigTables::GetHintTable()->Rows();
  for (int id : ids) {
    if (ConfigTables::GetHintTable()->GetRow(id)) continue;
    HintRow row = *ConfigTables::GetHintTable()->GetRow(1);
    row.SetId(id);
    rows.insert(std::lower_bound(rows.begin(), rows.end(), row,
                                 [](const HintRow& a, const HintRow& b) { return a.GetId() < b.GetId(); }),
                row);
  }
}

/// A unit's lookups over its sample rows: the first, the middle and the last
/// row are found; an id past the last and a negative id are not.
template <class Table>
void ExpectEndsFound(const Table& table, const char* name) {
  ASSERT_GE(table.Count(), 1) << name;
  const int last = table.Count() - 1;
  EXPECT_EQ(table.GetRow(table.At(0).GetId()), &table.At(0)) << name;
  EXPECT_EQ(table.GetRow(table.At(last / 2).GetId()), &table.At(last / 2)) << name;
  EXPECT_EQ(table.GetRow(table.At(last).GetId()), &table.At(last)) << name;
  EXPECT_EQ(table.GetRow(table.At(last).GetId() + 1), nullptr) << name;
  if (table.At(0).GetId() >= 0) {
    EXPECT_EQ(table.GetRow(-1), nullptr) << name;
  }
}

/// The sample tables for the life of a test fixture.
struct ScopedSampleTables {
  ScopedSampleTables() { LoadSampleTables(); }
  ~ScopedSampleTables() { ConfigTables::Clear(); }
  ScopedSampleTables(const ScopedSampleTables&) = delete;
  ScopedSampleTables& operator=(const ScopedSampleTables&) = delete;
};

}  // namespace kestrel::config::testing
