#include "core/Log.h"

#include "engine/Debug.h"

namespace kestrel {

std::atomic<int> Log::level_{4};

namespace {
constexpr std::string_view kConcatOpening = "";
constexpr std::string_view kConcatSeparator = ": ";
constexpr std::string_view kNoticePrefix = "[notice] ";
const char* const kTagPrefixes[3] = {"[net] ", "[battle] ", "[ui] "};

std::string Concat(std::string_view first, std::string_view second) {
  std::string s;
  s.reserve(kConcatOpening.size() + first.size() + kConcatSeparator.size() + second.size());
  s.append(kConcatOpening).append(first).append(kConcatSeparator).append(second);
  return s;
}
}  // namespace

void Log::WriteError(const std::string& text, const engine::Object* context) {
  engine::Debug::LogError(text, context);
}
void Log::WriteWarning(const std::string& text, const engine::Object* context) {
  engine::Debug::LogWarning(text, context);
}
void Log::WriteInfo(const std::string& text, const engine::Object* context) {
  engine::Debug::Log(text, context);
}

void Log::Error(std::string_view message) {
  if (Level() < 1) return;
  engine::Debug::LogError(message);
}

void Log::ErrorConcat(std::string_view first, std::string_view second) {
  engine::Debug::LogError(Concat(first, second));
}

void Log::ErrorTagged(int tag, std::string_view message) {
  if (Level() < 1) return;
  if (tag > 2) {
    Error(message);
    return;
  }
  if (tag < 0) throw std::out_of_range("log tag index out of range");
  ErrorConcat(kTagPrefixes[tag], message);
}

void Log::Exception(const std::exception& e) { engine::Debug::LogException(e); }
void Log::Exception(std::exception_ptr e) { engine::Debug::LogException(e); }
void Log::ExceptionWithContext(const engine::Object* context, const std::exception& e) {
  engine::Debug::LogException(e, context);
}

void Log::Notice(std::string_view message) {
  if (Level() < 2) return;
  std::string s;
  s.reserve(kNoticePrefix.size() + message.size());
  s.append(kNoticePrefix).append(message);
  engine::Debug::LogWarning(s);
}

void Log::Warning(std::string_view message) {
  if constexpr (kVerbose) {
    if (Level() < 3) return;
    engine::Debug::LogWarning(message);
  }
}

void Log::WarningConcat(std::string_view first, std::string_view second) {
  if constexpr (kVerbose) {
    if (Level() < 3) return;
    engine::Debug::LogWarning(Concat(first, second));
  }
}

void Log::Info(std::string_view message) {
  if constexpr (kVerbose) {
    if (Level() < 4) return;
    engine::Debug::Log(message);
  }
}

void Log::InfoConcat(std::string_view first, std::string_view second) {
  if constexpr (kVerbose) {
    if (Level() < 4) return;
    engine::Debug::Log(Concat(first, second));
  }
}

}  // namespace kestrel
