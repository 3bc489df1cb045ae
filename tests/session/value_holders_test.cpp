/*
 * Checks the small value stores of the session: a table of numbers by id, the last held lobby
 * message and the named tables of string keys. The first two are singletons, so their tests empty
 * them before they end. The named tables are filled from lobby records, where later data wins over
 * earlier data, and reading something absent gives zero or null without creating it.
 */
#include "session/ValueHolders.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/lobby/lobby.gen.h"

namespace kestrel::session {
namespace {

// Builds a record from a name and its key and value pairs. Order and repeated keys are kept, which
// the tests on later keys rely on.
std::shared_ptr<net::LobbyRecord009> Record(const std::string& name,
                                            std::vector<std::pair<std::string, int64_t>> pairs) {
  auto record = std::make_shared<net::LobbyRecord009>();
  record->SetField0(name);
  std::vector<std::shared_ptr<net::LobbyRecord016>> list;
  for (auto& [key, value] : pairs) {
    list.push_back(std::make_shared<net::LobbyRecord016>());
    list.back()->SetField0(key);
    list.back()->SetField1(value);
  }
  record->SetField1(list);
  return record;
}

TEST(ValueHoldersTest, IdValuesAndTheCarriedValueStartAtZero) {
  IdValueTable& table = IdValueTable::GetInstance();
  // The id 2^40 doesn't fit in 32 bits, so the table's keys have to be 64 bits wide.
  EXPECT_EQ(table.GetValue(1LL << 40), 0.0f);
  table.SetValue(1LL << 40, 1.0f);
  table.SetValue(1LL << 40, 0.5f);
  EXPECT_EQ(table.GetValue(1LL << 40), 0.5f);
  table.Clear();
  EXPECT_EQ(table.GetValue(1LL << 40), 0.0f);
}

TEST(ValueHoldersTest, TheHeldMessageKeepsOnly1032AndAlwaysRaisesItsEvent) {
  HeldLobbyMessage& held = HeldLobbyMessage::GetInstance();
  int raised = 0;
  Callback<> onChanged([&] { ++raised; });
  held.AddChangedHandler(onChanged);

  net::Lobby1032Request message;
  auto first = std::make_shared<net::LobbyRecord111>();
  first->SetField2({4, 9});
  message.SetField0(first);
  held.Store(&message);
  EXPECT_EQ(raised, 1);
  ASSERT_TRUE(held.GetMessage());
  EXPECT_TRUE(held.Contains(9));
  EXPECT_FALSE(held.Contains(5));
  // The record is shared by pointer, so copying just the outer message would let this edit show
  // through. Store has to copy the nested record too.
  first->SetField2({5});
  EXPECT_FALSE(held.Contains(5)) << "a copy is held";

  net::Lobby1031Request other;
  held.Store(&other);
  EXPECT_EQ(raised, 2);
  EXPECT_FALSE(held.GetMessage()) << "another type clears the held message";
  EXPECT_FALSE(held.Contains(9));
  held.SetMessage(std::make_shared<net::Lobby1032Request>());
  EXPECT_FALSE(held.Contains(9)) << "no first record";
  EXPECT_EQ(raised, 2) << "setting raises nothing";

  held.ClearHandlers();
  held.Store(&message);
  EXPECT_EQ(raised, 2);
  held.ClearMessage();
}

TEST(ValueHoldersTest, NamedTablesLoadFromRecordsAndCreateOnSet) {
  NamedValueTableSet set;
  // The second "counters" record replaces the first as a whole and is not merged, so key "7" then
  // reads 0. The null record is skipped, which leaves two tables: "counters" and "other".
  std::vector<std::shared_ptr<net::LobbyRecord009>> records = {
      Record("counters", {{"7", 70}, {"8", 80}, {"7", 71}}), Record("other", {}), nullptr,
      Record("counters", {{"1", 10}})};
  set.Load(&records);
  EXPECT_EQ(set.Count(), 2u);
  EXPECT_EQ(set.Get("counters", "7"), 0) << "the later record of the name replaced the table";
  EXPECT_EQ(set.Find("counters")->GetByNumber(1), 10);
  EXPECT_EQ(set.Get("missing", "1"), 0);
  // The Get above returned 0 and still made no table; Set below is what creates one.
  EXPECT_EQ(set.Find("missing"), nullptr);
  set.Set("missing", "1", 5);
  EXPECT_EQ(set.Get("missing", "1"), 5);

  NamedValueTable table("t");
  table.Fill(*records[0]);
  EXPECT_EQ(table.Get("7"), 71) << "a later key wins";
  // The stale key shows that CopyTo replaces the target's contents instead of adding to them.
  std::map<std::string, int64_t> copy = {{"stale", 1}};
  EXPECT_TRUE(table.CopyTo(&copy));
  EXPECT_EQ(copy, (std::map<std::string, int64_t>{{"7", 71}, {"8", 80}}));
  EXPECT_FALSE(table.CopyTo(nullptr));

  // A null list still empties the set, so the old tables don't survive a load without data.
  set.Load(nullptr);
  EXPECT_EQ(set.Count(), 0u);
}

}  // namespace
}  // namespace kestrel::session
