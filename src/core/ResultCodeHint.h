#pragma once
// The one way code below the application layer shows the hint of a lobby
// result code: the application installs its result-code hints here at
// start-up. Until then a code is only logged.

#include <functional>

namespace kestrel {

class ResultCodeHint {
 public:
  using Handler = std::function<bool(int code)>;
  /// Whether a hint was shown.
  static bool Show(int code);
  static void SetHandler(Handler handler);
};

}  // namespace kestrel
