// Arbitrary row texts and format arguments through the hint text rules: a
// text splits into a label and a format number, and formatting either fills
// the places or gives the text back unchanged; nothing else happens.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "ui/panels/hints/HintText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  // The text, then the arguments, separated by NUL bytes.
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t i = 0; i <= input.size(); ++i) {
    if (i == input.size() || input[i] == '\0') {
      parts.emplace_back(input.substr(start, i - start));
      start = i + 1;
    }
  }
  const std::string text = parts.front();
  const std::vector<std::string> args(parts.begin() + 1, parts.end());
  bool ok = true;
  std::string shown = kestrel::ui::HintText::Format(text, args, &ok);
  if ((!ok || args.empty()) && shown != text) std::abort();
  kestrel::ui::HintText::Dynamic d = kestrel::ui::HintText::SplitDynamic(shown);
  if (d.label.size() > shown.size()) std::abort();
  return 0;
}
