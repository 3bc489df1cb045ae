#include "core/ModuleManager.h"

#include <algorithm>
#include <utility>

#include "core/Log.h"
#include "core/TypeName.h"

namespace kestrel {

namespace {

// The hooks of `module` that are ModuleBase's own empty ones. GCC resolves a
// virtual call to its final function through a bound member pointer; other
// compilers get no skipping.
uint8_t EmptyHooks(IModule& module) {
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
  struct Plain final : ModuleBase {};
  static Plain plain;
  using Fn = void (*)(IModule*);
  IModule& base = plain;
  const std::pair<ModuleManager::Hook, void (IModule::*)()> hooks[] = {
      {ModuleManager::kEarlyUpdate, &IModule::EarlyUpdate},
      {ModuleManager::kUpdate, &IModule::Update},
      {ModuleManager::kLateUpdate, &IModule::LateUpdate},
      {ModuleManager::kFixedUpdate, &IModule::FixedUpdate}};
  uint8_t empty = 0;
  for (const auto& [bit, hook] : hooks) {
    if (reinterpret_cast<Fn>(module.*hook) == reinterpret_cast<Fn>(base.*hook)) empty |= bit;
  }
  return empty;
#pragma GCC diagnostic pop
#else
  (void)module;
  return 0;
#endif
}

}  // namespace

void ModuleManager::Register(IModule* module, int32_t priority) {
  // A null entry would fail every pass at its turn and skip everything after it.
  if (!module) {
    Log::ErrorFormat("ModuleManager: refused a null module at priority {0}", priority);
    return;
  }
  modules_.push_back({priority, module, EmptyHooks(*module)});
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

template <class Call>
void ModuleManager::Pass(Hook which, Call call) {
  // Copy the pointer out: a hook that registers a module may move the list.
  for (size_t i = 0; i < modules_.size(); ++i) {
    if (modules_[i].emptyHooks & which) continue;
    IModule* module = modules_[i].module;
    call(*module);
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
  Pass(kEarlyUpdate, [](IModule& m) { m.EarlyUpdate(); });
}
void ModuleManager::UpdateAll() {
  Pass(kUpdate, [](IModule& m) { m.Update(); });
}
void ModuleManager::LateUpdateAll() {
  Pass(kLateUpdate, [](IModule& m) { m.LateUpdate(); });
}
void ModuleManager::FixedUpdateAll() {
  Pass(kFixedUpdate, [](IModule& m) { m.FixedUpdate(); });
}

}  // namespace kestrel
