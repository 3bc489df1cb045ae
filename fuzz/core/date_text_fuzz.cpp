// Date texts from arbitrary bytes through the date parser and the epoch
// milliseconds of calendar texts. Nothing may crash; a text the parser takes
// writes back (in the round-trip form) to the same kind and, outside the
// local zone, the same ticks, and a
// calendar text that is taken agrees with the parser's reading of it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/TimeText.h"
#include "engine/DateTime.h"
#include "engine/Text.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using kestrel::TimeText;
  using kestrel::engine::DateTime;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  DateTime parsed;
  if (DateTime::TryParse(text, parsed)) {
    const DateTime back = DateTime::Parse(parsed.ToString("o"));
    Check(back.Kind() == parsed.Kind());
    // A local value goes through the device's zone, where a repeated hour may read back as the other one.
    if (parsed.Kind() != kestrel::engine::DateTimeKind::Local) Check(back.Ticks() == parsed.Ticks());
  }
  try {
    const int64_t ms = TimeText::ToEpochMillis(text);
    // Calendar texts the parser also reads give the same instant.
    if (DateTime::TryParse(text, parsed)) Check(TimeText::EpochMillis(parsed) == ms);
  } catch (const kestrel::engine::FormatError&) {
  }
  return 0;
}
