/*
 * Keeps callbacks by view name together with the current top name, all in one process-wide State.
 * A change of name notifies the former view first and then the new one, both through Notify.
 */
#include "core/TopViewWatcher.h"

#include <map>

#include "core/Log.h"

namespace kestrel {

namespace {
struct State {
  std::map<std::string, TopViewWatcher::Callback> callbacks;
  std::string current;
};
// The State is never deleted, so it stays usable while static objects are destroyed at exit.
State& S() {
  static auto* s = new State();
  return *s;
}
void Notify(const std::string& name, bool isTop) {
  auto it = S().callbacks.find(name);
  if (it == S().callbacks.end()) return;
  TopViewWatcher::Callback callback = it->second;  // it may unregister itself
  if (callback) callback(isTop);
}
}  // namespace

void TopViewWatcher::Register(const std::string& name, Callback callback) {
  if (!callback) {
    Log::Error("TopViewWatcher: no callback for the view " + name);
    return;
  }
  S().callbacks[name] = std::move(callback);
}

void TopViewWatcher::Unregister(const std::string& name) { S().callbacks.erase(name); }

void TopViewWatcher::OnTopViewChanged(const std::string& name) {
  if (S().current == name) return;
  std::string previous = S().current;
  // The new name is stored before the callbacks run, so GetCurrent already returns it inside them.
  S().current = name;
  if (!previous.empty()) Notify(previous, false);
  if (!name.empty()) Notify(name, true);
}

const std::string& TopViewWatcher::GetCurrent() { return S().current; }

void TopViewWatcher::Clear() { S() = State(); }

}  // namespace kestrel
