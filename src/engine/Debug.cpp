#include "engine/Debug.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <typeinfo>
#include <vector>

namespace kestrel::engine {
namespace {

struct ConsoleState {
  std::mutex mutex;
  std::map<int, Debug::Listener> listeners;
  int nextToken = 1;
  std::shared_ptr<const Debug::Listener> observer;
  // Dispatches that called listeners outside the lock, by start order; a
  // removal waits for those that began before it, so a removed listener is
  // never called once RemoveListener has returned (its owner may be gone).
  std::set<uint64_t> active;
  uint64_t nextDispatch = 0;
  std::condition_variable done;
};

thread_local int tDispatchDepth = 0;

ConsoleState& State() {
  static ConsoleState* state = new ConsoleState();  // outlives static destructors
  return *state;
}

std::atomic<bool> gEnabled{true};
std::atomic<bool> gObserved{false};
std::atomic<int> gFilter{static_cast<int>(LogType::Log)};

bool Passes(LogType type) {
  if (type == LogType::Exception) return true;
  int filter = gFilter.load(std::memory_order_relaxed);
  return filter != static_cast<int>(LogType::Exception) && static_cast<int>(type) <= filter;
}

}  // namespace

void Debug::Write(LogType type, std::string_view message, std::string_view stackTrace) {
  // The observer sees every entry; the switch and the filter gate the listeners.
  const bool enabled = gEnabled.load(std::memory_order_relaxed) && Passes(type);
  if (!enabled && !gObserved.load(std::memory_order_relaxed)) return;
  LogEntry entry{type, std::string(message), std::string(stackTrace)};
  // Copy the listeners so that one may add or remove listeners while called.
  std::vector<Listener> copy;
  std::shared_ptr<const Listener> observer;
  uint64_t dispatch = 0;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    observer = State().observer;
    if (enabled && !State().listeners.empty()) {
      copy.reserve(State().listeners.size());
      for (auto& [token, l] : State().listeners) copy.push_back(l);
      dispatch = State().nextDispatch++;
      State().active.insert(dispatch);
    }
  }
  if (observer) (*observer)(entry);
  if (copy.empty()) return;
  ++tDispatchDepth;
  struct Finish {
    uint64_t dispatch;
    ~Finish() {
      --tDispatchDepth;
      {
        std::lock_guard<std::mutex> lock(State().mutex);
        State().active.erase(dispatch);
      }
      State().done.notify_all();
    }
  } finish{dispatch};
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
LogType Debug::FilterLogType() { return static_cast<LogType>(gFilter.load()); }
void Debug::SetFilterLogType(LogType type) { gFilter.store(static_cast<int>(type)); }

void Debug::SetObserver(Listener observer) {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().observer = observer ? std::make_shared<const Listener>(std::move(observer)) : nullptr;
  gObserved.store(State().observer != nullptr);
}

int Debug::AddListener(Listener listener) {
  std::lock_guard<std::mutex> lock(State().mutex);
  int token = State().nextToken++;
  State().listeners.emplace(token, std::move(listener));
  return token;
}

void Debug::RemoveListener(int token) {
  std::unique_lock<std::mutex> lock(State().mutex);
  State().listeners.erase(token);
  // A listener removing itself (or another) while called on this thread cannot wait for its own call.
  if (tDispatchDepth > 0) return;
  const uint64_t barrier = State().nextDispatch;
  State().done.wait(lock, [&] { return State().active.empty() || *State().active.begin() >= barrier; });
}

}  // namespace kestrel::engine
