#pragma once
// Rules over the reminder and event-switch tables: when a daily reminder row
// fires, which rows the reminder switches govern, and which script events a
// server feature mask switches on. The scheduling itself (script calls,
// saved handles) belongs to the reminder scheduler that reads these.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/tables/tables_fwd.gen.h"
#include "engine/DateTime.h"

namespace kestrel::config {

constexpr int64_t kSecondsPerDay = 86400;

/// A local time of day of a reminder.
struct ReminderTime {
  int Hour = 0;
  int Minute = 0;
  friend bool operator==(const ReminderTime&, const ReminderTime&) = default;
};

/// "H:M": two decimal integers separated by one colon (spaces around either
/// are allowed), the hour 0..23 and the minute 0..59; nothing otherwise.
std::optional<ReminderTime> ParseReminderTime(std::string_view text);

/// The row's time of day; a malformed one is logged naming the row id, so the
/// scheduler skips the row before it writes anything for it.
std::optional<ReminderTime> ReminderTimeOf(const ConfigRow66& row);

/// Whole seconds from `localNow` to the first firing at `at`: today when the
/// current minute of the day is before it, else tomorrow (a reminder due this
/// very minute goes to the next day).
int64_t FirstReminderDelay(ReminderTime at, const engine::DateTime& localNow);

/// The delays of the row's firings, one per day of its day count, 86400 s
/// apart from the first; empty for a count of 0 or less. Nothing (logged)
/// when its time of day is malformed.
std::optional<std::vector<int64_t>> ReminderDelays(const ConfigRow66& row, const engine::DateTime& localNow);

/// Rows 1 and 2 of the reminder table follow the first and the second
/// reminder switch of the saved settings.
constexpr int32_t kFirstSwitchReminder = 1;
constexpr int32_t kSecondSwitchReminder = 2;

/// Whether a reminder row is scheduled: enabled (column 8 not 0) and, for
/// rows 1 and 2, with its switch on; other rows follow column 8 alone.
bool IsReminderActive(const ConfigRow66& row, bool firstSwitchOn, bool secondSwitchOn);

/// The script event names that a 64-bit feature mask switches on: for each
/// row id k from 1 to 64 that has a row, its event name when bit k - 1 of the
/// mask is set, in ascending k. Ids without a row are passed over; a null
/// table gives nothing.
std::vector<std::string> SwitchedEventNames(const ConfigTable51* events, uint64_t mask);

}  // namespace kestrel::config
