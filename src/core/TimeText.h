#pragma once
// Text forms of durations shown by the interface and the scripts.

#include <string>

namespace kestrel {

class TimeText {
 public:
  /// "m:ss" for durations below an hour ("0:05", "1:00", "59:59"); the empty
  /// text from one hour on. Seconds are floored; negative or NaN gives "0:00".
  static std::string FormatMinutesSeconds(float seconds);
};

}  // namespace kestrel
