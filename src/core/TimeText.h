#pragma once
// Text forms of durations shown by the interface and the scripts, and
// calendar texts as milliseconds since 1970-01-01 00:00:00 of the same clock
// face (no time-zone conversion).

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrel::engine {
class DateTime;
}

namespace kestrel {

class TimeText {
 public:
  /// "m:ss" for durations below an hour ("0:05", "1:00", "59:59"); the empty
  /// text from one hour on. Seconds are floored; negative or NaN gives "0:00".
  static std::string FormatMinutesSeconds(float seconds);
  /// "year-month-day hour:minute:second" (one blank; each part a decimal
  /// number) as epoch milliseconds; raises engine::FormatError for anything else.
  static int64_t ToEpochMillis(std::string_view text);
  static int64_t EpochMillis(const engine::DateTime& time);
};

}  // namespace kestrel
