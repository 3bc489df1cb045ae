// The server-data managers against the loopback lobby peer: activities with
// rewards, tasks and notices; the reward track; character loadouts; timed
// prompts; seen flags and the player-data answer.
#include <gtest/gtest.h>

#include <algorithm>

#include "SessionFixture.h"
#include "config/tables/character_tables.gen.h"
#include "config/tables/equipment_tables.gen.h"
#include "config/tables/item_use_tables.gen.h"
#include "config/tables/presentation_tables.gen.h"
#include "config/tables/reward_tables.gen.h"
#include "config/tables/weapon_part_tables.gen.h"
#include "app/session/ErrorCodeHints.h"
#include "core/ResultCodeHint.h"
#include "core/TimeText.h"
#include "engine/PlayerPrefs.h"
#include "battle/match/BattleScriptModule.h"
#include "net/lobby/lobby.gen.h"
#include "script/reddot/RedDotTree.h"
#include "session/ActivityManager.h"
#include "session/AppHooks.h"
#include "session/LoadoutManager.h"
#include "session/RewardTrackManager.h"
#include "session/TimedPromptQueue.h"
#include "session/player/PlayerEntries.h"
#include "session/player/SeenFlagTracker.h"
#include "support/LogCapture.h"

namespace kestrel::app::testing {
namespace {

using namespace session;

// Feeds config tables and server messages, built by small factories, into the session managers and
// checks their state, the requests they send and what Lua sees. The usual path is to fill the
// tables, script the loopback peer's answers, sign in, send a request and pump until the effect
// shows. Tables have to be in place before a message is applied, because entries are built by
// looking up rows by id. Managers and tables are shared between tests, so the fixture and the
// tests reset what they touch and drop callbacks that capture locals.
template <class Table>
std::shared_ptr<Table> TableOf(std::vector<typename Table::Row> rows) {
  auto table = std::make_shared<Table>();
  table->SetRows(std::move(rows));
  return table;
}

// Column 10 orders both the recommendation and the notice queue: the smallest positive value wins,
// and 0 keeps an activity out of the recommendation.
config::ConfigRow03 Activity(int id, int kind, int priority) {
  config::ConfigRow03 row;
  row.SetColumn0(id);
  row.SetColumn2(kind);
  row.SetColumn10(priority);
  return row;
}

// A cost is written as item id, dash, amount: "500-2" means two of item 500. The limit is how many
// times the task can be redeemed.
config::ConfigRow04 TaskRow(int id, std::vector<std::string> costs, int limit) {
  config::ConfigRow04 row;
  row.SetColumn0(id);
  row.SetColumn2(config::StringArray(std::move(costs)));
  row.SetColumn4(limit);
  return row;
}

// The one flag is copied to each reward of the record. It matters for activity 2, whose kind
// raises no badge for a claimable reward with flag 0.
std::shared_ptr<net::LobbyRecord098> Listed(int64_t id, std::vector<std::pair<int64_t, int64_t>> rewards,
                                            int64_t flag = 1) {
  auto record = std::make_shared<net::LobbyRecord098>();
  record->SetField0(id);
  std::vector<std::shared_ptr<net::LobbyRecord099>> list;
  for (auto [rewardId, state] : rewards) {
    list.push_back(std::make_shared<net::LobbyRecord099>());
    list.back()->SetField0(rewardId);
    list.back()->SetField1(state);
    list.back()->SetField2(flag);
  }
  record->SetField2(list);
  return record;
}

class ServerDataTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    ActivityManager::GetInstance().Reset();
    // Shown records which notice function was called, in order, so a test can tell a main notice
    // from another one.
    script::LuaHost::GetInstance().DoString(R"(
      Shown = {}
      ActivityNotices = { ShowMain = function() Shown[#Shown + 1] = "main" end,
                          ShowOther = function() Shown[#Shown + 1] = "other" end }
    )", "test");
  }
  // The callbacks capture locals of the finished test by reference, so they are dropped before a
  // later event could call them. NoticesEnabled is set back here as well.
  void TearDown() override {
    ActivityManager& activities = ActivityManager::GetInstance();
    activities.Reset();
    activities.NoticesEnabled = false;
    activities.ListChanged = nullptr;
    activities.ClaimResult = nullptr;
    activities.OthersClaimableChanged = nullptr;
    SessionTest::TearDown();
  }
  // The peer is told to accept a sign-in before the connection opens. The ASSERTs leave only this
  // function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test too.
  void SignIn() {
    peer_.EnableSignIn({});
    Login().SetToken("t");
    Connect();
    ASSERT_TRUE(PumpUntil([] { return Login().GetState() == LoginManager::kSignedIn; }));
  }
  // Counts from the start of the test, so a check on a repeated request has to compare with a
  // count taken earlier.
  size_t Count(int tag) const {
    const std::vector<int> sent = Sent();
    return static_cast<size_t>(std::count(sent.begin(), sent.end(), tag));
  }
  // Kinds: 1 the slot kind (5), 2 flagged rewards, 3 and 5 main, 4 tasks, 6 exchange, 7 plain; 8 never listed.
  static void ActivityTables() {
    std::vector<config::ConfigRow03> rows = {Activity(1, 5, 0), Activity(2, 2, 0), Activity(3, 3, 1),
                                             Activity(4, 4, 5), Activity(5, 3, 2), Activity(6, 6, 0),
                                             Activity(7, 1, 5), Activity(8, 1, 0)};
    // Ids start at 1 and the vector at 0, so rows[3] is activity 4 and rows[5] is activity 6. The
    // time has no leading zeros, to check that such text is read as well.
    rows[3].SetColumn15("2030-1-2 3:04:05");
    // Id 99 has no task row and stands before 42, so the list tells stopping at a gap apart from
    // skipping it.
    rows[3].SetColumn18(config::IntArray({41, 99, 42}));
    rows[3].SetColumn19(config::IntArray({500, 501}));
    rows[5].SetColumn17(config::IntArray({70}));
    config::ConfigTables::SetConfigTable03(TableOf<config::ConfigTable03>(rows));
    // Task 43 is in no activity's list; its cost "500x2" has no dash and serves the claim test as
    // one that cannot be parsed.
    config::ConfigTables::SetConfigTable04(TableOf<config::ConfigTable04>(
        {TaskRow(41, {"500-2"}, 3), TaskRow(42, {"501-1"}, 1), TaskRow(43, {"500x2"}, 1)}));
    config::ConfigRow02 group;
    group.SetColumn0(70);
    group.SetColumn2(config::IntArray({800, 801}));
    config::ConfigTables::SetConfigTable02(TableOf<config::ConfigTable02>({group}));
  }
  // Builds a new message on each call. It names activity 99, which has no row, and leaves out 8,
  // which has one, so both mismatches between server and tables occur.
  static std::shared_ptr<net::Lobby1097Request> ActivityList() {
    auto list = std::make_shared<net::Lobby1097Request>();
    auto exchange = Listed(6, {});
    std::vector<std::shared_ptr<net::LobbyRecord100>> values(2, nullptr);
    // Each slot gets its own record; filling the vector with one shared pointer would make both
    // entries the same object.
    for (auto& v : values) v = std::make_shared<net::LobbyRecord100>();
    values[0]->SetField0("70");
    values[0]->SetField1(9);
    values[1]->SetField0("x");
    values[1]->SetField1(1);
    exchange->SetField3(values);
    list->SetField0({Listed(1, {{10000, 5}, {10003, 4}}), Listed(2, {{20, 4}}, 0), Listed(3, {{30, 3}}),
                     Listed(4, {}), Listed(5, {{50, 3}}), exchange, Listed(7, {}), Listed(99, {{1, 4}})});
    return list;
  }
  static std::vector<int> Ids(const std::vector<ActivityManager::EntryPtr>& entries) {
    std::vector<int> ids;
    for (const auto& e : entries) ids.push_back(e->id);
    return ids;
  }
};

TEST_F(ServerDataTest, TheActivityListBuildsRewardsTasksExchangesFlagsAndTheNoticeQueue) {
  ActivityTables();
  peers::LobbyPeer::SessionDataScript data;
  data.activities = ActivityList();
  peer_.EnableSessionData(data);
  ActivityManager& activities = ActivityManager::GetInstance();
  int listChanged = 0;
  activities.ListChanged = [&] { ++listChanged; };
  ASSERT_NO_FATAL_FAILURE(SignIn());
  ActivityManager::RequestAll();
  ASSERT_TRUE(PumpUntil([&] { return activities.IsLoaded(); }));
  EXPECT_EQ(listChanged, 1);

  // Other kinds by id, then kind 5, then kind 2; the id without a row is not stored.
  EXPECT_EQ(Ids(activities.SortedActivities()), (std::vector<int>{3, 4, 5, 6, 7, 1, 2}));
  EXPECT_EQ(activities.FindActivity(99), nullptr);
  EXPECT_EQ(activities.FindReward(99, 1), nullptr);

  // Activity 1 always shows 10000 to 10006: the gaps below its largest id claimed, above it locked.
  std::vector<std::pair<int, int>> rewards;
  for (const auto& r : activities.FindActivity(1)->rewards) rewards.emplace_back(r->id, r->state);
  // The server named only 10000 and 10003. So 10001 and 10002 are filled in with 5, 10004 to 10006
  // with 3, and the two listed states stay as sent.
  EXPECT_EQ(rewards, (std::vector<std::pair<int, int>>{
                         {10000, 5}, {10001, 5}, {10002, 5}, {10003, 4}, {10004, 3}, {10005, 3}, {10006, 3}}));

  // The cast also checks that kind 4 created a TaskActivity, since it gives null for another type.
  // The raw pointer is owned by the manager's entry, so it is not used after the second list
  // arrives below.
  auto* tasks = dynamic_cast<TaskActivity*>(activities.FindActivity(4).get());
  ASSERT_NE(tasks, nullptr);
  ASSERT_EQ(tasks->tasks.size(), 1u) << "the task list ends at the id without a row";
  EXPECT_EQ(tasks->tasks[0]->id, 41);
  EXPECT_EQ(tasks->tasks[0]->limit, 3);
  // endTime is in seconds while the helper gives milliseconds, hence the division. Both spellings
  // of the date must give the same moment.
  EXPECT_EQ(tasks->endTime, TimeText::ToEpochMillis("2030-01-02 03:04:05") / 1000);
  EXPECT_EQ(tasks->trackedItems, (std::vector<int32_t>{500, 501}));
  ASSERT_TRUE(PumpUntil([&] { return Count(1094) == 1; })) << "a task activity asks for its state";

  auto* exchange = dynamic_cast<ExchangeActivity*>(activities.FindActivity(6).get());
  ASSERT_NE(exchange, nullptr);
  // Items 800 and 801 both belong to group 70, so the value 9 sent under the key "70" is found
  // through either item.
  EXPECT_EQ(exchange->GetGroupOf(801), 70);
  EXPECT_EQ(exchange->GetGroupValue(800), 9);
  EXPECT_EQ(exchange->groupValues.size(), 1u) << "a key that is no number is skipped";

  // Badges: a kind-2 reward with flag 0 raises none; activity 1's claimable reward does.
  EXPECT_FALSE(activities.FindActivity(2)->HasClaimable());
  EXPECT_TRUE(activities.OthersClaimable());
  // Main activities 3 and 5 hold one reward each, both in state 3: there is something left to
  // claim but nothing claimable yet.
  EXPECT_FALSE(activities.MainClaimable());
  EXPECT_TRUE(activities.MainUnclaimed());
  EXPECT_EQ(activities.MainActivity->id, 5);

  // Equal priorities recommend the larger id; both main activities and the best other are queued by priority.
  EXPECT_EQ(activities.RecommendedId, 7);
  EXPECT_EQ(Ids(activities.Notices()), (std::vector<int>{3, 5, 7}));

  // Shown only while enabled and not held, once each.
  activities.ShowNextNotice();
  EXPECT_EQ(activities.Notices().size(), 3u);
  activities.NoticesEnabled = true;
  activities.ShowNextNotice();
  EXPECT_EQ(activities.Notices().size(), 3u) << "held until the battle module lets them go";
  battle::BattleScriptModule::GetInstance().SetHoldNotices(false);
  // Removes 3 and 5 from the front and goes straight on to show 7, which empties the queue without
  // another call to ShowNextNotice.
  activities.DropNotices(ActivityManager::kDropMain);
  EXPECT_EQ(ScriptText("Shown[1]"), "other") << "both adjacent main notices dropped, then the next shown";
  EXPECT_TRUE(activities.Notices().empty());
  // With the queue empty the call does nothing, so Shown keeps its single entry.
  activities.ShowNextNotice();
  EXPECT_EQ(ScriptInt("#Shown"), 1);
  // The battle module is shared and TearDown does not touch it, so the hold is put back here for
  // later tests.
  battle::BattleScriptModule::GetInstance().SetHoldNotices(true);

  // A second list rebuilds everything but never the notice queue.
  peer_.Push(1097, ActivityList().get());
  ASSERT_TRUE(PumpUntil([&] { return listChanged == 2; }));
  EXPECT_TRUE(activities.Notices().empty());
}

TEST_F(ServerDataTest, TheRecommendationTakesTheSmallestPositiveOrderHoweverLarge) {
  ActivityTables();
  // Activity 4 leaves the recommendation; 7's order is above any starting best a walk might use.
  config::ConfigTables::GetConfigTable03()->GetRow(4)->SetColumn10(0);
  config::ConfigTables::GetConfigTable03()->GetRow(7)->SetColumn10(1000000);
  peers::LobbyPeer::SessionDataScript data;
  data.activities = ActivityList();
  peer_.EnableSessionData(data);
  ActivityManager& activities = ActivityManager::GetInstance();
  ASSERT_NO_FATAL_FAILURE(SignIn());
  ActivityManager::RequestAll();
  ASSERT_TRUE(PumpUntil([&] { return activities.IsLoaded(); }));
  EXPECT_EQ(activities.RecommendedId, 7);
  EXPECT_EQ(Ids(activities.Notices()), (std::vector<int>{3, 5, 7})) << "the main activities, then the recommended";
}

TEST_F(ServerDataTest, ClaimsTaskStateRemindersAndPushesForUnknownActivities) {
  ActivityTables();
  peers::LobbyPeer::SessionDataScript data;
  data.activities = ActivityList();
  // Makes the peer refuse the claim made further down.
  data.claimResult = 1;
  auto state = std::make_shared<net::Lobby1095Request>();
  // The player holds two of item 500 and has done task 41 once out of three times. One redemption
  // costs two, so the task is redeemable with nothing to spare.
  auto count = std::make_shared<net::LobbyRecord097>();
  count->SetField0(500);
  count->SetField1(2);
  auto task = std::make_shared<net::LobbyRecord096>();
  task->SetField0(41);
  task->SetField1(1);
  task->SetField2(3);
  state->SetField1({count});
  state->SetField2({task});
  data.taskState = state;
  peer_.EnableSessionData(data);
  ActivityManager& activities = ActivityManager::GetInstance();
  std::vector<int> taskStates;
  activities.TaskStateChanged = [&](int32_t id) { taskStates.push_back(id); };
  ASSERT_NO_FATAL_FAILURE(SignIn());
  ActivityManager::RequestAll();
  ASSERT_TRUE(PumpUntil([&] { return !taskStates.empty(); }));
  // This callback writes to a local vector and is not among those TearDown clears, so the test
  // drops it itself.
  activities.TaskStateChanged = nullptr;

  // The task push: counts and progress; redeemable while enough items are held.
  auto* tasks = dynamic_cast<TaskActivity*>(activities.FindActivity(4).get());
  ASSERT_NE(tasks, nullptr);
  // A reference into the manager's own task, so the edits below show through it. It must not be
  // used once a new list has replaced the activity, and the later steps leave it alone.
  const ActivityTask& first = *tasks->tasks[0];
  EXPECT_EQ(first.done, 1);
  EXPECT_TRUE(first.CanRedeem());
  // One item held against a cost of two is too few.
  tasks->itemCounts[500] = 1;
  EXPECT_FALSE(first.CanRedeem());
  tasks->itemCounts[500] = 2;
  // The items suffice again, but one redemption done against a limit of 1 leaves none.
  tasks->tasks[0]->limit = 1;  // as a task state naming limit 1 would leave it; the row says 3
  EXPECT_FALSE(first.CanRedeem()) << "the task's own limit, not its row's";
  tasks->tasks[0]->limit = 3;
  tasks->itemCounts[500] = 1;
  // Built by hand, since no activity lists task 43. It still has a config row, so the check gets
  // as far as reading its cost text.
  ActivityTask bad{43, 1, 0, false, false, tasks};
  {
    kestrel::testing::LogCapture log;
    EXPECT_FALSE(ActivityManager::CanRedeem(tasks, bad)) << "a cost text that does not parse: not redeemable";
    EXPECT_EQ(log.Count(engine::LogType::Error, "500x2"), 1u) << log.Dump();
  }
  EXPECT_FALSE(ActivityManager::CanRedeem(nullptr, first));

  // A reminder switched off mutes the task and is stored; switched on again its key goes.
  EXPECT_TRUE(ActivityManager::IsReminderOn(4, 41));
  activities.SetReminder(4, 41, false);
  EXPECT_TRUE(first.muted);
  EXPECT_FALSE(ActivityManager::IsReminderOn(4, 41));
  activities.SetReminder(4, 41, true);
  EXPECT_FALSE(first.muted);
  EXPECT_TRUE(ActivityManager::IsReminderOn(4, 41));

  // A refused claim still shows the reward claimed, tells the scripts false, refreshes no flags, and asks twice.
  std::vector<bool> results;
  int flagRefreshes = 0;
  activities.ClaimResult = [&](int32_t, int32_t, bool ok) { results.push_back(ok); };
  // Set only after the first list has arrived, so the counter sees just the refreshes caused by
  // the steps below.
  activities.OthersClaimableChanged = [&](bool) { ++flagRefreshes; };
  const size_t before = peer_.RequestCount();
  ActivityManager::Claim(1, 10003);
  // The second 114 request is the last effect of the answer to wait for; the callback result and
  // the reward state are checked after it.
  ASSERT_TRUE(PumpUntil([&] { return Count(114) == 2; }));
  EXPECT_EQ(results, std::vector<bool>{false});
  EXPECT_EQ(flagRefreshes, 0);
  EXPECT_EQ(activities.FindReward(1, 10003)->state, kRewardTaken);
  std::vector<int64_t> refreshKinds;
  for (const auto& r : peer_.Requests())
    if (auto* m = dynamic_cast<net::Lobby114Request*>(r.body.get())) refreshKinds.push_back(m->GetField0());
  // The two requests differ in their kind: first 1, then 6.
  EXPECT_EQ(refreshKinds, (std::vector<int64_t>{1, 6}));
  EXPECT_GT(peer_.RequestCount(), before);

  // 1093: a stored non-main reward becomes claimable; an unlisted activity, or a main one without rewards, asks for all.
  net::Lobby1093Request claimable;
  claimable.SetField0(2);
  claimable.SetField1(20);
  peer_.Push(1093, &claimable);
  ASSERT_TRUE(PumpUntil([&] { return flagRefreshes == 1; }));
  const size_t asked = Count(1090);
  // Activity 8 has a row but was not in the server's list, so there is no entry to mark and the
  // whole list is requested.
  claimable.SetField0(8);
  peer_.Push(1093, &claimable);
  ASSERT_TRUE(PumpUntil([&] { return Count(1090) == asked + 1; }));
  // Replaces main activity 3 by one without rewards; MarkClaimable then finds none to mark and
  // falls back to requesting the list.
  activities.ReplaceActivity(*Listed(3, {}));
  activities.MarkClaimable(3, 0);
  ASSERT_TRUE(PumpUntil([&] { return Count(1090) == asked + 2; }));
  claimable.SetField0(99);
  // A missing effect cannot be waited for, so the test waits until the push has been handled and
  // then checks that no further request went out.
  const int got = activities.ReceivedCount(1093);
  peer_.Push(1093, &claimable);  // no row: nothing
  ASSERT_TRUE(PumpUntil([&] { return activities.ReceivedCount(1093) > got; }));
  EXPECT_EQ(Count(1090), asked + 2);
}

TEST_F(ServerDataTest, ScriptsReadActivitiesAndAssignTheirCallbacks) {
  ActivityTables();
  ActivityManager& activities = ActivityManager::GetInstance();
  // The callback is assigned before the list is applied, so the one change is counted in Lua. No
  // peer is needed: the message goes straight to the manager.
  script::LuaHost::GetInstance().DoString(R"(
    Changes = 0
    ActivityManager.SetOnListChanged(function() Changes = Changes + 1 end)
  )", "test");
  activities.ApplyActivityList(*ActivityList());
  EXPECT_EQ(ScriptInt("Changes"), 1);
  EXPECT_EQ(ScriptInt("ActivityManager.FindActivity(4).Tasks[1].Id"), 41);
  EXPECT_EQ(ScriptInt("ActivityManager.FindActivity(4).Kind"), 4);
  // Lua sees the same lookup through the group: item 801 leads to group 70 and its value 9.
  EXPECT_EQ(ScriptInt("ActivityManager.FindActivity(6):GetGroupValue(801)"), 9);
  EXPECT_EQ(ScriptInt("ActivityManager.FindReward(1, 10006).State"), 3);
  EXPECT_EQ(ScriptInt("ActivityManager.GetRecommendedId()"), 7);
  EXPECT_EQ(ScriptInt("#ActivityManager.GetSortedActivities()"), 7);
  // No task state has arrived, so no items are known to be held and the cost of two cannot be met.
  EXPECT_EQ(ScriptText("tostring(ActivityManager.FindActivity(4).Tasks[1]:CanRedeem())"), "false");
}

// The activities page's claim from the scripts, answered by the lobby peer:
// the callback hears the activity, the reward and the outcome, and the reward reads claimed,
// also in the list an exchange brings.
TEST_F(ServerDataTest, AScriptsClaimHearsTheLobbysAnswerAndTheRewardStaysClaimedInTheNextList) {
  ActivityTables();
  peers::LobbyPeer::SessionDataScript data;
  data.activities = ActivityList();
  peer_.EnableSessionData(data);
  ASSERT_NO_FATAL_FAILURE(SignIn());
  ActivityManager::RequestAll();
  ASSERT_TRUE(PumpUntil([] { return ActivityManager::GetInstance().IsLoaded(); }));
  // Before is read ahead of the claim, so the later false from HasClaimable is shown to be a
  // change and not the initial state.
  script::LuaHost::GetInstance().DoString(R"(
    Claimed = {}
    Before = ActivityManager.FindActivity(1):HasClaimable()
    ActivityManager.SetOnClaimResult(function(a, r, ok) Claimed = { a = a, r = r, ok = ok } end)
    ActivityManager.Claim(1, 10003)
  )", "test");
  // Claimed is an empty table until the answer comes; "or 0" gives ScriptInt a number in the
  // meantime.
  ASSERT_TRUE(PumpUntil([] { return ScriptInt("Claimed.a or 0") == 1; }));
  EXPECT_EQ(ScriptInt("Claimed.r"), 10003);
  EXPECT_EQ(ScriptInt("Claimed.ok and 1 or 0"), 1);
  EXPECT_EQ(ScriptInt("Before and 1 or 0"), 1);
  EXPECT_EQ(ScriptInt("ActivityManager.FindReward(1, 10003).State"), kRewardTaken);
  EXPECT_EQ(ScriptInt("ActivityManager.FindActivity(1):HasClaimable() and 1 or 0"), 0);
  script::LuaHost::GetInstance().DoString("ActivityManager.SetOnClaimResult(nil)", "test");
  // Passing nil from Lua must empty the C++ callback, not leave a wrapper around nil that a later
  // claim would call.
  EXPECT_FALSE(ActivityManager::GetInstance().ClaimResult);
  // An exchange is answered with the whole list again: the server kept the claim.
  script::LuaHost::GetInstance().DoString(R"(
    Lists = 0
    ActivityManager.SetOnListChanged(function() Lists = Lists + 1 end)
    ActivityManager.Exchange(6, 801)
  )", "test");
  ASSERT_TRUE(PumpUntil([] { return ScriptInt("Lists") >= 1; }));
  EXPECT_EQ(ScriptInt("ActivityManager.FindReward(1, 10003).State"), kRewardTaken);
  EXPECT_EQ(ScriptInt("ActivityManager.FindActivity(6):GetGroupValue(801)"), 9);
  // Clears the script callback again, since it was stored in the shared manager.
  script::LuaHost::GetInstance().DoString("ActivityManager.SetOnListChanged(nil)", "test");
}

// Entry type 1 is a level, 2 a task and 3 a reward. For a reward, the track is the side of the
// pair and the level is its step; the requirement id points into table 82.
config::ConfigRow83 TrackRow(int id, int type, int track, int requirement, int level) {
  config::ConfigRow83 row;
  row.SetId(id);
  row.SetEntryType(type);
  row.SetTrack(track);
  row.SetRequirementId(requirement);
  row.SetLevel(level);
  return row;
}

// The arguments fill fields 0 to 3 in order. In a reward's record, state 1 is not yet claimable
// and 2 is claimable.
std::shared_ptr<net::LobbyRecord215> TrackRecord(int64_t id, int64_t amount, int64_t position, int64_t state) {
  auto record = std::make_shared<net::LobbyRecord215>();
  record->SetField0(id);
  record->SetField1(amount);
  record->SetField2(position);
  record->SetField3(state);
  return record;
}

TEST_F(ServerDataTest, TheRewardTrackFollowsItsStateChangesAndClaims) {
  // Levels 1 and 2; tasks 11 to 13 at marks 10, 30, 60; pairs at steps 1 to 3.
  config::ConfigTables::SetConfigTable83(TableOf<config::ConfigTable83>(
      {TrackRow(1, 1, 0, 0, 0), TrackRow(2, 1, 0, 0, 0), TrackRow(11, 2, 0, 101, 0), TrackRow(12, 2, 0, 102, 0),
       TrackRow(13, 2, 0, 103, 0), TrackRow(21, 3, 1, 0, 1), TrackRow(22, 3, 2, 101, 1), TrackRow(23, 3, 1, 0, 2),
       TrackRow(24, 3, 2, 0, 2), TrackRow(25, 3, 1, 0, 3)}));
  std::vector<config::ConfigRow82> marks(3);
  for (int i = 0; i < 3; ++i) {
    // Ids 101 to 103 match the requirement ids of tasks 11 to 13. Reward row 22 also names 101, so
    // its mark is 10.
    marks[i].SetId(101 + i);
    marks[i].SetRequiredAmount(std::vector<int>{10, 30, 60}[i]);
  }
  config::ConfigTables::SetConfigTable82(TableOf<config::ConfigTable82>(marks));
  RewardTrackManager& track = RewardTrackManager::GetInstance();
  std::vector<int32_t> steps;
  track.StepChanged = [&](int32_t step) { steps.push_back(step); };

  auto state = std::make_shared<net::Lobby1110Response>();
  // Rows 23 and 24 are left out on purpose, to see what an unlisted step reads as. Row 25 alone is
  // sent with state 2, which makes step 3 the only claimable one.
  state->SetField0({TrackRecord(1, 0, 1, 1), TrackRecord(2, 0, 2, 1), TrackRecord(11, 45, 0, 1),
                    TrackRecord(12, 45, 0, 1), TrackRecord(13, 45, 0, 1), TrackRecord(21, 0, 0, 1),
                    TrackRecord(22, 4, 0, 1), TrackRecord(25, 0, 0, 2)});
  state->SetField1(8);
  state->SetField2(9);
  peers::LobbyPeer::SessionDataScript data;
  data.rewardTrack = state;
  // Any result but success will do: it makes the later SendPair fail and show its hint.
  data.pairResult = 5;
  peer_.EnableSessionData(data);

  // A change before the full state is ignored.
  net::Lobby1111Request early;
  early.SetField0({TrackRecord(1, 3, 1, 2)});
  track.ApplyChangesMessage(early);
  EXPECT_TRUE(steps.empty());
  EXPECT_FALSE(track.IsReady());

  // Asked twice before the answer: both go; once it arrived nothing more until a reset.
  track.RequestState();
  track.RequestState();
  ASSERT_NO_FATAL_FAILURE(SignIn());
  // The peer may answer the first ask before the second reaches it.
  ASSERT_TRUE(PumpUntil([&] { return track.IsReady() && Count(1110) >= 2; }));
  EXPECT_EQ(Count(1110), 2u);
  EXPECT_EQ(track.Levels()[0].State, 1);
  track.RequestState();
  // One frame gives a further request the chance to go out before the count is compared.
  Frame();
  EXPECT_EQ(Count(1110), 2u);
  // Clears the ready state, so the next RequestState asks the server again instead of returning
  // early.
  track.Reset();
  track.RequestState();
  ASSERT_TRUE(PumpUntil([&] { return Count(1110) == 3; }));
  ASSERT_TRUE(PumpUntil([&] { return track.IsReady(); }));
  EXPECT_EQ(track.GetValueA(), 8);
  EXPECT_EQ(track.GetValueB(), 9);
  EXPECT_EQ(track.GetOption(), 1) << "no stored option reads as 1";

  // The unlisted step 2 has both of its rows' sides at state 1.
  const std::vector<TrackRewardPair> pairs = track.PairList();
  ASSERT_EQ(pairs.size(), 3u);
  EXPECT_EQ(pairs[1].SideOneId, 23);
  EXPECT_EQ(pairs[1].SideOneState, 1);
  EXPECT_EQ(pairs[1].OtherSideId, 24);
  EXPECT_EQ(pairs[1].OtherSideState, 1);

  // A claimable pair at step 3 is not reported at player level 2, and is at 3.
  PlayerData::GetInstance().SetValue1(2);
  // 0 means no step. Value 2 is below step 3, and none of the earlier steps has a claimable side.
  EXPECT_EQ(track.FirstClaimableStep(), 0);
  PlayerData::GetInstance().SetValue1(3);
  EXPECT_EQ(track.FirstClaimableStep(), 3);

  // Marks 10, 30, 60: progress 45, then 60, then 5.
  EXPECT_NEAR(track.GetProgressFraction(), 2.0 / 3 + 15.0 / 30 / 3, 1e-6);
  auto push = [&](int64_t amount) {
    net::Lobby1111Request changes;
    changes.SetField0({TrackRecord(11, amount, 0, 1), TrackRecord(12, amount, 0, 1), TrackRecord(13, amount, 0, 1)});
    // Cleared before the push, so the wait ends on the change from this message and not on an
    // earlier one.
    steps.clear();
    peer_.Push(1111, &changes);
    ASSERT_TRUE(PumpUntil([&] { return !steps.empty(); }));
  };
  ASSERT_NO_FATAL_FAILURE(push(60));
  EXPECT_FLOAT_EQ(track.GetProgressFraction(), 1.0f);
  ASSERT_NO_FATAL_FAILURE(push(5));
  // Below the first mark the fraction grows from 0: 5 of 10 units is half of the first third,
  // about 0.167.
  EXPECT_NEAR(track.GetProgressFraction(), 5.0 / 10 / 3, 1e-6);
  // A change of task amounts alone is reported once, with step 0.
  EXPECT_EQ(steps, std::vector<int32_t>{0});

  // A claim of the other side stores its mark as the value; a failing pair answer shows hint 830.
  std::vector<int32_t> claimed;
  track.Claimed = [&](int32_t id) { claimed.push_back(id); };
  RewardTrackManager::Claim(22);
  ASSERT_TRUE(PumpUntil([&] { return !claimed.empty(); }));
  EXPECT_EQ(track.PairList()[0].OtherSideState, kRewardClaimed);
  // Row 22 had the amount 4 from the server; the claim puts the 10 of its mark 101 in its place.
  EXPECT_EQ(track.PairList()[0].OtherSideValue, 10);
  std::vector<int> hints;
  // The original hooks are kept for restoring, and the copy changes only showHint, so the other
  // hooks go on working during the test.
  AppHooks::ServerDataHooks hooks = AppHooks::ServerData();
  AppHooks::ServerDataHooks recording = hooks;
  recording.showHint = [&](int id) { hints.push_back(id); };
  AppHooks::SetServerDataHooks(recording);
  const int64_t valueA = track.GetValueA();
  RewardTrackManager::SendPair(1, 2);
  // The result is stored instead of asserted at once, so the hooks are restored even if the wait
  // fails. A failing ASSERT would leave the test with a hook that refers to a dead local.
  const bool shown = PumpUntil([&] { return !hints.empty(); });
  AppHooks::SetServerDataHooks(hooks);
  ASSERT_TRUE(shown);
  EXPECT_EQ(hints, std::vector<int>{RewardTrackManager::kPairFailedHint});
  EXPECT_EQ(track.GetValueA(), valueA) << "kept";
  EXPECT_EQ(ScriptInt("RewardTrackManager.FirstClaimableStep()"), 3);
  EXPECT_EQ(ScriptInt("RewardTrackManager.GetPairs()[2].SideOneId"), 23);
  // TearDown does not reset the reward track, so the callbacks that capture locals and the changed
  // player value are put back here.
  track.StepChanged = nullptr;
  track.Claimed = nullptr;
  PlayerData::GetInstance().SetValue1(0);
}

TEST_F(ServerDataTest, LoadoutsComeFromTheServerOrTheCharacterRowAndEquipFollowsTheRules) {
  config::CharacterRow character;
  character.SetColumn0(1);
  character.SetLoadoutList1(config::IntArray({100, 300}));
  character.SetLoadoutList2(config::IntArray({200}));
  // 300 is the second choice here and is also in list 1. An item that fits two slots is what the
  // repeated Equip below needs.
  character.SetColumn23(config::IntArray({301, 300}));
  character.SetColumn27(config::IntArray({400}));
  config::ConfigTables::SetCharacterTable(TableOf<config::CharacterTable>({character}));
  std::vector<config::ConfigRow90> items(3);
  items[0].SetId(100);
  items[0].SetColumn13(config::IntArray({7, 8}));
  items[1].SetId(200);
  items[2].SetId(300);
  config::ConfigTables::SetConfigTable90(TableOf<config::ConfigTable90>(items));
  config::ConfigRow36 variant;
  variant.SetId(900);
  config::ConfigTables::SetConfigTable36(TableOf<config::ConfigTable36>({variant}));
  config::ConfigRow77 usable;
  usable.SetId(300);
  config::ConfigTables::SetConfigTable77(TableOf<config::ConfigTable77>({usable}));
  LoadoutManager& loadouts = LoadoutManager::GetInstance();
  loadouts.Clear();

  // A character without a row has none; one with a row gets the first choices and the default variant.
  EXPECT_EQ(loadouts.GetOrCreate(2), nullptr);
  std::shared_ptr<CharacterLoadout> one = loadouts.GetOrCreate(1);
  ASSERT_NE(one, nullptr);
  // Each slot takes the first id of its list: 100, 200, 301 and 400. The variant 7 is likewise the
  // first entry in column 13 of item 100.
  EXPECT_EQ(std::vector<int32_t>({one->slotOne, one->slotTwo, one->slotThree, one->slotFour}),
            (std::vector<int32_t>{100, 200, 301, 400}));
  EXPECT_EQ(one->GetSlotOneVariant(), 7);

  ASSERT_NO_FATAL_FAILURE(SignIn());
  loadouts.Equip(1, 300);  // in list 1: slot one
  EXPECT_EQ(one->slotOne, 300);
  loadouts.Equip(1, 300);  // already in slot one: the later rules put it into slot three
  EXPECT_EQ(one->slotThree, 300);
  loadouts.Equip(1, 900);  // a variant
  EXPECT_EQ(one->GetSlotOneVariant(), 900);
  EXPECT_EQ(loadouts.FilterByItem(900).size(), 1u) << "found by its slot-one variant";
  ASSERT_TRUE(PumpUntil([&] { return Count(1122) == 3; }));
  std::vector<std::pair<int64_t, int64_t>> changes;
  for (const auto& r : peer_.Requests())
    if (auto* m = dynamic_cast<net::Lobby1122Request*>(r.body.get())) changes.emplace_back(m->GetField1(), m->GetField2());
  // The first number is the slot counted from 0: item 300 into slot one, then into slot three. The
  // variant change names slot one again with the item already there and carries 900 in its list.
  EXPECT_EQ(changes, (std::vector<std::pair<int64_t, int64_t>>{{0, 300}, {2, 300}, {0, 300}}));
  auto last = std::dynamic_pointer_cast<net::Lobby1122Request>(LastRequest(1122));
  ASSERT_TRUE(last && last->GetField3().size() == 1);
  EXPECT_EQ(last->GetField3()[0]->GetField0(), 900);

  // The server's list replaces everything: only items with a flag-0 choice keep a variant.
  auto all = std::make_shared<net::Lobby1121Request>();
  auto record = std::make_shared<net::LobbyRecord109>();
  // Item 100 has a flag-0 choice and so keeps a variant, namely 5 and not the flag-0 choice 6
  // itself. Item 200 has only a flag-1 choice and gets no entry.
  record->SetField0(1);
  record->SetField1(100);
  auto choice = [](int64_t variantId, int64_t flag) {
    auto v = std::make_shared<net::LobbyRecord103>();
    v->SetField0(variantId);
    v->SetField1(flag);
    return v;
  };
  auto chosen = std::make_shared<net::LobbyRecord216>();
  chosen->SetField0(100);
  chosen->SetField1({choice(5, 1), choice(6, 0)});
  auto unchosen = std::make_shared<net::LobbyRecord216>();
  unchosen->SetField0(200);
  unchosen->SetField1({choice(8, 1)});
  record->SetField2({chosen, unchosen});
  all->SetField0({record});
  peers::LobbyPeer::SessionDataScript data;
  data.loadouts = all;
  peer_.EnableSessionData(data);
  LoadoutManager::RequestAll();
  // A different pointer shows that the loadout was replaced, not updated. The test still holds the
  // old one, so its address cannot be reused for the new object.
  ASSERT_TRUE(PumpUntil([&] { return loadouts.GetOrCreate(1) != one; }));
  std::shared_ptr<CharacterLoadout> listed = loadouts.GetOrCreate(1);
  EXPECT_EQ(listed->GetVariant(100), 5);
  EXPECT_EQ(listed->variants.count(200), 0u);

  // A slot-0 change without a variant list sets variant 0.
  net::Lobby1123Request slot;
  slot.SetField0(1);
  slot.SetField2(0);
  slot.SetField3(300);
  peer_.Push(1123, &slot);
  ASSERT_TRUE(PumpUntil([&] { return listed->slotOne == 300; }));
  EXPECT_EQ(listed->GetSlotOneVariant(), 0);
  EXPECT_EQ(ScriptInt("LoadoutManager.GetOrCreate(1).SlotOne"), 300);
  EXPECT_EQ(ScriptInt("#LoadoutManager.FilterByItem(300)"), 1);
  // Empties the shared manager, so no loadout built from these tables is left for a later test.
  loadouts.Clear();
}

TEST_F(ServerDataTest, TimedPromptsCountDownPollAndStopAfterThreeFailures) {
  // The functions have to exist before BindScriptFunctions runs. PollResult is a global, so the
  // test can change the next answer without binding again.
  script::LuaHost::GetInstance().DoString(R"(
    Notices, Polls, PollResult = 0, {}, 1099
    PromptQueue = {
      OnPromptSelected = function() end,
      OnPromptNotify = function() Notices = Notices + 1 end,
      PollPromptCode = function(text) Polls[#Polls + 1] = text return PollResult end,
    }
  )", "test");
  TimedPromptQueue& prompts = TimedPromptQueue::GetInstance();
  // The failure count outlives a subscription, so an earlier test could otherwise leave the queue
  // stopped.
  prompts.ResetFailures();
  prompts.BindScriptFunctions();
  peers::LobbyPeer::SessionDataScript data;
  peer_.EnableSessionData(data);
  ASSERT_NO_FATAL_FAILURE(SignIn());
  prompts.Request();  // the sign-in asked once too: both answers switch it on and notify
  ASSERT_TRUE(PumpUntil([&] { return ScriptInt("Notices") == 2; }));
  EXPECT_TRUE(prompts.IsEnabled());

  int changes = 0;
  prompts.Changed = [&] { ++changes; };
  // The arguments are the text, the count, the code and the seconds to wait. Enqueue and TakeHead
  // together raise Changed once.
  prompts.Enqueue("first", 1, 5, 1.5f);
  prompts.TakeHead();
  EXPECT_EQ(changes, 1);
  // 1.5 seconds minus 1 leaves 0.5, so the timer is not done. The second tick crosses zero, and
  // the third must not notify again.
  prompts.Tick(1.0f);
  EXPECT_FALSE(prompts.IsTimerDone());
  prompts.Tick(1.0f);
  prompts.Tick(1.0f);
  EXPECT_TRUE(prompts.IsTimerDone());
  EXPECT_EQ(ScriptInt("Notices"), 3) << "one notice on crossing zero";

  // Every 300 s the script gives the entry's code; once it is 1099 no poll runs.
  prompts.SetPollEnabled(true);
  // The 3 seconds ticked before polling was enabled do not count: 299 falls just short, and one
  // more second completes the 300.
  prompts.Tick(299.0f);
  EXPECT_EQ(ScriptInt("#Polls"), 0);
  prompts.Tick(1.0f);
  EXPECT_EQ(ScriptInt("#Polls"), 1);
  EXPECT_EQ(ScriptText("Polls[1]"), "first");
  EXPECT_EQ(prompts.GetCurrentCode(), 1099);
  // The new code is written to the queued entry as well as to the current values.
  EXPECT_EQ(prompts.Entries()[0].code, 1099);
  EXPECT_TRUE(prompts.GetCanAct());
  // Two more intervals pass without a poll, because the code has already reached 1099.
  prompts.Tick(600.0f);
  EXPECT_EQ(ScriptInt("#Polls"), 1);

  // A poll result of another type is refused; the code stays.
  prompts.ConsumeOne();
  prompts.ConsumeOne();
  EXPECT_EQ(prompts.GetCurrentCount(), 0) << "never below zero";
  prompts.ClearEntries();
  // A new entry with code 5 is needed, since the first one has reached the code that ends polling.
  prompts.Enqueue("second", 2, 5, 0.0f);
  prompts.TakeHead();
  script::LuaHost::GetInstance().DoString("PollResult = 'soon'", "test");
  {
    kestrel::testing::LogCapture log;
    prompts.Tick(300.0f);
    EXPECT_EQ(log.Count(engine::LogType::Error, "64-bit integer"), 1u) << log.Dump();
  }
  EXPECT_EQ(prompts.GetCurrentCode(), 5);

  // A change callback that fails is logged; the frame goes on.
  prompts.Changed = [] { throw std::runtime_error("script error"); };
  script::LuaHost::GetInstance().DoString("PollResult = 1099", "test");
  {
    kestrel::testing::LogCapture log;
    EXPECT_NO_THROW(prompts.Tick(300.0f));
    EXPECT_EQ(log.Count(engine::LogType::Error, "script error"), 1u) << log.Dump();
  }
  EXPECT_EQ(prompts.GetCurrentCode(), 1099);
  prompts.Changed = [&] { ++changes; };

  // Three selections of a failure code stop it for good.
  prompts.ClearEntries();
  prompts.Enqueue("failed", 3, 1097, 10.0f);
  // One entry is selected three times, which works because TakeHead leaves it in the queue.
  for (int i = 0; i < 3; ++i) prompts.TakeHead();
  EXPECT_TRUE(prompts.IsStopped());
  prompts.Tick(5.0f);
  // A stopped queue no longer counts down: 5 seconds pass and the full 10 remain.
  EXPECT_FLOAT_EQ(prompts.GetRemaining(), 10.0f);
  prompts.Subscribe();
  prompts.Enqueue("failed", 3, 1097, 10.0f);
  prompts.TakeHead();
  EXPECT_TRUE(prompts.IsStopped()) << "the failures outlive a new subscription";
  EXPECT_EQ(ScriptInt("TimedPromptQueue.GetCurrentCount()"), 3);
  // Changed refers to a local counter, and the stop would carry over into later tests, so both are
  // cleared.
  prompts.Changed = nullptr;
  prompts.ResetFailures();
}

TEST_F(ServerDataTest, SeenFlagsCountNewIdsAndUploadTheirGroups) {
  SeenFlagTracker& seen = SeenFlagTracker::GetInstance();
  seen.Reset();
  PlayerDataHandlers::GetInstance().Subscribe();
  script::RedDotTree& badges = script::RedDotTree::GetInstance();
  ASSERT_NE(badges.Find(SeenFlagTracker::kBadgePathB), nullptr);
  ASSERT_NO_FATAL_FAILURE(SignIn());

  // A group covers 64 ids, one per bit: id = (group - 1) * 64 + bit + 1. Bit 0 of group 2 is
  // therefore 65.
  seen.SetFlaggedGroup("2", 1);
  EXPECT_TRUE(seen.IsFlagged(65));
  // Bit 63 of group 1 is id 64. It is the sign bit, so the mask arrives as a negative number and
  // has to be read as a bit pattern.
  seen.SetFlaggedGroup("1", int64_t(uint64_t{1} << 63));
  EXPECT_TRUE(seen.IsFlagged(64));
  EXPECT_EQ(badges.Find(SeenFlagTracker::kBadgePathB)->GetState(), (script::RedDotState{true, 2}));
  EXPECT_THROW(seen.SetFlaggedGroup("two", 1), engine::FormatError);
  {
    kestrel::testing::LogCapture log;
    // Group 0 would lie below the first id. Group 40000000 would start near 2.56 billion, above
    // the largest 32-bit signed id of 2147483647.
    seen.SetFlaggedGroup("0", 1);
    seen.SetFlaggedGroup("40000000", 1);
    // Only these errors: a battle channel an earlier test of the binary left connecting may log its own.
    EXPECT_EQ(log.Count(engine::LogType::Error, "has no 32-bit ids"), 2u) << "groups without 32-bit ids are skipped\n"
                                                                          << log.Dump();
  }
  EXPECT_EQ(seen.Flagged().size(), 2u);

  // Seeing 70 with 65 seen raises group 2 with bits 0 and 5 and sends that pair.
  seen.SetFlaggedGroup("2", (int64_t{1} << 5) | (int64_t{3} << 31));
  std::vector<std::pair<int32_t, int64_t>> raised;
  // Kept in a named variable, so that the same callback can be subtracted again before its local
  // vector goes away.
  Callback<int32_t, int64_t> record([&](int32_t g, int64_t m) { raised.emplace_back(g, m); });
  seen.SeenChanged = seen.SeenChanged + record;
  seen.MarkSeen(65);
  seen.MarkSeen(70);
  seen.MarkSeen(70);   // seen already
  seen.MarkSeen(71);   // not flagged
  seen.MarkSeen(96);
  seen.MarkSeen(97);
  seen.SeenChanged = seen.SeenChanged - record;
  // Six calls raise four changes, for 65, 70, 96 and 97. The repeated 70 and the unflagged 71
  // raise none.
  ASSERT_EQ(raised.size(), 4u);
  EXPECT_EQ(raised[1], (std::pair<int32_t, int64_t>{2, 0x21}));
  EXPECT_EQ(raised[2].second, 0x21 | (int64_t{1} << 31));
  // Each change carries the whole mask of the group so far, not just the new bit. Bits 31 and 32
  // would show a shift done in 32 bits.
  EXPECT_EQ(raised[3].second, 0x21 | (int64_t{3} << 31));
  ASSERT_TRUE(PumpUntil([&] { return Count(111) == 4; }));
  std::vector<std::string> keys;
  for (const auto& r : peer_.Requests())
    if (auto* m = dynamic_cast<net::Lobby111Request*>(r.body.get())) keys.push_back(m->GetField0());
  EXPECT_EQ(keys[1], std::string(SeenFlagTracker::kSeenKeyPrefix) + "2");
  EXPECT_EQ(std::dynamic_pointer_cast<net::Lobby111Request>(LastRequest(111))->GetField1(), raised[3].second);

  // The stored pairs: a key without the prefix skipped, a key without a number ends the walk, no badge update.
  const std::string prefix = SeenFlagTracker::kSeenKeyPrefix;
  // Mask 5 has bits 0 and 2, so ids 1 and 3 are seen. The pair for group 2 comes after the key
  // without a number and is never reached, so 65 stays unseen.
  const std::vector<SeenFlagTracker::Pair> stored = {{"other", 1}, {prefix + "1", 5}, {prefix + "x", 1}, {prefix + "2", 1}};
  seen.ResetFlagged(nullptr);
  EXPECT_EQ(seen.CountNew(), 0);
  EXPECT_EQ(badges.Find(SeenFlagTracker::kBadgePathB)->GetState(), (script::RedDotState{false, 0}));
  seen.SetFlaggedGroup("1", 0b1111);
  const script::RedDotState before = badges.Find(SeenFlagTracker::kBadgePathB)->GetState();
  // Starts over with the same four flags, so the badge should return to the state saved in before.
  // LoadSeen then runs on a tracker with no seen ids.
  seen.Reset();
  PlayerDataHandlers::GetInstance().Subscribe();
  seen.SetFlaggedGroup("1", 0b1111);
  seen.LoadSeen(&stored);
  EXPECT_TRUE(seen.IsNew(2));
  EXPECT_FALSE(seen.IsNew(1));
  EXPECT_FALSE(seen.IsNew(3));
  EXPECT_EQ(seen.Seen().count(65), 0u);
  EXPECT_EQ(badges.Find(SeenFlagTracker::kBadgePathB)->GetState(), before) << "the badge as it was";

  // From the scripts.
  EXPECT_EQ(ScriptInt("SeenFlagTracker.CountNew()"), 2);
  // From Lua each pair is a table of key and mask. Both masks cover only id 1, so nothing is left
  // as new.
  script::LuaHost::GetInstance().DoString(
      "SeenFlagTracker.ResetFlagged({ { '1', 1 } }) SeenFlagTracker.LoadSeen({ { SeenFlagTracker.SeenKeyPrefix .. '1', 1 } })",
      "test");
  EXPECT_EQ(ScriptInt("SeenFlagTracker.CountNew()"), 0);
  seen.Reset();
}

TEST_F(ServerDataTest, TheValueAnswerSetsTheOwnPlayersValueOrShowsTheError) {
  ASSERT_NO_FATAL_FAILURE(SignIn());
  const int own = static_cast<int>(PlayerData::GetInstance().GetPlayerId());
  ASSERT_NE(PlayerEntry::Get(own), nullptr);
  std::vector<int> codes;
  // Replaces the handler for the whole process with one that writes to a local vector; Install at
  // the end of the test puts the usual one back.
  ResultCodeHint::SetHandler([&](int code) {
    codes.push_back(code);
    return true;
  });
  // Sets the peer's answer first and sends the request after it, so each call is answered with its
  // own result and value.
  auto answerWith = [this](int64_t result, int64_t value) {
    peer_.SetResponder(130, [result, value](const peers::LobbyPeer::Request&) {
      auto answer = std::make_unique<net::Lobby130Response>();
      answer->SetField0(result);
      answer->SetField1(value);
      return answer;
    });
    net::NetSend::Send(130, std::make_shared<net::Lobby130Request>(), true);
  };
  // Result 0 is success: the value goes to the player data and also to the detail of the player's
  // own entry.
  answerWith(0, 7);
  ASSERT_TRUE(PumpUntil([] { return PlayerData::GetInstance().GetValue11() == 7; }));
  EXPECT_EQ(PlayerEntry::Get(own)->GetDetail().value11, 7);
  answerWith(5, 9);
  ASSERT_TRUE(PumpUntil([&] { return !codes.empty(); }));
  EXPECT_EQ(codes, std::vector<int>{5});
  // The failed answer carried 9, but the value keeps the 7 from the first answer.
  EXPECT_EQ(PlayerData::GetInstance().GetValue11(), 7);
  ErrorCodeHints::Install();
}

// The lobby peer's own answer: the sign-in script's value for a positive kind, a refusal otherwise.
TEST_F(ServerDataTest, ThePeerAnswersTheValueRequestForAKnownKindAndRefusesOthers) {
  ASSERT_NO_FATAL_FAILURE(SignIn());
  const int own = static_cast<int>(PlayerData::GetInstance().GetPlayerId());
  std::vector<int> codes;
  ResultCodeHint::SetHandler([&](int code) {
    codes.push_back(code);
    return true;
  });
  auto ask = [](int64_t kind) {
    auto request = std::make_shared<net::Lobby130Request>();
    request->SetField0(kind);
    net::NetSend::Send(130, request, true);
  };
  // Kind 0 is refused with code 1, which reaches the handler, and the value stays at 0.
  ask(0);
  ASSERT_TRUE(PumpUntil([&] { return !codes.empty(); }));
  EXPECT_EQ(codes, std::vector<int>{1});
  EXPECT_EQ(PlayerData::GetInstance().GetValue11(), 0);
  ask(1);
  ASSERT_TRUE(PumpUntil([] { return PlayerData::GetInstance().GetValue11() == 7; }));
  EXPECT_EQ(PlayerEntry::Get(own)->GetDetail().value11, 7);
  // Still the one code from the refusal, so a successful answer does not reach the handler.
  EXPECT_EQ(codes.size(), 1u);
  ErrorCodeHints::Install();
}

}  // namespace
}  // namespace kestrel::app::testing
