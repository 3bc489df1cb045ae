#pragma once
// The engine's console logger. Everything the game logs passes through here;
// `logEnabled` switches the whole console off (the start-up does so), and
// listeners see every entry that passes (the in-game console, tests). The
// process's own observer (the host program) sees every entry, switch or not.

#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace kestrel::engine {

class Object;

/// Entry kinds, numbered as the engine numbers them.
enum class LogType : int { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

struct LogEntry {
  LogType type;
  std::string condition;   ///< the message text
  std::string stackTrace;  ///< empty unless the source had one (exceptions)
};

/// Console of the headless engine. Thread-safe: any thread may log.
class Debug {
 public:
  using Listener = std::function<void(const LogEntry&)>;

  static void Log(std::string_view message, const Object* context = nullptr);
  static void LogWarning(std::string_view message, const Object* context = nullptr);
  static void LogError(std::string_view message, const Object* context = nullptr);
  /// Logs an exception: its what() as the condition, its type as the trace.
  static void LogException(const std::exception& e, const Object* context = nullptr);
  static void LogException(std::exception_ptr e, const Object* context = nullptr);

  /// The engine logger's switch (off: nothing reaches the console or listeners).
  static bool LogEnabled();
  static void SetLogEnabled(bool enabled);
  /// The least severe entry type that still passes (Log, all, by default):
  /// Error lets errors and exceptions through, Warning adds asserts and
  /// warnings. Exceptions always pass while the logger is on.
  static LogType FilterLogType();
  static void SetFilterLogType(LogType type);

  /// Adds a listener for every entry that passes; returns a token for removal.
  static int AddListener(Listener listener);
  /// Once it returns the listener is not called again: a call running on another
  /// thread is waited for (a listener removing itself while called is not).
  static void RemoveListener(int token);

  /// The one observer that sees every entry whatever the switch and the filter
  /// (the host program's standard error); an empty function removes it. It may
  /// be called from any thread.
  static void SetObserver(Listener observer);

  static void Write(LogType type, std::string_view message, std::string_view stackTrace = {});
};

}  // namespace kestrel::engine
