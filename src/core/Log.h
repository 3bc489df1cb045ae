#pragma once
// Process-wide, level-gated log front end. Level 4 lets everything through;
// errors need 1, notices 2, warnings 3, info 4. Below the level nothing of the
// message is built. Callable from any thread.

#include <atomic>
#include <exception>
#include <string>
#include <string_view>

#include "engine/Text.h"

namespace kestrel::engine {
class Object;
}

namespace kestrel {

#ifndef KESTREL_VERBOSE_LOG
#define KESTREL_VERBOSE_LOG 1
#endif

class Log {
 public:
  /// Warning and info operations exist only in verbose builds; elsewhere they do nothing.
  static constexpr bool kVerbose = KESTREL_VERBOSE_LOG != 0;

  static int Level() { return level_.load(std::memory_order_relaxed); }
  static void SetLevel(int level) { level_.store(level, std::memory_order_relaxed); }

  static void Error(std::string_view message);
  template <class... A>
  static void ErrorFormat(std::string_view format, const A&... args) {
    if (Level() < 1) return;
    WriteError(FormatSafe(format, {engine::FormatArg(args)...}), nullptr);
  }
  template <class... A>
  static void ErrorFormatWithContext(const engine::Object* context, std::string_view format, const A&... args) {
    if (Level() < 1) return;
    WriteError(FormatSafe(format, {engine::FormatArg(args)...}), context);
  }
  static void ErrorConcat(std::string_view first, std::string_view second);
  static void ErrorTagged(int tag, std::string_view message);
  static void Exception(const std::exception& e);
  static void Exception(std::exception_ptr e);
  static void ExceptionWithContext(const engine::Object* context, const std::exception& e);

  static void Notice(std::string_view message);

  static void Warning(std::string_view message);
  template <class... A>
  static void WarningFormat(std::string_view format, const A&... args) {
    if constexpr (kVerbose) {
      if (Level() < 3) return;
      WriteWarning(FormatSafe(format, {engine::FormatArg(args)...}), nullptr);
    }
  }
  static void WarningConcat(std::string_view first, std::string_view second);

  static void Info(std::string_view message);
  template <class... A>
  static void InfoFormat(std::string_view format, const A&... args) {
    if constexpr (kVerbose) {
      if (Level() < 4) return;
      WriteInfo(FormatSafe(format, {engine::FormatArg(args)...}), nullptr);
    }
  }
  static void InfoConcat(std::string_view first, std::string_view second);

 private:
  // A format that does not match its arguments propagates to the caller.
  static std::string FormatSafe(std::string_view format, std::initializer_list<engine::FormatArg> args) {
    return engine::Format(format, args);
  }
  static void WriteError(const std::string& text, const engine::Object* context);
  static void WriteWarning(const std::string& text, const engine::Object* context);
  static void WriteInfo(const std::string& text, const engine::Object* context);

  static std::atomic<int> level_;
};

}  // namespace kestrel
