/*
 * Fills the numbered places of a hint text, and cuts a dynamic text at its marker into a label and
 * a countdown format. Nothing is kept between calls.
 */
#include "ui/panels/hints/HintText.h"

#include <charconv>

#include "engine/Text.h"

namespace kestrel::ui {

std::string HintText::Format(const std::string& text, const std::vector<std::string>& args, bool* ok) {
  if (ok) *ok = true;
  if (args.empty()) return text;
  std::vector<engine::FormatArg> formatArgs(args.begin(), args.end());
  try {
    return engine::FormatArgs(text, formatArgs.data(), formatArgs.size());
  } catch (const engine::FormatError&) {
    if (ok) *ok = false;
    return text;
  }
}

HintText::Dynamic HintText::SplitDynamic(std::string_view text) {
  const size_t at = text.find(kMarker);
  if (at == std::string_view::npos) return {std::string(text), 0};
  Dynamic d{std::string(text.substr(0, at)), 0};
  // "Next wave|f1" gives the label "Next wave" and the number "1"; "Next wave|f" keeps format 0.
  const std::string_view number = text.substr(at + kMarker.size());
  if (number.empty()) return d;
  const char* end = number.data() + number.size();
  auto [ptr, error] = std::from_chars(number.data(), end, d.format);
  // "1x" stops before the end and an overflowing number sets the error, so both become -1.
  if (error != std::errc() || ptr != end) d.format = -1;  // not a whole number: no countdown text
  return d;
}

}  // namespace kestrel::ui
