// Reward collections over the packed sample reward tables: the full list,
// default pairs, the bar, update pushes, claim answers and the indicator.

#include <gtest/gtest.h>

#include "config/ConfigTables.h"
#include "config/SampleTables.h"
#include "session/RewardTrackManager.h"
#include "support/LogCapture.h"

namespace kestrel::session {
namespace {

// Sample entries: slot tasks 1-3; milestones 11, 12, 13 with marks 10, 30,
// 20; level rewards 21 (level 1, track 1), 22 (level 1, track 2, amount 5),
// 23 (level 2, track 1), 24 (level 2, track 3, amount 5), 25 (level 3,
// track 2, requirement without a row); 30 of another type.
class Rewards : public ::testing::Test {
 protected:
  // The tables are loaded once for the whole suite, while gtest builds a new fixture, and so an
  // empty manager, for each test.
  static void SetUpTestSuite() { config::testing::LoadSampleTables(); }
  void LoadFullList() {
    // A record reads as id, amount, slot, state: {1, 3, 2, 2} comes back as entry 1 with amount 3
    // in state 2, and its slot 2 puts it after entry 2, which has slot 1. Id 999 has no row and id
    // 30 is of another type, so neither reaches a collection.
    const RewardRecord records[] = {
        {1, 3, 2, 2}, {2, 0, 1, 1},  {3, 0, 3, 1},  {11, 12, 0, 1}, {12, 25, 0, 1}, {13, 18, 0, 1},
        {21, 0, 0, 3}, {22, 4, 0, 1}, {999, 0, 0, 2}, {30, 0, 0, 2},
    };
    manager.ApplyState(records);
  }
  const TrackRewardPair& Pair(int32_t level) const { return manager.Pairs().at(level); }
  RewardTrackManager manager;
};

TEST_F(Rewards, FullListBuildsSortedCollectionsAndDefaults) {
  kestrel::testing::LogCapture log;
  LoadFullList();
  EXPECT_EQ(log.Count(engine::LogType::Error, "no reward entry 999"), 1u) << log.Dump();
  EXPECT_EQ(log.Errors(), 1u) << "other types are skipped silently";
  ASSERT_TRUE(manager.IsReady());

  ASSERT_EQ(manager.Levels().size(), 3u);
  EXPECT_EQ(manager.Levels()[0].Id, 2) << "by slot number";
  EXPECT_EQ(manager.Levels()[1].Id, 1);
  EXPECT_EQ(manager.Levels()[1].Amount, 3);

  ASSERT_EQ(manager.Tasks().size(), 3u);
  EXPECT_EQ(manager.Tasks()[0].Id, 11);
  EXPECT_EQ(manager.Tasks()[1].Id, 13);
  EXPECT_EQ(manager.Tasks()[2].Threshold, 30);
  // The table holds the marks as 10, 30, 20, so the sorted result moves entry 13 (mark 20) ahead
  // of entry 12 (mark 30).
  EXPECT_EQ(manager.Thresholds(), (std::vector<int32_t>{10, 20, 30}));
  EXPECT_EQ(manager.MaxThreshold(), 30);
  // The largest of the milestone amounts 12, 25 and 18, whichever position it comes from.
  EXPECT_EQ(manager.MaxAmount(), 25);

  ASSERT_EQ(manager.Pairs().size(), 3u);
  EXPECT_EQ(Pair(1).SideOneId, 21);
  EXPECT_EQ(Pair(1).SideOneState, 3);
  EXPECT_EQ(Pair(1).OtherSideId, 22);
  EXPECT_EQ(Pair(1).OtherSideValue, 4);
  // Levels without records: both rows of level 2 (track 3 goes to the second place), and level 3.
  EXPECT_EQ(Pair(2).SideOneId, 23);
  EXPECT_EQ(Pair(2).SideOneState, kRewardDefault);
  EXPECT_EQ(Pair(2).OtherSideId, 24);
  EXPECT_EQ(Pair(2).OtherSideState, kRewardDefault);
  EXPECT_EQ(Pair(2).OtherSideValue, 0);
  EXPECT_EQ(Pair(3).OtherSideId, 25);
  // Level 3 has a row for track 2 alone, so the id on the first side stays 0.
  EXPECT_EQ(Pair(3).SideOneId, 0);
}

TEST_F(Rewards, PushesWaitForTheFullListAndIgnoreSlotsOutsideTheTasks) {
  const RewardRecord early[] = {{3, 7, 3, 2}};
  manager.ApplyChanges(early);
  EXPECT_TRUE(manager.Levels().empty());

  LoadFullList();
  kestrel::testing::LogCapture log;
  // Slots 0 and 4 lie outside the three slot tasks, so the first two records must not touch entry
  // 3; the third names slot 3 and applies. Id 26 is not among the sample entries listed above, yet
  // the push logs no error for it, while the full list logs one for 999.
  const RewardRecord push[] = {{3, 5, 0, 2}, {3, 5, 4, 2}, {3, 7, 3, 2}, {12, 40, 0, 2}, {24, 9, 0, 2}, {26, 1, 1, 2}};
  manager.ApplyChanges(push);
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();
  EXPECT_EQ(manager.Levels()[0].Id, 2) << "slots 0 and 4 changed nothing";
  EXPECT_EQ(manager.Levels()[2].Amount, 7);
  EXPECT_EQ(manager.Levels()[2].State, 2);
  EXPECT_EQ(manager.Tasks()[2].Amount, 40);
  EXPECT_EQ(manager.MaxAmount(), 40) << "the bar follows";
  EXPECT_EQ(Pair(2).OtherSideState, 2);
  EXPECT_EQ(Pair(2).OtherSideValue, 9);
}

TEST_F(Rewards, ClaimsMarkEntriesClaimed) {
  LoadFullList();
  manager.ApplyClaim(5, 22);
  EXPECT_EQ(Pair(1).OtherSideState, 1) << "an error code changes nothing";
  manager.ApplyClaim(0, 22);
  EXPECT_EQ(Pair(1).OtherSideState, kRewardClaimed);
  // The record had brought 4; the claim raises it to the required 5, so a claimed reward reads as
  // complete without a further push.
  EXPECT_EQ(Pair(1).OtherSideValue, 5) << "the requirement's amount";
  manager.ApplyClaim(0, 25);
  EXPECT_EQ(Pair(3).OtherSideState, kRewardClaimed);
  EXPECT_EQ(Pair(3).OtherSideValue, 0) << "no requirement row: the progress stays";
  manager.ApplyClaim(0, 1);
  EXPECT_EQ(manager.Levels()[1].State, kRewardClaimed);
  manager.ApplyClaim(0, 13);
  EXPECT_EQ(manager.Tasks()[1].State, kRewardClaimed);
  manager.ApplyClaim(0, 999);  // no row: nothing
}

TEST_F(Rewards, IndicatorScansPairsUpToTheFirstLevelAboveThePlayers) {
  LoadFullList();
  EXPECT_TRUE(manager.RefreshFlag(1)) << "slot task 1 is claimable";
  manager.ApplyClaim(0, 1);
  // No state 2 is left: slot tasks 2 and 3 and the milestones are in state 1, and the pairs hold
  // 3, 1 or the default. Even level 5, above the last pair, finds nothing.
  EXPECT_FALSE(manager.RefreshFlag(5));

  // Entry 25 sits on level 3. For a player on level 1 the scan looks at levels 1 and 2 and ends;
  // for level 2 it goes on to level 3 and finds the claimable state.
  const RewardRecord third[] = {{25, 0, 0, 2}};
  manager.ApplyChanges(third);
  EXPECT_FALSE(manager.RefreshFlag(1)) << "the scan stops after level 2, the first above level 1";
  EXPECT_TRUE(manager.RefreshFlag(2));
  EXPECT_TRUE(manager.HasClaimable());

  const RewardRecord second[] = {{23, 0, 0, 2}};
  manager.ApplyChanges(second);
  EXPECT_TRUE(manager.RefreshFlag(1)) << "the first level above the player's is still looked at";
  manager.Reset();
  EXPECT_FALSE(manager.IsReady());
  EXPECT_FALSE(manager.HasClaimable());
}

}  // namespace
}  // namespace kestrel::session
