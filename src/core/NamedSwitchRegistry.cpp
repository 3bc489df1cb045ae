#include "core/NamedSwitchRegistry.h"

#include "core/Log.h"

namespace kestrel {

namespace {
// Deliberately never freed, like the other process-wide singletons.
std::shared_ptr<NamedSwitchRegistry>& Instance() {
  static auto* instance = new std::shared_ptr<NamedSwitchRegistry>();
  return *instance;
}
}  // namespace

NamedSwitchRegistry& NamedSwitchRegistry::GetInstance() {
  if (!Instance()) Create();
  return *Instance();
}

std::shared_ptr<NamedSwitchRegistry> NamedSwitchRegistry::Create() {
  std::shared_ptr<NamedSwitchRegistry> registry(new NamedSwitchRegistry());
  Instance() = registry;
  return registry;
}

void NamedSwitchRegistry::Register(const std::string& name, Callback callback) {
  if (!callback) {
    Log::Error("NamedSwitchRegistry: no callback for " + name);
    return;
  }
  callbacks_[name] = std::move(callback);
}

void NamedSwitchRegistry::Unregister(const std::string& name) { callbacks_.erase(name); }

void NamedSwitchRegistry::Notify(const std::string& name, bool on) const {
  auto it = callbacks_.find(name);
  if (it == callbacks_.end() || !it->second) return;
  Callback callback = it->second;  // it may unregister itself
  callback(on);
}

void NamedSwitchRegistry::SetCurrent(const std::string& name) {
  if (name == current_) return;
  if (!current_.empty()) Notify(current_, false);
  current_ = name;
  if (!current_.empty()) Notify(current_, true);
}

}  // namespace kestrel
