/*
 * Checks the script helpers with fixed inputs and literal results: time conversion and formatting,
 * byte reading, text clamping, bit tests, approximate comparison and a device lookup. Tests that
 * depend on the current time, the local zone or the device generation use the fixture. It pins the
 * zone and lets a test install its own sources, then puts everything back, since those sources are
 * static and would carry over into later tests. The remaining tests need no setup.
 */
#include "core/ScriptUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <vector>

#include "core/CollectionErrors.h"
#include "engine/Text.h"

namespace kestrel {
namespace {

using engine::DateTime;

// Fixed local zone (two hours east of UTC) and fixed clocks for one test.
class ScriptUtilClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // POSIX zone strings give the offset to add to local time to reach UTC, so -2 means two hours
    // ahead of it. The C library rereads the variable at tzset.
    setenv("TZ", "XYZ-2", 1);
    tzset();
  }
  void TearDown() override {
    // A null source goes back to the default behaviour.
    DateTime::SetUtcNowSource(nullptr);
    ScriptUtil::SetServerNowSource(nullptr);
    ScriptUtil::SetServerTimeOfDaySource(nullptr);
    ScriptUtil::SetDeviceGenerationSource(nullptr);
    unsetenv("TZ");
    tzset();
  }
};

TEST(ScriptUtilTest, UnixSecondsAndSerialDays) {
  EXPECT_EQ(ScriptUtil::Epoch(), DateTime(1970, 1, 1));
  EXPECT_EQ(ScriptUtil::ToUnixSeconds(DateTime(2024, 3, 9, 14, 5, 7)), 1709993107);
  EXPECT_EQ(ScriptUtil::FromUnixSeconds(1709993107), DateTime(2024, 3, 9, 14, 5, 7));
  EXPECT_EQ(ScriptUtil::FormatUnixSeconds(1709993107, "yyyy-MM-dd HH:mm:ss"), "2024-03-09 14:05:07");
  // Times before 1970 are negative: minus 86400 seconds is one whole day earlier.
  EXPECT_EQ(ScriptUtil::FormatUnixSeconds(-86400, "d"), "12/31/1969");

  // Serial day 25569 is 1970-01-01, so the result is (day - 25569) * 86400. For 45000 that is
  // 19431 days, which is 2023-03-15.
  EXPECT_EQ(ScriptUtil::SerialDayToUnixSeconds(25569), 0);
  EXPECT_EQ(ScriptUtil::SerialDayToUnixSeconds(25570), 86400);
  EXPECT_EQ(ScriptUtil::SerialDayToUnixSeconds(45000), ScriptUtil::ToUnixSeconds(DateTime(2023, 3, 15)));
}

TEST(ScriptUtilTest, ParseToUnixSeconds) {
  EXPECT_EQ(ScriptUtil::ParseToUnixSeconds("1970-01-02 00:00:01"), 86401);
  // The text is split at single spaces into a date piece and a time piece. Fields need no leading
  // zeros, and pieces after the second are not read.
  EXPECT_EQ(ScriptUtil::ParseToUnixSeconds("2024-3-9 14:5:7 ignored pieces"), 1709993107);
  // These lack a piece or a field. In the last one the doubled space yields an empty second piece,
  // so the time is not found where it is expected.
  for (const char* text : {"2024-03-09", "", "2024-03 10:00:00", "2024-03-09 10:00", "2024-03-09  10:00:00"}) {
    EXPECT_THROW(ScriptUtil::ParseToUnixSeconds(text), IndexOutOfRangeError) << text;
  }
  // Here the fields are all present but one is not a whole number that fits: letters, a fraction,
  // or a value too big for 32 bits.
  for (const char* text : {"2024-xx-01 00:00:00", "2024-01-01 00:00:1.5", "2024-01-01 00:00:99999999999"}) {
    EXPECT_THROW(ScriptUtil::ParseToUnixSeconds(text), engine::FormatError) << text;
  }
  // The numbers parse, but 2023 is no leap year, so the date itself is refused.
  EXPECT_THROW(ScriptUtil::ParseToUnixSeconds("2023-02-29 00:00:00"), std::out_of_range);
}

TEST(ScriptUtilTest, DurationTexts) {
  struct Case {
    int64_t seconds;
    const char* expected;
  };
  // Division truncates and the largest non-zero unit wins: 86399 / 3600 gives 23 hours, 200000 /
  // 86400 gives 2 days. Less than a minute, zero and negative values give no text.
  const Case cases[] = {{-5, ""},      {0, ""},       {59, ""},          {60, "1 min"},   {3599, "59 min"},
                        {3600, "1 h"}, {86399, "23 h"}, {86400, "1 d"}, {200000, "2 d"}};
  for (const Case& c : cases) {
    EXPECT_EQ(ScriptUtil::FormatLargestUnit(c.seconds, "{0} d", "{0} h", "{0} min"), c.expected) << c.seconds;
  }
  // 90061 is 86400 + 3600 + 61, so one day and one hour remain and the last 61 seconds are
  // dropped.
  EXPECT_EQ(ScriptUtil::FormatDaysHours(90061, "{0}d {1}h"), "1d 1h");
  EXPECT_EQ(ScriptUtil::FormatDaysHours(90061, ""), "");
  // Subtracting 2:30:00 from 01:00 crosses midnight and, in a leap year, lands on February 29.
  EXPECT_EQ(ScriptUtil::FormatDateMinusTime(DateTime(2024, 3, 1, 1, 0, 0), 2, 30, 0), "2024-02-29 22:30:00");
  // The format is given two values, so a placeholder {2} has nothing to refer to.
  EXPECT_THROW(ScriptUtil::FormatDaysHours(1, "{2}"), engine::FormatError);
}

TEST_F(ScriptUtilClockTest, ClockDrivenTexts) {
  DateTime::SetUtcNowSource([] { return DateTime(2024, 3, 9, 23, 30, 0); });
  EXPECT_EQ(ScriptUtil::NowUnixSeconds(), ScriptUtil::ToUnixSeconds(DateTime(2024, 3, 9, 23, 30, 0)));
  EXPECT_EQ(ScriptUtil::FormatNow("yyyy-MM-dd HH:mm"), "2024-03-10 01:30");
  // Without a server clock the device's UTC clock stands in.
  EXPECT_EQ(ScriptUtil::FormatServerNow("HH:mm"), "23:30");
  ScriptUtil::SetServerNowSource([] { return int64_t{86400}; });
  EXPECT_EQ(ScriptUtil::FormatServerNow("yyyy-MM-dd"), "1970-01-02");

  // 23:00 UTC is the next day two hours east.
  EXPECT_EQ(ScriptUtil::FormatLocalDate(82800, ""), "1970-01-02");
  // The placeholders are year, month and day in that order, without zero padding.
  EXPECT_EQ(ScriptUtil::FormatLocalDate(82800, "{2}/{1}/{0}"), "2/1/1970");

  // The server time of day is 20:30. An hour still ahead is a plain difference; one already past
  // counts to the next day, so 20 gives -0:30 + 24:00 = 23:30.
  ScriptUtil::SetServerTimeOfDaySource([] { return 20 * 3600 + 30 * 60; });
  EXPECT_EQ(ScriptUtil::FormatTimeUntilHour(21), "00:30:00");
  EXPECT_EQ(ScriptUtil::FormatTimeUntilHour(20), "23:30:00");
  EXPECT_EQ(ScriptUtil::FormatTimeUntilHour(0), "03:30:00");
}

TEST(ScriptUtilTest, ReadInt) {
  const std::vector<uint8_t> two = {0x12, 0x34};
  const std::vector<uint8_t> three = {0x00, 0x12, 0x34};
  const std::vector<uint8_t> five = {0x11, 0x22, 0x33, 0x44, 0x55};
  // Bytes are read most significant first.
  EXPECT_EQ(ScriptUtil::ReadInt(two, 0, 2), 0x1234u);
  EXPECT_EQ(ScriptUtil::ReadInt(three, 1, 2), 0x1234u);
  EXPECT_EQ(ScriptUtil::ReadInt(five, 0, 4), 0x11223344u);
  EXPECT_EQ(ScriptUtil::ReadInt(five, 1, 1), 0x22u);
  // Past four bytes the positions wrap: the first and the last share byte 0.
  EXPECT_EQ(ScriptUtil::ReadInt(five, 0, 5), 0x22334400u | 0x11u | 0x55u);
  EXPECT_EQ(ScriptUtil::ReadInt(five, 0, 0), 0u);
  // With no bytes to read, the start index is not checked, so 99 is accepted.
  EXPECT_EQ(ScriptUtil::ReadInt(five, 99, -1), 0u);
  EXPECT_THROW(ScriptUtil::ReadInt(two, 1, 2), IndexOutOfRangeError);
  EXPECT_THROW(ScriptUtil::ReadInt(two, -1, 1), IndexOutOfRangeError);
  // The start plus the count exceeds the int range. The bounds check must still refuse it, not be
  // fooled by a wrapped sum.
  EXPECT_THROW(ScriptUtil::ReadInt(two, std::numeric_limits<int>::max(), 2), IndexOutOfRangeError);
}

TEST(ScriptUtilTest, ClampWidth) {
  struct Case {
    const char* text;
    int width;
    const char* expected;
  };
  // In the rows that cut, the character whose running width reaches the limit is dropped. "abcdef"
  // at 4 reaches 4 with 'd' and keeps "abc"; at 6 the third wide character reaches 6 and two
  // remain.
  const Case cases[] = {
      {"abcdef", 4, "abc"},
      {"abc", 6, "abc"},                        // short enough: unchanged
      {"abcd", 6, "abcd"},                      // never reaches the width
      {"日本語テキスト", 6, "日本"},            // two per wide character
      {"a日b", 3, "a"},
      {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 5, "\xF0\x9F\x98\x80"},  // four per character outside the basic plane
      {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 3, ""},                  // never split in half
      {"\xFF\xFE\xFD", 2, ""},                  // malformed bytes count as wide characters
      {"abc", 0, ""},
      {"", 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ScriptUtil::ClampWidth(c.text, c.width), c.expected) << c.text << " " << c.width;
}

TEST(ScriptUtilTest, BitsAndApproximateValues) {
  const int64_t top = std::numeric_limits<int64_t>::min();  // only bit 63
  EXPECT_TRUE(ScriptUtil::HasBit(top, 63));
  EXPECT_FALSE(ScriptUtil::HasBit(top, 62));
  EXPECT_TRUE(ScriptUtil::HasBit(0b100000, 5));
  // The bit number is taken modulo 64, so 64 means bit 0 and -1 means bit 63.
  EXPECT_TRUE(ScriptUtil::HasBit(1, 64));   // bit numbers wrap at 64
  EXPECT_TRUE(ScriptUtil::HasBit(top, -1));
  EXPECT_FALSE(ScriptUtil::HasBit(0, 0));

  EXPECT_TRUE(ScriptUtil::ApproxEqual(0, 0, 1));
  // Equal values match even at a tolerance of 0.
  EXPECT_TRUE(ScriptUtil::ApproxEqual(-3.5f, -3.5f, 0));
  EXPECT_TRUE(ScriptUtil::ApproxEqual(1.0f, 1.00001f, 0.0001f));
  EXPECT_FALSE(ScriptUtil::ApproxEqual(1.0f, 1.1f, 0.01f));
  // The tolerance is relative to the values compared. Next to 0 the difference is as large as the
  // other value, so even a tolerance of 1 does not accept it.
  EXPECT_FALSE(ScriptUtil::ApproxEqual(0, 1e-9f, 1));
  // NaN is unequal to itself, so no tolerance makes it match.
  EXPECT_FALSE(ScriptUtil::ApproxEqual(NAN, NAN, 1));
  EXPECT_TRUE(ScriptUtil::ApproxEqual2(1, 2, 1.00001f, 2));
  // A single component out of tolerance fails the whole comparison.
  EXPECT_FALSE(ScriptUtil::ApproxEqual3(1, 2, 3, 1, 2, 3.01f));

  EXPECT_TRUE(ScriptUtil::IsNearZero(-0.00009));
  EXPECT_FALSE(ScriptUtil::IsNearZero(0.0001));  // the single-precision bound is just below
  EXPECT_EQ(ScriptUtil::EmptyText(), "");
}

TEST_F(ScriptUtilClockTest, DeviceScaleValue) {
  struct Case {
    int generation;
    float value;
  };
  // 40 and -1 get 243, the same value that is returned when no generation source is set.
  const Case cases[] = {{17, 243}, {18, 285}, {19, 213}, {27, 193}, {32, 230}, {35, 193},
                        {36, 196}, {39, 282.5f}, {40, 243}, {-1, 243}};
  for (const Case& c : cases) EXPECT_EQ(ScriptUtil::DeviceScaleValueFor(c.generation), c.value) << c.generation;
  EXPECT_EQ(ScriptUtil::DeviceScaleValue(), 243.0f);
  ScriptUtil::SetDeviceGenerationSource([] { return 36; });
  EXPECT_EQ(ScriptUtil::DeviceScaleValue(), 196.0f);
}

}  // namespace
}  // namespace kestrel
