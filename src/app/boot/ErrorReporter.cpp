/*
 * Passes errors and exceptions to one crash sink, each with its message and a call stack. Two
 * paths lead to Send: direct calls to Report, and the engine log listener that Awake adds. The
 * reporter, the sink and the main thread's id sit in one process-wide state, and Send drops calls
 * from other threads. The debug commands at the end are a separate table of names and functions.
 */
#include "app/boot/ErrorReporter.h"

#include <execinfo.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "engine/Text.h"

namespace kestrel::app {

namespace {
// The thread id is taken when this object is built, so the first call that reaches S(), even
// SetCrashSink, decides which thread counts as the main one.
struct State {
  engine::Ref<ErrorReporter> instance;
  ErrorReporter::CrashSink sink;
  std::thread::id mainThread = std::this_thread::get_id();
};
// Built on first use and never deleted, so calls during process exit still find it.
State& S() {
  static auto* s = new State();
  return *s;
}

std::string CaptureStack() {
  void* frames[48];
  int n = backtrace(frames, 48);
  char** names = backtrace_symbols(frames, n);
  if (!names) return "stack unavailable";
  std::string out;
  // With 10 captured frames the text gets 8 lines; the limit of 48 frames gives at most 46.
  for (int i = 2; i < n; ++i) {  // skips the capture and Send
    out += names[i];
    out += '\n';
  }
  // The names are one allocated block, so only the array is freed, not the strings in it.
  std::free(names);
  return out;
}

std::atomic<bool>& Capture() {
  static std::atomic<bool> on{false};
  return on;
}
}  // namespace

void ErrorReporter::SetCrashSink(CrashSink sink) { S().sink = std::move(sink); }

engine::Ref<ErrorReporter> ErrorReporter::instance() { return S().instance; }

const char* ErrorReporter::LevelName(int level) {
  switch (level) {
    case kLevelError: return "Error";
    case kLevelException: return "Exception";
    default: return "";
  }
}

void ErrorReporter::Report(int level, std::string_view text, const std::vector<std::string>& args) {
  engine::Ref<ErrorReporter> reporter = S().instance;
  if (!reporter) return;
  if (level != kLevelError && level != kLevelException) return;
  std::string message(text);
  // Without arguments the text is sent as it stands, so braces in it are not treated as
  // placeholders.
  if (!args.empty()) {
    std::vector<engine::FormatArg> formatArgs(args.begin(), args.end());
    message = engine::FormatArgs(text, formatArgs.data(), formatArgs.size());
  }
  reporter->Send(level, message);
}

void ErrorReporter::Awake() {
  S();  // the main thread is the one that wakes the reporter first
  engine::Debug::Log(kAwakeLine);
  engine::Object::DontDestroyOnLoad(engine::Ref<engine::Object>(this));
  S().instance = engine::Ref<ErrorReporter>(this);
  engine::Ref<ErrorReporter> self(this);
  listener_ = engine::Debug::AddListener([self](const engine::LogEntry& entry) {
    if (ErrorReporter* r = self.get()) r->OnLogMessage(entry);
  });
}

void ErrorReporter::OnDestroy() {
  engine::Debug::Log(kDestroyLine);
  // A reporter that woke later has taken over the instance, and destroying the older one must not
  // clear it.
  if (S().instance.get() == this) S().instance = nullptr;
  if (listener_) engine::Debug::RemoveListener(listener_);
  listener_ = 0;
}

void ErrorReporter::OnLogMessage(const engine::LogEntry& entry) {
  // Entries from other threads are dropped in Send; checked first so that
  // the unsynchronised guard is only touched on the main thread.
  if (std::this_thread::get_id() != S().mainThread) return;
  // A sink that logs an error would come back here while Send is still running; the flag stops
  // that loop.
  if (busy_) return;
  busy_ = true;
  if (entry.type == engine::LogType::Error) Send(kLevelError, kErrorPrefix + entry.condition);
  else if (entry.type == engine::LogType::Exception) Send(kLevelException, kExceptionPrefix + entry.condition);
  busy_ = false;
}

void ErrorReporter::Send(int level, const std::string& message) {
  if (std::this_thread::get_id() != S().mainThread) return;
  std::string stack;
  try {
    stack = CaptureStack();
  } catch (const std::exception& e) {
    stack = e.what();
  }
  CrashReport report{kLogType, LevelName(level), message, engine::FormatText("{0}{1}{2}", message, "\n", stack)};
  // Without a sink the finished report is dropped.
  if (S().sink) S().sink(report);
}

const std::vector<DebugCommands::Command>& DebugCommands::All() {
  static const std::vector<Command> commands = {
      {"printbyfilelog", "Print log by the file logger", [](const std::vector<std::string>&) { return std::string(); }},
      {"printlog", "Print log by the file logger",
       [](const std::vector<std::string>& args) {
         if (!args.empty()) engine::Debug::Log(args[0]);
         return std::string();
       }},
      {"PrintMemory", "Print the game memory state",
       [](const std::vector<std::string>&) {
         // The count is the bytes in blocks currently allocated through malloc, not the whole
         // process size.
         struct mallinfo2 info = mallinfo2();
         return std::to_string(static_cast<int64_t>(info.uordblks));
       }},
      {"gitCommitNum", "Print the game build git commit", [](const std::vector<std::string>&) { return std::string(); }},
      {"hooklog", "Hook engine logs",
       [](const std::vector<std::string>&) {
         Capture().store(!Capture().load());
         return std::string();
       }},
  };
  return commands;
}

// Names match exactly, including case: "PrintMemory" runs, "printmemory" returns false and leaves
// output unchanged.
bool DebugCommands::Run(std::string_view name, const std::vector<std::string>& args, std::string& output) {
  for (const Command& c : All()) {
    if (c.name == name) {
      output = c.run(args);
      return true;
    }
  }
  return false;
}

bool DebugCommands::CaptureOn() { return Capture().load(); }

}  // namespace kestrel::app
