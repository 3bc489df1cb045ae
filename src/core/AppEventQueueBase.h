#pragma once
// Base of the application event queue: two operations that forward to two
// overridable hooks, and RunHookResult, which asks the first hook for an
// action and runs it when there is one. The base gives the hooks no behaviour.

#include <functional>
#include <memory>

namespace kestrel {

/// A delegate without parameters and without result.
using ParameterlessCallback = std::function<void()>;

/// The single-operation object the first hook may hand out.
class IHookAction {
 public:
  virtual ~IHookAction() = default;
  virtual void Run() = 0;
};

class AppEventQueueBase {
 public:
  virtual ~AppEventQueueBase() = default;

  std::unique_ptr<IHookAction> RequestAction() { return CreateAction(); }
  void Notify() { OnNotify(); }
  void RunHookResult() {
    if (std::unique_ptr<IHookAction> action = CreateAction()) action->Run();
  }

 protected:
  virtual std::unique_ptr<IHookAction> CreateAction() { return nullptr; }
  virtual void OnNotify() {}
};

}  // namespace kestrel
