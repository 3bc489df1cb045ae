#pragma once
// Callbacks by name, switched on and off as one name at a time becomes the
// current one: the interface root makes its top view's name current, and
// scripts register callbacks for the views they watch. Main thread only.
//
// A registry constructed later (scripts construct one) becomes the instance
// that GetInstance answers, as the first one was on first use.

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace kestrel {

class NamedSwitchRegistry {
 public:
  using Callback = std::function<void(bool on)>;

  static NamedSwitchRegistry& GetInstance();
  /// A new, empty registry that from now on is the instance.
  static std::shared_ptr<NamedSwitchRegistry> Create();

  /// Stores the callback under the name (replacing one there); a missing
  /// callback is logged and not stored.
  void Register(const std::string& name, Callback callback);
  void Unregister(const std::string& name);
  /// Calls the name's callback with `on`; nothing for a name without one.
  void Notify(const std::string& name, bool on) const;
  /// The former name's callback gets false, then the new one's true (empty
  /// names get nothing); the same name again does nothing.
  void SetCurrent(const std::string& name);
  const std::string& GetCurrent() const { return current_; }

 private:
  NamedSwitchRegistry() = default;

  std::map<std::string, Callback> callbacks_;
  std::string current_;
};

}  // namespace kestrel
