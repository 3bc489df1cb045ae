/*
 * Formats short durations and parses calendar text by hand into epoch milliseconds. ToEpochMillis
 * reads six numbers with fixed separators, builds a DateTime from them and leaves the tick
 * arithmetic to EpochMillis. Text that breaks the pattern raises engine::FormatError.
 */
#include "core/TimeText.h"

#include <cmath>
#include <stdexcept>

#include "engine/DateTime.h"
#include "engine/Text.h"

namespace kestrel {

std::string TimeText::FormatMinutesSeconds(float seconds) {
  // The negated test also catches NaN, which fails the comparison and must not reach the casts to
  // int.
  if (!(seconds > 0.0f)) seconds = 0.0f;
  if (seconds >= 3600.0f) return std::string();
  int minutes = 0;
  int rest;
  if (seconds >= 60.0f) {
    minutes = static_cast<int>(std::floor(seconds / 60.0f));
    // 125 seconds give 2 minutes and a rest of 5, which the padded format turns into 2:05.
    rest = static_cast<int>(std::floor(seconds - static_cast<float>(minutes) * 60.0f));
  } else {
    rest = static_cast<int>(std::floor(seconds));
  }
  return engine::Format(rest < 10 ? "{0}:0{1}" : "{0}:{1}", {engine::FormatArg(minutes), engine::FormatArg(rest)});
}

int64_t TimeText::EpochMillis(const engine::DateTime& time) {
  return (time.Ticks() - engine::DateTime::UnixEpochTicks) / engine::TimeSpan::TicksPerMillisecond;
}

int64_t TimeText::ToEpochMillis(std::string_view text) {
  int parts[6] = {};
  size_t at = 0;
  constexpr char kSeparators[6] = {'-', '-', ' ', ':', ':', '\0'};
  for (int i = 0; i < 6; ++i) {
    const size_t start = at;
    // At most nine digits are taken, so the value fits an int; a tenth is left in place and fails
    // the next check.
    int64_t value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 9) value = value * 10 + (text[at++] - '0');
    if (at == start) throw engine::FormatError("time text \"" + std::string(text) + "\": a number is missing");
    parts[i] = static_cast<int>(value);
    if (i < 5) {
      if (at >= text.size() || text[at] != kSeparators[i])
        throw engine::FormatError("time text \"" + std::string(text) + "\" is not year-month-day hour:minute:second");
      ++at;
    }
  }
  if (at != text.size()) throw engine::FormatError("time text \"" + std::string(text) + "\" goes on after the seconds");
  try {
    return EpochMillis(engine::DateTime(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]));
  } catch (const std::out_of_range&) {
    throw engine::FormatError("time text \"" + std::string(text) + "\" is no calendar time");
  }
}

}  // namespace kestrel
