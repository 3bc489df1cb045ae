#pragma once
// The background music state as the interface sees it: switching it and
// hearing its changes. The music itself belongs to the application, which
// installs the hooks at start-up; without them nothing is switched or heard.

#include <functional>

namespace kestrel::ui {

class InterfaceMusic {
 public:
  struct Hooks {
    std::function<void(int state)> setState;
    /// Returns a token for removal.
    std::function<int(std::function<void(int state)>)> addStateChanged;
    std::function<void(int token)> removeStateChanged;
  };
  static void SetHooks(Hooks hooks);
  static void SetState(int state);
  /// 0 (nothing added) without the hook.
  static int AddStateChanged(std::function<void(int state)> handler);
  static void RemoveStateChanged(int token);
};

}  // namespace kestrel::ui
