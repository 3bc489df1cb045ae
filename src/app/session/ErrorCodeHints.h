#pragma once
// Turns the result code of a lobby reply into the hint that the result-code
// table (ConfigTable33) gives for it. The lookup is the config layer's index,
// built once per loaded table.

namespace kestrel::app {

class ErrorCodeHints {
 public:
  /// The code that also opens its view first, whether or not it has a row.
  static constexpr int kViewCode = 1318;
  static constexpr int kViewLayer = 5;

  /// True when the code has a row whose hint id is not 0: that hint goes to
  /// the hint center, which shows it through the handler of its row.
  static bool Show(int code);
  /// Makes Show the result-code hint of the layers below (ResultCodeHint).
  static void Install();
};

}  // namespace kestrel::app
