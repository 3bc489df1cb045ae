// Reminder rows (time of day, delays, which rows the switches govern) and the
// script events a feature mask switches on, over the packed sample tables.

#include <gtest/gtest.h>

#include "SampleTables.h"
#include "UnitChecks.h"
#include "config/ConfigTables.h"
#include "config/tables/NotificationRules.h"
#include "config/tables/notification_tables.gen.h"
#include "support/LogCapture.h"

namespace kestrel::config {
namespace {

using engine::DateTime;

// Checks reminder timing and event switching in two ways: fixture tests read rows of the shared
// sample tables, while the plain TEST cases build their own inputs and need no tables. The samples
// are loaded once for the suite, so fixture tests must leave the rows as they are and edit a clone
// when they need a different one. Time text becomes a ReminderTime, which together with a current
// time gives a delay in seconds; ReminderDelays answers the same question for a whole row.
class NotificationTables : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::LoadSampleTables(); }
};

TEST_F(NotificationTables, SampleRowsLoad) {
  testing::ExpectLookups(ConfigTables::GetConfigTable66(), 5);
  testing::ExpectLookups(ConfigTables::GetConfigTable51(), 33);
  const ConfigRow66& supply = *ConfigTables::GetConfigTable66()->GetRow(1);
  EXPECT_EQ(supply.GetTitleTextId(), 52001);
  EXPECT_EQ(supply.GetBodyTextId(), 52002);
  EXPECT_EQ(supply.GetTimeOfDay(), "12:00");
  EXPECT_EQ(supply.GetDayCount(), 3);
  EXPECT_EQ(ConfigTables::GetConfigTable51()->GetRow(40)->GetEventName(), "ApplicationPause");
}

// The refused cases fix the edges: hour 24 and minute 60 are just out of range, a sign is not
// accepted even where the value would fit, and 008:30 fails although its value would be a valid
// hour.
TEST(ReminderTime, ParsesHourColonMinute) {
  struct Case {
    const char* text;
    std::optional<ReminderTime> want;
  } cases[] = {
      {"08:30", ReminderTime{8, 30}}, {"9:05", ReminderTime{9, 5}}, {"0:0", ReminderTime{0, 0}},
      {"23:59", ReminderTime{23, 59}}, {" 7 : 15 ", ReminderTime{7, 15}},
      {"24:00", std::nullopt}, {"12:60", std::nullopt}, {"-1:30", std::nullopt}, {"12", std::nullopt},
      {"12:30:00", std::nullopt}, {"", std::nullopt}, {":30", std::nullopt}, {"12:", std::nullopt},
      {"ab:cd", std::nullopt}, {"1a:30", std::nullopt}, {"+8:30", std::nullopt}, {"008:30", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseReminderTime(c.text), c.want) << '"' << c.text << '"';
}

// A reminder due in the current minute counts as past for today, whatever the second. At 8:30:59
// the delay is 86400 - 59 = 86341, which lands on 8:30:00 tomorrow.
TEST(ReminderTime, FirstDelayGoesToTomorrowFromTheMinuteItIsDue) {
  const ReminderTime at{8, 30};
  EXPECT_EQ(FirstReminderDelay(at, DateTime(2024, 5, 1, 8, 30, 0)), kSecondsPerDay);
  EXPECT_EQ(FirstReminderDelay(at, DateTime(2024, 5, 1, 8, 30, 59)), kSecondsPerDay - 59);
  EXPECT_EQ(FirstReminderDelay(at, DateTime(2024, 5, 1, 8, 29, 0)), 60);
  // 29.5 seconds remain until 8:30, and the fraction is dropped, not rounded up.
  EXPECT_EQ(FirstReminderDelay(at, DateTime(2024, 5, 1, 8, 29, 30, 500)), 29) << "whole seconds";
  // One hour to midnight plus eight and a half after it makes 34200 seconds.
  EXPECT_EQ(FirstReminderDelay(at, DateTime(2024, 12, 31, 23, 0, 0)), 9 * 3600 + 30 * 60) << "over the year's end";
  EXPECT_EQ(FirstReminderDelay({0, 0}, DateTime(2024, 5, 1, 0, 0, 0)), kSecondsPerDay);
}

TEST(ReminderRows, DelaysOnePerDayAndMalformedTimesAreSkipped) {
  ConfigRow66 row;
  row.SetId(7);
  row.SetTimeOfDay("08:30");
  row.SetDayCount(3);
  auto delays = ReminderDelays(row, DateTime(2024, 5, 1, 8, 29, 0));
  ASSERT_TRUE(delays);
  // Each further day adds 86400 to the first delay: 60, 86460, 172860.
  EXPECT_EQ(*delays, (std::vector<int64_t>{60, 60 + 86400, 60 + 2 * 86400}));

  row.SetDayCount(0);
  ASSERT_TRUE(ReminderDelays(row, DateTime(2024, 5, 1)));
  // An empty list and nullopt mean different things: no days to remind on, against a time that
  // can't be read.
  EXPECT_TRUE(ReminderDelays(row, DateTime(2024, 5, 1))->empty()) << "nothing fires, the row is still valid";

  kestrel::testing::LogCapture log;
  row.SetDayCount(3);
  row.SetTimeOfDay("8h30");
  EXPECT_EQ(ReminderDelays(row, DateTime(2024, 5, 1)), std::nullopt);
  EXPECT_EQ(log.Count(engine::LogType::Error, "reminder 7"), 1u) << log.Dump();
}

// The first flag belongs to row 1 and the second to row 2. Row 3 is active with both flags off,
// and row 4 stays inactive with both on.
TEST_F(NotificationTables, SwitchesGovernRowsOneAndTwoOnly) {
  const ConfigTable66& table = *ConfigTables::GetConfigTable66();
  const ConfigRow66& first = *table.GetRow(1);
  const ConfigRow66& second = *table.GetRow(2);
  const ConfigRow66& other = *table.GetRow(3);
  const ConfigRow66& disabled = *table.GetRow(4);
  EXPECT_TRUE(IsReminderActive(first, true, false));
  EXPECT_FALSE(IsReminderActive(first, false, true));
  EXPECT_TRUE(IsReminderActive(second, false, true));
  EXPECT_FALSE(IsReminderActive(second, true, false));
  EXPECT_TRUE(IsReminderActive(other, false, false));
  EXPECT_FALSE(IsReminderActive(disabled, true, true));

  ConfigRow66 off = first.Clone();
  off.SetEnabled(0);
  EXPECT_FALSE(IsReminderActive(off, true, true)) << "a disabled row is cancelled whatever its switch";
}

// Bit k - 1 of the mask stands for the row with id k, so bit 39 selects row 40 and bit 63 row 64.
TEST_F(NotificationTables, FeatureMaskSwitchesTheEventOfBitKMinusOne) {
  // Sample rows: 1, 2, 3, 32, 40 and 64.
  const ConfigTable51* events = ConfigTables::GetConfigTable51().get();
  using Names = std::vector<std::string>;
  EXPECT_EQ(SwitchedEventNames(events, 0), Names{});
  EXPECT_EQ(SwitchedEventNames(events, 1), Names{"AppEvents"});
  EXPECT_EQ(SwitchedEventNames(events, uint64_t{1} << 39), Names{"ApplicationPause"});
  EXPECT_EQ(SwitchedEventNames(events, uint64_t{1} << 63), Names{"DownloadsStarted"});
  EXPECT_EQ(SwitchedEventNames(events, uint64_t{1} << 31), Names{"InstallFinished"});
  // A shift count that wrapped at 32 would turn bit 32 into bit 0 and wrongly give AppEvents.
  EXPECT_EQ(SwitchedEventNames(events, uint64_t{1} << 32), Names{}) << "row 33 has no row; not row 1";
  EXPECT_EQ(SwitchedEventNames(events, uint64_t{1} << 3), Names{}) << "row 4 has no row";
  // With all 64 bits set, only the six ids that have a row give a name, in rising id order.
  EXPECT_EQ(SwitchedEventNames(events, ~uint64_t{0}),
            (Names{"AppEvents", "VersionReceived", "ListReceived", "InstallFinished", "ApplicationPause",
                   "DownloadsStarted"}));
  EXPECT_EQ(SwitchedEventNames(nullptr, ~uint64_t{0}), Names{});
}

}  // namespace
}  // namespace kestrel::config
