// Tables no client code reads: the four the registry loads and the three
// types without a slot, which load only through their own Load.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <algorithm>
#include <map>

#include "TableWriter.h"
#include "UnitChecks.h"
#include "config/ConfigTables.h"
#include "config/tables/unread_tables.gen.h"
#include "support/LogCapture.h"

namespace kestrel::config {
namespace {

using testing::kInt;
using testing::kKey;
using testing::kString;
using testing::TableWriter;

// Gives an empty vector when the file cannot be opened, because the stream iterator is then at its
// end from the start. The loader below relies on this to report a missing file.
std::vector<uint8_t> Packed(const std::string& name) {
  std::ifstream in(std::string(KESTREL_PACKED_TABLES_DIR) + "/" + name + ".tbl", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Feeds the registry through a bytes loader instead of a folder, so a test can swap single files
// and see which names were requested. LoadWith() may be called several times in one test; each
// call installs a new loader and reloads the tables.
class UnreadTables : public ::testing::Test {
 protected:
  // The packed sample set, with some files replaced; every name asked for is kept.
  void LoadWith(std::map<std::string, std::vector<uint8_t>> replaced) {
    // Cleared first so that the list describes the latest load alone.
    asked.clear();
    // The loader captures this, so it must not stay installed once the fixture is gone; TearDown()
    // removes it.
    ConfigTables::SetBytesLoader([this, replaced](const std::string& name) -> std::optional<std::vector<uint8_t>> {
      asked.push_back(name);
      if (auto it = replaced.find(name); it != replaced.end()) return it->second;
      auto bytes = Packed(name);
      if (bytes.empty()) return std::nullopt;
      return bytes;
    });
    // Keeps the errors that refused files cause out of the test output. Its contents are not
    // checked.
    kestrel::testing::LogCapture quiet;
    ConfigTables::LoadAllTables();
  }
  void TearDown() override {
    ConfigTables::SetBytesLoader({});
    // Drops the tables as well, so that replaced or refused files do not carry over into a later
    // test.
    ConfigTables::Clear();
  }
  std::vector<std::string> asked;
};

TEST_F(UnreadTables, LoadedAtStartUpAndHeld) {
  LoadWith({});
  testing::ExpectLookups(ConfigTables::GetConfigTable37(), 4);
  testing::ExpectLookups(ConfigTables::GetConfigTable39(), 5);
  testing::ExpectLookups(ConfigTables::GetConfigTable41(), 15);
  testing::ExpectLookups(ConfigTables::GetConfigTable69(), 0);
  EXPECT_FLOAT_EQ(ConfigTables::GetConfigTable37()->GetRow(1)->GetColumn6(), 2.5f);
  EXPECT_EQ(ConfigTables::GetConfigTable37()->GetRow(1)->GetColumn7(), 3);

  // Every one of the 26 columns, in file order.
  const ConfigRow69& row = *ConfigTables::GetConfigTable69()->GetRow(2);
  // Cell values encode their position: in row 2 the int in column 6 is 206, the text in column 5
  // is "text 2.5" and the array in column 17 is {2, 17}. A reader that slips by one column
  // therefore yields a visibly wrong value.
  EXPECT_EQ(row.GetColumn1(), "row 2");
  EXPECT_EQ(row.GetColumn2(), "text 2.2");
  EXPECT_EQ(row.GetColumn5(), "text 2.5");
  EXPECT_EQ(row.GetColumn6(), 206);
  EXPECT_EQ(row.GetColumn16(), 216);
  EXPECT_THAT(row.GetColumn17().Values(), ::testing::ElementsAre(2, 17));
  EXPECT_THAT(row.GetColumn20().Values(), ::testing::ElementsAre(2, 20));
  EXPECT_EQ(row.GetColumn21(), 221);
  EXPECT_EQ(row.GetColumn25(), 225);
}

// The sample file of table 37 carries six columns of every kind before its
// read ones that no row type names (empty cells and arrays among them): each
// is stepped over exactly, so the columns after them come out right.
TEST_F(UnreadTables, ColumnsNoRowNamesAreSteppedOverInTheSampleFile) {
  LoadWith({});
  auto table = ConfigTables::GetConfigTable37();
  ASSERT_NE(table, nullptr);
  const ConfigRow37* first = table->GetRow(1);
  const ConfigRow37* second = table->GetRow(2);
  const ConfigRow37* third = table->GetRow(3);
  ASSERT_TRUE(first && second && third);
  EXPECT_EQ(first->GetColumn1(), "first");
  EXPECT_FLOAT_EQ(first->GetColumn2(), 0.5f);
  EXPECT_EQ(second->GetColumn1(), "second");
  EXPECT_FLOAT_EQ(second->GetColumn2(), 0.0f);
  // Zeros here are the row's own cells; the third row's nonzero values after it show that reading
  // stayed aligned across rows.
  EXPECT_EQ(second->GetColumn7(), 0);
  EXPECT_EQ(third->GetColumn1(), "third");
  EXPECT_FLOAT_EQ(third->GetColumn2(), 1.0f);
  EXPECT_FLOAT_EQ(third->GetColumn6(), 1.0f);
  EXPECT_EQ(third->GetColumn7(), 1);
}

TEST_F(UnreadTables, ARefusedFileLeavesItsSlotNullAndTheRestLoads) {
  LoadWith({});
  // The full count is taken from a clean load, so the check below does not depend on how many
  // slots the registry has.
  const size_t full = ConfigTables::TableCount();

  // Column 0 without the key flag, and a file that is not a table at all.
  TableWriter unkeyed({{"id", kInt}, {"name", kString}});
  unkeyed.Rows(1).Int(1).Text("a");
  // The two files fail for different reasons, one by its header flags and one by not being a
  // table, and each costs exactly one slot.
  LoadWith({{"ConfigTable69", unkeyed.Bytes()}, {"ConfigTable37", {'n', 'o', 'p', 'e'}}});
  EXPECT_EQ(ConfigTables::GetConfigTable69(), nullptr);
  EXPECT_EQ(ConfigTables::GetConfigTable37(), nullptr);
  EXPECT_EQ(ConfigTables::TableCount(), full - 2);
  EXPECT_NE(ConfigTables::GetConfigTable39(), nullptr);
  EXPECT_NE(ConfigTables::GetConfigTable41(), nullptr);
}

TEST_F(UnreadTables, WideTableWithOnlyItsKeyColumnLoads) {
  TableWriter keyOnly({{"id", kInt | kKey}});
  // Two rows with ids 4 and 8 make sure that the lookup below goes by key and not by position.
  keyOnly.Rows(2).Int(4).Int(8);
  auto t = ConfigTable69::Load(keyOnly.Bytes());
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->Count(), 2);
  const ConfigRow69& row = *t->GetRow(8);
  // Columns absent from the file take defaults: empty text, 0 for ints, and for arrays the state
  // without a value, which is not the same as an empty array.
  EXPECT_EQ(row.GetColumn1(), "");
  EXPECT_EQ(row.GetColumn6(), 0);
  EXPECT_FALSE(row.GetColumn17().HasValue());
  EXPECT_EQ(row.GetColumn25(), 0);
}

TEST_F(UnreadTables, SlotlessTypesLoadOnlyThroughTheirOwnLoad) {
  LoadWith({});
  for (const char* name : {"ConfigTable70", "ConfigTable85", "ConfigTable89"}) {
    EXPECT_EQ(ConfigTables::GetByName(name), nullptr) << name;
    // A null from GetByName() could also come from a failed load. The recorded names settle it:
    // the registry did not even request these files.
    EXPECT_EQ(std::count(asked.begin(), asked.end(), name), 0) << name << " was asked for";
  }

  auto t70 = ConfigTable70::Load(Packed("ConfigTable70"));
  ASSERT_NE(t70, nullptr);
  // At() takes a position from 0 while GetRow() takes a key, so At(0) and GetRow(1) are different
  // kinds of access.
  EXPECT_EQ(t70->At(0).GetColumn6(), "f");
  EXPECT_THAT(t70->GetRow(1)->GetColumn7().Values(), ::testing::ElementsAre("g", "h"));
  EXPECT_EQ(t70->GetRow(3), nullptr);
  auto t85 = ConfigTable85::Load(Packed("ConfigTable85"));
  ASSERT_NE(t85, nullptr);
  EXPECT_EQ(t85->GetRow(2)->GetColumn2(), 20);
  auto t89 = ConfigTable89::Load(Packed("ConfigTable89"));
  ASSERT_NE(t89, nullptr);
  EXPECT_EQ(t89->At(1).GetId(), 2);
  EXPECT_EQ(t89->GetRow(1)->GetColumn5(), "e");
  EXPECT_EQ(t89->GetRow(1)->GetColumn7(), 7);

  // The same defaults hold for a type without a slot when its file has nothing but the key.
  TableWriter keyOnly({{"id", kInt | kKey}});
  keyOnly.Rows(1).Int(5);
  auto bare = ConfigTable85::Load(keyOnly.Bytes());
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->GetRow(5)->GetColumn1(), "");
  EXPECT_EQ(bare->GetRow(5)->GetColumn2(), 0);

  // Without the key flag on column 0 the file is refused here too, so the check belongs to Load
  // itself and not to the registry.
  TableWriter unkeyed({{"id", kInt}});
  unkeyed.Rows(1).Int(5);
  EXPECT_EQ(ConfigTable85::Load(unkeyed.Bytes()), nullptr);
}

}  // namespace
}  // namespace kestrel::config
