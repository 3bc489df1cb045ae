#pragma once
// A stop request for running scripts. Every script environment counts the
// instructions it runs and, every kCheckInterval of them, looks at the
// request: once one is made, the running script call ends with a script error
// ("script stopped: <reason>", at the script's name and line), and so does
// every later call until the request is cleared. A script stuck in a loop
// thus ends within microseconds of the request; a script blocked inside a C
// function ends when that function returns.

namespace kestrel::script {

class ScriptStop {
 public:
  static constexpr int kCheckInterval = 1000;

  /// Safe from a signal handler and from any thread; `reason` must outlive
  /// the request (a string literal).
  static void Request(const char* reason);
  static void Clear();
  static bool Requested();
  /// The reason of the request; empty when none.
  static const char* Reason();
};

}  // namespace kestrel::script
