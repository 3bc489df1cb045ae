#include "core/TimeText.h"

#include <cmath>

#include "engine/Text.h"

namespace kestrel {

std::string TimeText::FormatMinutesSeconds(float seconds) {
  if (!(seconds > 0.0f)) seconds = 0.0f;
  if (seconds >= 3600.0f) return std::string();
  int minutes = 0;
  int rest;
  if (seconds >= 60.0f) {
    minutes = static_cast<int>(std::floor(seconds / 60.0f));
    rest = static_cast<int>(std::floor(seconds - static_cast<float>(minutes) * 60.0f));
  } else {
    rest = static_cast<int>(std::floor(seconds));
  }
  return engine::Format(rest < 10 ? "{0}:0{1}" : "{0}:{1}", {engine::FormatArg(minutes), engine::FormatArg(rest)});
}

}  // namespace kestrel
