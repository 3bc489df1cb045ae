#pragma once
// Keeps the registered modules sorted by ascending priority and runs every
// pass in that order; release runs in the opposite order. Main thread only.
//
// Passes read the module count before each call, so a module registered during
// a pass (or during InitAll) with a higher priority than the current one is
// reached in the same pass. The manager does not own the modules (they are
// singletons) and never destroys them.

#include <cstdint>
#include <functional>
#include <vector>

#include "core/IModule.h"
#include "core/Singleton.h"
#include "engine/Enumerator.h"

namespace kestrel {

class ModuleManager final : public Singleton<ModuleManager> {
 public:
  struct Entry {
    int32_t priority;
    IModule* module;
    /// Hooks (bits of Hook) the module leaves to ModuleBase's empty default,
    /// which the passes skip: an idle frame need not touch every module.
    uint8_t emptyHooks = 0;
  };
  enum Hook : uint8_t { kEarlyUpdate = 1, kUpdate = 2, kLateUpdate = 4, kFixedUpdate = 8 };

  /// Called just before each module's Init (the host prints these).
  using InitObserver = std::function<void(int32_t priority, IModule& module)>;

  /// Adds the pair and re-sorts. Duplicates are kept (a module registered twice
  /// gets every call twice); a null module is refused with an error.
  void Register(IModule* module, int32_t priority);
  void Register(IModule& module, int32_t priority) { Register(&module, priority); }

  /// 1 when a's priority is greater, -1 when smaller, 0 when equal.
  static int ComparePriority(const Entry& a, const Entry& b);

  /// A new coroutine that calls each module's Init in turn and yields what it
  /// returned; run it in a NestedCoroutine so that each Init ends before the next.
  engine::EnumeratorPtr InitAll();

  /// Release on every module, last to first, then empties the list. An error
  /// from a Release stops there and leaves the list as it is.
  void ReleaseAll();

  void EarlyUpdateAll();
  void UpdateAll();
  void LateUpdateAll();
  void FixedUpdateAll();

  void SetInitObserver(InitObserver observer) { initObserver_ = std::move(observer); }

  const std::vector<Entry>& Modules() const { return modules_; }
  size_t Count() const { return modules_.size(); }

 private:
  friend class Singleton<ModuleManager>;
  ModuleManager() = default;

  engine::Routine InitRoutine();
  template <class Call>
  void Pass(Hook which, Call call);

  std::vector<Entry> modules_;
  InitObserver initObserver_;
};

}  // namespace kestrel
