#include "core/ModuleManager.h"

#include <algorithm>

#include "core/Log.h"
#include "core/TypeName.h"

namespace kestrel {

void ModuleManager::Register(IModule* module, int32_t priority) {
  // A null entry would fail every pass at its turn and skip everything after it.
  if (!module) {
    Log::ErrorFormat("ModuleManager: refused a null module at priority {0}", priority);
    return;
  }
  modules_.push_back({priority, module});
  std::stable_sort(modules_.begin(), modules_.end(),
                   [](const Entry& a, const Entry& b) { return ComparePriority(a, b) < 0; });
}

int ModuleManager::ComparePriority(const Entry& a, const Entry& b) {
  if (a.priority > b.priority) return 1;
  if (a.priority < b.priority) return -1;
  return 0;
}

engine::EnumeratorPtr ModuleManager::InitAll() { return InitRoutine().Share(); }

engine::Routine ModuleManager::InitRoutine() {
  for (size_t i = 0; i < modules_.size(); ++i) {
    Entry entry = modules_[i];
    if (initObserver_) initObserver_(entry.priority, *entry.module);
    Log::InfoFormat("init {0} (priority {1})", TypeName(typeid(*entry.module)), entry.priority);
    engine::YieldValue step(entry.module->Init());
    co_yield step;
  }
}

template <class Hook>
void ModuleManager::Pass(Hook hook) {
  // Copy the pointer out: a hook that registers a module may move the list.
  for (size_t i = 0; i < modules_.size(); ++i) {
    IModule* module = modules_[i].module;
    hook(*module);
  }
}

void ModuleManager::ReleaseAll() {
  for (size_t i = modules_.size(); i-- > 0;) {
    if (i >= modules_.size()) continue;  // a nested ReleaseAll emptied the list
    IModule* module = modules_[i].module;
    module->Release();
  }
  modules_.clear();
}

void ModuleManager::EarlyUpdateAll() {
  Pass([](IModule& m) { m.EarlyUpdate(); });
}
void ModuleManager::UpdateAll() {
  Pass([](IModule& m) { m.Update(); });
}
void ModuleManager::LateUpdateAll() {
  Pass([](IModule& m) { m.LateUpdate(); });
}
void ModuleManager::FixedUpdateAll() {
  Pass([](IModule& m) { m.FixedUpdate(); });
}

}  // namespace kestrel
