// Arbitrary text (UTF-8) as a Chinese numeral: the only outcomes are a
// decimal, a format error or an overflow error.
#include <cstdint>
#include <string_view>

#include "engine/Decimal.h"
#include "engine/Text.h"
#include "wordfilter/TextConvert.h"
#include "wordfilter/TextUnits.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::u16string text = kestrel::ui::Utf16(std::string_view(reinterpret_cast<const char*>(data), size));
  try {
    kestrel::engine::Decimal d = kestrel::ui::ChineseNumber::Parse(text);
    kestrel::engine::Decimal::Parse(d.ToString());
  } catch (const kestrel::engine::FormatError&) {
  } catch (const kestrel::engine::DecimalOverflowError&) {
  }
  return 0;
}
