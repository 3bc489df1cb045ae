// Ranking pages from the two reply kinds, the player's own entry and the store.
#include <gtest/gtest.h>

#include <limits>

#include "app/session/Ranking.h"
#include "app/session/SessionNames.h"
#include "battle/match/OwnedItemIds.h"
#include "session/ServerTime.h"
#include "config/ConfigTables.h"
#include "net/lobby/lobby.gen.h"
#include "session/DataRegistry.h"
#include "session/PlayerData.h"
#include "support/LogCapture.h"

namespace kestrel::app::testing {
namespace {

// Ids travel as text, which lets a test pass one that is no number. The name sits in a nested
// record, the score in the outer one.
std::shared_ptr<net::LobbyRecord012> Record(std::string id, int64_t score, std::string name = "p") {
  auto record = std::make_shared<net::LobbyRecord012>();
  record->SetField0(std::move(id));
  auto nested = std::make_shared<net::LobbyRecord011>();
  nested->SetField0(std::move(name));
  nested->SetField1(1);
  record->SetField1(nested);
  record->SetField2(score);
  return record;
}

// The server time is fixed at 1000 so that a page's expiry is an exact number. The player is 42
// with score 900 and second value 7, the figures used when a reply has no own record. TearDown
// clears the shared stores, the tables and the clock.
class RankingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session::ServerTime::GetInstance().SetTimestamp(1000);
    session::PlayerData& player = session::PlayerData::GetInstance();
    net::LobbyRecord079 me;
    me.SetField0("Me");
    me.SetField1(900);
    me.SetField2(7);
    player.SetFromRecord(42, &me);
  }
  void TearDown() override {
    RankingStore::GetInstance().Clear();
    session::PlayerData::GetInstance().Reset();
    session::DataRegistry::GetInstance().Clear();
    session::ServerTime::GetInstance().SetTimestamp(0);
    config::ConfigTables::Clear();
  }
  RankingService& Service() { return RankingService::GetInstance(); }
  RankingStore& Store() { return RankingStore::GetInstance(); }
};

TEST_F(RankingTest, KindTwoPagesSortByScoreAndFindThePlayerWithItsRank) {
  net::Lobby132Response reply;
  reply.SetField0(1);
  reply.SetField2({Record("7", 50), Record("42", 70, "Me"), Record("x9", 99)});
  kestrel::testing::LogCapture log;
  Service().StoreKind2Reply(reply);
  auto page = Store().Get(RankingKinds::kSecond, 1, 0);
  ASSERT_NE(page, nullptr);
  // "x9" has the highest score, but it is dropped before ranks are given, so 42 with 70 gets rank
  // 1 and 7 with 50 gets rank 2.
  ASSERT_EQ(page->GetCount(), 2);  // the record whose id is no number is skipped
  EXPECT_TRUE(log.Contains("x9"));
  EXPECT_EQ(page->entries[0].playerId, 42);
  EXPECT_EQ(page->entries[0].rank, 1);
  EXPECT_EQ(page->entries[1].rank, 2);
  // This reply kind has no own record here, so the own entry is found among the page's entries by
  // the player's id.
  ASSERT_TRUE(page->own.has_value());
  EXPECT_EQ(page->own->rank, 1);
  EXPECT_EQ(page->own->score, 70);
  // A page is good for 30 seconds from the server time at which it was stored: 1000 + 30.
  EXPECT_EQ(page->expiresAt, 1030);
  EXPECT_EQ(page->key, RankingKey::Pack(1, 0));
}

TEST_F(RankingTest, KindOnePagesTakeTheRankListAndTheOwnRecordOrComputeIt) {
  net::Lobby107Response reply;
  reply.SetField0(1);
  reply.SetField2({Record("7", 50), Record("8", 40)});
  reply.SetField3({5});  // shorter than the records
  Service().StoreKind1Reply(reply);
  auto page = Store().Get(RankingKinds::kFirst, 1, 0);
  ASSERT_NE(page, nullptr);
  // Ranks come from the reply's list by position. A record past the end of the list gets -1 and
  // still stays on the page.
  EXPECT_EQ(page->entries[0].rank, 5);
  EXPECT_EQ(page->entries[1].rank, -1);
  // No own record in the reply: from the profile and the statistics section.
  ASSERT_TRUE(page->own.has_value());
  EXPECT_EQ(page->own->score, 900);
  EXPECT_EQ(page->own->value2, 7);
  EXPECT_EQ(page->own->rank, -1);
  EXPECT_EQ(page->own->name, "Me");

  // An own record in the reply takes precedence over the profile: score 12 replaces 900, and the
  // rank comes from field 4.
  reply.SetField5(Record("42", 12));
  reply.SetField4(3);
  Service().StoreKind1Reply(reply);
  page = Store().Get(RankingKinds::kFirst, 1, 0);
  EXPECT_EQ(page->own->rank, 3);
  EXPECT_EQ(page->own->score, 12);
}

TEST_F(RankingTest, OwnEntriesByType) {
  session::PlayerData& player = session::PlayerData::GetInstance();
  player.SetSection(SessionNames::kMatchStatisticsSection, {{1, 8}, {2, 3}, {23, 4}, {101, 5000000000}});
  auto two = RankingService::OwnEntry(2, 0);
  ASSERT_TRUE(two.has_value());
  // Key 2 over key 1 in thousandths: 3 * 1000 / 8 = 375.
  EXPECT_EQ(two->value2, 375);
  EXPECT_EQ(two->value1, 8);
  EXPECT_EQ(two->value3, 4);
  EXPECT_EQ(two->extraA, 5000000000);
  // Without key 1 the divisor would be zero, and the ratio is given as 0.
  player.SetSection(SessionNames::kMatchStatisticsSection, {{2, 3}});  // no matches counted
  EXPECT_EQ(RankingService::OwnEntry(2, 0)->value2, 0);
  // 10^17 * 1000 is 10^20, more than 64 bits hold, so the result stops at the largest value
  // instead of wrapping round.
  player.SetSection(SessionNames::kMatchStatisticsSection, {{1, 1}, {2, 100000000000000000}});
  EXPECT_EQ(RankingService::OwnEntry(2, 0)->value2, std::numeric_limits<int64_t>::max()) << "a ratio beyond 64 bits";

  // Type 3 keeps a section for each sub id, named by the prefix and the number, so sub id 4 reads
  // this one and 5 finds none.
  player.SetSection(std::string(SessionNames::kSubStatisticsPrefix) + "4", {{1, 60}, {2, 6}, {3, 3}, {4, 10}});
  auto three = RankingService::OwnEntry(3, 4);
  EXPECT_EQ(three->score, 60);
  EXPECT_EQ(three->value2, 3);
  // 10 / 3 in thousandths, with the rest dropped.
  EXPECT_EQ(three->value3, 3333);
  EXPECT_EQ(RankingService::OwnEntry(3, 5)->score, 0);  // no record: id, name and rank only

  // Type 4 looks up each owned item's kind in the skin table, so the tables have to be loaded
  // first.
  config::ConfigTables::SetTableFolder(KESTREL_PACKED_TABLES_DIR);
  config::ConfigTables::LoadAllTables();
  // Sample skins: 102 kind 3, 202 kind 2, 301 kind 1, 10011 kind 4, 9001 kind 5; 77 has no row.
  battle::OwnedItemIds::GetInstance().Set({102, 202, 301, 10011, 9001, 9001, 77});
  session::PlayerData::AddPermanentCharacterId(1);  // a character, which no skin row names
  kestrel::testing::LogCapture log;
  auto four = RankingService::OwnEntry(4, 0);
  // The entry is already computed. TearDown does not clear the owned ids, so they are emptied
  // here.
  battle::OwnedItemIds::GetInstance().Clear();
  // Seven ids are given; the repeated 9001 and the unknown 77 fall away, which leaves 5. The three
  // values below split that total: 3 + 1 + 1.
  EXPECT_EQ(four->score, 5);  // 9001 is owned once
  EXPECT_EQ(four->value1, 3);
  EXPECT_EQ(four->value2, 1);
  EXPECT_EQ(four->value3, 1);
  EXPECT_EQ(log.Count("no cosmetic item 77"), 1);
  EXPECT_EQ(log.Errors(), 1) << "the owned characters are not counted as cosmetics";

  EXPECT_FALSE(RankingService::OwnEntry(5, 0).has_value());
}

TEST_F(RankingTest, TheStoreReplacesAPageOnceAndTypeThreeNeedsASubId) {
  std::vector<std::array<int, 3>> changes;
  Callback<int, int, int> listen([&](int kind, int type, int sub) { changes.push_back({kind, type, sub}); });
  Store().AddChangedListener(listen);
  net::Lobby132Response reply;
  reply.SetField0(3);
  // Type 3 needs a sub id above zero to name its page; with 0 nothing is stored, no listener runs
  // and one message is logged.
  reply.SetField3(0);
  kestrel::testing::LogCapture log;
  Service().StoreKind2Reply(reply);
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(log.Count("sub id"), 1);
  reply.SetField3(6);
  Service().StoreKind2Reply(reply);
  Service().StoreKind2Reply(reply);
  // Storing the same page again tells the listeners each time, but the store still holds one page
  // for that key.
  EXPECT_EQ(changes, (std::vector<std::array<int, 3>>{{2, 3, 6}, {2, 3, 6}}));
  EXPECT_EQ(Store().GetPages().at(RankingKinds::kSecond).size(), 1u);
  // Clearing drops the listeners too.
  Store().Clear();
  Service().StoreKind2Reply(reply);
  // The page is stored once more after the clear, yet the count stays at 2 because the listener is
  // gone.
  EXPECT_EQ(changes.size(), 2u);
}

}  // namespace
}  // namespace kestrel::app::testing
