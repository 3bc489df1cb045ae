#include "util/TeamRegistry.h"

#include <gtest/gtest.h>

namespace kestrel::util {
namespace {

std::shared_ptr<TeamEntry> Entry(int64_t id, int32_t slot = -1) {
  auto e = std::make_shared<TeamEntry>();
  e->id = id;
  e->slot = slot;
  return e;
}

TEST(TeamRegistryTest, RoundResultsCountForOneSideAndResetNeedsSomethingToClear) {
  TeamRegistry r;
  r.SetLastBattleMessage(std::any(1));
  r.Reset();
  EXPECT_TRUE(r.GetLastBattleMessage().has_value()) << "scores 0 and no callback: nothing happens";

  r.CountRoundResult(true);
  r.CountRoundResult(true);
  r.CountRoundResult(false);
  EXPECT_EQ(r.GetOwnScore(), 2);
  EXPECT_EQ(r.GetOtherScore(), 1);
  r.SetLoaded(true);
  r.SetAhead(true);
  r.SetPlayerSlot(7, 3);
  r.GetTeams().First()[7] = Entry(7, 3);
  r.Reset();
  EXPECT_FALSE(r.IsLoaded());
  EXPECT_EQ(r.GetOwnScore(), 0);
  EXPECT_EQ(r.GetOtherScore(), 0);
  EXPECT_TRUE(r.GetTeams().IsEmpty());
  EXPECT_FALSE(r.GetLastBattleMessage().has_value());
  EXPECT_TRUE(r.IsAhead()) << "the ahead flag stays";
  EXPECT_EQ(r.GetPlayerSlot(7), 3) << "the slot map stays";

  r.SetChangedCallback([] {});
  r.SetLastRoomMessage(std::any(2));
  r.Reset();
  EXPECT_FALSE(r.GetLastRoomMessage().has_value()) << "a callback alone is enough to reset";
}

TEST(TeamRegistryTest, TheBattleStartFillsTheLocalSidesListAndTheSlots) {
  const std::vector<StartSlot> first = {{11, 0}, {12, 1}};
  const std::vector<StartSlot> second = {{21, 4}};
  TeamRegistry r;
  r.FillOwnFromBattleStart(3, first, second);
  EXPECT_EQ(r.GetCount(), 0) << "only sides 1 and 2";
  r.FillOwnFromBattleStart(2, first, second);
  ASSERT_EQ(r.GetTeams().First().size(), 1u);
  EXPECT_EQ(r.GetTeams().First().at(21)->slot, 4);
  EXPECT_EQ(r.GetPlayerSlot(21), 4);
  EXPECT_EQ(r.GetPlayerSlot(11), -1);
  r.FillOwnFromBattleStart(1, first, second);
  EXPECT_EQ(r.GetCount(), 3);
  EXPECT_EQ(r.GetPlayerSlot(12), 1);
  r.ClearHolders();
  r.ClearPlayerSlots();
  EXPECT_EQ(r.GetPlayerSlot(12), -1);
}

TEST(TeamRegistryTest, MergeKeepsTheFirstPairsEntriesAsClones) {
  TeamPair a;
  a.First()[1] = Entry(1, 5);
  TeamPair b;
  b.First()[1] = Entry(1, 9);
  b.First()[2] = Entry(2, 6);
  b.Second()[3] = Entry(3, 7);
  TeamPair m = TeamPair::Merge(a, b);
  EXPECT_EQ(m.First().at(1)->slot, 5) << "a wins";
  EXPECT_EQ(m.First().at(2)->slot, 6);
  EXPECT_EQ(m.Second().at(3)->slot, 7);
  EXPECT_NE(m.First().at(1).get(), a.First().at(1).get()) << "clones";
  m.ClearSlots();
  EXPECT_EQ(m.First().at(2)->slot, -1);
  EXPECT_EQ(b.First().at(2)->slot, 6);
}

}  // namespace
}  // namespace kestrel::util
