#pragma once
// The text rules of hints: a row text filled with format arguments, and the
// format marker a dynamic text may end with.

#include <string>
#include <string_view>
#include <vector>

namespace kestrel::ui {

class HintText {
 public:
  /// The two characters before a dynamic text's format number.
  static constexpr std::string_view kMarker = "|f";

  /// The text with "{0}"-style places filled; no arguments: the text as it is.
  /// A text that does not take the arguments is returned unchanged and `ok` set false.
  static std::string Format(const std::string& text, const std::vector<std::string>& args, bool* ok = nullptr);

  struct Dynamic {
    std::string label;
    /// 1 whole seconds, 0 minutes and seconds, anything else no countdown text.
    int format = 0;
  };
  /// Splits at the first marker: the label before it, the decimal number
  /// after it (-1 when that is not a whole number); without one, format 0.
  static Dynamic SplitDynamic(std::string_view text);
};

}  // namespace kestrel::ui
