#pragma once
// Callbacks by view name, told when that view becomes the top view (true) or
// stops being it (false). The interface root reports each change of its top
// view name. Main thread only.

#include <functional>
#include <string>

namespace kestrel {

class TopViewWatcher {
 public:
  using Callback = std::function<void(bool isTop)>;

  /// Stores the callback under the name (replacing one there); a missing callback is logged.
  static void Register(const std::string& name, Callback callback);
  static void Unregister(const std::string& name);
  /// The former top name's callback gets false, the new one's true; the same name does nothing.
  static void OnTopViewChanged(const std::string& name);
  static const std::string& GetCurrent();
  /// Drops every callback and the stored name (tests, restart).
  static void Clear();
};

}  // namespace kestrel
