/*
 * Converts between 100-ns tick counts, calendar fields and text. Calendar fields come from day
 * arithmetic based on 1970, which kDaysTo1970 shifts to the 0001 base of the ticks.
 * DateTime::ToString turns a standard letter into a custom pattern and hands it to one formatter,
 * while TryParse tries a fixed list of forms in order and takes the first that matches. Offsets to
 * local time come from the C library, looked up for one instant at a time. The replaceable clock
 * source is shared state, guarded by a mutex.
 */
#include "engine/DateTime.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <stdexcept>

#include "engine/Text.h"

namespace kestrel::engine {
namespace {

// Bridges the two day counts: 719,162 days times TicksPerDay is exactly UnixEpochTicks.
constexpr int64_t kDaysTo1970 = 719'162;  // 0001-01-01 .. 1970-01-01

// Indexed by month - 1. The first three letters of a name double as its short form.
const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
// The order must match the DayOfWeek enum, whose value is the index.
const char* const kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years start in March here, so the leap day falls at the end of a year; January and February
  // belong to the year before.
  y -= m <= 2;
  // Rounds down for negative years too, which keeps yoe within 0..399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day within the March-based year: 1 March gives 0, and 1 January gives (153 * 10 + 2) / 5 =
  // 306.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 years hold 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For
  // 1970-01-01 the sum is 4 * 146097 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil, through the same March-based 400-year eras.
void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days passed so far, so that a plain division by 365 gives the year of the
  // era.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // Reads the month assigned just above: January and February go back to the next calendar year.
  year = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (month <= 2));
}

std::mutex& NowMutex() {
  static std::mutex m;
  return m;
}
// Hold NowMutex while using the returned reference; the function it names can be replaced from
// another thread.
std::function<DateTime()>& NowSource() {
  static std::function<DateTime()> source;
  return source;
}

// Local-time offset for a UTC instant, in seconds.
int64_t LocalOffsetAtUtc(int64_t unixSeconds) {
  std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm local{};
  // A time the C library cannot convert counts as having no offset from UTC.
  if (!localtime_r(&t, &local)) return 0;
  return local.tm_gmtoff;
}

// Local-time offset for a local wall-clock reading, in seconds.
int64_t LocalOffsetAtLocal(int64_t wallSeconds) {
  // Two passes settle the offset around daylight-saving changes.
  int64_t offset = LocalOffsetAtUtc(wallSeconds);
  // The first pass read the wall time as if it were UTC. At UTC+2, a reading of 12:00 is first
  // looked up at 12:00 UTC and then, corrected, at 10:00 UTC.
  offset = LocalOffsetAtUtc(wallSeconds - offset);
  return offset;
}

// The width is a minimum and does not count the sign: -5 at width 2 gives "-05", and 2024 at width
// 3 stays "2024".
void Pad(std::string& out, int64_t value, int width) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (value < 0) out += '-';
  if (static_cast<int>(digits.size()) < width) out.append(static_cast<size_t>(width) - digits.size(), '0');
  out += digits;
}

// Length of the run of equal characters from f[i], at least 1; i must be inside the text.
size_t RunLength(std::string_view f, size_t i) {
  size_t n = 1;
  while (i + n < f.size() && f[i + n] == f[i]) ++n;
  return n;
}

// A quoted literal starting at f[i] (the quote); returns the index of the closing quote.
size_t AppendQuoted(std::string& out, std::string_view f, size_t i) {
  const char quote = f[i];
  for (size_t j = i + 1; j < f.size(); ++j) {
    // Inside quotes a backslash makes the next character literal, even the quote itself. A
    // backslash at the very end leaves the literal unterminated.
    if (f[j] == '\\') {
      if (++j >= f.size()) break;
      out += f[j];
    } else if (f[j] == quote) {
      // The caller's loop then steps past the closing quote.
      return j;
    } else {
      out += f[j];
    }
  }
  throw FormatError("unterminated quoted text in a date and time format");
}

// Writes the first n digits of a seven-digit fraction, cut off and not rounded: 1234567 ticks with
// n = 3 give "123", and 50000 ticks give "005".
void AppendFraction(std::string& out, int64_t ticksInSecond, size_t n, bool trim) {
  if (n > 7) throw FormatError("too many fraction digits in a date and time format");
  int64_t v = ticksInSecond;
  for (size_t k = n; k < 7; ++k) v /= 10;
  std::string digits;
  Pad(digits, v, static_cast<int>(n));
  if (trim) {
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    // With nothing left after trimming, the point already written goes too, so "ss.FFF" on a whole
    // second gives just the seconds.
    if (digits.empty() && !out.empty() && out.back() == '.') out.pop_back();
  }
  out += digits;
}

void AppendOffset(std::string& out, TimeSpan offset, size_t n) {
  int64_t minutes = offset.ticks / TimeSpan::TicksPerMinute;
  // The sign is written before the minutes are made positive, so both divisions below work on a
  // magnitude: -210 minutes become "-03:30". An offset under one hour keeps its sign this way too.
  out += minutes < 0 ? '-' : '+';
  if (minutes < 0) minutes = -minutes;
  Pad(out, minutes / 60, n == 1 ? 1 : 2);
  if (n >= 3) {
    out += ':';
    Pad(out, minutes % 60, 2);
  }
}

// Characters whose whole run forms one specifier. Quotes and the backslash are left out because
// the formatter must take them one at a time.
bool IsDatePatternChar(char c) {
  switch (c) {
    case 'y': case 'M': case 'd': case 'h': case 'H': case 'm': case 's': case 'f': case 'F':
    case 't': case 'g': case 'K': case 'z': case ':': case '/':
      return true;
    default:
      return false;
  }
}

// Walks the pattern once, with i on the last character consumed by each step so that the loop's
// own increment moves on. Characters with no meaning are copied as they are.
std::string FormatCustomDate(const DateTime& dt, std::string_view f) {
  int year, month, day;
  year = dt.Year();
  month = dt.Month();
  day = dt.Day();
  std::string out;
  out.reserve(f.size() + 8);
  for (size_t i = 0; i < f.size(); ++i) {
    char c = f[i];
    size_t n = RunLength(f, i);
    if (c == '%') {
      // "%d": one specifier on its own, so that a one-letter custom format is possible.
      if (i + 1 >= f.size() || f[i + 1] == '%') throw FormatError("invalid '%' in a date and time format");
      ++i;
      c = f[i];
      // Just one letter is taken after '%', so "%dd" is two single-digit-width days and not "dd".
      n = 1;
      if (!IsDatePatternChar(c)) {
        out += c;
        continue;
      }
    } else if (IsDatePatternChar(c)) {
      i += n - 1;
    }
    switch (c) {
      case 'y':
        // One or two letters write the year within its century, so 2005 gives "5" or "05". More
        // letters write the full year padded to that many digits.
        if (n <= 2) Pad(out, year % 100, static_cast<int>(n));
        else Pad(out, year, static_cast<int>(n));
        break;
      case 'M':
        if (n <= 2) Pad(out, month, static_cast<int>(n));
        else if (n == 3) out.append(kMonthNames[month - 1], 3);
        else out += kMonthNames[month - 1];
        break;
      case 'd':
        if (n <= 2) Pad(out, day, static_cast<int>(n));
        else if (n == 3) out.append(kDayNames[static_cast<int>(dt.DayOfWeek())], 3);
        else out += kDayNames[static_cast<int>(dt.DayOfWeek())];
        break;
      case 'h': {
        int h = dt.Hour() % 12;
        // Hours 0 and 12 both read as 12 on a twelve-hour clock.
        Pad(out, h == 0 ? 12 : h, n == 1 ? 1 : 2);
        break;
      }
      case 'H': Pad(out, dt.Hour(), n == 1 ? 1 : 2); break;
      case 'm': Pad(out, dt.Minute(), n == 1 ? 1 : 2); break;
      case 's': Pad(out, dt.Second(), n == 1 ? 1 : 2); break;
      case 'f':
      // The remainder within the second is what AppendFraction expects; more than seven letters
      // raise FormatError there.
      case 'F': AppendFraction(out, dt.Ticks() % TimeSpan::TicksPerSecond, n, c == 'F'); break;
      case 't': {
        const char* d = dt.Hour() < 12 ? "AM" : "PM";
        if (n == 1) out += d[0];
        else out += d;
        break;
      }
      // The whole run yields the era once, so "g" and "gg" give the same text.
      case 'g': out += "A.D."; break;
      case 'K':
        // An unspecified kind writes nothing here, whereas 'z' below writes the local offset for
        // it.
        if (dt.Kind() == DateTimeKind::Utc) out += 'Z';
        else if (dt.Kind() == DateTimeKind::Local) AppendOffset(out, dt.UtcOffset(), 3);
        break;
      case 'z': AppendOffset(out, dt.UtcOffset(), n); break;
      case ':': out.append(n, ':'); break;
      case '/': out.append(n, '/'); break;
      case '\'':
      case '"': i = AppendQuoted(out, f, i); break;
      case '\\':
        if (i + 1 >= f.size()) throw FormatError("trailing '\\' in a date and time format");
        out += f[++i];
        break;
      default: out += c; break;
    }
  }
  return out;
}

// Writes the magnitude of the span without a sign; a pattern cannot show that the span was
// negative.
std::string FormatCustomSpan(TimeSpan span, std::string_view f) {
  int64_t t = span.ticks < 0 ? -span.ticks : span.ticks;
  if (span.ticks == INT64_MIN) t = INT64_MAX;
  const int64_t days = t / TimeSpan::TicksPerDay;
  // Hours wrap at 24 and the rest goes to the days: 26.5 hours under "hh\\:mm" give "02:30", so a
  // pattern without 'd' drops whole days.
  const int64_t hours = t / TimeSpan::TicksPerHour % 24;
  const int64_t minutes = t / TimeSpan::TicksPerMinute % 60;
  const int64_t seconds = t / TimeSpan::TicksPerSecond % 60;
  std::string out;
  for (size_t i = 0; i < f.size(); ++i) {
    char c = f[i];
    size_t n = RunLength(f, i);
    if (c == '%') {
      if (i + 1 >= f.size() || f[i + 1] == '%') throw FormatError("invalid '%' in a time span format");
      c = f[++i];
      n = 1;
    } else if (c != '\'' && c != '"' && c != '\\') {
      // Other characters are consumed as a run; quotes and backslashes are not, since each one
      // opens its own literal.
      i += n - 1;
    }
    switch (c) {
      case 'd':
        // Eight digits are enough for the longest span, which is 10,675,199 days.
        if (n > 8) throw FormatError("too many day digits in a time span format");
        Pad(out, days, static_cast<int>(n));
        break;
      case 'h':
      case 'm':
      case 's':
        if (n > 2) throw FormatError("invalid time span format");
        Pad(out, c == 'h' ? hours : c == 'm' ? minutes : seconds, static_cast<int>(n));
        break;
      case 'f':
      case 'F': AppendFraction(out, t % TimeSpan::TicksPerSecond, n, c == 'F'); break;
      case '\'':
      case '"': i = AppendQuoted(out, f, i); break;
      case '\\':
        if (i + 1 >= f.size()) throw FormatError("trailing '\\' in a time span format");
        out += f[++i];
        break;
      // Unlike in date patterns, a bare ':' or blank is refused here.
      default: throw FormatError("time span formats need literal text quoted or escaped");
    }
  }
  return out;
}

}  // namespace

// For 1 day, 2:03:04.5 the forms are "1.02:03:04.5000000" for "c", "1:2:03:04.5" for "g" and
// "1:02:03:04.5000000" for "G". "t" and "T" write the same as "c".
std::string TimeSpan::ToString(std::string_view format) const {
  const bool neg = ticks < 0;
  if (format.empty() || format == "c" || format == "t" || format == "T" || format == "g" || format == "G") {
    const char kind = format.empty() ? 'c' : format[0];
    TimeSpan abs(neg ? -ticks : ticks);
    std::string out;
    if (neg) out += '-';
    int64_t days = abs.ticks / TicksPerDay;
    int64_t frac = abs.ticks % TicksPerSecond;
    // "G" writes the days even when they are zero; the other forms leave them out.
    if (kind == 'G') {
      Pad(out, days, 1);
      out += ':';
    } else if (days != 0) {
      Pad(out, days, 1);
      out += kind == 'g' ? ':' : '.';
    }
    Pad(out, abs.ticks / TicksPerHour % 24, kind == 'g' ? 1 : 2);
    out += ':';
    Pad(out, abs.ticks / TicksPerMinute % 60, 2);
    out += ':';
    Pad(out, abs.ticks / TicksPerSecond % 60, 2);
    if (kind == 'G') {
      out += '.';
      Pad(out, frac, 7);
    } else if (frac != 0) {
      out += '.';
      if (kind == 'g') AppendFraction(out, frac, 7, true);
      else Pad(out, frac, 7);
    }
    return out;
  }
  if (format.size() == 1 && format[0] != '%' ) {
    // One letter that is no standard form is a custom specifier only after '%'.
    throw FormatError("unknown standard time span format");
  }
  return FormatCustomSpan(*this, format);
}

// Date arithmetic such as Add builds its result here, so this check is what stops a sum from
// leaving the valid range.
DateTime::DateTime(int64_t ticks, DateTimeKind kind) : ticks_(ticks), kind_(kind) {
  if (ticks < 0 || ticks > MaxTicks) throw std::out_of_range("date and time ticks out of range");
}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                   DateTimeKind kind)
    : kind_(kind) {
  if (year < 1 || year > 9999) throw std::out_of_range("year out of range");
  if (month < 1 || month > 12) throw std::out_of_range("month out of range");
  // The month must be checked first, because DaysInMonth indexes a table with it.
  if (day < 1 || day > DaysInMonth(year, month)) throw std::out_of_range("day out of range");
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
    throw std::out_of_range("time of day out of range");
  if (millisecond < 0 || millisecond > 999) throw std::out_of_range("millisecond out of range");
  const int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + kDaysTo1970;
  // The tick constants are 64-bit, so each product is computed in 64 bits and cannot overflow an
  // int.
  ticks_ = days * TimeSpan::TicksPerDay + hour * TimeSpan::TicksPerHour + minute * TimeSpan::TicksPerMinute +
           second * TimeSpan::TicksPerSecond + millisecond * TimeSpan::TicksPerMillisecond;
}

DateTime DateTime::UtcNow() {
  {
    // The lock is held while the source runs. A source must therefore not call UtcNow, Now or
    // SetUtcNowSource, since the mutex is not recursive.
    std::lock_guard<std::mutex> lock(NowMutex());
    if (NowSource()) {
      DateTime d = NowSource()();
      // Only the ticks of the source are used; its kind is replaced by UTC without any conversion.
      return DateTime(d.Ticks(), DateTimeKind::Utc);
    }
  }
  auto since = std::chrono::system_clock::now().time_since_epoch();
  int64_t ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
  return DateTime(UnixEpochTicks + ticks, DateTimeKind::Utc);
}

// Goes through UtcNow, so a replaced clock source moves the local time as well.
DateTime DateTime::Now() { return UtcNow().ToLocalTime(); }

void DateTime::SetUtcNowSource(std::function<DateTime()> source) {
  std::lock_guard<std::mutex> lock(NowMutex());
  NowSource() = std::move(source);
}

DateTime DateTime::FromUnixSeconds(int64_t seconds, DateTimeKind kind) {
  constexpr int64_t kMaxSeconds = (MaxTicks - UnixEpochTicks) / TimeSpan::TicksPerSecond;
  constexpr int64_t kMinSeconds = -UnixEpochTicks / TimeSpan::TicksPerSecond;
  // Checked before the multiplication below, which could otherwise overflow. The limits are the
  // seconds of 0001-01-01 and of the end of 9999.
  if (seconds < kMinSeconds || seconds > kMaxSeconds) throw std::out_of_range("unix seconds out of range");
  return DateTime(UnixEpochTicks + seconds * TimeSpan::TicksPerSecond, kind);
}

// By the Gregorian rule 2024 and 2000 are leap years and 1900 is not.
bool DateTime::IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DateTime::DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) throw std::out_of_range("month out of range");
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

void DateTime::Civil(int& year, int& month, int& day) const {
  CivilFromDays(ticks_ / TimeSpan::TicksPerDay - kDaysTo1970, year, month, day);
}

// Year, Month and Day each run the full conversion and keep one part. Where several parts are
// needed, one call to Civil does the work once, as in AddMonths.
int DateTime::Year() const {
  int y, m, d;
  Civil(y, m, d);
  return y;
}
int DateTime::Month() const {
  int y, m, d;
  Civil(y, m, d);
  return m;
}
int DateTime::Day() const {
  int y, m, d;
  Civil(y, m, d);
  return d;
}

// Counts from 1: the days since 1 January of the same year, plus one.
int DateTime::DayOfYear() const {
  int y = Year();
  return static_cast<int>(ticks_ / TimeSpan::TicksPerDay - (DaysFromCivil(y, 1, 1) + kDaysTo1970)) + 1;
}

DateTime DateTime::AddMonths(int months) const {
  int y, m, d;
  Civil(y, m, d);
  // Months counted from year 0. 2024-01-31 plus one month is 2024 * 12 + 0 + 1 = 24289, which
  // splits into year 2024 and month 2, and the day is cut to 29.
  int64_t index = static_cast<int64_t>(y) * 12 + (m - 1) + months;
  // Rounds down for negative counts, so the month stays within 1..12 until the year check rejects
  // the result.
  int64_t ny = index >= 0 ? index / 12 : (index - 11) / 12;
  int nm = static_cast<int>(index - ny * 12) + 1;
  if (ny < 1 || ny > 9999) throw std::out_of_range("months out of range");
  int nd = std::min(d, DaysInMonth(static_cast<int>(ny), nm));
  DateTime r(static_cast<int>(ny), nm, nd, 0, 0, 0, 0, kind_);
  // The time of day is added back as ticks because the component constructor takes nothing finer
  // than milliseconds.
  return DateTime(r.ticks_ + ticks_ % TimeSpan::TicksPerDay, kind_);
}

DateTime DateTime::ToLocalTime() const {
  // Converting a local value again must not add the offset twice. An unspecified value is read as
  // UTC here but as local time in ToUniversalTime, so the two calls do not undo each other for it.
  if (kind_ == DateTimeKind::Local) return *this;
  int64_t offset = LocalOffsetAtUtc((ticks_ - UnixEpochTicks) / TimeSpan::TicksPerSecond);
  return DateTime(ticks_ + offset * TimeSpan::TicksPerSecond, DateTimeKind::Local);
}

DateTime DateTime::ToUniversalTime() const {
  if (kind_ == DateTimeKind::Utc) return *this;
  // The ticks hold a wall-clock reading here, not an instant, hence the lookup that settles the
  // offset in two passes.
  int64_t offset = LocalOffsetAtLocal((ticks_ - UnixEpochTicks) / TimeSpan::TicksPerSecond);
  return DateTime(ticks_ - offset * TimeSpan::TicksPerSecond, DateTimeKind::Utc);
}

TimeSpan DateTime::UtcOffset() const {
  if (kind_ == DateTimeKind::Utc) return TimeSpan();
  return TimeSpan(LocalOffsetAtLocal((ticks_ - UnixEpochTicks) / TimeSpan::TicksPerSecond) * TimeSpan::TicksPerSecond);
}

std::string DateTime::ToString(std::string_view format) const {
  if (format.empty()) return FormatCustomDate(*this, "MM/dd/yyyy HH:mm:ss");
  // A single letter is looked up as a standard form, so "H" alone raises FormatError while "%H"
  // gives the hour.
  if (format.size() == 1) {
    switch (format[0]) {
      case 'd': return FormatCustomDate(*this, "MM/dd/yyyy");
      case 'D': return FormatCustomDate(*this, "dddd, dd MMMM yyyy");
      case 'f': return FormatCustomDate(*this, "dddd, dd MMMM yyyy HH:mm");
      case 'F': return FormatCustomDate(*this, "dddd, dd MMMM yyyy HH:mm:ss");
      case 'g': return FormatCustomDate(*this, "MM/dd/yyyy HH:mm");
      case 'G': return FormatCustomDate(*this, "MM/dd/yyyy HH:mm:ss");
      case 'm':
      case 'M': return FormatCustomDate(*this, "MMMM dd");
      case 'o':
      case 'O': return FormatCustomDate(*this, "yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffffK");
      case 'r':
      case 'R':
        // The text ends in GMT whatever the kind: a local value is converted first, and an
        // unspecified one is taken to be UTC already.
        return FormatCustomDate(kind_ == DateTimeKind::Local ? ToUniversalTime() : *this,
                                "ddd, dd MMM yyyy HH':'mm':'ss 'GMT'");
      case 's': return FormatCustomDate(*this, "yyyy'-'MM'-'dd'T'HH':'mm':'ss");
      case 't': return FormatCustomDate(*this, "HH:mm");
      case 'T': return FormatCustomDate(*this, "HH:mm:ss");
      // The 'Z' is literal text and nothing is converted; call ToUniversalTime first if a local
      // value should name the right instant.
      case 'u': return FormatCustomDate(*this, "yyyy'-'MM'-'dd HH':'mm':'ss'Z'");
      case 'U': return FormatCustomDate(ToUniversalTime(), "dddd, dd MMMM yyyy HH:mm:ss");
      case 'y':
      case 'Y': return FormatCustomDate(*this, "yyyy MMMM");
      default: throw FormatError("unknown standard date and time format");
    }
  }
  return FormatCustomDate(*this, format);
}

namespace {

// One accepted form: Y four digits; M, D, h, m, s one or two digits; F an
// optional fraction ('.' and 1 to 7 digits); K an optional zone ("Z" or
// +hh:mm / -hh:mm); anything else stands for itself.
constexpr std::string_view kParseForms[] = {
    "Y-M-DTh:m:sFK", "Y-M-DTh:mK", "Y-M-D h:m:sFK", "Y-M-D h:mK", "Y-M-D",
    "M/D/Y h:m:sF",  "M/D/Y h:m",  "M/D/Y",         "Y/M/D h:m:s", "Y/M/D",
};

// The raw fields of one attempt, checked for range later by TryParse. The zeros make a form
// without a time mean midnight.
struct Parsed {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  int64_t fractionTicks = 0;
  enum { None, Utc, Offset } zone = None;
  int offsetMinutes = 0;
};

// Takes as many digits as it can, up to max. On failure neither the position nor the value
// changes.
bool Digits(std::string_view text, size_t& at, size_t min, size_t max, int& value) {
  size_t n = 0;
  int v = 0;
  while (at + n < text.size() && n < max && text[at + n] >= '0' && text[at + n] <= '9') {
    v = v * 10 + (text[at + n] - '0');
    ++n;
  }
  if (n < min) return false;
  at += n;
  value = v;
  return true;
}

// Matches the whole text against one form. A failed match may leave p partly filled, so each
// attempt needs a fresh one.
bool MatchForm(std::string_view text, std::string_view form, Parsed& p) {
  size_t at = 0;
  for (char c : form) {
    switch (c) {
      case 'Y': if (!Digits(text, at, 4, 4, p.year)) return false; break;
      case 'M': if (!Digits(text, at, 1, 2, p.month)) return false; break;
      case 'D': if (!Digits(text, at, 1, 2, p.day)) return false; break;
      case 'h': if (!Digits(text, at, 1, 2, p.hour)) return false; break;
      case 'm': if (!Digits(text, at, 1, 2, p.minute)) return false; break;
      case 's': if (!Digits(text, at, 1, 2, p.second)) return false; break;
      case 'F':
        if (at < text.size() && text[at] == '.') {
          ++at;
          const size_t start = at;
          // Read digit by digit so that seven digits fit.
          int64_t ticks = 0;
          size_t n = 0;
          while (at < text.size() && n < 7 && text[at] >= '0' && text[at] <= '9') {
            ticks = ticks * 10 + (text[at] - '0');
            ++at;
            ++n;
          }
          if (at == start) return false;
          // Scales a short fraction up to ticks: ".5" reads as 5 and becomes 5,000,000. An eighth
          // digit stays unread and makes the match fail later.
          for (; n < 7; ++n) ticks *= 10;
          p.fractionTicks = ticks;
        }
        break;
      case 'K':
        if (at < text.size() && text[at] == 'Z') {
          ++at;
          p.zone = Parsed::Utc;
        } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
          const int sign = text[at] == '-' ? -1 : 1;
          ++at;
          int hours = 0, minutes = 0;
          if (!Digits(text, at, 2, 2, hours) || at >= text.size() || text[at] != ':') return false;
          ++at;
          if (!Digits(text, at, 2, 2, minutes) || hours > 14 || minutes > 59) return false;
          p.zone = Parsed::Offset;
          // The sign applies to hours and minutes together: "-03:30" is -210 minutes.
          p.offsetMinutes = sign * (hours * 60 + minutes);
        }
        break;
      default:
        if (at >= text.size() || text[at] != c) return false;
        ++at;
    }
  }
  // Text left over is a mismatch, so "Y-M-D" does not accept a date followed by a time.
  return at == text.size();
}

// Strips blanks and tabs but not line breaks. The result is a view into the caller's text.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

bool DateTime::TryParse(std::string_view text, DateTime& result) {
  text = Trimmed(text);
  for (std::string_view form : kParseForms) {
    Parsed p;
    if (!MatchForm(text, form, p)) continue;
    // The month tests come before DaysInMonth, which throws for a bad month. A text that fits a
    // form but names an impossible date is rejected at once, without trying later forms.
    if (p.month < 1 || p.month > 12 || p.day < 1 || p.day > DaysInMonth(p.year, p.month) || p.year < 1 ||
        p.hour > 23 || p.minute > 59 || p.second > 59)
      return false;
    DateTime face(p.year, p.month, p.day, p.hour, p.minute, p.second);
    const int64_t ticks = face.Ticks() + p.fractionTicks;
    switch (p.zone) {
      // Without a zone the value stays unspecified.
      case Parsed::None: result = DateTime(ticks); break;
      case Parsed::Utc: result = DateTime(ticks, DateTimeKind::Utc); break;
      case Parsed::Offset: {
        // An offset is how far the clock runs ahead of UTC, so it is subtracted: 12:00+02:00 is
        // 10:00 UTC.
        const int64_t utc = ticks - p.offsetMinutes * TimeSpan::TicksPerMinute;
        if (utc < 0 || utc > MaxTicks) return false;
        result = DateTime(utc).ToLocalTime();
        break;
      }
    }
    return true;
  }
  // No form matched; result still holds what the caller put there.
  return false;
}

DateTime DateTime::Parse(std::string_view text) {
  DateTime result;
  if (!TryParse(text, result)) throw FormatError("the text \"" + std::string(text) + "\" is no date and time");
  return result;
}

}  // namespace kestrel::engine
