#pragma once
// Process-wide, level-gated log front end. Level 4 lets everything through;
// errors need 1, notices 2, warnings 3, info 4. ErrorConcat and the exception
// operations are not gated. Below the level nothing of the message is built.
// Callable from any thread.
//
// Verbose builds: the warning and info families write only when
// KESTREL_VERBOSE_LOG is non-zero (the default unless NDEBUG is defined). In
// other builds only errors, exceptions and notices are written, unless the
// run asks for the whole console (SetVerbose, the host's --verbose).

#include <atomic>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Text.h"

namespace kestrel::engine {
class Object;
}

namespace kestrel {

#ifndef KESTREL_VERBOSE_LOG
#ifdef NDEBUG
#define KESTREL_VERBOSE_LOG 0
#else
#define KESTREL_VERBOSE_LOG 1
#endif
#endif

class Log {
 public:
  /// Whether this is a verbose build: the default of VerboseOn.
  static constexpr bool kVerbose = KESTREL_VERBOSE_LOG != 0;
  /// Warning and info operations write only while this is on; elsewhere they do nothing.
  static bool VerboseOn() { return verbose_.load(std::memory_order_relaxed); }
  static void SetVerbose(bool on) { verbose_.store(on, std::memory_order_relaxed); }

  /// Tags above this index are written without a prefix, whatever the prefix list holds.
  static constexpr int kMaxTag = 2;

  static int Level() { return level_.load(std::memory_order_relaxed); }
  static void SetLevel(int level) { level_.store(level, std::memory_order_relaxed); }

  /// The prefixes of tags 0, 1 and 2 (or whatever list the scripts put in their place).
  static std::vector<std::string> TagPrefixes();
  /// Replaces the whole prefix list. A shorter list makes the missing tags index errors.
  static void SetTagPrefixes(std::vector<std::string> prefixes);

  // Errors (level >= 1).
  static void Error(std::string_view message) {
    if (Level() < 1) return;
    WriteError(message, nullptr);
  }
  template <class... A>
  static void ErrorFormat(std::string_view format, const A&... args) {
    if (Level() < 1) return;
    WriteError(FormatNow(format, {engine::FormatArg(args)...}), nullptr);
  }
  template <class... A>
  static void ErrorFormatWithContext(const engine::Object* context, std::string_view format, const A&... args) {
    if (Level() < 1) return;
    WriteError(FormatNow(format, {engine::FormatArg(args)...}), context);
  }
  /// Always written: opening text, first, separator, second (braces are plain text).
  static void ErrorConcat(std::string_view first, std::string_view second);
  /// Tag 0..2: ErrorConcat(prefix of tag, message); a tag above 2: Error(message).
  /// A negative tag, or one past the end of a replaced prefix list, raises std::out_of_range.
  static void ErrorTagged(int tag, std::string_view message);

  // Exceptions (never gated).
  static void Exception(const std::exception& e);
  static void Exception(std::exception_ptr e);
  static void ExceptionWithContext(const engine::Object* context, const std::exception& e);
  static void ExceptionWithContext(const engine::Object* context, std::exception_ptr e);

  /// Level >= 2; written as an engine warning behind the notice prefix.
  static void Notice(std::string_view message);

  // Warnings (level >= 3, while verbose).
  static void Warning(std::string_view message) {
    if (VerboseOn()) {
      if (Level() < 3) return;
      WriteWarning(message, nullptr);
    }
  }
  template <class... A>
  static void WarningFormat(std::string_view format, const A&... args) {
    if (VerboseOn()) {
      if (Level() < 3) return;
      WriteWarning(FormatNow(format, {engine::FormatArg(args)...}), nullptr);
    }
  }
  template <class... A>
  static void WarningFormatWithContext(const engine::Object* context, std::string_view format, const A&... args) {
    if (VerboseOn()) {
      if (Level() < 3) return;
      WriteWarning(FormatNow(format, {engine::FormatArg(args)...}), context);
    }
  }
  static void WarningConcat(std::string_view first, std::string_view second) {
    if (VerboseOn()) {
      if (Level() < 3) return;
      WriteWarning(Concat(first, second), nullptr);
    }
  }
  /// Has no effect in any build (the tagged form exists only for the scripts' overload set).
  static void WarningTagged(int /*tag*/, std::string_view /*message*/) {}

  // Info (level >= 4, while verbose).
  static void Info(std::string_view message) {
    if (VerboseOn()) {
      if (Level() < 4) return;
      WriteInfo(message, nullptr);
    }
  }
  template <class... A>
  static void InfoFormat(std::string_view format, const A&... args) {
    if (VerboseOn()) {
      if (Level() < 4) return;
      WriteInfo(FormatNow(format, {engine::FormatArg(args)...}), nullptr);
    }
  }
  static void InfoWithContext(const engine::Object* context, std::string_view message) {
    if (VerboseOn()) {
      if (Level() < 4) return;
      WriteInfo(message, context);
    }
  }
  static void InfoConcat(std::string_view first, std::string_view second) {
    if (VerboseOn()) {
      if (Level() < 4) return;
      WriteInfo(Concat(first, second), nullptr);
    }
  }
  /// Has no effect in any build.
  static void InfoTagged(int /*tag*/, std::string_view /*message*/) {}

  /// The entry text of the concat operations.
  static std::string Concat(std::string_view first, std::string_view second);

 private:
  // A format that does not match its arguments propagates to the caller.
  static std::string FormatNow(std::string_view format, std::initializer_list<engine::FormatArg> args) {
    return engine::Format(format, args);
  }
  static void WriteError(std::string_view text, const engine::Object* context);
  static void WriteWarning(std::string_view text, const engine::Object* context);
  static void WriteInfo(std::string_view text, const engine::Object* context);

  static std::atomic<int> level_;
  static std::atomic<bool> verbose_;
};

}  // namespace kestrel
