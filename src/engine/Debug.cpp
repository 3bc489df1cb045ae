#include "engine/Debug.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <map>
#include <mutex>
#include <typeinfo>
#include <vector>

namespace kestrel::engine {
namespace {

struct ConsoleState {
  std::mutex mutex;
  std::map<int, Debug::Listener> listeners;
  int nextToken = 1;
};

ConsoleState& State() {
  static ConsoleState* state = new ConsoleState();  // outlives static destructors
  return *state;
}

std::atomic<bool> gEnabled{true};
std::atomic<bool> gEcho{false};
std::atomic<int> gFilter{static_cast<int>(LogType::Log)};

bool Passes(LogType type) {
  if (type == LogType::Exception) return true;
  int filter = gFilter.load(std::memory_order_relaxed);
  return filter != static_cast<int>(LogType::Exception) && static_cast<int>(type) <= filter;
}

const char* TypeName(LogType t) {
  switch (t) {
    case LogType::Error: return "error";
    case LogType::Assert: return "assert";
    case LogType::Warning: return "warning";
    case LogType::Log: return "info";
    case LogType::Exception: return "exception";
  }
  return "?";
}

}  // namespace

void Debug::Write(LogType type, std::string_view message, std::string_view stackTrace) {
  if (!gEnabled.load(std::memory_order_relaxed) || !Passes(type)) return;
  LogEntry entry{type, std::string(message), std::string(stackTrace)};
  if (gEcho.load(std::memory_order_relaxed)) {
    std::fprintf(stderr, "[%s] %s\n", TypeName(type), entry.condition.c_str());
  }
  // Copy the listeners so that one may add or remove listeners while called.
  std::vector<Listener> copy;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    copy.reserve(State().listeners.size());
    for (auto& [token, l] : State().listeners) copy.push_back(l);
  }
  for (auto& l : copy) l(entry);
}

void Debug::Log(std::string_view message, const Object*) { Write(LogType::Log, message); }
void Debug::LogWarning(std::string_view message, const Object*) { Write(LogType::Warning, message); }
void Debug::LogError(std::string_view message, const Object*) { Write(LogType::Error, message); }

void Debug::LogException(const std::exception& e, const Object*) {
  Write(LogType::Exception, e.what(), typeid(e).name());
}

void Debug::LogException(std::exception_ptr e, const Object* context) {
  try {
    if (e) std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    LogException(ex, context);
  } catch (...) {
    Write(LogType::Exception, "unknown exception");
  }
}

bool Debug::LogEnabled() { return gEnabled.load(); }
void Debug::SetLogEnabled(bool enabled) { gEnabled.store(enabled); }
void Debug::SetEcho(bool echo) { gEcho.store(echo); }
LogType Debug::FilterLogType() { return static_cast<LogType>(gFilter.load()); }
void Debug::SetFilterLogType(LogType type) { gFilter.store(static_cast<int>(type)); }

int Debug::AddListener(Listener listener) {
  std::lock_guard<std::mutex> lock(State().mutex);
  int token = State().nextToken++;
  State().listeners.emplace(token, std::move(listener));
  return token;
}

void Debug::RemoveListener(int token) {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().listeners.erase(token);
}

}  // namespace kestrel::engine
