/*
 * Turns reminder rows into delays in seconds, and feature masks into script event names.
 * ReminderDelays takes the time of day from ReminderTimeOf, which parses and logs, then asks
 * FirstReminderDelay for the first firing and adds whole days for the later ones. IsReminderActive
 * is a separate test that ReminderDelays does not make, so a scheduler has to ask both. No state
 * is kept here, and the clock comes in as an argument.
 */
#include "config/tables/NotificationRules.h"

#include <charconv>

#include "config/tables/notification_tables.gen.h"
#include "core/Log.h"

namespace kestrel::config {

namespace {
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Plain decimal digits only: no sign, no other characters.
std::optional<int> Digits(std::string_view s) {
  s = Trim(s);
  // The length is checked after trimming, so " 07 " passes and "007" does not. Two characters also
  // cannot overflow the int.
  if (s.empty() || s.size() > 2) return std::nullopt;
  int value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // from_chars stops quietly at the first character it cannot use, so the end test is what refuses
  // "1x". It does accept a leading minus, hence the sign test for text such as "-0".
  if (ec != std::errc() || end != s.data() + s.size() || s.front() == '-' || s.front() == '+') return std::nullopt;
  return value;
}
}  // namespace

std::optional<ReminderTime> ParseReminderTime(std::string_view text) {
  size_t colon = text.find(':');
  if (colon == std::string_view::npos || text.find(':', colon + 1) != std::string_view::npos) return std::nullopt;
  auto hour = Digits(text.substr(0, colon));
  auto minute = Digits(text.substr(colon + 1));
  if (!hour || !minute || *hour > 23 || *minute > 59) return std::nullopt;
  return ReminderTime{*hour, *minute};
}

std::optional<ReminderTime> ReminderTimeOf(const ConfigRow66& row) {
  auto at = ParseReminderTime(row.GetTimeOfDay());
  if (!at) {
    Log::ErrorFormat("reminder {0}: time of day \"{1}\" is not H:M (hour 0-23, minute 0-59); the row is skipped",
                     row.GetId(), row.GetTimeOfDay());
  }
  return at;
}

int64_t FirstReminderDelay(ReminderTime at, const engine::DateTime& localNow) {
  const int nowMinute = localNow.Hour() * 60 + localNow.Minute();
  const int atMinute = at.Hour * 60 + at.Minute;
  engine::DateTime target = localNow.Date() + engine::TimeSpan(at.Hour, at.Minute, 0);
  // Minutes are compared, not seconds: at 08:30:20 a reminder for 08:30 has 510 on both sides,
  // moves to tomorrow and gives 86380 seconds.
  if (nowMinute >= atMinute) target = target + engine::TimeSpan(1, 0, 0, 0);
  return (target - localNow).ticks / engine::TimeSpan::TicksPerSecond;
}

std::optional<std::vector<int64_t>> ReminderDelays(const ConfigRow66& row, const engine::DateTime& localNow) {
  auto at = ReminderTimeOf(row);
  if (!at) return std::nullopt;
  std::vector<int64_t> delays;
  const int64_t first = FirstReminderDelay(*at, localNow);
  for (int32_t i = 0; i < row.GetDayCount(); ++i) delays.push_back(first + i * kSecondsPerDay);
  return delays;
}

bool IsReminderActive(const ConfigRow66& row, bool firstSwitchOn, bool secondSwitchOn) {
  if (row.GetEnabled() == 0) return false;
  if (row.GetId() == kFirstSwitchReminder) return firstSwitchOn;
  if (row.GetId() == kSecondSwitchReminder) return secondSwitchOn;
  return true;
}

std::vector<std::string> SwitchedEventNames(const ConfigTable51* events, uint64_t mask) {
  std::vector<std::string> names;
  if (!events || mask == 0) return names;
  for (int k = 1; k <= 64; ++k) {
    // Row k sits at bit k - 1, so a mask of 5 selects rows 1 and 3; the largest shift is 63, which
    // a 64-bit value allows.
    if ((mask >> (k - 1) & 1u) == 0) continue;
    if (const ConfigRow51* row = events->GetRow(k)) names.push_back(row->GetEventName());
  }
  return names;
}

}  // namespace kestrel::config
