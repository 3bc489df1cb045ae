/*
 * Checks the process-wide cache of player infos, which static setters fill and instance methods
 * read and remove from. Set creates or updates an entry in place, while the single-value setters
 * need one that is already there. The fixture clears the cache after each test because it is
 * shared.
 */
#include <gtest/gtest.h>

#include <memory>

#include "session/ServerDataManagers.h"
#include "support/LogCapture.h"

namespace kestrel::session {
namespace {

class PlayerInfoCacheTest : public ::testing::Test {
 protected:
  ~PlayerInfoCacheTest() override { cache.Clear(); }
  PlayerInfoCache& cache = PlayerInfoCache::GetInstance();
};

// An entry needs a nonzero id and at least one of value C and text C.
TEST_F(PlayerInfoCacheTest, EntriesWithoutTheirPairOrIdAreNotStored) {
  struct Case {
    int64_t id;
    int64_t valueC;
    const char* textC;
  } refused[] = {{0, 5, "x"}, {7, 0, ""}};
  for (const Case& c : refused) {
    // A new capture for each case keeps the warning count at one per refusal.
    kestrel::testing::LogCapture log;
    PlayerInfoCache::Set(c.id, "name", 1, c.valueC, c.textC, "", 2);
    EXPECT_EQ(cache.Count(), 0);
    EXPECT_EQ(log.Count(engine::LogType::Warning, "not stored"), 1u) << log.Dump();
  }
  // Text C alone is enough, even with value C at 0.
  PlayerInfoCache::Set(7, "", 1, 0, "text only", "", 2);
  ASSERT_NE(cache.TryGet(7), nullptr);
  EXPECT_EQ(cache.TryGet(7)->name, "") << "an empty name is stored";
}

TEST_F(PlayerInfoCacheTest, UpdatesKeepAnEarlierTextDUnlessANewOneComes) {
  PlayerInfoCache::Set(7, "Ann", 1, 2, "c", "first", 3);
  PlayerInfoCache::Set(7, "Ann B", 4, 5, "c2", "", 6);
  std::shared_ptr<PlayerInfo> e = cache.TryGet(7);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->name, "Ann B");
  // All three numbers come from the second call: 4 + 5 + 6.
  EXPECT_EQ(e->valueB + e->valueC + e->valueD, 15);
  EXPECT_EQ(e->textD, "first");
  PlayerInfoCache::Set(7, "Ann B", 4, 5, "c2", "second", 6);
  // The pointer was fetched before this update, so seeing the new text shows that the entry is
  // changed and not replaced.
  EXPECT_EQ(e->textD, "second");
  EXPECT_EQ(cache.Count(), 1);

  PlayerInfoCache::SetValueB(7, 9);
  PlayerInfoCache::SetValueC(7, 0, "only text");
  EXPECT_EQ(e->valueB, 9);
  EXPECT_EQ(e->textC, "only text");
}

TEST_F(PlayerInfoCacheTest, UnknownIdsAndReplacedEntriesAreLogged) {
  kestrel::testing::LogCapture log;
  PlayerInfoCache::SetValueB(8, 1);
  PlayerInfoCache::SetValueC(8, 1, "");
  PlayerInfoCache::SetValueC(8, 0, "");
  // Each of the three calls logs an error for the unknown id, including the one whose pair is
  // empty.
  EXPECT_EQ(log.Errors(), 3u);
  EXPECT_EQ(cache.Count(), 0) << "nothing was created";

  cache.Add(std::make_shared<PlayerInfo>(8));
  auto second = std::make_shared<PlayerInfo>(8);
  cache.Add(second);
  cache.Add(nullptr);
  EXPECT_EQ(log.Errors(), 4u);
  // The later entry with the same id wins, and adding null afterwards does not disturb it.
  EXPECT_EQ(cache.TryGet(8), second);
  EXPECT_TRUE(cache.Remove(8));
  EXPECT_FALSE(cache.Remove(8));
}

}  // namespace
}  // namespace kestrel::session
