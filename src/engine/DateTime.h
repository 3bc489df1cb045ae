#pragma once
// Dates, times and durations of the engine's class library: 100-ns ticks
// counted from 0001-01-01 00:00:00, a kind (unspecified, UTC, local), and text
// forms under the process's one fixed culture (invariant: English names,
// "/" and ":" separators, AM/PM).
//
//   DateTime d(2024, 3, 9, 14, 5, 0);
//   d.ToString("yyyy-MM-dd HH:mm");        // "2024-03-09 14:05"
//   TimeSpan(1, 2, 3).ToString("hh\\:mm"); // "01:02"
//
// Values outside 0001-01-01 .. 9999-12-31 raise std::out_of_range, as do
// components out of their range; malformed format strings raise FormatError.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kestrel::engine {

struct TimeSpan {
  static constexpr int64_t TicksPerMillisecond = 10'000;
  static constexpr int64_t TicksPerSecond = 10'000'000;
  static constexpr int64_t TicksPerMinute = 60 * TicksPerSecond;
  static constexpr int64_t TicksPerHour = 60 * TicksPerMinute;
  static constexpr int64_t TicksPerDay = 24 * TicksPerHour;

  int64_t ticks = 0;

  constexpr TimeSpan() = default;
  constexpr explicit TimeSpan(int64_t t) : ticks(t) {}
  constexpr TimeSpan(int hours, int minutes, int seconds)
      : ticks(hours * TicksPerHour + minutes * TicksPerMinute + seconds * TicksPerSecond) {}
  constexpr TimeSpan(int days, int hours, int minutes, int seconds)
      : ticks(days * TicksPerDay + hours * TicksPerHour + minutes * TicksPerMinute + seconds * TicksPerSecond) {}

  static constexpr TimeSpan FromDays(double d) { return TimeSpan(static_cast<int64_t>(d * TicksPerDay)); }
  static constexpr TimeSpan FromHours(double h) { return TimeSpan(static_cast<int64_t>(h * TicksPerHour)); }
  static constexpr TimeSpan FromMinutes(double m) { return TimeSpan(static_cast<int64_t>(m * TicksPerMinute)); }
  static constexpr TimeSpan FromSeconds(double s) { return TimeSpan(static_cast<int64_t>(s * TicksPerSecond)); }
  static constexpr TimeSpan FromMilliseconds(double ms) {
    return TimeSpan(static_cast<int64_t>(ms * TicksPerMillisecond));
  }

  // Components carry the sign of the span; totals are fractional.
  constexpr int Days() const { return static_cast<int>(ticks / TicksPerDay); }
  constexpr int Hours() const { return static_cast<int>(ticks / TicksPerHour % 24); }
  constexpr int Minutes() const { return static_cast<int>(ticks / TicksPerMinute % 60); }
  constexpr int Seconds() const { return static_cast<int>(ticks / TicksPerSecond % 60); }
  constexpr int Milliseconds() const { return static_cast<int>(ticks / TicksPerMillisecond % 1000); }
  constexpr double TotalDays() const { return static_cast<double>(ticks) / TicksPerDay; }
  constexpr double TotalHours() const { return static_cast<double>(ticks) / TicksPerHour; }
  constexpr double TotalMinutes() const { return static_cast<double>(ticks) / TicksPerMinute; }
  constexpr double TotalSeconds() const { return static_cast<double>(ticks) / TicksPerSecond; }
  constexpr double TotalMilliseconds() const { return static_cast<double>(ticks) / TicksPerMillisecond; }

  /// "c" (the default): [-][d.]hh:mm:ss[.fffffff]; "g", "G" and custom
  /// patterns (d, h, m, s, f, F, quoted and escaped literals) as well.
  std::string ToString(std::string_view format = {}) const;

  friend constexpr TimeSpan operator+(TimeSpan a, TimeSpan b) { return TimeSpan(a.ticks + b.ticks); }
  friend constexpr TimeSpan operator-(TimeSpan a, TimeSpan b) { return TimeSpan(a.ticks - b.ticks); }
  friend constexpr TimeSpan operator-(TimeSpan a) { return TimeSpan(-a.ticks); }
  friend constexpr auto operator<=>(TimeSpan, TimeSpan) = default;
};

enum class DateTimeKind { Unspecified, Utc, Local };
enum class DayOfWeek { Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

class DateTime {
 public:
  static constexpr int64_t MaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31 23:59:59.9999999
  static constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000;

  constexpr DateTime() = default;
  /// Raises std::out_of_range for ticks outside the valid range.
  explicit DateTime(int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
  /// Raises std::out_of_range for a component outside its range (month 13, 30 February ...).
  DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0,
           DateTimeKind kind = DateTimeKind::Unspecified);

  /// The wall clock in UTC (or the source tests put in its place).
  static DateTime UtcNow();
  /// The wall clock in the device's local time.
  static DateTime Now();
  static DateTime Today() { return Now().Date(); }
  /// Replaces the UTC wall clock; an empty function restores the system clock.
  static void SetUtcNowSource(std::function<DateTime()> source);

  static DateTime FromUnixSeconds(int64_t seconds, DateTimeKind kind = DateTimeKind::Unspecified);
  static bool IsLeapYear(int year);
  /// Raises std::out_of_range for a month outside 1..12.
  static int DaysInMonth(int year, int month);

  int64_t Ticks() const { return ticks_; }
  DateTimeKind Kind() const { return kind_; }
  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerHour % 24); }
  int Minute() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerMinute % 60); }
  int Second() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerSecond % 60); }
  int Millisecond() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerMillisecond % 1000); }
  engine::DayOfWeek DayOfWeek() const { return static_cast<engine::DayOfWeek>((ticks_ / TimeSpan::TicksPerDay + 1) % 7); }
  int DayOfYear() const;
  DateTime Date() const { return DateTime(ticks_ - ticks_ % TimeSpan::TicksPerDay, kind_); }
  TimeSpan TimeOfDay() const { return TimeSpan(ticks_ % TimeSpan::TicksPerDay); }
  /// Whole seconds since 1970-01-01 00:00:00 of this value's own clock face, truncated toward zero.
  int64_t ToUnixSeconds() const { return (ticks_ - UnixEpochTicks) / TimeSpan::TicksPerSecond; }

  DateTime Add(TimeSpan span) const { return DateTime(ticks_ + span.ticks, kind_); }
  DateTime AddDays(double days) const { return Add(TimeSpan::FromDays(days)); }
  DateTime AddHours(double hours) const { return Add(TimeSpan::FromHours(hours)); }
  DateTime AddMinutes(double minutes) const { return Add(TimeSpan::FromMinutes(minutes)); }
  DateTime AddSeconds(double seconds) const { return Add(TimeSpan::FromSeconds(seconds)); }
  DateTime AddMilliseconds(double ms) const { return Add(TimeSpan::FromMilliseconds(ms)); }
  /// Calendar months: the day is clamped to the target month's length.
  DateTime AddMonths(int months) const;
  DateTime AddYears(int years) const { return AddMonths(years * 12); }

  /// A UTC value stays as it is; others are taken as UTC and moved to local time.
  DateTime ToLocalTime() const;
  /// A local or unspecified value is taken as local time and moved to UTC.
  DateTime ToUniversalTime() const;
  /// Offset of local time from UTC at this value (zero for a UTC value).
  TimeSpan UtcOffset() const;

  /// Standard (one letter: d D f F g G m M o O r R s t T u U y Y) or custom
  /// format; empty is "G".
  std::string ToString(std::string_view format = {}) const;

  /// The forms ToString writes for "s", "o", "u", "G", "g" and "d", and
  /// "yyyy-MM-dd HH:mm:ss" (with or without the seconds, a fraction or a
  /// zone), under the process's invariant culture; blanks around the text are
  /// ignored. A "Z" gives a UTC value of the same clock face, an offset a
  /// local one (moved to this device's zone). Raises FormatError for
  /// anything else, std::out_of_range never (an impossible date is a format error).
  static DateTime Parse(std::string_view text);
  /// As Parse; false instead of an error.
  static bool TryParse(std::string_view text, DateTime& result);

  friend DateTime operator+(DateTime d, TimeSpan s) { return d.Add(s); }
  friend DateTime operator-(DateTime d, TimeSpan s) { return d.Add(-s); }
  friend TimeSpan operator-(DateTime a, DateTime b) { return TimeSpan(a.ticks_ - b.ticks_); }
  // Comparison ignores the kind, as the class library's does.
  friend bool operator==(DateTime a, DateTime b) { return a.ticks_ == b.ticks_; }
  friend auto operator<=>(DateTime a, DateTime b) { return a.ticks_ <=> b.ticks_; }

 private:
  void Civil(int& year, int& month, int& day) const;

  int64_t ticks_ = 0;
  DateTimeKind kind_ = DateTimeKind::Unspecified;
};

}  // namespace kestrel::engine
