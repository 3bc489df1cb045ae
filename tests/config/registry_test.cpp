// The registry: load order, the loader hook and the folder reader, the two
// derived constants, and what happens to missing, refused and broken files.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>

#include "TableWriter.h"
#include "config/ConfigTables.h"
#include "config/tables/misc_tables.gen.h"
#include "core/Refusals.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestrel::config {
namespace {

using testing::kFloat;
using testing::kInt;
using testing::kKey;
using testing::TableWriter;

// Runs the registry against table files built in memory. A test fills the fixture's files map,
// calls LoadAllTables, and then reads the getters, the log and the list of names the loader was
// asked for. The registry's state is static, so the fixture clears it on both sides of each test.
// Constants packs id and value pairs into table bytes, and its callers give the ids in rising key
// order. The folder test stands outside the fixture because it needs the default loader.
std::vector<uint8_t> Constants(std::initializer_list<std::pair<int32_t, float>> rows) {
  TableWriter w({{"id", kInt | kKey}, {"value", kFloat}});
  w.Rows(rows.size());
  for (auto [id, v] : rows) w.Int(id).Float(v);
  return w.Bytes();
}

class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    ConfigTables::Clear();
    ConfigTables::SetBytesLoader([this](const std::string& name) -> std::optional<std::vector<uint8_t>> {
      // The name is noted before the lookup, so requests for absent files are recorded too.
      asked.push_back(name);
      auto it = files.find(name);
      // nullopt means the file is missing, which differs from a file that exists with no bytes.
      if (it == files.end()) return std::nullopt;
      return it->second;
    });
  }
  void TearDown() override {
    // The hook holds a pointer to this fixture, so leaving it set would let a later load call into
    // a destroyed object. An empty function also brings back the folder reader that the
    // RegistryFolder test uses.
    ConfigTables::SetBytesLoader({});
    ConfigTables::Clear();
  }

  // Entries stay between loads within one test; a changed or erased entry takes effect at the next
  // LoadAllTables.
  std::map<std::string, std::vector<uint8_t>> files;
  std::vector<std::string> asked;
};

TEST_F(Registry, HoldsTheNinetyOneSlotsInLoadOrder) {
  auto slots = detail::RegistrySlots();
  ASSERT_EQ(slots.size(), 91u);
  EXPECT_STREQ(slots[0].Name, "CharacterTable");
  EXPECT_STREQ(slots[23].Name, "ConstantTable");
  EXPECT_STREQ(slots[60].Name, "ConfigTable73");
  EXPECT_STREQ(slots[90].Name, "ConfigTable24");
  for (size_t i = 0; i < slots.size(); ++i) {
    // Position counts from 1 and the index from 0, so the deriving slot at index 60 has position
    // 61. ConstantTable, at index 23, comes before it in load order.
    EXPECT_EQ(slots[i].Position, static_cast<int>(i + 1));
    EXPECT_EQ(slots[i].DerivesConstants, i == 60) << slots[i].Name;
  }
  // Units that are never registered have no slot.
  for (const char* name : {"ConfigTable29", "ConfigTable70", "ConfigTable85", "ConfigTable89"}) {
    for (const auto& s : slots) EXPECT_STRNE(s.Name, name);
  }
}

TEST_F(Registry, AsksForEveryBuiltUnitInSlotOrder) {
  const size_t before = ConfigTables::LoadCount();
  ConfigTables::LoadAllTables();
  std::vector<std::string> expected;
  for (const auto& s : detail::RegistrySlots()) {
    // Slots without a Load function are passed over, so they must be left out of the expected
    // names.
    if (s.Load) expected.push_back(s.File);
  }
  EXPECT_EQ(asked, expected);
  // The count goes up once for the whole pass, not once per table, even though no file was found
  // here.
  EXPECT_EQ(ConfigTables::LoadCount(), before + 1);
}

// The cases tell truncation from its neighbours: 99.99 gives 99 where rounding would give 100, and
// -2.9 gives -2 where rounding down would give -3.
TEST_F(Registry, DerivesConstantsTruncatedTowardZero) {
  struct Case {
    float v8, v6;
    int c8, c6;
  } cases[] = {{100.0f, 99.99f, 100, 99}, {2.9f, -2.9f, 2, -2}, {-0.5f, 0.0f, 0, 0}, {99.9f, -2.5f, 99, -2}};
  for (const Case& c : cases) {
    files["ConstantTable"] = Constants({{1, 5.0f}, {6, c.v6}, {8, c.v8}});
    ConfigTables::LoadAllTables();
    EXPECT_EQ(ConfigTables::GetConstantValue8(), c.c8);
    EXPECT_EQ(ConfigTables::GetConstantValue6(), c.c6);
  }
  ASSERT_NE(ConfigTables::GetConstantTable(), nullptr);
  // Only the derived constants are truncated; the row keeps its float.
  EXPECT_EQ(ConfigTables::GetConstantTable()->GetRow(1)->GetValue(), 5.0f);
}

TEST_F(Registry, MissingConstantsAreZeroWithAnError) {
  files["ConstantTable"] = Constants({{6, 7.0f}, {8, 9.0f}});
  ConfigTables::LoadAllTables();
  // Non-zero values come first, so the zeros seen later show a reset and not a value that was
  // never set.
  ASSERT_EQ(ConfigTables::GetConstantValue8(), 9);

  kestrel::testing::LogCapture log;
  files["ConstantTable"] = Constants({{6, 7.5f}});
  ConfigTables::LoadAllTables();
  EXPECT_EQ(ConfigTables::GetConstantValue8(), 0);
  // A missing row 8 doesn't stop row 6 from being derived: 7.5 becomes 7.
  EXPECT_EQ(ConfigTables::GetConstantValue6(), 7);
  EXPECT_EQ(log.Count(engine::LogType::Error, "no row 8"), 1u) << log.Dump();

  files.erase("ConstantTable");
  ConfigTables::LoadAllTables();
  EXPECT_EQ(ConfigTables::GetConstantTable(), nullptr);
  EXPECT_EQ(ConfigTables::GetConstantValue8(), 0);
  // Without the table, the 7 from the previous load must not survive.
  EXPECT_EQ(ConfigTables::GetConstantValue6(), 0);
  EXPECT_EQ(log.Count(engine::LogType::Error, "config table file not found: ConstantTable"), 1u) << log.Dump();
}

TEST_F(Registry, RefusedFileLeavesItsSlotEmptyAndLoadingGoesOn) {
  kestrel::testing::LogCapture log;
  // The refusal list outlives a load, so an old entry could satisfy the check below. It is cleared
  // again at the end to keep this entry out of other tests.
  Refusals::Clear();
  TableWriter bad({{"id", kInt | kKey}}, /*format=*/2);
  bad.Rows(0);
  files["ConstantTable"] = bad.Bytes();
  ConfigTables::LoadAllTables();
  EXPECT_EQ(ConfigTables::GetConstantTable(), nullptr);
  EXPECT_TRUE(log.Contains("config table ConstantTable refused: format byte 2")) << log.Dump();
  // Named for the run's summary, beside the tables whose files are missing.
  bool named = false;
  for (const Refusals::Entry& e : Refusals::All()) {
    if (e.kind == Refusals::Kind::Table && e.name == "ConstantTable") named = e.reason.find("format byte 2") != std::string::npos;
  }
  EXPECT_TRUE(named);
  Refusals::Clear();
  // The last slot that has a Load function, which need not be the last slot.
  std::string lastBuilt;
  for (const auto& s : detail::RegistrySlots()) {
    if (s.Load) lastBuilt = s.File;
  }
  EXPECT_EQ(asked.back(), lastBuilt) << "the tables after it still load";
}

// Unlike a refused format byte, which only empties one slot, an unknown column type ends the whole
// pass with an exception that leaves LoadAllTables.
TEST_F(Registry, UnknownTypeCodeStopsLoadingNamingTheTable) {
  TableWriter odd({{"id", kInt | kKey}, {"x", 0x09}});
  odd.Rows(0);
  files["ConstantTable"] = odd.Bytes();
  kestrel::testing::LogCapture log;
  try {
    ConfigTables::LoadAllTables();
    FAIL() << "no error";
  } catch (const TableFormatError& e) {
    EXPECT_NE(std::string(e.what()).find("ConstantTable"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(log.Contains("config table ConstantTable")) << log.Dump();
  EXPECT_EQ(asked.back(), "ConstantTable") << "no table after it is asked for";
}

TEST_F(Registry, SecondLoadGivesFreshTables) {
  files["ConstantTable"] = Constants({{6, 1.0f}, {8, 2.0f}});
  ConfigTables::LoadAllTables();
  auto first = ConfigTables::GetConstantTable();
  // This raw pointer stays valid through the second load only because first still shares ownership
  // of the old table.
  const ConstantRow* row = first->GetRow(8);
  ConfigTables::LoadAllTables();
  auto second = ConfigTables::GetConstantTable();
  EXPECT_NE(first, second);
  // The old rows are still alive, so their memory can't have been reused and different addresses
  // prove new rows.
  EXPECT_NE(second->GetRow(8), row);
  EXPECT_EQ(row->GetValue(), 2.0f) << "a table obtained before stays valid";
  // GetByName doesn't know the table's type and returns a pointer to void, hence the cast before
  // comparing.
  EXPECT_EQ(ConfigTables::GetByName("ConstantTable"), std::static_pointer_cast<void>(second));
}

TEST(RegistryFolder, DefaultLoaderReadsTableFilesFromTheFolder) {
  kestrel::testing::TempDir dir;
  auto bytes = Constants({{6, 3.0f}, {8, 4.0f}});
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the load reads the file.
  std::ofstream(dir.path() / "ConstantTable.tbl", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ConfigTables::SetTableFolder(dir.path().string());
  ConfigTables::LoadAllTables();
  EXPECT_EQ(ConfigTables::GetConstantValue8(), 4);
  EXPECT_EQ(ConfigTables::LoadTableBytes("NoSuchTable"), std::nullopt);
}

}  // namespace
}  // namespace kestrel::config
