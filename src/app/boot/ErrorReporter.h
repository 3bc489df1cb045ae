#pragma once
// Forwards every logged error and exception, with the stack of the report, to
// the native crash report entry. Lives on the application root object. Only
// reports made on the main thread (the thread that first touched the class)
// are sent; a report that itself logs cannot recurse.
//
// The crash report is the SDK layer's business: it is reached through a sink
// that the platform layer installs (SetCrashSink); without one the report is
// dropped. Log texts reach that sink, so no log line may carry credentials.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Debug.h"

namespace kestrel::app {

struct CrashReport {
  std::string logType;
  std::string logLevel;
  std::string errMsg;
  std::string stackTrace;
};

class ErrorReporter final : public engine::Behaviour {
 public:
  static constexpr int kLevelError = 1;
  static constexpr int kLevelException = 5;
  static constexpr const char* kErrorPrefix = "[error] ";
  static constexpr const char* kExceptionPrefix = "[exception] ";
  // The crash adapter takes the game code's reports under this type only.
  static constexpr const char* kLogType = "csharp";
  static constexpr const char* kAwakeLine = "error reporter: listening";
  static constexpr const char* kDestroyLine = "error reporter: stopped";

  using CrashSink = std::function<void(const CrashReport&)>;
  static void SetCrashSink(CrashSink sink);

  /// Levels 1 and 5 only; dropped without a live reporter. Arguments, when
  /// given, format the text ({0}, {1}...).
  static void Report(int level, std::string_view text, const std::vector<std::string>& args = {});
  static const char* LevelName(int level);
  static engine::Ref<ErrorReporter> instance();

  /// The engine's log callback.
  void OnLogMessage(const engine::LogEntry& entry);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Send(int level, const std::string& message);
  bool busy_ = false;
  int listener_ = 0;
};

/// The console commands of the in-game command console.
class DebugCommands {
 public:
  struct Command {
    std::string name;
    std::string help;
    std::function<std::string(const std::vector<std::string>& args)> run;
  };
  /// The five commands, in order.
  static const std::vector<Command>& All();
  /// Runs a command by name; false when there is none of that name.
  static bool Run(std::string_view name, const std::vector<std::string>& args, std::string& output);
  /// The console's capture of engine log messages, toggled by "hooklog".
  static bool CaptureOn();
};

}  // namespace kestrel::app
