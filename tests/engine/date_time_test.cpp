/*
 * Checks calendar dates held as 100 ns ticks: arithmetic and range limits, Unix seconds, custom
 * and standard text formats, zone conversion and parsing, then the formats of time spans. The
 * format tests run tables of format and expected text against a fixed value, followed by a list of
 * formats that must throw. Tests whose result depends on the local zone pin it first with
 * ScopedZone, which changes the environment of the whole process and restores it on leaving scope.
 */
#include "engine/DateTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "engine/Text.h"

namespace kestrel::engine {
namespace {

// Runs a body with the process's local zone set to a fixed POSIX zone.
class ScopedZone {
 public:
  // The old value is copied into a string before setenv, since the pointer from getenv may not
  // outlive that call. had_ keeps an unset TZ apart from one set to an empty text. Without tzset
  // the C library could go on using the earlier zone.
  explicit ScopedZone(const char* tz) {
    const char* old = std::getenv("TZ");
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  // An originally unset TZ is removed again rather than set to empty, as the two can select
  // different zones.
  ~ScopedZone() {
    if (had_) setenv("TZ", old_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  bool had_ = false;
  std::string old_;
};

TEST(DateTimeTest, CalendarArithmetic) {
  EXPECT_EQ(DateTime(1970, 1, 1).Ticks(), DateTime::UnixEpochTicks);
  EXPECT_EQ(DateTime(2000, 1, 1).Ticks(), 630822816000000000);
  // A millisecond is 10,000 ticks, so 9,999 more ticks after .999 reach the last tick of the last
  // second.
  EXPECT_EQ(DateTime(9999, 12, 31, 23, 59, 59, 999).Ticks() + 9999, DateTime::MaxTicks);
  EXPECT_EQ(DateTime(1, 1, 1).DayOfWeek(), DayOfWeek::Monday);
  EXPECT_EQ(DateTime(1970, 1, 1).DayOfWeek(), DayOfWeek::Thursday);
  EXPECT_EQ(DateTime(2024, 3, 9).DayOfWeek(), DayOfWeek::Saturday);
  EXPECT_EQ(DateTime(2024, 12, 31).DayOfYear(), 366);

  EXPECT_EQ(DateTime::DaysInMonth(2024, 2), 29);
  // 1900 divides by 100 but not by 400, so it is no leap year; 2000 divides by 400 and is one.
  EXPECT_EQ(DateTime::DaysInMonth(1900, 2), 28);
  EXPECT_EQ(DateTime::DaysInMonth(2000, 2), 29);
  EXPECT_THROW(DateTime(2023, 2, 29), std::out_of_range);
  EXPECT_THROW(DateTime(2023, 13, 1), std::out_of_range);
  EXPECT_THROW(DateTime(2023, 1, 1, 24), std::out_of_range);
  EXPECT_THROW(DateTime(0, 1, 1), std::out_of_range);
  // Arithmetic is held to the same range as the constructor: one second past the last tick throws
  // instead of wrapping.
  EXPECT_THROW(DateTime(DateTime::MaxTicks).AddSeconds(1), std::out_of_range);

  // Civil fields survive a round trip through ticks across the whole range.
  for (int y : {1, 4, 100, 400, 1600, 1900, 1969, 1970, 2000, 2024, 2100, 9999}) {
    // January to March lie around the leap day and December ends the year; taking the last day of
    // each month tests the points where a day count is easiest to get wrong by one.
    for (int m : {1, 2, 3, 12}) {
      DateTime d(y, m, DateTime::DaysInMonth(y, m), 13, 14, 15);
      DateTime back(d.Ticks());
      EXPECT_EQ(back.Year(), y);
      EXPECT_EQ(back.Month(), m);
      EXPECT_EQ(back.Day(), DateTime::DaysInMonth(y, m));
      EXPECT_EQ(back.Hour(), 13);
    }
  }

  // A day missing from the target month is pulled back to that month's last day: January 31 plus
  // one month gives February 29 in 2024.
  EXPECT_EQ(DateTime(2024, 1, 31).AddMonths(1), DateTime(2024, 2, 29));
  // Thirteen months back from March 2024 crosses two year starts' worth of counting down to
  // February 2023, where day 31 becomes 28; the time of day is kept.
  EXPECT_EQ(DateTime(2024, 3, 31, 5, 0, 0).AddMonths(-13), DateTime(2023, 2, 28, 5, 0, 0));
  EXPECT_EQ(DateTime(2024, 2, 29).AddYears(1), DateTime(2025, 2, 28));
  EXPECT_EQ(DateTime(2024, 3, 9, 1, 0, 0) - DateTime(2024, 3, 8, 23, 30, 0), TimeSpan(1, 30, 0));
}

TEST(DateTimeTest, UnixSeconds) {
  EXPECT_EQ(DateTime::FromUnixSeconds(0), DateTime(1970, 1, 1));
  EXPECT_EQ(DateTime::FromUnixSeconds(-1).ToString(), "12/31/1969 23:59:59");
  // 19,791 whole days times 86,400, plus 50,707 seconds for 14:05:07.
  EXPECT_EQ(DateTime(2024, 3, 9, 14, 5, 7).ToUnixSeconds(), 1709993107);
  // Truncated toward zero on both sides of the epoch.
  EXPECT_EQ(DateTime(1969, 12, 31, 23, 59, 59, 500).ToUnixSeconds(), 0);
  EXPECT_EQ(DateTime(1970, 1, 1, 0, 0, 1, 500).ToUnixSeconds(), 1);
  // Scaling either extreme to ticks would overflow 64 bits, so the range has to be checked before
  // the multiplication.
  EXPECT_THROW(DateTime::FromUnixSeconds(INT64_MAX), std::out_of_range);
  EXPECT_THROW(DateTime::FromUnixSeconds(INT64_MIN), std::out_of_range);
}

TEST(DateTimeTest, CustomFormats) {
  const DateTime d(2024, 3, 9, 14, 5, 7, 123);
  struct Case {
    const char* format;
    const char* expected;
  };
  // A run of one letter sets the width: "yyyyy" pads 2024 to 02024, while "y" gives the year
  // within its century, 24. "ff" cuts .123 to .12, and "FFFF" drops trailing zeros, giving .123
  // and not .1230. A leading % makes a lone letter a custom format, so "%d" prints 9 where "d"
  // would print a whole date.
  const Case cases[] = {
      {"yyyy-MM-dd HH:mm:ss.fff", "2024-03-09 14:05:07.123"},
      {"dddd, MMMM d, yyyy", "Saturday, March 9, 2024"},
      {"ddd dd MMM yy", "Sat 09 Mar 24"},
      {"yyyyy y", "02024 24"},
      {"h:mm tt", "2:05 PM"},
      {"H:m:s", "14:5:7"},
      {"ss.ff ss.FFFF", "07.12 07.123"},
      {"yyyy/MM/dd", "2024/03/09"},
      {"'Day' d \"of\" M", "Day 9 of 3"},
      {"\\d\\a\\y d", "day 9"},
      {"%d", "9"},
      {"%M", "3"},
      {"MM月dd日", "03月09日"},
  };
  for (const Case& c : cases) {
    if (c.expected) {
      EXPECT_EQ(d.ToString(c.format), c.expected) << c.format;
    }
  }
  // Hour 0 is shown as 12 on the twelve-hour clock, and a single t keeps just the first letter of
  // AM.
  EXPECT_EQ(DateTime(2024, 3, 9, 0, 30, 0).ToString("hh:mm t"), "12:30 A");
  // With a zero fraction, "FFF" prints no digits and takes the dot before it away as well.
  EXPECT_EQ(DateTime(2024, 3, 9, 1, 2, 3).ToString("HH:mm:ss.FFF"), "01:02:03");
  EXPECT_EQ(DateTime(2005, 1, 1).ToString("y yy"), "5 05");

  // In turn: an unknown lone letter, an unclosed quote, eight fraction digits where ticks hold
  // seven, a backslash with nothing to escape, and a % with no format letter after it.
  for (const char* bad : {"x", "'open", "ffffffff", "HH\\", "%", "%%"}) {
    EXPECT_THROW(d.ToString(bad), FormatError) << bad;
  }
}

TEST(DateTimeTest, StandardFormats) {
  const DateTime d(2024, 3, 9, 14, 5, 7, 123, DateTimeKind::Utc);
  struct Case {
    const char* format;
    const char* expected;
  };
  // A single letter picks a whole predefined layout, and an empty format gives the same text as
  // "G". The Z that ends the "o" text comes from the value's Utc kind.
  const Case cases[] = {
      {"", "03/09/2024 14:05:07"},
      {"d", "03/09/2024"},
      {"D", "Saturday, 09 March 2024"},
      {"f", "Saturday, 09 March 2024 14:05"},
      {"g", "03/09/2024 14:05"},
      {"G", "03/09/2024 14:05:07"},
      {"M", "March 09"},
      {"o", "2024-03-09T14:05:07.1230000Z"},
      {"R", "Sat, 09 Mar 2024 14:05:07 GMT"},
      {"s", "2024-03-09T14:05:07"},
      {"t", "14:05"},
      {"T", "14:05:07"},
      {"u", "2024-03-09 14:05:07Z"},
      {"Y", "2024 March"},
  };
  for (const Case& c : cases) EXPECT_EQ(d.ToString(c.format), c.expected) << c.format;
  // A value built without a kind gets no zone suffix.
  EXPECT_EQ(DateTime(2024, 3, 9).ToString("o"), "2024-03-09T00:00:00.0000000");
}

TEST(DateTimeTest, LocalTimeFollowsTheZone) {
  // POSIX zone texts give the hours to add to local time to reach UTC, so a zone east of it
  // carries a minus sign.
  ScopedZone zone("XYZ-2");  // two hours east of UTC, no daylight saving
  DateTime utc = DateTime::FromUnixSeconds(0, DateTimeKind::Utc);
  DateTime local = utc.ToLocalTime();
  EXPECT_EQ(local.Kind(), DateTimeKind::Local);
  EXPECT_EQ(local.ToString("yyyy-MM-dd HH:mm zzz K"), "1970-01-01 02:00 +02:00 +02:00");
  EXPECT_EQ(local.ToString("z zz"), "+2 +02");
  EXPECT_EQ(local.ToUniversalTime(), utc);
  EXPECT_EQ(utc.ToString("zzz K"), "+00:00 Z");

  // The source's value has no kind of its own; UtcNow still reports Utc. At 23:00 UTC the zone is
  // already at 01:00 on June 2, so Today shows whether the date is taken from local time.
  DateTime::SetUtcNowSource([] { return DateTime(2030, 6, 1, 23, 0, 0); });
  EXPECT_EQ(DateTime::UtcNow().Kind(), DateTimeKind::Utc);
  EXPECT_EQ(DateTime::Now().ToString("yyyy-MM-dd HH:mm"), "2030-06-02 01:00");
  EXPECT_EQ(DateTime::Today(), DateTime(2030, 6, 2));
  // The source is shared by the whole process, so it is put back to the real clock before the test
  // ends.
  DateTime::SetUtcNowSource(nullptr);
  EXPECT_GT(DateTime::UtcNow().Year(), 2020);
}

TEST(DateTimeTest, ParseReadsBackTheFormsToStringWrites) {
  ScopedZone zone("XYZ-2");
  // The fraction fills all seven tick digits, so a form that loses precision shows up.
  const DateTime plain = DateTime(2024, 3, 9, 14, 5, 7).AddMilliseconds(123.4567);
  for (const char* format : {"s", "u", "G", "yyyy-MM-dd HH:mm:ss"}) {
    const std::string text = plain.ToString(format);
    DateTime back;
    ASSERT_TRUE(DateTime::TryParse(text, back)) << format << ": " << text;
    // These forms write whole seconds, so the fraction is gone from the value read back. The Z
    // written by "u" does not shift the time, even in a zone two hours ahead.
    EXPECT_EQ(back, DateTime(2024, 3, 9, 14, 5, 7)) << format << ": " << text;
  }
  // The round-trip form keeps every tick and the kind.
  for (DateTime value : {plain, DateTime(plain.Ticks(), DateTimeKind::Utc), DateTime(plain.Ticks(), DateTimeKind::Local)}) {
    // The suffix carries the kind: none, Z, or the zone's own +02:00, which needs no shift here.
    const DateTime back = DateTime::Parse(value.ToString("o"));
    EXPECT_EQ(back.Ticks(), value.Ticks()) << value.ToString("o");
    EXPECT_EQ(back.Kind(), value.Kind()) << value.ToString("o");
  }
  // Outer spaces are ignored and a missing time means midnight.
  EXPECT_EQ(DateTime::Parse(" 2024-03-09 ").ToString("s"), "2024-03-09T00:00:00");
  // With slashes the month comes first; one-digit fields and missing seconds are accepted.
  EXPECT_EQ(DateTime::Parse("3/9/2024 2:05 ").ToString("s"), "2024-03-09T02:05:00");
  // An offset is moved into this device's zone.
  EXPECT_EQ(DateTime::Parse("2024-03-09T10:00:00+05:00").ToString("yyyy-MM-dd HH:mm K"), "2024-03-09 07:00 +02:00");

  // Fields out of range, a dot with no digits after it, a two-digit year, trailing text and a
  // one-digit offset hour all make TryParse return false and Parse throw.
  for (const char* bad : {"", "2024-13-01", "2024-02-30 10:00:00", "2024-03-09 24:00:00", "2024-03-09T10:00:00.",
                          "24-03-09", "2024-03-09 10:00:00 x", "2024-03-09T10:00:00+5:00", "yesterday"}) {
    DateTime ignored;
    EXPECT_FALSE(DateTime::TryParse(bad, ignored)) << bad;
    EXPECT_THROW(DateTime::Parse(bad), FormatError) << bad;
  }
}

TEST(TimeSpanTest, Formats) {
  struct Case {
    TimeSpan span;
    const char* format;
    const char* expected;
  };
  // Three arguments are hours, minutes and seconds; a fourth in front adds days. "hh" prints the
  // hours left over after whole days, so 26 hours give 02. "g" leaves out what is not needed,
  // while "G" writes days and all seven fraction digits.
  const Case cases[] = {
      {TimeSpan(1, 2, 3, 4), "", "1.02:03:04"},
      {TimeSpan(0, 5, 6), "c", "00:05:06"},
      {-TimeSpan(1, 0, 0), "", "-01:00:00"},
      {TimeSpan::FromMilliseconds(1500), "", "00:00:01.5000000"},
      {TimeSpan::FromMilliseconds(1500), "g", "0:00:01.5"},
      {TimeSpan(1, 2, 3, 4), "g", "1:2:03:04"},
      {TimeSpan(1, 2, 3, 4), "G", "1:02:03:04.0000000"},
      {TimeSpan(3, 4, 5), "hh\\:mm\\:ss", "03:04:05"},
      {TimeSpan(1, 2, 3, 4), "d\\.hh' h'", "1.02 h"},
      {TimeSpan(2, 0, 0, 0), "%d", "2"},
      {TimeSpan(26, 0, 0), "hh", "02"},
      {TimeSpan::FromMilliseconds(120), "ss\\.ff", "00.12"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.span.ToString(c.format), c.expected) << c.format;
  // Unlike in a date format, a separator must be escaped or quoted, so a bare colon in "hh:mm" is
  // an error.
  for (const char* bad : {"hh:mm", "x", "hhh", "'open"}) {
    EXPECT_THROW(TimeSpan(1, 0, 0).ToString(bad), FormatError) << bad;
  }
  EXPECT_EQ(TimeSpan(1, 2, 3, 4).Hours(), 2);
  EXPECT_DOUBLE_EQ(TimeSpan(0, 1, 30, 0).TotalHours(), 1.5);
}

}  // namespace
}  // namespace kestrel::engine
